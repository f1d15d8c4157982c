/*
 * Blurs the object's picture, with Softness setting both the margin added around it (softness ×
 * 20, truncated) and the blur radius (softness × 15, truncated). For example, 0.3 gives a margin
 * of 6 and a radius of 4, and a softness of 0 skips the blur.
 */
#include "scene/shapes/TvgBlurEffect.h"

#include "platform/base/Numbers.h"
#include "scene/shapes/Blur.h"

namespace scene {

namespace {

float Margin(float softness) { return float(platform::Trunc(softness * 20)); }

}  // namespace

TvgRect TvgBlurEffect::GetRect(const TvgRect& rect) {
  TvgRect r = rect;
  return vgInflateRect(r, Margin(m_softness), Margin(m_softness));
}

TvgPoint TvgBlurEffect::GetOffset() { return { Margin(m_softness), Margin(m_softness) }; }

void TvgBlurEffect::ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float /*scale*/) {
  if (m_softness > 0) Blur(canvas, bitmap, platform::Trunc(m_softness * 15), true);
}

}  // namespace scene
