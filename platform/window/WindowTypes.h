#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

// Names a window for as long as the process lives; ids are never reused, so an
// event queued for a window that has gone finds nobody instead of a stranger.
using WindowId = uint64_t;

struct IntPoint {
  int x { 0 };
  int y { 0 };
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct IntRect {
  int left { 0 };
  int top { 0 };
  int right { 0 };
  int bottom { 0 };

  static IntRect OfSize(int left, int top, int width, int height) { return { left, top, left + width, top + height }; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  int64_t Area() const { return Empty() ? 0 : int64_t(Width()) * Height(); }
  bool Contains(const IntRect& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
  }
  bool Contains(IntPoint point) const {
    return point.x >= left && point.y >= top && point.x < right && point.y < bottom;
  }
  IntRect Intersected(const IntRect& other) const {
    return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
             std::min(bottom, other.bottom) };
  }
  IntRect United(const IntRect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
             std::max(bottom, other.bottom) };
  }
  // The same size moved in whole from any edge of `screen` it passes; one
  // larger than the screen keeps its top left corner on it.
  IntRect KeptOnScreen(const IntRect& screen) const {
    const int keptLeft = std::max(std::min(left, screen.right - Width()), screen.left);
    const int keptTop = std::max(std::min(top, screen.bottom - Height()), screen.top);
    return OfSize(keptLeft, keptTop, Width(), Height());
  }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// Pixels handed to a window: bytes B, G, R, A per pixel, premultiplied by alpha,
// rows top to bottom, `stride` bytes apart.
// A window's icon: width x height pixels, 0xAARRGGBB with straight alpha,
// rows top to bottom. Empty: no icon.
struct WindowIcon {
  int width { 0 };
  int height { 0 };
  std::vector<uint32_t> argb;

  bool Empty() const { return argb.empty(); }
};

struct PixelView {
  const uint8_t* data { nullptr };
  int width { 0 };
  int height { 0 };
  int stride { 0 };

  const uint8_t* Pixel(int x, int y) const { return data + int64_t(y) * stride + int64_t(x) * 4; }
};

}  // namespace platform
