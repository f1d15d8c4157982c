#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "scene/design/FileDialogOptions.h"

namespace scene {

// Asks the user where to write a file.
class IvgSaveFileDialog {
 public:
  virtual ~IvgSaveFileDialog() = default;
  // The path to write (its folder exists), or nullopt when the user cancelled.
  virtual std::optional<std::filesystem::path> Execute(const TFileDialogOptions& options) = 0;
};

// The toolkit's own: the file window with a name box.
std::unique_ptr<IvgSaveFileDialog> MakeToolkitSaveFileDialog();

}  // namespace scene
