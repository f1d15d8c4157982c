#pragma once

namespace scene {

// Declares the design tools' classes for streams and offers the published
// ones under the palette category "Design". Design environments call it
// after StartToolkit and RegisterFormClasses; the installer never does.
void RegisterDesignClasses();

}  // namespace scene
