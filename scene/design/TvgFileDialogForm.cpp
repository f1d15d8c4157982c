/*
 * Runs the file window. Run resets the result, fills the filter box and name box, enters the start
 * folder and shows the form modally. EnterFolder normalises the folder, and FillList lists it
 * through ListFolder with the chosen filter. OK, and a double click completed by the mouse
 * release, end in Choose. Choose either enters a folder or stores m_result and closes with mrOk.
 */
#include "scene/design/TvgFileDialogForm.h"

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/TvgWideStrings.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/visual/FreeLater.h"

namespace scene {

namespace fs = std::filesystem;

namespace {

UnicodeString NameText(const fs::path& path) { return platform::Utf8ToUtf16(path.filename().string()); }

// Falls back to the working folder when the wanted one is empty, is not a folder or cannot be
// checked. Error codes keep these calls from throwing; if even current_path fails, the path is
// empty.
fs::path StartFolder(const fs::path& wanted) {
  std::error_code error;
  if (!wanted.empty() && fs::is_directory(wanted, error)) return fs::absolute(wanted, error);
  return fs::current_path(error);
}

}  // namespace

TvgFileDialogForm::TvgFileDialogForm(TComponent* owner) : TForm(owner) {}

std::optional<fs::path> TvgFileDialogForm::Run(TMode mode, const TFileDialogOptions& options) {
  m_mode = mode;
  m_options = options;
  // Without the reset, a path from an earlier run could be returned again.
  m_result.reset();
  if (!options.title.empty()) SetCaption(options.title);
  DesignPart<TvgButton>(*this, u"btnOK").SetText(mode == TMode::Open ? u"Open" : u"Save");
  auto& list = DesignPart<TvgListBox>(*this, u"fileList");
  list.SetOnDblClick(TNotifyEvent::Bind<&TvgFileDialogForm::ListDblClick>(this));
  list.SetOnMouseUp(TvgMouseEvent::Bind<&TvgFileDialogForm::ListMouseUp>(this));
  auto& filters = DesignPart<TvgPopupBox>(*this, u"filterBox");
  filters.GetItems()->Clear();
  for (const TFileFilter& filter : options.filters) filters.GetItems()->Add(filter.name);
  // With no filters the box is hidden and its index is left as it is.
  filters.SetVisible(!options.filters.empty());
  if (!options.filters.empty()) filters.SetItemIndex(0);
  DesignPart<TvgTextBox>(*this, u"fileNameBox").SetText(options.fileName);
  EnterFolder(StartFolder(options.folder));
  ShowModal();
  // Any way of closing other than OK returns nullopt, even when m_result was set.
  return GetModalResult() == mrOk ? m_result : std::nullopt;
}

void TvgFileDialogForm::EnterFolder(const fs::path& folder) {
  m_folder = folder.lexically_normal();
  // Drops a trailing separator: "/a/b/" normalises to "/a/b/" with an empty filename and becomes
  // "/a/b". A root such as "/" has no relative path and is left alone.
  if (m_folder.has_relative_path() && !m_folder.has_filename()) m_folder = m_folder.parent_path();
  DesignPart<TvgLabel>(*this, u"folderLabel").SetText(platform::Utf8ToUtf16(m_folder.string()));
  FillList();
}

void TvgFileDialogForm::FillList() {
  auto& list = DesignPart<TvgListBox>(*this, u"fileList");
  // The old items go once the event under way has returned: a release on one
  // of them is what enters a folder.
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    TvgListBoxItem* item = list.GetItem(i);
    item->SetParent(nullptr);
    FreeLater(item);
  }
  list.SetItemIndex(-1);
  const int filterIndex = DesignPart<TvgPopupBox>(*this, u"filterBox").GetItemIndex();
  // An index outside the filter list gives nullptr, so ListFolder gets no filter.
  const TFileFilter* filter = filterIndex >= 0 && size_t(filterIndex) < m_options.filters.size()
                                  ? &m_options.filters[size_t(filterIndex)]
                                  : nullptr;
  std::error_code error;
  m_entries = ListFolder(m_folder, filter, error);
  // On success the status line is cleared.
  Say(error ? platform::Utf8ToUtf16("The folder cannot be read: " + error.message()) : UnicodeString());
  for (const TFileEntry& entry : m_entries) {
    auto* item = new TvgListBoxItem(this);
    // Folders get a trailing "/" so they stand apart from files.
    item->SetText(entry.folder ? NameText(entry.path) + u"/" : NameText(entry.path));
    item->SetHeight(19);
    list.AddObject(item);
  }
}

void TvgFileDialogForm::Say(const UnicodeString& message) {
  DesignPart<TvgLabel>(*this, u"statusLabel").SetText(message);
}

void TvgFileDialogForm::fileListChange(TObject*) {
  const int index = DesignPart<TvgListBox>(*this, u"fileList").GetItemIndex();
  // Selecting a folder leaves the typed name as it is.
  if (index < 0 || size_t(index) >= m_entries.size() || m_entries[size_t(index)].folder) return;
  DesignPart<TvgTextBox>(*this, u"fileNameBox").SetText(NameText(m_entries[size_t(index)].path));
}

void TvgFileDialogForm::filterBoxChange(TObject*) { FillList(); }

void TvgFileDialogForm::btnUpClick(TObject*) {
  // At a root there is no relative path, so the button does nothing.
  if (m_folder.has_relative_path()) EnterFolder(m_folder.parent_path());
}

// The rows take no presses: the list gets the double click, on the row its
// first press selected. The choice waits for the release, so that the list
// does not go on to select a row of the new folder under the pointer.
void TvgFileDialogForm::ListDblClick(TObject*) {
  const int index = DesignPart<TvgListBox>(*this, u"fileList").GetItemIndex();
  if (index >= 0 && size_t(index) < m_entries.size()) m_doubleClicked = m_entries[size_t(index)].path;
}

void TvgFileDialogForm::ListMouseUp(TObject*, TMouseButton, TShiftState, float, float) {
  if (!m_doubleClicked) return;
  const fs::path path = *m_doubleClicked;
  m_doubleClicked.reset();
  Choose(path);
}

void TvgFileDialogForm::btnOKClick(TObject*) {
  const UnicodeString typed = DesignPart<TvgTextBox>(*this, u"fileNameBox").GetText();
  if (!typed.empty()) {
    // A typed name wins over the list selection. Through the "/" operator an absolute typed path
    // replaces the folder, and a relative one is joined onto it.
    Choose(m_folder / fs::path(platform::Utf16ToUtf8(typed)));
    return;
  }
  const int index = DesignPart<TvgListBox>(*this, u"fileList").GetItemIndex();
  if (index >= 0 && size_t(index) < m_entries.size()) Choose(m_entries[size_t(index)].path);
}

void TvgFileDialogForm::Choose(const fs::path& chosen) {
  fs::path path = chosen.lexically_normal();
  std::error_code error;
  // A folder is entered, not returned, and the name box is cleared so that OK does not enter it
  // again.
  if (fs::is_directory(path, error)) {
    DesignPart<TvgTextBox>(*this, u"fileNameBox").SetText(u"");
    EnterFolder(path);
    return;
  }
  if (m_mode == TMode::Open) {
    if (!fs::is_regular_file(path, error)) {
      Say(u"No such file: " + NameText(path));
      return;
    }
  } else {
    // The default extension is appended as it stands, so it must carry its own leading dot.
    if (!path.has_extension() && !m_options.defaultExtension.empty())
      path += platform::Utf16ToUtf8(m_options.defaultExtension);
    // For saving, the file need not exist, but its folder must.
    if (!fs::is_directory(path.parent_path(), error)) {
      Say(u"No such folder: " + platform::Utf8ToUtf16(path.parent_path().string()));
      return;
    }
  }
  m_result = path;
  SetModalResult(mrOk);
}

}  // namespace scene
