/*
 * Paints a capsule whose radius is half the shape rectangle's shorter side, chosen by comparing
 * the object's height and width: a 100 x 40 object uses half the rectangle's height.
 */
#include "scene/shapes/TvgRoundRect.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

void TvgRoundRect::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect r = GetShapeRect();
  const float radius = GetHeight() >= GetWidth() ? vgRectWidth(r) / 2 : vgRectHeight(r) / 2;
  const float opacity = GetAbsoluteOpacity();
  canvas->FillRect(r, radius, radius, m_corners, opacity, vgCornerRound);
  canvas->DrawRect(r, radius, radius, m_corners, opacity, vgCornerRound);
}

}  // namespace scene
