/*
 * Makes the object look raised and lit from Direction. The alpha of a blurred copy of the picture
 * serves as a height field. From the heights below, to the right and diagonally, each visible
 * pixel gets a surface normal. Its lightness is then shifted by the cosine between that normal and
 * the light. Size is both the blur radius and the strength of the shift. GetRect and GetOffset
 * give the picture a 5-pixel margin on every side.
 */
#include "scene/shapes/TvgBevelEffect.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "scene/drawing/TvgBitmap.h"
#include "scene/shapes/Blur.h"

namespace scene {

namespace {

// The blurred alpha of a copy of the picture: the height field.
std::vector<float> Heights(TvgBitmap& bitmap, int32_t radius) {
  // The copy is blurred, not the picture, so the pixels being shaded keep their own colours; only
  // the alpha byte is kept, scaled to 0..1.
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  TvgBitmap copy(w, h);
  std::memcpy(copy.GetBits(), bitmap.ReadBits(), size_t(w) * size_t(h) * 4);
  Blur(nullptr, copy, radius, true);
  std::vector<float> heights(size_t(w) * size_t(h));
  const uint32_t* bits = copy.ReadBits();
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = float(bits[i] >> 24) / 255.0f;
  return heights;
}

// Computed in double. A length product near zero returns 1 instead of dividing by zero.
float CosineBetween(const float (&a)[3], const float (&b)[3]) {
  const double dot = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
  const double lengths = std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]) *
                         std::sqrt(double(b[0]) * b[0] + double(b[1]) * b[1] + double(b[2]) * b[2]);
  return lengths <= 1e-40 ? 1 : float(dot / lengths);
}

}  // namespace

void TvgBevelEffect::SetDirection(float value) {
  // Non-finite values are dropped so the sine and cosine in ProcessEffect stay finite.
  if (std::isfinite(value)) Change(m_direction, value);
}

TvgRect TvgBevelEffect::GetRect(const TvgRect& rect) {
  TvgRect r = rect;
  return vgInflateRect(r, kMargin, kMargin);
}

void TvgBevelEffect::ProcessEffect(TvgCanvas* /*canvas*/, TvgBitmap& bitmap, float /*scale*/) {
  // Size 0 leaves the picture unchanged.
  if (m_size == 0 || bitmap.IsEmpty()) return;
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const std::vector<float> height = Heights(bitmap, m_size);
  float sine = 0, cosine = 0;
  vgSinCos(vgDegToRad(m_direction), sine, cosine);
  // The light and the surface normal are vectors in space (x, up, y).
  const float light[3] = { cosine, 0, sine };
  uint32_t* bits = bitmap.GetBits();
  const auto at = [w](int32_t x, int32_t y) { return size_t(y) * size_t(w) + size_t(x); };
  // The last row and column have no neighbours below and to the right; they stay.
  for (int32_t y = h - 2; y >= 0; --y)
    for (int32_t x = w - 2; x >= 0; --x) {
      uint32_t& pixel = bits[at(x, y)];
      // Fully transparent pixels are left as they are.
      if ((pixel >> 24) == 0) continue;
      const float below = height[at(x, y + 1)], right = height[at(x + 1, y)], diagonal = height[at(x + 1, y + 1)];
      const float normal[3] = { diagonal - right, 1, diagonal - below };
      const float cosineOfAngle = CosineBetween(light, normal);
      // The shift is cosine times Size times 0.4. A normal of (1, 1, 1) under the 45-degree light
      // has a cosine of about 0.816, so Size 10 gives about 3.27.
      pixel = vgChangeHSL(pixel, 0, 0, cosineOfAngle * float(m_size) * 0.4f);
    }
}

}  // namespace scene
