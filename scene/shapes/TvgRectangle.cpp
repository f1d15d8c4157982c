/*
 * Paints rectangles through the canvas with their corner settings, and reports how wide a band
 * around the edge differs from the plain inside. The sides variant pushes the fill out past each
 * side that has no outline, then draws the outline only on the listed sides.
 */
#include "scene/shapes/TvgRectangle.h"

#include <algorithm>
#include <cmath>

#include "scene/drawing/TvgCanvas.h"

namespace scene {

void TvgRectangle::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect r = GetShapeRect();
  const float opacity = GetAbsoluteOpacity();
  canvas->FillRect(r, m_xRadius, m_yRadius, m_corners, opacity, m_cornerType);
  canvas->DrawRect(r, m_xRadius, m_yRadius, m_corners, opacity, m_cornerType);
}

float TvgRectangle::GetUniformBorder() {
  const auto plain = [](const TvgBrush& brush) {
    return brush.GetStyle() == vgBrushNone || brush.GetStyle() == vgBrushSolid;
  };
  // -1 means no uniform border: any brush style other than none or solid, or a dashed outline,
  // changes the whole area.
  if (!plain(*GetFill()) || !plain(*GetStroke()) || GetStrokeDash() != vgDashSolid) return -1;
  // The outline, the round corners and a pixel of antialiasing past them.
  const float border = GetStrokeThickness() + std::max(std::abs(m_xRadius), std::abs(m_yRadius)) + 2;
  // For example, stroke 1 and radii 4 and 6 give 1 + 6 + 2 = 9. An infinite or NaN result gives
  // -1.
  return std::isfinite(border) ? border : -1;
}

void TvgSidesRectangle::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect r = GetShapeRect();
  // The shape rectangle's left offset is used as the inset for all four sides.
  const float inset = r.Left;
  TvgRect fill = r;
  // A side without an outline has its fill moved out by that inset, to the object's edge.
  if (!m_sides.Contains(vgSideTop)) fill.Top -= inset;
  if (!m_sides.Contains(vgSideLeft)) fill.Left -= inset;
  if (!m_sides.Contains(vgSideBottom)) fill.Bottom += inset;
  if (!m_sides.Contains(vgSideRight)) fill.Right += inset;
  const float opacity = GetAbsoluteOpacity();
  canvas->FillRect(fill, GetxRadius(), GetyRadius(), GetCorners(), opacity, GetCornerType());
  canvas->DrawRectSides(r, GetxRadius(), GetyRadius(), GetCorners(), opacity, m_sides, GetCornerType());
}

}  // namespace scene
