/*
 * Keeps a window's pixels in a zero-initialised B, G, R, A byte buffer that is m_frameWidth pixels
 * wide. PutImage clips each rectangle and copies it in, counting rectangles and area. Calls to
 * show, resize, grab and focus are passed on to the owning HeadlessWindowSystem, which keeps the
 * stacking order, hover, focus and grab. Destruction and hiding both take the window out of that
 * bookkeeping.
 */
#include "platform/window/headless/HeadlessWindow.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/window/PngFile.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

namespace platform {

namespace {

// The alpha byte (the fourth of B, G, R, A) of a pixel read as a word.
static_assert(std::endian::native == std::endian::little);
constexpr uint32_t kAlphaByte = 0xFF000000u;

}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& system, WindowListener& listener, const WindowOptions& options,
                               bool hasAlpha)
    : Window(system, listener, options), m_headless(system), m_title(options.title) {
  m_hasAlpha = hasAlpha;
  // m_frameWidth is still 0 here, so nothing is copied and the new buffer is all zero.
  ResizeFrame(Width(), Height());
}

HeadlessWindow::~HeadlessWindow() { m_headless.Forget(*this); }

void HeadlessWindow::PutImage(const PixelView& pixels, std::span<const IntRect> rects) {
  // Clips to both the window and the source. With a 200x100 window and a 150x120 source, the limit
  // is 150x100, so an asked rectangle (100, 90, 300, 200) becomes (100, 90, 150, 100).
  const IntRect limit = IntRect::OfSize(0, 0, std::min(Width(), pixels.width), std::min(Height(), pixels.height));
  for (const IntRect& asked : rects) {
    const IntRect rect = asked.Intersected(limit);
    if (rect.Empty()) continue;
    ++m_putRects;
    m_putArea += rect.Area();
    for (int y = rect.top; y < rect.bottom; ++y) {
      // Byte offset of the row's first pixel: (y * m_frameWidth + left) * 4.
      uint8_t* row = m_frame.data() + (size_t(y) * m_frameWidth + rect.left) * 4;
      const uint8_t* source = pixels.Pixel(rect.left, y);
      // A window with alpha keeps the bytes as put.
      if (HasAlpha()) {
        std::memcpy(row, source, size_t(rect.Width()) * 4);
        continue;
      }
      // Whole words, so that the copy with every alpha byte set runs as fast as a plain one.
      for (int x = 0; x < rect.Width(); ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, source + size_t(x) * 4, 4);
        // An opaque window forces the alpha byte to 255. A word read as 0x00123456 is stored as
        // 0xFF123456.
        pixel |= kAlphaByte;
        std::memcpy(row + size_t(x) * 4, &pixel, 4);
      }
    }
  }
}

uint32_t HeadlessWindow::PixelAt(int x, int y) const {
  const uint8_t* p = m_frame.data() + (size_t(y) * m_frameWidth + x) * 4;
  // Bytes B, G, R, A at p[0..3] are assembled into 0xAARRGGBB. x and y must lie inside the frame.
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void HeadlessWindow::SaveFrameToPng(const std::filesystem::path& path) const {
  WritePngFile(path, Frame(), AlphaKind::Premultiplied);
}

void HeadlessWindow::NativeSetBounds(IntRect bounds) {
  ResizeFrame(bounds.Width(), bounds.Height());
  // After a resize the window may cover the pointer or leave it, so hover is worked out again.
  m_headless.TrackHover(m_headless.CursorPos());
}

void HeadlessWindow::NativeShow(bool show) {
  if (show) {
    // Raising puts the window on top, with its popups and child windows above it, before it is
    // reported shown and, if it takes focus, focused.
    m_headless.Raise(*this);
    ReportShown(true);
    if (TakesFocus()) m_headless.Focus(this);
  } else {
    // Forget clears the stack entry and the hover, grab and focus pointers without reporting
    // anything. The loss of focus is reported here, and hover is worked out again so the window
    // beneath gets its enter.
    m_headless.Forget(*this);
    ReportShown(false);
    ReportFocus(false);
    m_headless.TrackHover(m_headless.CursorPos());
  }
}

bool HeadlessWindow::NativeGrabPointer(bool grab) {
  if (grab) return m_headless.Grab(*this);
  // A release clears the grab only when this window holds it, and always reports success.
  if (m_headless.m_grabbing == this) m_headless.m_grabbing = nullptr;
  return true;
}

void HeadlessWindow::NativeSetFocus() { m_headless.Focus(this); }

void HeadlessWindow::ResizeFrame(int width, int height) {
  // A new zeroed buffer receives the overlap of the old rows. Going from 100x50 to 80x60, it
  // copies 50 rows of 80 pixels, and rows 50 to 59 stay zero.
  std::vector<uint8_t> frame(size_t(width) * height * 4, 0);
  // The old height is derived from the buffer size, because the window's Height() may already be
  // the new one.
  const int oldHeight = m_frameWidth == 0 ? 0 : int(m_frame.size() / 4 / m_frameWidth);
  for (int y = 0; y < std::min(height, oldHeight); ++y) {
    std::memcpy(frame.data() + size_t(y) * width * 4, m_frame.data() + size_t(y) * m_frameWidth * 4,
                size_t(std::min(width, m_frameWidth)) * 4);
  }
  m_frame = std::move(frame);
  m_frameWidth = width;
}

}  // namespace platform
