/*
 * Builds a drop shadow from an object's own pixels and reports how far that shadow reaches. The
 * shadow's size comes from Softness, and its displacement comes from Distance and Direction.
 * GetRect and GetOffset tell the caller how large a bitmap to prepare, and ProcessEffect turns
 * that bitmap's content into the shadow.
 */
#include "scene/shapes/TvgShadowEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/shapes/Blur.h"

namespace scene {

void TvgShadowEffect::SetDistance(float value) {
  if (std::isfinite(value)) Change(m_distance, value);
}

void TvgShadowEffect::SetDirection(float value) {
  if (std::isfinite(value)) Change(m_direction, value);
}

UnicodeString TvgShadowEffect::GetShadowColor() const { return platform::FromAscii(vgColorToStr(m_shadowColor)); }

void TvgShadowEffect::SetShadowColor(const UnicodeString& value) { Change(m_shadowColor, vgStrToColor(value)); }

// The room kept on each side for the blur: Softness 0.3 gives Trunc(6) = 6.
int32_t TvgShadowEffect::Margin() const { return platform::Trunc(m_softness * 20); }

// Softness 0.3 gives Trunc(3 + 5) = 8, so even Softness 0 still blurs by 5.
int32_t TvgShadowEffect::BlurRadius() const { return platform::Trunc(m_softness * 10 + 5); }

// With the defaults (Distance 3, Direction 45) this gives about (2.12, 2.12), down and to the
// right, since y grows downwards.
TvgPoint TvgShadowEffect::Shift() const {
  float sine = 0, cosine = 0;
  vgSinCos(vgDegToRad(m_direction), sine, cosine);
  return { m_distance * cosine, m_distance * sine };
}

TvgRect TvgShadowEffect::GetRect(const TvgRect& rect) {
  TvgRect r = rect;
  const float m = float(Margin());
  vgInflateRect(r, m, m);
  const TvgPoint shift = Shift();
  return vgOffsetRect(r, shift.X, shift.Y);
}

TvgPoint TvgShadowEffect::GetOffset() {
  const float m = float(Margin());
  return { m, m };
}

// The mask is taken before the fill, because the fill replaces the pixels that define the
// silhouette. The mask is applied moved back by the shift, in device pixels, so it lines up with
// the object rather than the shadow.
void TvgShadowEffect::ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) {
  const TvgBitmapMask silhouette = bitmap.CreateMask();
  FillStraight(bitmap, vgOpacity(m_shadowColor, m_opacity));
  Blur(canvas, bitmap, BlurRadius(), true);
  const TvgPoint shift = Shift();
  bitmap.ApplyMask(silhouette, -platform::Round(shift.X * scale), -platform::Round(shift.Y * scale));
}

// The blur reaches its radius, and the cut-out reads the silhouette moved by the shift.
int TvgShadowEffect::GetReach(float scale) {
  const TvgPoint shift = Shift();
  // Scale 1 with shift (2.12, 2.12) rounds to 2, so the default reach is 8 + 2 = 10.
  const int moved = std::max(std::abs(platform::Round(shift.X * scale)), std::abs(platform::Round(shift.Y * scale)));
  return BlurRadius() + moved;
}

}  // namespace scene
