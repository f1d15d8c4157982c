#pragma once

#include "scene/core/ClassRegistry.h"

namespace scene {

// Declares the image, glyph and colour buttons and their layout enumeration.
void DeclareGlyphButtonClasses(TClassRegistry& registry);

}  // namespace scene
