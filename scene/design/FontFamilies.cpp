/*
 * Lists the font family names fontconfig reports. Each fontconfig object is owned by a unique_ptr
 * whose deleter calls the matching destroy function, so every return frees it.
 */
#include "scene/design/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace scene {

namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetFree {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

}  // namespace

std::vector<platform::UnicodeString> FontFamilies() {
  std::vector<platform::UnicodeString> families;
  const std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  const std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  // An empty pattern matches every font; the object set asks only for the family, and its argument
  // list ends with nullptr.
  if (!pattern || !objects) return families;
  // Passing a null config makes fontconfig use its current default configuration.
  const std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // Index 0 takes only the first family name a font lists.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
      families.push_back(platform::Utf8ToUtf16(reinterpret_cast<const char*>(family)));
  }
  std::sort(families.begin(), families.end());
  // Many fonts share a family, one per style, so sorting and then unique leaves each name once.
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace scene
