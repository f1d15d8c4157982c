#pragma once

namespace scene {

// Declares the design tools' classes for streams and offers the published
// ones under the palette category "Design". Called once by the toolkit's
// start-up, after the form classes.
void RegisterDesignClasses();

}  // namespace scene
