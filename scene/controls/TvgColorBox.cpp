/*
 * Paints a swatch of one colour over a checkerboard, so transparency in the colour shows. A new
 * colour repaints it only when it differs from the current one. Also registers the colour controls
 * and their linking properties with the class registry.
 */
#include "scene/controls/TvgColorBox.h"

#include "scene/controls/ColorPainting.h"
#include "scene/controls/TvgColorPicker.h"
#include "scene/controls/TvgColorQuad.h"
#include "scene/controls/TvgGradientEdit.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

void TvgColorBox::SetColor(TvgColor value) {
  if (value == m_color) return;
  m_color = value;
  Repaint();
}

void TvgColorBox::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  // The checkerboard goes first so a translucent colour lets it show through.
  PaintCheckerboard(*canvas, GetLocalRect());
  canvas->GetFill()->SetStyle(vgBrushSolid);
  canvas->GetFill()->SetSolidColor(m_color);
  // Zero radii give square corners; the swatch is drawn at the control's absolute opacity.
  canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
}

// Registers the colour box, quad, picker and gradient editor; ColorBox, ColorQuad and ColorPicker
// are the properties that link them in a stream.
void DeclareColorControlClasses(TClassRegistry& registry) {
  registry.Class<TvgColorBox, TvgControl>(u"TvgColorBox");
  using Q = TvgColorQuad;
  registry.Class<Q, TvgControl>(u"TvgColorQuad")
      .Prop(u"Hue", &Q::GetHue, &Q::SetHue)
      .Prop(u"Sat", &Q::GetSat, &Q::SetSat)
      .Prop(u"Lum", &Q::GetLum, &Q::SetLum)
      .Prop(u"Alpha", &Q::GetAlpha, &Q::SetAlpha)
      .Prop(u"ColorBox", &Q::GetColorBox, &Q::SetColorBox)
      .Prop(u"OnChange", &Q::GetOnChange, &Q::SetOnChange);
  using P = TvgColorPicker;
  registry.Class<P, TvgControl>(u"TvgColorPicker")
      .Prop(u"Hue", &P::GetHue, &P::SetHue)
      .Prop(u"ColorQuad", &P::GetColorQuad, &P::SetColorQuad);
  using G = TvgGradientEdit;
  registry.Class<G, TvgControl>(u"TvgGradientEdit")
      .Prop(u"ColorPicker", &G::GetColorPicker, &G::SetColorPicker)
      .Prop(u"OnChange", &G::GetOnChange, &G::SetOnChange)
      .Prop(u"OnSelectPoint", &G::GetOnSelectPoint, &G::SetOnSelectPoint);
}

}  // namespace scene
