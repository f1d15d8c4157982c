#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/window/DropData.h"
#include "platform/window/WindowSystem.h"

namespace platform {

class HeadlessWindow;

// A window system without a display, for tests and off-screen rendering: a
// virtual clock that only moves when told, input injected by position and
// key, and windows whose pixels stay readable. Each injection is handled at
// once, as if the loop had turned.
class HeadlessWindowSystem final : public WindowSystem {
 public:
  // `compositor`: whether transparent windows show their alpha.
  explicit HeadlessWindowSystem(int64_t startMs = 0, bool compositor = true);
  ~HeadlessWindowSystem() override;

  std::unique_ptr<Window> CreateWindow(const WindowOptions& options, WindowListener& listener) override;
  IntPoint CursorPos() const override { return m_pointer; }
  IntRect ScreenBounds() const override { return m_screen; }
  void SetScreenBounds(IntRect screen) { m_screen = screen; }
  int64_t NowMs() const override { return m_nowMs; }

  // Moves the clock forward, firing every timer at its due time and handling
  // the events that come of it before the clock moves on.
  void Advance(int64_t ms);
  void AdvanceTo(int64_t ms);

  // The pointer's events go to the window that holds it (a held button or a
  // capture), else to the topmost shown window under the point.
  void MoveMouse(IntPoint screen, TShiftState modifiers = {});
  void PressMouse(TMouseButton button, IntPoint screen, TShiftState modifiers = {});
  void ReleaseMouse(TMouseButton button, IntPoint screen, TShiftState modifiers = {});
  void TurnWheel(int delta, IntPoint screen, TShiftState modifiers = {});
  // Another program grabs the pointer.
  void TakePointer();
  // Keys go to the focused window; `text` is what the key types.
  void PressKey(uint16_t key, TShiftState modifiers = {}, std::u16string_view text = {});
  void ReleaseKey(uint16_t key, TShiftState modifiers = {});
  void CommitIme(std::u16string_view text);
  void RequestClose(HeadlessWindow& window);

  // Another program drags `data` over a window; each returns whether the
  // program is told a link (true) or nothing (false).
  bool DragOver(HeadlessWindow& window, const DropData& data, IntPoint client);
  void DragLeave(HeadlessWindow& window);
  bool Drop(HeadlessWindow& window, const DropData& data, IntPoint client);

  HeadlessWindow* FocusedWindow() const { return m_focused; }
  // A clipboard of this process only, which tests fill and read.
  MemoryClipboard& GetClipboard() override { return m_clipboard; }

 protected:
  void ReadNative() override {}
  bool WaitNative(int timeoutMs) override;

 private:
  friend class HeadlessWindow;
  HeadlessWindow* WindowAt(IntPoint screen) const;
  HeadlessWindow* PointerTarget(IntPoint screen) const;
  void TrackHover(IntPoint screen);
  bool ShowsAt(const HeadlessWindow& window, IntPoint screen) const;
  void Raise(HeadlessWindow& window);
  void Forget(HeadlessWindow& window);
  void Focus(HeadlessWindow* window);
  bool Grab(HeadlessWindow& window);

  int64_t m_nowMs { 0 };
  bool m_compositor { true };
  IntPoint m_pointer;
  IntRect m_screen { IntRect::OfSize(0, 0, 1024, 768) };
  std::vector<HeadlessWindow*> m_stack;  // shown windows, bottom first
  HeadlessWindow* m_hovered { nullptr };
  HeadlessWindow* m_focused { nullptr };
  HeadlessWindow* m_grabbing { nullptr };
  MemoryClipboard m_clipboard;
};

}  // namespace platform
