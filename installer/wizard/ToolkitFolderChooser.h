#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "installer/wizard/FolderChooser.h"
#include "scene/forms/TForm.h"

namespace installer {

class MyFileOp;

// The chooser's layout, which the program carries in installer_ui_resources.
inline constexpr char16_t kFolderChooserLayout[] = u"FOLDERCHOOSER";

// The folder browser drawn with the toolkit: a tree of the prefix's drives
// whose folders are listed when a branch is first opened, a new-folder
// button, OK and Cancel. The window can be made larger with its size grip.
// It is modal to every other window.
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
  // The open chooser's window, for drivers and tests.
  scene::TForm* Window() const;

  // The names of the shown subfolders of a Windows folder, sorted without
  // regard to case, names alike but for case in the folder's listing order
  // (the one Wine tries them in); the drives ("C:") for an empty folder. Hidden and
  // unreadable folders are left out.
  std::vector<platform::UnicodeString> SubfolderNames(const platform::UnicodeString& folder) const;
  // Whether a Windows folder has a shown subfolder; it stops at the first.
  bool HasSubfolders(const platform::UnicodeString& folder) const;
  // Makes a folder of the default name ("New folder", "New folder (2)", ...)
  // in parent; the new folder's Windows path, or nullopt with the reason.
  std::optional<platform::UnicodeString> MakeNewFolder(const platform::UnicodeString& parent,
                                                       platform::UnicodeString& reason) const;

 private:
  class Form;

  MyFileOp& m_fileOp;
  std::unique_ptr<Form> m_form;
  std::optional<platform::UnicodeString> m_answer;
};

}  // namespace installer
