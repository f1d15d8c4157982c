/*
 * Builds a small style sheet in the text object format and installs it as the scene's style. Style
 * wraps a part list in a TvgLayout carrying a resource name. UseTextBoxStyles puts three such
 * layouts inside one outer TvgLayout, loads the text into a TvgResources owned by the scene's form
 * and sets it on the scene.
 */
#include "tests/scene/controls/TextBoxFixtures.h"

#include <string>

#include "scene/core/TvgWideStringList.h"

namespace scene::testing {

namespace {

// The shared parts: a client-aligned content part padded 3 and 2 and left out of hit testing,
// followed by the selection and foreground brushes.
const char16_t* const kContent =
    u"    object TvgContent\r\n"
    u"      ResourceName = 'content'\r\n"
    u"      Align = vaClient\r\n"
    u"      Padding.Rect = '(3,2,3,2)'\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"    object TvgBrushObject\r\n"
    u"      ResourceName = 'selection'\r\n"
    u"      Brush.Color = '#803C85C8'\r\n"
    u"    end\r\n"
    u"    object TvgBrushObject\r\n"
    u"      ResourceName = 'foreground'\r\n"
    u"      Brush.Color = '#FF1E1E1E'\r\n"
    u"    end\r\n";

const char16_t* const kStepButtons =
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'minusbutton'\r\n"
    u"      Align = vaLeft\r\n"
    u"      Width = 18\r\n"
    u"    end\r\n"
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'plusbutton'\r\n"
    u"      Align = vaRight\r\n"
    u"      Width = 18\r\n"
    u"    end\r\n";

// Indents the wrapper two spaces and ends each line with CRLF, matching the indentation of the
// part strings inside it.
std::u16string Style(const char16_t* name, const char16_t* parts) {
  return std::u16string(u"  object TvgLayout\r\n    ResourceName = '") + name + u"'\r\n" + parts + u"  end\r\n";
}

}  // namespace

void UseTextBoxStyles(ControlScene& scene) {
  const std::u16string sheet = u"object TvgLayout\r\n" + Style(u"textboxstyle", kContent) +
                               Style(u"numberboxstyle", kContent) +
                               Style(u"spinboxstyle", (std::u16string(kStepButtons) + kContent).c_str()) + u"end\r\n";
  // The resources object takes the scene's form as its owner.
  auto* resources = new TvgResources(scene.Form);
  TvgWideStringList lines;
  lines.SetTextStr(sheet);
  resources->SetResource(&lines);
  scene.Scene->SetStyle(resources);
}

}  // namespace scene::testing
