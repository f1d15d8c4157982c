#pragma once

namespace scene {

// Declares the shapes, text, image, path and paint box with their
// enumerations and offers them under "Shapes". Called by the toolkit's
// start-up after the visual object's and the animation classes; safe to
// call again.
void RegisterShapeClasses();

}  // namespace scene
