#pragma once

namespace scene {

// Declares the brush, gradient, font and bitmap classes and their enumerations
// with the class registry. Call after the object tree's classes, before the
// classes that own brushes and fonts. Safe to call more than once.
void RegisterDrawingClasses();

}  // namespace scene
