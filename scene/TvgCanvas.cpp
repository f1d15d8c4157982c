/*
 * Holds the canvas factory that bitmaps use, null until assigned.
 */
#include "scene/TvgCanvas.h"

namespace scene {

TvgBitmapCanvasClass DefaultCanvasClass = nullptr;

}  // namespace scene
