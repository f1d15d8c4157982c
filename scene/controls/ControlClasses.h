#pragma once

namespace scene {

// Declares every class of the controls with its properties, registers each
// for streaming and offers the published ones in their palette categories.
// Called once by the toolkit's start-up, after the style and shape classes.
void RegisterBasicControlClasses();

}  // namespace scene
