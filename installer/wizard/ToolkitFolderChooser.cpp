#include "installer/wizard/ToolkitFolderChooser.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/sort/spreadsort/integer_sort.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <utility>

#include "installer/services/MyFileOp.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/WindowsPath.h"
#include "platform/window/InputTypes.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/controls/TvgTreeViewItem.h"
#include "scene/core/FlagGuard.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"
#include "scene/visual/UpdateHold.h"

namespace installer {

namespace {

using platform::UnicodeString;
namespace fs = std::filesystem;

ToolkitFolderChooser* g_open = nullptr;

UnicodeString Text(int number, const char16_t* english) {
  UnicodeString text = GeneralMod ? GeneralMod->TextById(number) : UnicodeString();
  return text.empty() ? UnicodeString(english) : text;
}

// The name a folder shows under, or nullopt for one that is hidden (a dot
// name, as Wine hides them) or that no Windows path could name.
std::optional<UnicodeString> ShownName(std::string_view name) {
  if (name.empty() || name[0] == '.') return std::nullopt;
  std::optional<UnicodeString> shown;
  if (platform::IsAscii(name)) shown = platform::FromAscii(name);
  else if (platform::IsValidUtf8(name)) shown = platform::Utf8ToUtf16(name);
  if (!shown || !platform::IsWindowsFileName(*shown)) return std::nullopt;
  return shown;
}

bool IsFolder(int folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

std::vector<scene::TvgTreeViewItem*> ChildItems(scene::TvgObject& parent) {
  std::vector<scene::TvgTreeViewItem*> items;
  for (int i = 0; i < parent.GetChildrenCount(); ++i)
    if (scene::TvgTreeViewItem* item = scene::AsTreeItem(parent.GetChild(i))) items.push_back(item);
  return items;
}

// A folder's Windows path from its row and those above it: drive rows show
// "C:", folder rows their name.
UnicodeString FolderOf(scene::TvgTreeViewItem& item) {
  UnicodeString path;
  for (scene::TvgObject* row = &item; scene::TvgTreeViewItem* above = scene::AsTreeItem(row); row = row->GetParent())
    path = above->GetText() + u"\\" + path;
  return path;
}

// Adds a unit to a sort key so that comparing keys byte by byte orders them
// as comparing their units would: ASCII as one byte, a unit above it in the
// form UTF-8 gives a code point of that value, whose lead byte rises with
// the form's length.
void AppendKeyUnit(std::string& key, char16_t unit) {
  if (unit < 0x80) {
    key.push_back(char(unit));
    return;
  }
  if (unit < 0x800) {
    key.push_back(char(0xC0 | unit >> 6));
  } else {
    key.push_back(char(0xE0 | unit >> 12));
    key.push_back(char(0x80 | (unit >> 6 & 0x3F)));
  }
  key.push_back(char(0x80 | (unit & 0x3F)));
}

// A name's place in the sort: the first eight bytes of its key, without the
// prefix every key shares, as one number; it alone places most names.
struct SortKey {
  uint64_t Head;
  size_t Index;
};

uint64_t HeadOf(std::string_view key) {
  uint64_t head = 0;
  for (size_t i = 0; i < sizeof head; ++i) head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
  return head;
}

// Orders keys by head with a radix sort: no comparison to mispredict on
// names listed in no order.
void SortByHead(std::vector<SortKey>& keys) {
  boost::sort::spreadsort::integer_sort(
      keys.begin(), keys.end(), [](const SortKey& key, unsigned shift) { return key.Head >> shift; },
      [](const SortKey& a, const SortKey& b) { return a.Head < b.Head; });
}

// Sorted by head, keys whose heads are alike are told apart by their whole
// keys; names alike but for case keep the order the folder listed them in.
void OrderRunsOfAlikeHeads(std::vector<SortKey>& sortKeys, const std::vector<std::string_view>& keys) {
  for (auto run = sortKeys.begin(); run != sortKeys.end();) {
    const uint64_t head = run->Head;
    const auto end = std::find_if(run, sortKeys.end(), [head](const SortKey& key) { return key.Head != head; });
    if (end - run > 1)
      std::sort(run, end, [&keys](const SortKey& a, const SortKey& b) {
        if (const int order = keys[a.Index].compare(keys[b.Index]); order != 0) return order < 0;
        return a.Index < b.Index;
      });
    run = end;
  }
}

size_t SharedPrefixLength(const std::vector<std::string_view>& keys) {
  if (keys.empty()) return 0;
  size_t shared = keys.front().size();
  for (const std::string_view key : keys) {
    const auto [mismatch, unused] =
        std::mismatch(key.begin(), key.begin() + std::ptrdiff_t(std::min(shared, key.size())), keys.front().begin());
    shared = size_t(mismatch - key.begin());
  }
  return shared;
}

// The names' sort keys end to end: each name folded, its units in the form
// of AppendKeyUnit. Name i's key ends at ends[i].
std::string FoldedKeys(const std::vector<UnicodeString>& names, std::vector<size_t>& ends) {
  // Folding keeps each name's length and folds code point by code point, so
  // the names (whole UTF-16, read from valid UTF-8) are folded in one go.
  UnicodeString all;
  for (const UnicodeString& name : names) all += name;
  const UnicodeString folded = platform::FoldFileName(all);
  std::string keys;
  ends.reserve(names.size());
  if (platform::IsAscii(folded)) {  // most folders: a byte a unit, all at once
    keys.resize(folded.size());
    std::transform(folded.begin(), folded.end(), keys.begin(), [](char16_t unit) { return char(unit); });
    size_t end = 0;
    for (const UnicodeString& name : names) ends.push_back(end += name.size());
    return keys;
  }
  keys.reserve(folded.size());
  size_t start = 0;
  for (const UnicodeString& name : names) {
    for (const char16_t unit : std::u16string_view(folded).substr(start, name.size())) AppendKeyUnit(keys, unit);
    start += name.size();
    ends.push_back(keys.size());
  }
  return keys;
}

// Names, as the folder listed them, in the order of CompareFileNames, each
// folded once, not at every comparison; twins stay in the listing's order.
std::vector<UnicodeString> SortedByName(std::vector<UnicodeString> names) {
  std::vector<size_t> ends;
  const std::string bytes = FoldedKeys(names, ends);
  std::vector<std::string_view> keys;
  keys.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t start = i == 0 ? 0 : ends[i - 1];
    keys.push_back(std::string_view(bytes).substr(start, ends[i] - start));
  }
  // Dropping what all keys share keeps their order and lets the heads differ.
  const size_t shared = SharedPrefixLength(keys);
  std::vector<SortKey> sortKeys;
  sortKeys.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    keys[i].remove_prefix(shared);
    sortKeys.push_back({ HeadOf(keys[i]), i });
  }
  SortByHead(sortKeys);
  OrderRunsOfAlikeHeads(sortKeys, keys);
  std::vector<UnicodeString> sorted;
  sorted.reserve(names.size());
  for (const SortKey& key : sortKeys) sorted.push_back(std::move(names[key.Index]));
  return sorted;
}

// The row named name (without regard to case) among rows sorted by
// CompareFileNames, found by halving; of several that match, the one named
// exactly so, else the first the folder listed, as Wine opens.
scene::TvgTreeViewItem* RowNamed(const std::vector<scene::TvgTreeViewItem*>& rows, std::u16string_view name) {
  const UnicodeString folded = platform::FoldFileName(name);
  auto it = std::partition_point(rows.begin(), rows.end(), [&folded](scene::TvgTreeViewItem* row) {
    return platform::FoldFileName(row->GetText()) < folded;
  });
  scene::TvgTreeViewItem* first = it != rows.end() && platform::SameFileName((*it)->GetText(), name) ? *it : nullptr;
  for (; it != rows.end() && platform::SameFileName((*it)->GetText(), name); ++it)
    if ((*it)->GetText() == name) return *it;
  return first;
}

}  // namespace

// The chooser's window (a plain form read from its layout), its folder tree
// and the handlers its controls call back into.
class ToolkitFolderChooser::Form final : public scene::TObject {
 public:
  Form(ToolkitFolderChooser& chooser, UnicodeString startFolder)
      : m_chooser(chooser), m_startFolder(std::move(startFolder)), m_window(std::make_unique<scene::TForm>(nullptr)) {
    // The window grows with its size grip; the tree takes the room it gains.
    scene::ReadLinkedLayout(*m_window, kFolderChooserLayout);
    m_tree = dynamic_cast<scene::TvgTreeView*>(m_window->FindComponent(u"TreeFolders"));
    Button(u"ButtonNewFolder")->SetOnClick(scene::TNotifyEvent::Bind<&Form::NewFolderClick>(this));
    Button(u"ButtonOk")->SetOnClick(scene::TNotifyEvent::Bind<&Form::OkClick>(this));
    Button(u"ButtonCancel")->SetOnClick(scene::TNotifyEvent::Bind<&Form::CancelClick>(this));
    Button(u"ButtonNewFolder")->SetText(Text(293, u"New folder"));
    Button(u"ButtonOk")->SetText(Text(155, u"OK"));
    Button(u"ButtonCancel")->SetText(Text(22, u"Cancel"));
    Label(u"TitleText")->SetText(Text(59, u"Select the target directory"));
    m_tree->SetOnItemExpand(scene::TNotifyEvent::Bind<&Form::ItemExpanded>(this));
    m_tree->SetOnChange(scene::TNotifyEvent::Bind<&Form::SelectionChanged>(this));
    m_tree->SetOnKeyDown(scene::TvgKeyEvent::Bind<&Form::TreeKeyDown>(this));
    m_tree->SetOnDblClick(scene::TNotifyEvent::Bind<&Form::TreeDblClick>(this));
    // The start folder is opened once the window is shown and its tree has a size to scroll in.
    m_window->SetOnActivate(scene::TNotifyEvent::Bind<&Form::Activated>(this));
    AddFolderRows(nullptr, m_chooser.SubfolderNames({}));
    SelectionChanged(nullptr);
  }

  scene::TForm& Window() { return *m_window; }
  scene::TvgText* Label(std::u16string_view name) {
    return dynamic_cast<scene::TvgText*>(m_window->FindComponent(name));
  }

 private:
  scene::TvgButton* Button(std::u16string_view name) {
    return dynamic_cast<scene::TvgButton*>(m_window->FindComponent(name));
  }

  // Rows captioned with names (sorted) under parent (nullptr: the top). A
  // folder not listed yet shows its expander with no rows below. The rows
  // ask for no repaints of their own: the layout that follows repaints the
  // tree's content.
  void AddFolderRows(scene::TvgTreeViewItem* parent, std::vector<UnicodeString> names) {
    m_tree->BeginUpdate();
    {
      const scene::TUpdateHold hold(m_tree->GetScene());
      for (UnicodeString& name : names) {
        auto* row = new scene::TvgTreeViewItem(m_tree, std::move(name));
        row->SetShowExpander(true);
        if (parent) row->SetParent(parent);
        else m_tree->AddObject(row);
      }
    }
    m_tree->EndUpdate();
  }

  // Reads a folder's subfolders the first time its branch opens; a folder
  // with none loses its expander then.
  void ListOnce(scene::TvgTreeViewItem& row) {
    if (!row.GetShowExpander()) return;
    row.SetShowExpander(false);
    // The rows' EndUpdate lays the tree out.
    AddFolderRows(&row, m_chooser.SubfolderNames(FolderOf(row)));
  }

  // A folder row shows its expander until its branch is read. The rows on
  // screen learn whether theirs has a subfolder at all, each once: a folder
  // of thousands is never looked into row by row.
  void ProbeShownRows() {
    if (m_selectingStart) return;
    scene::TvgVisualObject* viewport = m_tree->GetContentLayout();
    const int count = m_tree->GetGlobalCount();
    if (!viewport || count == 0) return;
    const scene::TvgRect shown = viewport->GetAbsoluteRect();
    // Rows lie top to bottom in the order of their numbers: the first that
    // reaches into the viewport is found by halving.
    int low = 0;
    int high = count;
    while (low < high) {
      const int middle = (low + high) / 2;
      if (m_tree->ItemByGlobalIndex(middle)->GetAbsoluteRect().Bottom <= shown.Top) low = middle + 1;
      else high = middle;
    }
    for (int index = low; index < count; ++index) {
      scene::TvgTreeViewItem* row = m_tree->ItemByGlobalIndex(index);
      if (row->GetAbsoluteRect().Top >= shown.Bottom) break;
      if (!row->GetShowExpander() || !m_probed.insert(row).second) continue;
      if (!m_chooser.HasSubfolders(FolderOf(*row))) row->SetShowExpander(false);
    }
  }

  void TreeScrolled(scene::TObject* sender) {
    m_tree->VScrollChange(sender);
    ProbeShownRows();
  }

  void ItemExpanded(scene::TObject* sender) {
    if (auto* row = dynamic_cast<scene::TvgTreeViewItem*>(sender); row && row->GetIsExpanded()) ListOnce(*row);
    ProbeShownRows();
  }

  // Rows are sorted as the folders they show.
  scene::TvgTreeViewItem* ChildNamed(scene::TvgObject& parent, std::u16string_view name) {
    return RowNamed(ChildItems(parent), name);
  }

  // Opens the branches down to folder and selects its row; a folder the
  // tree cannot reach selects the deepest row on its way.
  void SelectFolder(const UnicodeString& folder) {
    scene::TvgTreeViewItem* found = nullptr;
    scene::TvgObject* level = m_tree->GetContent();
    UnicodeString rest = IncludeTrailingPathDelimiter(folder);
    while (level && !rest.empty()) {
      const size_t end = rest.find(u'\\');
      scene::TvgTreeViewItem* row = ChildNamed(*level, rest.substr(0, end));
      if (!row) break;
      found = row;
      rest = rest.substr(end + 1);
      if (rest.empty()) break;
      row->SetIsExpanded(true);
      ListOnce(*row);
      level = row;
    }
    if (found) m_tree->SetSelected(found);
  }

  void Activated(scene::TObject*) {
    // Scrolling needs the tree's viewport, which its style brings.
    m_tree->ApplyResource();
    m_tree->Realign();
    if (scene::TvgScrollBar* bar = m_tree->GetVScrollBar())
      bar->SetOnChange(scene::TNotifyEvent::Bind<&Form::TreeScrolled>(this));
    m_tree->SetFocus();
    // The branches opened and the scroll on the way probe no rows: the rows shown at the end are probed once.
    {
      const scene::FlagGuard selectingStart(m_selectingStart);
      if (!m_startFolder.empty()) SelectFolder(m_startFolder);
    }
    ProbeShownRows();
  }

  scene::TvgTreeViewItem* SelectedFolder() const { return m_tree->GetSelected(); }

  void SelectionChanged(scene::TObject*) {
    scene::TvgTreeViewItem* selected = SelectedFolder();
    Label(u"FolderText")->SetText(selected ? FolderOf(*selected) : UnicodeString());
    Label(u"MessageText")->SetVisible(false);
    Button(u"ButtonOk")->SetEnabled(selected != nullptr);
    Button(u"ButtonNewFolder")->SetEnabled(selected != nullptr);
  }

  // Right opens a branch or steps into it, Left closes it or steps out, as
  // folder trees do.
  void TreeKeyDown(uint16_t& key, char16_t&, scene::TShiftState) {
    scene::TvgTreeViewItem* selected = SelectedFolder();
    if (!selected || (key != platform::vk::Left && key != platform::vk::Right)) return;
    const bool open = selected->GetIsExpanded() && selected->GetCount() > 0;
    if (key == platform::vk::Right && !open) selected->SetIsExpanded(true);
    else if (key == platform::vk::Right) m_tree->SetSelected(selected->ItemByIndex(0));
    else if (open) selected->SetIsExpanded(false);
    else if (scene::TvgTreeViewItem* parent = scene::AsTreeItem(selected->GetParent())) m_tree->SetSelected(parent);
    key = 0;
  }

  void TreeDblClick(scene::TObject*) {
    if (scene::TvgTreeViewItem* selected = SelectedFolder()) selected->SetIsExpanded(!selected->GetIsExpanded());
  }

  void NewFolderClick(scene::TObject*) {
    scene::TvgTreeViewItem* parent = SelectedFolder();
    if (!parent) return;
    UnicodeString reason;
    const std::optional<UnicodeString> made = m_chooser.MakeNewFolder(FolderOf(*parent), reason);
    if (!made) {
      auto* message = Label(u"MessageText");
      message->SetText(u"No folder could be made in " + FolderOf(*parent) + u": " + reason);
      message->SetVisible(true);
      return;
    }
    const scene::TWeakRef<scene::TvgTreeViewItem> parentRef(parent);
    parent->SetIsExpanded(true);
    if (!parentRef) return;
    ListOnce(*parent);
    const UnicodeString name = ExtractFileName(ExcludeTrailingPathDelimiter(*made));
    scene::TvgTreeViewItem* row = ChildNamed(*parent, name);
    if (!row) {
      AddFolderRows(parent, { name });
      parent->SortChildrenStably([](scene::TvgObject* child) { return scene::AsTreeItem(child) != nullptr; },
                                 [](scene::TvgObject* a, scene::TvgObject* b) {
                                   return platform::CompareFileNames(scene::AsTreeItem(a)->GetText(),
                                                                     scene::AsTreeItem(b)->GetText()) < 0;
                                 });
      m_tree->Realign();
      row = ChildNamed(*parent, name);
      if (!row) return;
    }
    // The new folder is empty: no expander.
    row->SetShowExpander(false);
    m_tree->SetSelected(row);
    m_tree->SetFocus();
    ProbeShownRows();
  }

  void OkClick(scene::TObject*) {
    if (scene::TvgTreeViewItem* selected = SelectedFolder()) m_chooser.Answer(FolderOf(*selected));
  }
  void CancelClick(scene::TObject*) { m_window->Close(); }

  ToolkitFolderChooser& m_chooser;
  UnicodeString m_startFolder;
  std::unique_ptr<scene::TForm> m_window;
  scene::TvgTreeView* m_tree { nullptr };
  std::unordered_set<const scene::TvgTreeViewItem*> m_probed;  // rows whose folder was looked into
  bool m_selectingStart { false };
};

ToolkitFolderChooser::ToolkitFolderChooser(MyFileOp& fileOp) : m_fileOp(fileOp) {}

ToolkitFolderChooser::~ToolkitFolderChooser() = default;

ToolkitFolderChooser* ToolkitFolderChooser::Open() { return g_open; }

scene::TForm* ToolkitFolderChooser::Window() const { return m_form ? &m_form->Window() : nullptr; }

std::optional<UnicodeString> ToolkitFolderChooser::Choose(const UnicodeString& caption,
                                                          const UnicodeString& startFolder) {
  // One chooser at a time: a second request while one is open is a cancel.
  if (g_open) return std::nullopt;
  m_form = std::make_unique<Form>(*this, startFolder);
  m_form->Label(u"CaptionText")->SetText(caption);
  m_form->Window().SetCaption(caption);
  m_answer.reset();
  // However the window ends, a failure in it included, the next chooser may open.
  struct OpenMark {
    explicit OpenMark(ToolkitFolderChooser* chooser) { g_open = chooser; }
    ~OpenMark() { g_open = nullptr; }
    OpenMark(const OpenMark&) = delete;
    OpenMark& operator=(const OpenMark&) = delete;
  };
  {
    const OpenMark open(this);
    m_form->Window().ShowModal();
  }
  m_form.reset();
  return m_answer;
}

void ToolkitFolderChooser::Answer(const UnicodeString& folder) {
  if (!m_form) return;
  if (!folder.empty()) m_answer = IncludeTrailingPathDelimiter(folder);
  m_form->Window().SetModalResult(scene::mrOk);
}

std::vector<UnicodeString> ToolkitFolderChooser::SubfolderNames(const UnicodeString& folder) const {
  std::vector<UnicodeString> found;
  std::error_code error;
  if (folder.empty()) {
    for (const auto& [letter, root] : m_fileOp.Host().Drives().Drives())
      if (fs::is_directory(root, error)) found.push_back(UnicodeString(1, char16_t(letter)) + u":");
    return found;
  }
  const auto host = m_fileOp.OnHost(ParsedWindowsPath(folder));
  if (!host) return found;
  // A folder that cannot be read shows no subfolders; an entry that cannot
  // be examined is left out. The entries' own types spare a stat per folder
  // and the paths std::filesystem would build for each; a link counts as
  // what it points to.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(host->CString()), closedir);
  if (!listing) return found;
  while (const dirent* entry = readdir(listing.get())) {
    if (!IsFolder(dirfd(listing.get()), *entry)) continue;
    if (std::optional<UnicodeString> name = ShownName(entry->d_name)) found.push_back(std::move(*name));
  }
  return SortedByName(std::move(found));
}

bool ToolkitFolderChooser::HasSubfolders(const UnicodeString& folder) const {
  const auto host = m_fileOp.OnHost(ParsedWindowsPath(folder));
  if (!host) return false;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(host->CString()), closedir);
  if (!listing) return false;
  while (const dirent* entry = readdir(listing.get()))
    if (IsFolder(dirfd(listing.get()), *entry) && ShownName(entry->d_name)) return true;
  return false;
}

std::optional<UnicodeString> ToolkitFolderChooser::MakeNewFolder(const UnicodeString& parent,
                                                                 UnicodeString& reason) const {
  const auto host = m_fileOp.OnHost(ParsedWindowsPath(parent));
  if (!host) {
    reason = u"the folder is not on a drive of the prefix.";
    return std::nullopt;
  }
  const UnicodeString base = Text(293, u"New folder");
  for (int number = 1; number < 1000; ++number) {
    const UnicodeString name = number == 1 ? base : base + u" (" + IntToStr(number) + u")";
    const UnicodeString folder = IncludeTrailingPathDelimiter(parent) + name + u"\\";
    // Names are taken without regard to case, as on Windows.
    const auto existing = m_fileOp.OnHost(ParsedWindowsPath(folder));
    std::error_code error;
    if (existing && fs::exists(fs::symlink_status(existing->Path(), error))) continue;
    if (platform::MakeFolder(host->Path() / platform::Utf16ToUtf8(name))) return folder;
    reason =
        platform::Utf8ToUtf16Lenient(errno == EEXIST ? std::string("the name is taken") : std::strerror(errno)) + u".";
    return std::nullopt;
  }
  reason = u"every default name is taken.";
  return std::nullopt;
}

}  // namespace installer
