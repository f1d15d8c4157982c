/*
 * Paints and hit-tests the ellipse family. The ellipse fills and outlines the whole shape
 * rectangle. The circle first reduces that rectangle to a square fitted inside it. The arc is
 * drawn around the object's centre, with its radii reduced by the stroke thickness.
 */
#include "scene/shapes/TvgEllipse.h"

#include <algorithm>

#include "scene/drawing/TvgCanvas.h"

namespace scene {

void TvgEllipse::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect r = GetShapeRect();
  const float opacity = GetAbsoluteOpacity();
  canvas->FillEllipse(r, opacity);
  canvas->DrawEllipse(r, opacity);
}

bool TvgEllipse::InEllipse(float x, float y) {
  const float width = GetWidth(), height = GetHeight();
  // Without area, or without a usable matrix to map the scene point into local coordinates,
  // nothing is hit.
  if (width * height == 0 || !HasUsableMatrix()) return false;
  const TvgPoint p = AbsoluteToLocal({ x, y });
  // The local point is normalised to -1..1 across the rectangle; with width 100, x = 75 gives dx =
  // 0.5.
  const double dx = (2.0 * p.X - width) / width, dy = (2.0 * p.Y - height) / height;
  return dx * dx + dy * dy <= 1;
}

bool TvgEllipse::PointInObject(float x, float y) { return InEllipse(x, y); }

void TvgCircle::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect bounds = GetShapeRect();
  // A flat or inside-out rectangle has no room for a circle.
  if (!(vgRectWidth(bounds) > 0 && vgRectHeight(bounds) > 0)) return;
  // The square starts at the larger side and vgFitRect brings it into bounds, so a 100 x 40
  // rectangle yields a 40 x 40 circle.
  const float side = std::max(GetWidth(), GetHeight());
  TvgRect r { 0, 0, side, side };
  vgFitRect(r, bounds);
  const float opacity = GetAbsoluteOpacity();
  canvas->FillEllipse(r, opacity);
  canvas->DrawEllipse(r, opacity);
}

TvgArc::TvgArc(TComponent* owner) : TvgEllipse(owner) { ResetFill(vgBrushNone, GetFill()->GetDefaultColor()); }

void TvgArc::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const float thickness = GetStrokeThickness();
  const TvgPoint centre { GetWidth() / 2, GetHeight() / 2 };
  // Each radius loses half the thickness, so the stroke keeps within the object. For example,
  // width 100 with thickness 4 gives radius 48.
  const TvgPoint radius { (GetWidth() - thickness) / 2, (GetHeight() - thickness) / 2 };
  const float opacity = GetAbsoluteOpacity();
  // The arc takes EndAngle itself as its sweep.
  canvas->FillArc(centre, radius, m_startAngle, m_endAngle, opacity);
  canvas->DrawArc(centre, radius, m_startAngle, m_endAngle, opacity);
}

}  // namespace scene
