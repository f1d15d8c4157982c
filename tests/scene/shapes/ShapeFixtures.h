#pragma once

#include <cstdint>
#include <vector>

#include "scene/shapes/TvgShape.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {

inline constexpr TvgColor kWhite = 0xFFFFFFFF;
inline constexpr TvgColor kRed = 0xFFFF0000;
inline constexpr TvgColor kBlue = 0xFF0000FF;

// A headless scene window on a white root box, for drawing objects and
// reading the window's pixels back.
struct PaintScene : SceneFixture {
  explicit PaintScene(int width = 160, int height = 120);

  // A new object of class T on the root (or under parent) at x, y with the given size.
  template <class T>
  T* Add(float x, float y, float width, float height, TvgObject* parent = nullptr) {
    auto* object = new T(nullptr);
    object->SetBounds(x, y, width, height);
    (parent ? parent : static_cast<TvgObject*>(Root))->AddObject(object);
    return object;
  }
  // Draws what is pending and reads the window: opaque 0xAARRGGBB.
  uint32_t Pixel(int x, int y);
  std::vector<uint32_t> Frame();

  TTestBox* Root;
};

// A solid fill and, unless thickness is 0, a solid outline of that thickness.
void Paint(TvgShape& shape, TvgColor fill, TvgColor stroke = 0, float thickness = 0);

// A bitmap of the given size filled with one colour.
std::unique_ptr<TvgBitmap> SolidBitmap(int width, int height, TvgColor color);

// The channels of a 0xAARRGGBB word.
inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }
inline int Alpha(uint32_t c) { return int(c >> 24); }

}  // namespace scene::testing
