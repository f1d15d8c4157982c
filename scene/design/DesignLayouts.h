#pragma once

#include <string_view>

namespace scene {

class TForm;

// The design windows' layouts, linked into design programs by the library
// design_resources under these names.
inline constexpr char16_t kBitmapEditorLayout[] = u"TVGBITMAPEDITOR";
inline constexpr char16_t kPathDataDesignerLayout[] = u"TVGPATHDATADESIGNER";

// Reads the named layout into a design window; throws platform::Exception
// when the program carries no such layout.
void ReadDesignLayout(TForm& form, std::u16string_view name);

}  // namespace scene
