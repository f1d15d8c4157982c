#pragma once

#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {

// Gives the scene a sheet with small styles for the text, number and spin
// boxes: a "content" part inset by 3 and 2, the two brushes, and 18 wide
// minus and plus buttons at the ends of a spin box. Call before adding boxes.
void UseTextBoxStyles(ControlScene& scene);

}  // namespace scene::testing
