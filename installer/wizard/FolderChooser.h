#pragma once

#include <optional>

#include "platform/base/UnicodeText.h"

namespace installer {

// The folder browser of the manual target choice: file-system folders only,
// with a new-folder button, modal to the wizard. Results are Windows paths
// with a trailing backslash.
class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // nullopt when the user cancelled.
  virtual std::optional<platform::UnicodeString> Choose(const platform::UnicodeString& caption,
                                                        const platform::UnicodeString& startFolder) = 0;
};

}  // namespace installer
