#pragma once

#include <string>

#include "scene/core/ClassRegistry.h"

namespace vgdesign {

// A property reached by a dotted path ("Fill.Color") shown as text: numbers
// as in streams without trailing zeros, Booleans and enumerations by name,
// sets as "[a,b]", references by the component's name, owned objects by
// their class. Pseudo-properties: "ClassName", and "Parent" (the parent's
// name) of scene objects. Throws std::invalid_argument for an unknown path.
std::string ReadPropertyText(scene::TPersistent& object, const std::string& path);

}  // namespace vgdesign
