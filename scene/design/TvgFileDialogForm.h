#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "scene/design/FileDialogOptions.h"
#include "scene/design/FileListing.h"
#include "scene/forms/TForm.h"
#include "scene/visual/VisualTypes.h"

namespace scene {

// The toolkit's file window (layout TVGFILEDIALOG): the folder's sub-folders
// and the files of the chosen type; a double click or OK on a folder enters
// it, OK on a name chooses it. To open, the file must exist; to save, its
// folder must.
class TvgFileDialogForm : public TForm {
 public:
  enum class TMode { Open, Save };

  explicit TvgFileDialogForm(TComponent* owner);

  // Runs modally; the chosen path or nullopt.
  std::optional<std::filesystem::path> Run(TMode mode, const TFileDialogOptions& options);

  const std::filesystem::path& Folder() const { return m_folder; }
  const std::vector<TFileEntry>& Entries() const { return m_entries; }
  void EnterFolder(const std::filesystem::path& folder);

  void btnOKClick(TObject* sender);
  void fileListChange(TObject* sender);
  void filterBoxChange(TObject* sender);
  void btnUpClick(TObject* sender);

 private:
  void ListDblClick(TObject* sender);
  void ListMouseUp(TObject* sender, TMouseButton button, TShiftState shift, float x, float y);
  void FillList();
  void Say(const UnicodeString& message);
  // Decides what a typed name means: a folder to enter, or the result.
  void Choose(const std::filesystem::path& path);

  TMode m_mode { TMode::Open };
  TFileDialogOptions m_options;
  std::filesystem::path m_folder;
  std::vector<TFileEntry> m_entries;
  std::optional<std::filesystem::path> m_result;
  std::optional<std::filesystem::path> m_doubleClicked;
};

}  // namespace scene
