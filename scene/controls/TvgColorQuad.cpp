/*
 * Holds hue, saturation, lightness and alpha as floats in 0..1. The square shows saturation
 * growing rightwards and lightness growing upwards, and dragging sets both from the pointer. Every
 * setter goes through Store, which drops NaN, clamps and detects no change, and then through
 * Changed, which pushes the combined colour to the linked swatch before raising OnChange. Only a
 * hue change drops the cached picture, because the picture varies with hue and not with the other
 * values.
 */
#include "scene/controls/TvgColorQuad.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numbers.h"
#include "scene/controls/ColorPainting.h"
#include "scene/controls/TvgColorBox.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgColorQuad::TvgColorQuad(TComponent* owner) : TvgControl(owner) { SetAutoCapture(true); }

TvgColorQuad::~TvgColorQuad() = default;

TvgColorBox* TvgColorQuad::GetColorBox() const { return m_colorBox.Get(); }

// A newly linked swatch shows the quad's colour at once, so that a stream
// linking them after setting the values shows the same as code would.
void TvgColorQuad::SetColorBox(TvgColorBox* value) {
  m_colorBox = value;
  if (value) value->SetColor(LinkedColor());
}

TvgColor TvgColorQuad::LinkedColor() const {
  // An alpha of 0.5 gives round(127.5) = 128 in the top byte; the HSL colour's own top byte is
  // masked off.
  const TvgColor alpha = TvgColor(platform::Round(m_alpha * 255)) << 24;
  return (HSLtoRGB(m_hue, m_sat, m_lum) & 0x00FFFFFF) | alpha;
}

bool TvgColorQuad::Store(float& field, float value) {
  // NaN is refused because clamp would keep it and no equality test would ever match it.
  if (std::isnan(value)) return false;
  value = std::clamp(value, 0.0f, 1.0f);
  if (value == field) return false;
  field = value;
  return true;
}

void TvgColorQuad::Changed(bool repaint) {
  if (TvgColorBox* box = m_colorBox.Get()) box->SetColor(LinkedColor());
  // Taken after the swatch update and before OnChange, whose handler may free the quad; the
  // repaint happens only if the quad survives.
  const TWeakRef<TvgColorQuad> self(this);
  m_onChange(this);
  if (self && repaint) Repaint();
}

void TvgColorQuad::SetHue(float value) {
  if (!Store(m_hue, value)) return;
  m_picture.reset();
  Changed(true);
}

void TvgColorQuad::SetSat(float value) {
  if (Store(m_sat, value)) Changed(true);
}

void TvgColorQuad::SetLum(float value) {
  if (Store(m_lum, value)) Changed(true);
}

void TvgColorQuad::SetAlpha(float value) {
  // Neither the picture nor the marker uses alpha, so nothing is repainted.
  if (Store(m_alpha, value)) Changed(false);
}

TvgRect TvgColorQuad::GetAbsoluteRect() {
  TvgRect r = TvgControl::GetAbsoluteRect();
  return vgInflateRect(r, 5, 5);
}

void TvgColorQuad::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgColorQuad> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  if (!self || !shift.Contains(platform::ssLeft)) return;
  // Lightness is y inverted: y = 0 gives 1 and y = height gives 0, so y = 25 on a 100-high square
  // gives 0.75. A zero size is skipped rather than divided by.
  if (GetHeight() != 0) SetLum(1 - y / GetHeight());
  // self is checked again because SetLum raised OnChange.
  if (self && GetWidth() != 0) SetSat(x / GetWidth());
}

// A plain click picks as well.
void TvgColorQuad::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgColorQuad> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (self) MouseMove({ platform::ssLeft }, x, y, 0, 0);
}

void TvgColorQuad::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  if (!m_picture)
    m_picture = MakeColorPicture(GetWidth(), GetHeight(), [this](int i, int j, int w, int h) {
      // Column i of w gives saturation i/w and row j of h gives lightness 1 - j/h, at the hue read
      // when the picture is built; SetHue clears the picture so it is rebuilt.
      return HSLtoRGB(m_hue, float(i) / float(w), 1 - float(j) / float(h));
    });
  const float opacity = GetAbsoluteOpacity();
  const TvgRect source { 0, 0, float(m_picture->GetWidth()), float(m_picture->GetHeight()) };
  canvas->DrawBitmap(*m_picture, source, GetLocalRect(), opacity);
  // The position inverts MouseMove: saturation 0.5 and lightness 0.25 on a 100 × 80 square land at
  // (50, 60).
  PaintColorMarker(*canvas, { m_sat * GetWidth(), (1 - m_lum) * GetHeight() }, HSLtoRGB(m_hue, m_sat, m_lum), opacity);
}

}  // namespace scene
