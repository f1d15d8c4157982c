#pragma once

#include "scene/visual/TvgCustomScene.h"

namespace scene {

// The scene window that window streams name; it publishes the properties
// of TvgCustomScene and adds no behaviour.
class TvgScene : public TvgCustomScene {
 public:
  using TvgCustomScene::TvgCustomScene;
};

// Declares the visual object, the plain layout and the scene classes with
// their enumerations and registers them for streaming. Called once by the
// toolkit's start-up, after the drawing classes.
void RegisterSceneClasses();

// Paints the visual object of a visual brush into a rectangle of a canvas:
// the painter that the toolkit's start-up hands to brushes (vgVisualPainter).
void PaintVisualBrush(TvgObject& object, TvgCanvas& canvas, const TvgRect& rect, float opacity);

}  // namespace scene
