/*
 * Draws one line from the shape rectangle, chosen by LineType: the top-left to bottom-right
 * diagonal, the top edge, or the left edge.
 */
#include "scene/shapes/TvgLine.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

void TvgLine::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgRect r = GetShapeRect();
  const float opacity = GetAbsoluteOpacity();
  switch (m_lineType) {
    case vgLineNormal: canvas->DrawLine({ r.Left, r.Top }, { r.Right, r.Bottom }, opacity); break;
    case vgLineHorizontal: canvas->DrawLine({ r.Left, r.Top }, { r.Right, r.Top }, opacity); break;
    case vgLineVertical: canvas->DrawLine({ r.Left, r.Top }, { r.Left, r.Bottom }, opacity); break;
  }
}

}  // namespace scene
