/*
 * Makes a reflection from the object's rendered bitmap. GetRect places the effect area one object
 * height plus Offset lower, grown by the margin. ProcessEffect flips the bitmap, keeps only its
 * first rows and fades their alpha down the image.
 */
#include "scene/shapes/TvgReflectionEffect.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Numbers.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

TvgRect TvgReflectionEffect::GetRect(const TvgRect& rect) {
  TvgRect r = rect;
  vgInflateRect(r, kMargin, kMargin);
  return vgOffsetRect(r, 0, vgRectHeight(rect) + float(m_offset));
}

void TvgReflectionEffect::ProcessEffect(TvgCanvas* /*canvas*/, TvgBitmap& bitmap, float /*scale*/) {
  if (bitmap.IsEmpty()) return;
  const int32_t width = bitmap.GetWidth();
  // For example, 101 rows give last 100, and Length 0.5 gives about 50 fading rows.
  const int32_t last = bitmap.GetHeight() - 1;
  const int32_t fadeRows = platform::Round(double(last) * m_length);
  // An opacity outside 0..1 would wrap the alpha bytes.
  const double opacity = ClampSetting(m_opacity, 0, 1);
  bitmap.FlipHorizontal();
  uint32_t* bits = bitmap.GetBits();
  for (int32_t i = 0; i <= last; ++i) {
    uint32_t* row = bits + size_t(last - i) * size_t(width);
    // Rows from index fadeRows down are cleared. The kept rows near the top have factors from
    // Opacity at row 0 down to Opacity / fadeRows.
    if (i <= last - fadeRows) {
      std::memset(row, 0, size_t(width) * 4);
      continue;
    }
    const double factor = double(i - (last - fadeRows)) / fadeRows * opacity;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha == 0) continue;
      // Only the alpha is scaled: with factor 0.5, alpha 200 becomes 100 and the colour bytes stay
      // as they are.
      const uint32_t faded = uint32_t(std::clamp(platform::Trunc(factor * alpha), 0, 255));
      row[x] = (row[x] & 0x00FFFFFFu) | (faded << 24);
    }
  }
}

}  // namespace scene
