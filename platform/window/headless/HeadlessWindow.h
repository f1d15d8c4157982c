#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/window/Window.h"

namespace platform {

class HeadlessWindowSystem;

// A window of the headless system: what is put on it stays in a frame buffer
// that tests read and write to PNG.
class HeadlessWindow final : public Window {
 public:
  ~HeadlessWindow() override;

  void PutImage(const PixelView& pixels, std::span<const IntRect> rects) override;
  void SetImeSpot(IntPoint caret, int lineHeight) override { m_imeSpot = caret; }

  // The window's pixels, premultiplied B, G, R, A as put; an opaque window holds alpha 255.
  PixelView Frame() const { return { m_frame.data(), Width(), Height(), Width() * 4 }; }
  // 0xAARRGGBB as stored (premultiplied).
  uint32_t PixelAt(int x, int y) const;
  // Straight alpha, as image files hold it.
  void SaveFrameToPng(const std::filesystem::path& path) const;

  const UnicodeString& Title() const { return m_title; }
  IntPoint ImeSpot() const { return m_imeSpot; }
  // How much was put since the last reset: rectangles and their pixels.
  int PutRectCount() const { return m_putRects; }
  int64_t PutArea() const { return m_putArea; }
  void ResetPutCounters() {
    m_putRects = 0;
    m_putArea = 0;
  }

 private:
  friend class HeadlessWindowSystem;
  HeadlessWindow(HeadlessWindowSystem& system, WindowListener& listener, const WindowOptions& options, bool hasAlpha);

  void NativeSetBounds(IntRect bounds) override;
  void NativeShow(bool show) override;
  void NativeSetTitle(std::u16string_view title) override { m_title = title; }
  void NativeSetCursor(TCursor) override {}
  bool NativeGrabPointer(bool grab) override;
  void NativeSetFocus() override;
  void ResizeFrame(int width, int height);

  HeadlessWindowSystem& m_headless;
  std::vector<uint8_t> m_frame;
  int m_frameWidth { 0 };
  UnicodeString m_title;
  IntPoint m_imeSpot;
  int m_putRects { 0 };
  int64_t m_putArea { 0 };
};

}  // namespace platform
