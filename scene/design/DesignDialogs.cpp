/*
 * Keeps one process-wide set of dialog makers, starting as the toolkit's own. DesignDialogs reads
 * the set, and TScopedDesignDialogs swaps parts of it for its own lifetime. ChooseImageFile runs
 * the open-file dialog with a single "Images" filter built from a semicolon-separated list of
 * patterns.
 */
#include "scene/design/DesignDialogs.h"

#include "scene/design/FileListing.h"
#include "scene/design/StandardColorDialog.h"

namespace scene {

namespace {

// The function-local static is made on first use from the toolkit's makers.
TDesignDialogs& Current() {
  static TDesignDialogs dialogs = ToolkitDesignDialogs();
  return dialogs;
}

}  // namespace

TDesignDialogs ToolkitDesignDialogs() {
  return { MakeToolkitOpenFileDialog, MakeToolkitSaveFileDialog, MakeToolkitFontDialog, MakeToolkitColorDialog,
           MakeToolkitTextInputDialog };
}

const TDesignDialogs& DesignDialogs() { return Current(); }

std::optional<UnicodeString> ChooseImageFile(const UnicodeString& fileTypes) {
  TFileDialogOptions options;
  // "*.bmp;*.png" becomes one filter named Images with the patterns {"*.bmp", "*.png"}.
  options.filters = { { u"Images", SplitFilterPatterns(fileTypes) } };
  const std::optional<std::filesystem::path> chosen = DesignDialogs().openFile()->Execute(options);
  if (!chosen) return std::nullopt;
  return platform::Utf8ToUtf16Lenient(chosen->string());
}

// The whole set is copied into m_previous before anything is replaced; only makers that are set
// overwrite the current ones.
TScopedDesignDialogs::TScopedDesignDialogs(const TDesignDialogs& dialogs) : m_previous(Current()) {
  TDesignDialogs& current = Current();
  if (dialogs.openFile) current.openFile = dialogs.openFile;
  if (dialogs.saveFile) current.saveFile = dialogs.saveFile;
  if (dialogs.font) current.font = dialogs.font;
  if (dialogs.standardColor) current.standardColor = dialogs.standardColor;
  if (dialogs.textInput) current.textInput = dialogs.textInput;
}

// The whole saved set is restored, so nested scopes must end in reverse order, or an earlier set
// returns.
TScopedDesignDialogs::~TScopedDesignDialogs() { Current() = m_previous; }

}  // namespace scene
