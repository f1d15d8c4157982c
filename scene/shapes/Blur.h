#pragma once

#include <cstdint>

namespace scene {

class TvgBitmap;
class TvgCanvas;

// Radii above this are blurred with this radius: the softness settings never
// ask for more, and a larger stack only costs time.
inline constexpr int32_t kMaxBlurRadius = 255;

// Stack blur of the bitmap's pixels, in place: each pass weights the pixels
// within radius by radius + 1 - distance, first along the rows, then along the
// columns, the edge pixels repeated beyond the borders. The colours are blurred
// premultiplied, so transparent neighbours do not darken an edge. Nothing
// happens for a radius below 1 or an empty bitmap. Without useAlpha the alpha
// takes no part and every pixel ends with alpha 0. canvas is not used.
void Blur(TvgCanvas* canvas, TvgBitmap& bitmap, int32_t radius, bool useAlpha = true);

}  // namespace scene
