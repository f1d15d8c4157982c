#pragma once

#include <filesystem>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace scene {

// One entry of a file dialog's type list: "PNG images" with {"*.png"}.
// Patterns match names without regard to case; "*" matches every name.
struct TFileFilter {
  platform::UnicodeString name;
  std::vector<platform::UnicodeString> patterns;
};

struct TFileDialogOptions {
  platform::UnicodeString title;
  // Where the dialog opens; the working folder when empty or gone.
  std::filesystem::path folder;
  // The name offered in the name box (a save dialog's suggestion).
  platform::UnicodeString fileName;
  std::vector<TFileFilter> filters;
  // Added to a typed name without an extension, as ".png" (save dialogs).
  platform::UnicodeString defaultExtension;
};

}  // namespace scene
