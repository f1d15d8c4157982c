#pragma once

#include <string>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TComponent.h"

namespace vgdesign {

// A property reached by a dotted path ("Fill.Color") shown as text: numbers
// as in streams without trailing zeros, Booleans and enumerations by name,
// sets as "[a,b]", references by the component's name, owned objects by
// their class. Pseudo-properties: "ClassName", and "Parent" (the parent's
// name) of scene objects. Throws std::invalid_argument for an unknown path.
std::string ReadPropertyText(scene::TPersistent& object, const std::string& path);

// Sets the property from such a text; references are looked up in the
// components below lookupRoot. Throws std::invalid_argument naming what is
// wrong.
void WritePropertyText(scene::TPersistent& object, const std::string& path, const std::string& text,
                       scene::TComponent* lookupRoot);

// A component named so below root (root itself included); nullptr if none.
scene::TComponent* FindNamed(scene::TComponent& root, std::u16string_view name);

}  // namespace vgdesign
