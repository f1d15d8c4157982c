#include "scene/design/DesignLayouts.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"
#include "scene/forms/TForm.h"

namespace scene {

void ReadDesignLayout(TForm& form, std::u16string_view name) {
  const platform::LinkedResources resources;
  const auto layout = resources.Find(name);
  if (!layout)
    throw platform::Exception("the design window layout " + platform::Utf16ToUtf8(name) +
                              " is not linked into this program");
  form.ReadLayout(*layout);
}

}  // namespace scene
