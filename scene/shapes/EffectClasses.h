#pragma once

namespace scene {

// Declares the effect classes and offers them under "Effects". Called by the
// toolkit's start-up after the visual object's classes; safe to call again.
void RegisterEffectClasses();

}  // namespace scene
