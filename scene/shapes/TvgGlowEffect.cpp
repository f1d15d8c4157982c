/*
 * Turns the parent's rendered bitmap into a glow. Softness sets both the margin added around the
 * picture and the blur radius. ProcessEffect recolours the pixels, blurs them and masks them with
 * the coverage captured first.
 */
#include "scene/shapes/TvgGlowEffect.h"

#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/shapes/Blur.h"

namespace scene {

UnicodeString TvgGlowEffect::GetGlowColor() const { return platform::FromAscii(vgColorToStr(m_glowColor)); }

void TvgGlowEffect::SetGlowColor(const UnicodeString& value) { Change(m_glowColor, vgStrToColor(value)); }

// Softness 0.4 gives Trunc(9.2) + 4 = 13 pixels per side; softness 9 gives 211.
int32_t TvgGlowEffect::Margin() const { return platform::Trunc(m_softness * 23) + 4; }

// Softness 0.4 gives 9; the allowed range 0..9 gives radii 5..95.
int32_t TvgGlowEffect::BlurRadius() const { return platform::Trunc(m_softness * 10 + 5); }

TvgRect TvgGlowEffect::GetRect(const TvgRect& rect) {
  TvgRect r = rect;
  return vgInflateRect(r, float(Margin()), float(Margin()));
}

TvgPoint TvgGlowEffect::GetOffset() { return { float(Margin()), float(Margin()) }; }

// The pixels are blurred premultiplied, so the transparent surroundings need
// no colour of their own before the blur.
void TvgGlowEffect::ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float /*scale*/) {
  // Order matters: the mask is taken from the original coverage before FillStraight recolours the
  // pixels, and is applied only after the blur has spread them.
  const TvgBitmapMask silhouette = bitmap.CreateMask();
  FillStraight(bitmap, GlowColour());
  Blur(canvas, bitmap, BlurRadius(), true);
  bitmap.ApplyMask(silhouette, 0, 0);
}

// Has no +4 term: softness 0.4 gives 8.
int32_t TvgInnerGlowEffect::Margin() const { return platform::Trunc(GetSoftness() * 20); }

void TvgInnerGlowEffect::ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float /*scale*/) {
  // After inversion the area outside the object is the opaque source, so its blur spreads inward
  // across the edges; the mask is taken from that inverted coverage.
  bitmap.InvertAlpha();
  const TvgBitmapMask outside = bitmap.CreateMask();
  FillStraight(bitmap, GlowColour());
  Blur(canvas, bitmap, BlurRadius(), true);
  bitmap.ApplyMask(outside, 0, 0);
}

}  // namespace scene
