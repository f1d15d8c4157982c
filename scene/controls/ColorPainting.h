#pragma once

#include <memory>

#include "scene/core/Colors.h"
#include "scene/core/Geometry.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

class TvgCanvas;

// Paints white with light grey 10 x 10 squares over area, counted from the
// local origin, so that transparent colours show through.
void PaintCheckerboard(TvgCanvas& canvas, const TvgRect& area);

// The ring marker of the colour pickers: black, white one pixel inside, and
// the picked colour one pixel further in, around centre.
void PaintColorMarker(TvgCanvas& canvas, TvgPoint centre, TvgColor color, float opacity);

// A picture of width x height pixels (at least 1 x 1) whose pixels come from colorAt(column, row).
template <class F>
std::unique_ptr<TvgBitmap> MakeColorPicture(float width, float height, F colorAt) {
  const int w = std::max(1, int(width)), h = std::max(1, int(height));
  auto picture = std::make_unique<TvgBitmap>(w, h);
  uint32_t* bits = picture->GetBits();
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) bits[j * w + i] = colorAt(i, j, w, h);
  return picture;
}

}  // namespace scene
