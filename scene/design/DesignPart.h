#pragma once

#include <string_view>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/TComponent.h"

namespace scene {

// The component of that name and class in form; throws when the layout has none.
template <class T>
T& DesignPart(const TComponent& form, std::u16string_view name) {
  if (auto* found = dynamic_cast<T*>(form.FindComponent(name))) return *found;
  throw platform::Exception("the design window has no part " + platform::Utf16ToUtf8(name));
}

}  // namespace scene
