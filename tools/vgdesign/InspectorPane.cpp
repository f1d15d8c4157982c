/*
 * Runs the inspector window: a form holding a scene whose background root is filled by a property
 * inspector. Scripts name rows by dotted caption paths. SplitPath turns a path into captions, and
 * FindRow walks them level by level from the inspector's top rows. SetValue then drives whichever
 * editor the inspector shows for the selected row, and leaves the row so the value is written.
 * RefreshSoon defers a rebuild to a one-shot timer. Refresh records the expanded rows, the
 * selected row and the scroll value by caption path, then finds the new rows by caption to restore
 * them.
 */
#include "tools/vgdesign/InspectorPane.h"

#include <stdexcept>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/controls/TvgTreeViewItem.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/styles/TvgBackground.h"
#include "scene/visual/TvgScene.h"

namespace vgdesign {
namespace {

using scene::TvgTreeViewItem;
using scene::UnicodeString;

// The captions of a row and of the rows above it, the top one first.
std::vector<UnicodeString> PathOf(TvgTreeViewItem* row) {
  // Climbs while the parent is still a tree row and stops at the first that is not, such as the
  // inspector itself. A null row gives an empty path. Inserting at the front puts the top caption
  // first: a "Color" row under "Fill" gives {"Fill", "Color"}.
  std::vector<UnicodeString> path;
  for (scene::TvgObject* at = row; at; at = at->GetParent()) {
    auto* item = dynamic_cast<TvgTreeViewItem*>(at);
    if (!item) break;
    path.insert(path.begin(), item->GetText());
  }
  return path;
}

// A null found stands for the inspector's top level. At each level the first child whose caption
// matches wins, so duplicate captions resolve to the earliest row. A caption missing at any level,
// or an empty path, gives nullptr.
TvgTreeViewItem* FindRow(scene::TvgInspector& inspector, const std::vector<UnicodeString>& path) {
  TvgTreeViewItem* found = nullptr;
  for (const UnicodeString& caption : path) {
    const int count = found ? found->GetCount() : inspector.GetCount();
    TvgTreeViewItem* next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      TvgTreeViewItem* row = found ? found->GetItem(i) : inspector.GetItem(i);
      if (row && row->GetText() == caption) next = row;
    }
    if (!next) return nullptr;
    found = next;
  }
  return found;
}

// The paths of the expanded rows at and below the given ones, parents first.
void CollectExpanded(TvgTreeViewItem* row, std::vector<std::vector<UnicodeString>>& paths) {
  // Only expanded rows that have children are recorded. A collapsed row ends the recursion, so
  // expanded rows beneath it are not kept. Each parent is pushed before its children.
  if (!row || !row->GetIsExpanded() || row->GetCount() == 0) return;
  paths.push_back(PathOf(row));
  for (int i = 0; i < row->GetCount(); ++i) CollectExpanded(row->GetItem(i), paths);
}

std::vector<UnicodeString> SplitPath(const std::string& path) {
  std::vector<UnicodeString> parts;
  size_t start = 0;
  // The loop runs while start is at most the size, so a trailing empty part is kept. "Fill.Color"
  // gives dot 4 and "Fill", then start 5 and dot 10 (no dot, so the size) and "Color", then start
  // 11 ends it. "Fill." gives {"Fill", ""} and "" gives {""}.
  while (start <= path.size()) {
    const size_t dot = std::min(path.find('.', start), path.size());
    parts.push_back(platform::Utf8ToUtf16(path.substr(start, dot - start)));
    start = dot + 1;
  }
  return parts;
}

// A string list's text from a script's one line: "\n" breaks it.
UnicodeString LinesOf(const UnicodeString& value) {
  UnicodeString lines;
  for (size_t i = 0; i < value.size(); ++i) {
    // Only a backslash followed by n becomes a CRLF break. A lone or final backslash is kept as it
    // is, so "a\nb" becomes "a", CRLF, "b".
    if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u'n') {
      lines += u"\r\n";
      ++i;
    } else {
      lines += value[i];
    }
  }
  return lines;
}

// The value object a row's property holds, or nullptr.
scene::TObject* PropertyObject(TvgTreeViewItem* row) {
  // The property is looked up on the row's user object under the row's user text. Any other kind,
  // or a failed lookup, gives nullptr.
  auto* instance = dynamic_cast<scene::TPersistent*>(row->GetUserObject());
  const scene::TClassInfo* info = instance ? instance->ClassInfo() : nullptr;
  const scene::TPropInfo* prop = info ? info->FindProperty(row->GetUserText()) : nullptr;
  return prop && prop->Kind() == scene::TPropKind::Owned ? prop->GetObject(*instance) : nullptr;
}

}  // namespace

// The scene and the inspector are owned by the form. The background root has no owner and is held
// by the scene through AddObject. The inspector sits under the root and is client-aligned so that
// it fills the window.
InspectorPane::InspectorPane() : m_form(std::make_unique<scene::TForm>(nullptr)) {
  m_form->SetCaption(u"Inspector - vgdesign");
  m_form->SetBorderStyle(scene::bsSingle);
  m_form->SetPosition(scene::poDesigned);
  auto* view = new scene::TvgScene(m_form.get());
  auto* root = new scene::TvgBackground(nullptr);
  view->AddObject(root);
  m_inspector = new scene::TvgInspector(m_form.get());
  m_inspector->SetAlign(scene::vaClient);
  root->AddObject(m_inspector);
}

InspectorPane::~InspectorPane() {
  // A pending refresh is killed so that its callback, which captures this, cannot run after the
  // pane is gone.
  if (m_refreshTimer)
    if (platform::TimerService* timers = platform::TimerService::Current()) timers->KillTimer(m_refreshTimer);
}

void InspectorPane::Show(int left, int top, int height) {
  m_form->SetDesignedPlace(left, top);
  m_form->SetClientWidth(kWidth);
  m_form->SetClientHeight(height);
  m_form->Show();
  // The window's keys (Ctrl+S among them) reach the inspector before a click does.
  m_inspector->SetFocus();
}

void InspectorPane::Inspect(scene::TComponent* object) {
  if (object != m_inspector->GetSelectedObject()) m_inspector->SetSelectedObject(object);
}

void InspectorPane::RefreshSoon() {
  platform::TimerService* timers = platform::TimerService::Current();
  // At most one refresh is pending: calls made before the timer fires fold into one Refresh. With
  // no timer service, nothing is scheduled.
  if (m_refreshTimer || !timers) return;
  m_refreshTimer = timers->SetTimer(1, [this, timers](platform::TimerId id) {
    // The callback kills its own timer, so it fires once. It clears the id before Refresh so that
    // a later RefreshSoon can schedule again.
    timers->KillTimer(id);
    m_refreshTimer = 0;
    Refresh();
  });
}

// The new rows look as the old ones did: the same rows expanded, the same
// one selected, scrolled as far.
void InspectorPane::Refresh() {
  // The state is kept as caption paths and a scroll value rather than as rows, so it can be
  // matched against the rows that RebuildList makes. With no scroll bar, 0 is restored.
  const std::vector<UnicodeString> selected = PathOf(m_inspector->GetSelected());
  std::vector<std::vector<UnicodeString>> expanded;
  for (int i = 0; i < m_inspector->GetCount(); ++i) CollectExpanded(m_inspector->GetItem(i), expanded);
  const scene::TvgScrollBar* bar = m_inspector->GetVScrollBar();
  const float scrolled = bar ? bar->GetValue() : 0;
  m_inspector->RebuildList();
  for (const std::vector<UnicodeString>& path : expanded)
    if (TvgTreeViewItem* row = FindRow(*m_inspector, path)) row->SetIsExpanded(true);
  if (TvgTreeViewItem* row = FindRow(*m_inspector, selected)) m_inspector->SetSelected(row);
  if (scene::TvgScrollBar* after = m_inspector->GetVScrollBar()) after->SetValue(scrolled);
}

TvgTreeViewItem& InspectorPane::SelectRow(const std::string& path) {
  // An unknown path throws with the path in the message.
  TvgTreeViewItem* row = FindRow(*m_inspector, SplitPath(path));
  if (!row) throw std::invalid_argument("the inspector has no row " + path);
  m_inspector->SetSelected(row);
  return *row;
}

void InspectorPane::SelectTypingRow(const std::string& path) {
  SelectRow(path);
  // A visible text box gets its whole text selected, so typed keys replace it. A visible names box
  // is accepted as it is. Any other editor throws.
  if (scene::TvgTextBox* box = m_inspector->GetTextBoxEditor(); box && box->GetVisible()) {
    box->SelectAll();
    return;
  }
  if (scene::TvgPopupBox* names = m_inspector->GetPopupBoxEditor(); names && names->GetVisible()) return;
  throw std::invalid_argument(path + " is not edited as text");
}

// The editors are tried in order: names box, text box, memo, then button. A names value must match
// an item exactly, or it throws.
void InspectorPane::SetValue(const std::string& path, const std::string& text) {
  TvgTreeViewItem* row = &SelectRow(path);
  const UnicodeString value = platform::Utf8ToUtf16(text);
  scene::TvgPopupBox* names = m_inspector->GetPopupBoxEditor();
  scene::TvgTextBox* box = m_inspector->GetTextBoxEditor();
  scene::TvgButton* button = m_inspector->GetButtonEditor();
  if (names && names->GetVisible()) {
    const int index = names->GetItems()->IndexOf(value);
    if (index < 0) throw std::invalid_argument(path + " has no value " + text);
    names->SetItemIndex(index);
  } else if (box && box->GetVisible()) {
    box->SetText(value);
    // Leaving the row writes the edited text; a refused one keeps the row.
    m_inspector->SetSelected(nullptr);
    // A row still selected after leaving it means the inspector refused the text.
    if (m_inspector->GetSelected()) throw std::invalid_argument("the inspector refused " + text + " for " + path);
    return;
  } else if (scene::TvgMemo* memo = m_inspector->GetMemoEditor(); memo && memo->GetVisible()) {
    memo->SetText(LinesOf(value));
  } else if (button && button->GetVisible() && text == "Edit...") {
    // Only the brush designer leaves the script running; the others are modal.
    if (!dynamic_cast<scene::TvgBrush*>(PropertyObject(row)))
      throw std::invalid_argument(path + " opens a modal window, which scripts do not drive");
    // Acts as a press of the button and returns without leaving the row.
    m_inspector->DoEditorChange(button);
    return;
  } else {
    throw std::invalid_argument(path + " is edited in a design window (Edit...)");
  }
  // Leaving the row writes the value chosen in the names box or set in the memo.
  m_inspector->SetSelected(nullptr);
}

void InspectorPane::SetOnKeyDown(const scene::TvgKeyEvent& handler) {
  // The handler goes to the inspector, its text box and its button editor, but not to the names
  // box.
  m_inspector->SetOnKeyDown(handler);
  m_inspector->GetTextBoxEditor()->SetOnKeyDown(handler);
  // The names box hands the inspector the keys it does not take itself.
  m_inspector->GetButtonEditor()->SetOnKeyDown(handler);
}

}  // namespace vgdesign
