#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "scene/design/FileDialogOptions.h"

namespace scene {

// Asks the user for an existing file to read.
class IvgOpenFileDialog {
 public:
  virtual ~IvgOpenFileDialog() = default;
  // The chosen file, or nullopt when the user cancelled.
  virtual std::optional<std::filesystem::path> Execute(const TFileDialogOptions& options) = 0;
};

// The toolkit's own: a modal window listing folders and the files that match the type chosen.
std::unique_ptr<IvgOpenFileDialog> MakeToolkitOpenFileDialog();

}  // namespace scene
