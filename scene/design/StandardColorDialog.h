#pragma once

#include <memory>

#include "scene/controls/TvgColorButton.h"

namespace scene {

// The toolkit's own standard colour dialog (IvgColorDialog, as colour buttons
// with UseStandardDialog open it): a colour square, a hue strip and the
// colour's text, starting from the given colour.
std::unique_ptr<IvgColorDialog> MakeToolkitColorDialog();

}  // namespace scene
