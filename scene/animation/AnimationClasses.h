#pragma once

namespace scene {

// Declares the animation classes, their keys and enumerations with the class
// registry and offers them under "Animations". Call after the object tree's
// classes. Safe to call more than once.
void RegisterAnimationClasses();

}  // namespace scene
