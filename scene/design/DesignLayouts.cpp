/*
 * Reads a design window's layout by passing the name to ReadLinkedLayout.
 */
#include "scene/design/DesignLayouts.h"

#include "scene/forms/TForm.h"

namespace scene {

void ReadDesignLayout(TForm& form, std::u16string_view name) { ReadLinkedLayout(form, name); }

}  // namespace scene
