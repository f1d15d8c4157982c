/*
 * A vertical strip that maps height to hue, from 0 at the top to 1 at the bottom; dragging or
 * releasing the left button sets the hue from the pointer's y. SetHue clamps the hue and forwards
 * it to the linked quad. SetColor splits a colour into HSL, so the strip keeps the hue and the
 * quad takes the rest. The strip's picture is built at the first paint and kept for later ones.
 */
#include "scene/controls/TvgColorPicker.h"

#include <algorithm>
#include <cmath>

#include "scene/controls/ColorPainting.h"
#include "scene/controls/TvgColorQuad.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgColorPicker::TvgColorPicker(TComponent* owner) : TvgControl(owner) { SetAutoCapture(true); }

TvgColorPicker::~TvgColorPicker() = default;

TvgColorQuad* TvgColorPicker::GetColorQuad() const { return m_colorQuad.Get(); }

void TvgColorPicker::SetColorQuad(TvgColorQuad* value) { m_colorQuad = value; }

void TvgColorPicker::SetHue(float value) {
  // NaN is dropped here because clamp passes it through, and the equality test below would never
  // match it.
  if (std::isnan(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  if (value == m_hue) return;
  m_hue = value;
  if (TvgColorQuad* quad = m_colorQuad.Get()) quad->SetHue(m_hue);
  Repaint();
}

TvgColor TvgColorPicker::GetColor() const { return HSLtoRGB(m_hue, 1, 0.5f); }

void TvgColorPicker::SetColor(TvgColor color) {
  float h = 0, s = 0, l = 0;
  RGBtoHSL(color, h, s, l);
  SetHue(h);
  TvgColorQuad* quad = m_colorQuad.Get();
  if (!quad) return;
  // Alpha is the top byte scaled to 0..1, for example 0x80 gives 128/255, about 0.502.
  quad->SetAlpha(float(color >> 24) / 255);
  // Set directly because SetHue leaves the quad alone when the strip already has this hue.
  quad->SetHue(h);
  quad->SetSat(s);
  quad->SetLum(l);
}

TvgRect TvgColorPicker::GetAbsoluteRect() {
  TvgRect r = TvgControl::GetAbsoluteRect();
  return vgInflateRect(r, 5, 0);
}

void TvgColorPicker::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgColorPicker> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  // y over the height gives the hue: y = 30 on a 120-high strip is 0.25. Points beyond the ends
  // clamp to 0 or 1 in SetHue, and a zero height is skipped rather than divided by.
  if (self && shift.Contains(platform::ssLeft) && GetHeight() != 0) SetHue(y / GetHeight());
}

void TvgColorPicker::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgColorPicker> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  // Replays the release point as a left drag, so a click without a move picks too.
  if (self) MouseMove({ platform::ssLeft }, x, y, 0, 0);
}

// The strip is painted less saturated than the colour GetColor reports.
void TvgColorPicker::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  // Row j of h rows gets hue j/h at saturation 0.9 and lightness 0.5, at the size of this first
  // paint.
  if (!m_picture)
    m_picture = MakeColorPicture(GetWidth(), GetHeight(),
                                 [](int, int j, int, int h) { return HSLtoRGB(float(j) / float(h), 0.9f, 0.5f); });
  const float opacity = GetAbsoluteOpacity();
  const TvgRect source { 0, 0, float(m_picture->GetWidth()), float(m_picture->GetHeight()) };
  canvas->DrawBitmap(*m_picture, source, GetLocalRect(), opacity);
  // The marker sits at the horizontal centre and at hue × height, the inverse of the mapping in
  // MouseMove.
  PaintColorMarker(*canvas, { GetWidth() / 2, m_hue * GetHeight() }, HSLtoRGB(m_hue, 0.9f, 0.5f), opacity);
}

}  // namespace scene
