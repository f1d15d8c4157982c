/*
 * Paints the inherited visuals, then hands the canvas to OnPaint when a canvas exists.
 */
#include "scene/shapes/TvgPaintBox.h"

namespace scene {

void TvgPaintBox::Paint() {
  TvgVisualObject::Paint();
  if (TvgCanvas* canvas = GetCanvas()) m_onPaint(this, canvas);
}

}  // namespace scene
