/*
 * Keeps a tree of popup-menu entries, each holding a caption, a shortcut, flags, a click handler
 * and a list of sub-items held by weak reference. A sub-item points back to its parent through a
 * raw pointer; AddItem sets it, and RemoveItem, Clear and the parent's destructor clear it. Each
 * change to what a row shows runs between EntryChanging and EntryChanged. The parent's tally, made
 * only once a level is long, then drops the entry and counts it again, and the menu's sizes
 * measure it again.
 */
#include "scene/controls/TvgMenuItem.h"

#include <algorithm>

#include "platform/base/UnicodeText.h"
#include "scene/controls/MenuEntrySizes.h"
#include "scene/controls/TvgPopupMenu.h"

namespace scene {

namespace {

// Only ASCII letters and digits count after upper-casing, so a caption that starts with another
// letter gives no first-letter key.
bool IsLetterOrDigit(char16_t c) {
  c = platform::AsciiUpper(c);
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

// Items react to no sibling joining or leaving their owner: an owner of many
// items then tells none of them, and filling or freeing a long menu stays linear.
TvgMenuItem::TvgMenuItem(TComponent* owner) : TComponent(owner, false) {}

TvgMenuItem::~TvgMenuItem() {
  // Marked first: sub-items dying from now on skip RemoveItem on this item, and GetCount and
  // GetItem step over the entries they leave empty.
  Destroying();
  // A parent being destroyed drops its whole list at once.
  if (m_parent && !m_parent->IsDestroying()) m_parent->RemoveItem(this);
  // A sub-item that outlives this item would otherwise still point at it through m_parent.
  for (const TWeakRef<TvgMenuItem>& item : m_items)
    if (item && item->m_parent == this) item->m_parent = nullptr;
}

// Every sub-item leaves the list when it goes, unless this item is being
// destroyed: only then may the list hold items already gone.
int TvgMenuItem::GetCount() const {
  if (!IsDestroying()) return int(m_items.size());
  return int(
      std::count_if(m_items.begin(), m_items.end(), [](const TWeakRef<TvgMenuItem>& item) { return bool(item); }));
}

TvgMenuItem* TvgMenuItem::GetItem(int index) const {
  if (index < 0) return nullptr;
  if (!IsDestroying()) return index < GetCount() ? m_items[size_t(index)].Get() : nullptr;
  // Dead entries are skipped, so index n means the n-th live item: for [A, gone, B], index 1 gives
  // B.
  for (const TWeakRef<TvgMenuItem>& item : m_items) {
    if (item && index-- == 0) return item.Get();
  }
  return nullptr;
}

void TvgMenuItem::SetCaption(const UnicodeString& value) {
  if (value == m_caption) return;
  // The tally drops the entry under its old caption and counts it under the new one, and true also
  // reports the rename.
  EntryChanging();
  m_caption = value;
  m_captionBound = kUnmeasured;
  EntryChanged(true);
}

void TvgMenuItem::SetShortCut(const UnicodeString& value) {
  if (value == m_shortCut) return;
  // The same bracket as SetCaption, but not reported as a rename, since the caption stays the
  // same.
  EntryChanging();
  m_shortCut = value;
  m_captionBound = kUnmeasured;
  EntryChanged(false);
}

void TvgMenuItem::SetVisible(bool value) {
  if (value == m_visible) return;
  EntryChanging();
  m_visible = value;
  EntryChanged(false);
}

TMenuEntrySizes* TvgMenuItem::MenuSizes() const {
  const TvgMenuItem* root = this;
  while (root->m_parent) root = root->m_parent;
  // Only a tree whose top is a menu's root list leads to sizes; a sub-tree in no menu gets null
  // and stays unmeasured.
  auto* menu = root->m_menuRoot ? dynamic_cast<TvgPopupMenu*>(root->GetOwner()) : nullptr;
  return menu ? menu->EntrySizes() : nullptr;
}

void TvgMenuItem::EntryChanging() {
  if (m_parent && m_parent->m_tally) m_parent->m_tally->Count(*this, -1);
}

void TvgMenuItem::EntryChanged(bool renamed) {
  TMenuEntryTally* tally = m_parent ? m_parent->m_tally.get() : nullptr;
  if (!tally) return;
  // Measured before it is counted again, so the tally counts the entry with its new measurement.
  if (TMenuEntrySizes* sizes = MenuSizes()) sizes->Measure(*this);
  tally->Count(*this, 1);
  if (renamed) tally->Renamed(*this);
}

// Measured as it joins, so that opening the level finds every size known.
void TvgMenuItem::EntryJoined(TvgMenuItem& entry) {
  if (!m_tally) {
    // The new entry is already in m_items, so StartTally counts it with the rest, and the branch
    // returns without Joined.
    if (int(m_items.size()) >= TMenuEntrySizes::kKeptFrom) StartTally();
    return;
  }
  if (TMenuEntrySizes* sizes = MenuSizes()) sizes->Measure(entry);
  m_tally->Joined(entry);
}

void TvgMenuItem::StartTally() {
  m_tally = std::make_unique<TMenuEntryTally>();
  TMenuEntrySizes* sizes = MenuSizes();
  for (const TWeakRef<TvgMenuItem>& entry : m_items) {
    if (sizes) sizes->Measure(*entry.Get());
    m_tally->Joined(*entry.Get());
  }
}

TvgMenuItem* TvgMenuItem::Add(const UnicodeString& caption, const TNotifyEvent& onClick,
                              const UnicodeString& shortCut) {
  auto* item = new TvgMenuItem(this);
  // The item has no parent yet, so these setters touch no tally; it is measured once, when AddItem
  // joins it.
  item->SetCaption(caption);
  item->SetOnClick(onClick);
  item->SetShortCut(shortCut);
  AddItem(item);
  return item;
}

void TvgMenuItem::AddItem(TvgMenuItem* item) {
  if (!item || item == this) return;
  // Walks from this item up to the top: adding an ancestor would make a cycle, so it is refused.
  for (TvgMenuItem* up = this; up; up = up->GetParentItem()) {
    if (up == item) return;  // an item never becomes its own descendant
  }
  if (TvgMenuItem* old = item->GetParentItem()) old->RemoveItem(item);
  m_items.emplace_back(item);
  if (!m_items.back()) {
    m_items.pop_back();  // an item already being destroyed
    return;
  }
  item->m_parent = this;
  EntryJoined(*item);
}

void TvgMenuItem::RemoveItem(TvgMenuItem* item) {
  const auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [item](const TWeakRef<TvgMenuItem>& entry) { return entry.Get() == item; });
  if (found != m_items.end() && item) {
    // The tally gets the position before erase shifts the later entries down.
    if (m_tally) m_tally->Left(size_t(found - m_items.begin()), *item);
    m_items.erase(found);
  }
  // Cleared even when the item was not found, but only if it still names this item, so a moved
  // item keeps its new parent.
  if (item && item->m_parent == this) item->m_parent = nullptr;
}

void TvgMenuItem::Clear() {
  // Works on a copy, with the list and tally already gone, so no item freed below finds anything
  // of this list to change.
  const std::vector<TWeakRef<TvgMenuItem>> items = m_items;
  m_items.clear();
  m_tally.reset();
  for (const TWeakRef<TvgMenuItem>& item : items) {
    if (!item) continue;
    item->m_parent = nullptr;
    // Only items owned here are freed; items added with AddItem from another owner are just
    // detached.
    if (item->GetOwner() == this) item->Free();
  }
}

UnicodeString TvgMenuItem::GetDisplayCaption() const {
  UnicodeString shown;
  GetDisplayCaption(shown);
  return shown;
}

void TvgMenuItem::GetDisplayCaption(std::u16string& shown) const {
  shown.clear();
  for (size_t i = 0; i < m_caption.size(); ++i) {
    // "&x" keeps x, "&&" keeps one "&", and a lone "&" at the end is dropped: "&&Save &As&" shows
    // "&Save As".
    if (m_caption[i] == u'&' && i + 1 < m_caption.size()) ++i;
    else if (m_caption[i] == u'&') continue;
    shown += m_caption[i];
  }
}

// Read from the caption as it stands, so that a search through a long menu
// makes no copy of each caption.
char16_t TvgMenuItem::GetAccessKey() const {
  char16_t firstShown = 0;
  for (size_t i = 0; i < m_caption.size(); ++i) {
    const bool marked = m_caption[i] == u'&' && i + 1 < m_caption.size();
    if (m_caption[i] == u'&' && !marked) continue;
    // A marked letter wins at once: "Save &as" gives 'A' although 'S' came first.
    if (marked && m_caption[i + 1] != u'&') return platform::AsciiUpper(m_caption[i + 1]);
    if (marked) ++i;  // "&&" shows a plain "&"
    // Otherwise it is the first letter or digit shown: for "&&x" the shown "&" is skipped and 'X'
    // is returned.
    if (!firstShown && IsLetterOrDigit(m_caption[i])) firstShown = platform::AsciiUpper(m_caption[i]);
  }
  return firstShown;
}

void TvgMenuItem::Click() { m_onClick(this); }

TComponent* TvgMenuItem::GetParentComponent() const {
  TvgMenuItem* parent = m_parent;
  // The top-level items stand below their menu in a stream.
  if (parent && parent->m_menuRoot) return parent->GetOwner();
  return parent;
}

void TvgMenuItem::SetParentComponent(TComponent* parent) {
  if (auto* item = dynamic_cast<TvgMenuItem*>(parent)) item->AddItem(this);
  else if (auto* menu = dynamic_cast<TvgPopupMenu*>(parent)) menu->GetItems()->AddItem(this);
}

void TvgMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Loops over a copy so a callback that adds or removes sub-items can't break the loop.
  for (const TWeakRef<TvgMenuItem>& item : std::vector<TWeakRef<TvgMenuItem>>(m_items)) {
    if (item) proc(item.Get());
  }
}

bool TvgMenuItem::AcceptsStreamChild(const TClassInfo& childClass) const {
  // Only TvgMenuItem and its subclasses go below an item; if that class isn't registered, nothing
  // is accepted.
  const TClassInfo* self = Classes().Find(typeid(TvgMenuItem));
  return self && childClass.InheritsFrom(*self);
}

void DeclareMenuItemClass(TClassRegistry& registry) {
  using I = TvgMenuItem;
  registry.Class<I, TComponent>(u"TvgMenuItem")
      .Prop(u"Caption", &I::GetCaption, &I::SetCaption)
      .Prop(u"ShortCut", &I::GetShortCut, &I::SetShortCut)
      .Prop(u"Checked", &I::GetChecked, &I::SetChecked)
      .Default(false)
      .Prop(u"Enabled", &I::GetEnabled, &I::SetEnabled)
      .Default(true)
      .Prop(u"Visible", &I::GetVisible, &I::SetVisible)
      .Default(true)
      .Prop(u"OnClick", &I::GetOnClick, &I::SetOnClick);
}

}  // namespace scene
