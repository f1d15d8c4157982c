#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "installer/app/FolderChooser.h"
#include "scene/forms/TForm.h"

namespace installer {

class MyFileOp;

// The folder browser drawn with the toolkit: the drives, then one level of
// folders at a time, with a way up, a new-folder button, OK and Cancel. It is
// modal to every other window.
class ToolkitFolderChooser final : public FolderChooser {
 public:
  explicit ToolkitFolderChooser(MyFileOp& fileOp);
  ~ToolkitFolderChooser() override;
  std::optional<platform::UnicodeString> Choose(const platform::UnicodeString& caption,
                                                const platform::UnicodeString& startFolder) override;

  // The open chooser, if any: drivers answer it.
  static ToolkitFolderChooser* Open();
  // Ends the open chooser with a folder (empty: cancelled).
  void Answer(const platform::UnicodeString& folder);

 private:
  class Form;
  void ShowFolder(const platform::UnicodeString& folder);
  std::vector<platform::UnicodeString> Subfolders(const platform::UnicodeString& folder) const;
  void Enter(const platform::UnicodeString& folder);
  void Up();
  void NewFolder();

  MyFileOp& m_fileOp;
  std::unique_ptr<Form> m_form;
  platform::UnicodeString m_folder;
  std::optional<platform::UnicodeString> m_answer;
};

}  // namespace installer
