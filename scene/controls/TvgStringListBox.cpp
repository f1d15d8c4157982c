/*
 * Shows a string list as list box rows. Every change to the list, a new text alignment after
 * loading, and the end of the outermost update each rebuild all rows from the strings. Rows are
 * built locked and unstored, so only the strings persist, and Data reads and writes the selected
 * string.
 */
#include <memory>

#include "scene/controls/TvgListBox.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TvgWideStringList.h"

namespace scene {

TvgStringListBox::TvgStringListBox(TComponent* owner)
    : TvgListBox(owner), m_items(std::make_unique<TvgWideStringList>()) {
  m_items->SetOnChange(TNotifyEvent::Bind<&TvgStringListBox::DoItemsChanged>(this));
  SetResource(u"listboxstyle");
  SetAutoTranslate(true);
  SetItemHeight(19);
}

// The handler is detached first, so freeing the list cannot call back into the box.
TvgStringListBox::~TvgStringListBox() { m_items->SetOnChange({}); }

TvgWideStrings* TvgStringListBox::GetItems() const { return m_items.get(); }

// Copies the strings; the box keeps its own list.
void TvgStringListBox::SetItems(TvgWideStrings* value) { m_items->Assign(value); }

void TvgStringListBox::SetTextAlign(TvgTextAlign value) {
  if (value == m_textAlign) return;
  m_textAlign = value;
  if (!IsLoading()) RebuildList();
}

void TvgStringListBox::DoItemsChanged(TObject* sender) { RebuildList(); }

void TvgStringListBox::EndUpdate() {
  TvgListBox::EndUpdate();
  // Only the end of the outermost update rebuilds.
  if (GetUpdateCount() == 0) RebuildList();
}

Variant TvgStringListBox::GetData() {
  const int index = GetItemIndex();
  // With no selection, or an index past the list, Data is an empty string.
  return Variant(index >= 0 && index < m_items->GetCount() ? m_items->Get(index) : WideString());
}

void TvgStringListBox::SetData(const Variant& value) {
  const int index = GetItemIndex();
  if (index >= 0 && index < m_items->GetCount()) m_items->Put(index, value.AsString());
}

// The items are made anew; the selection and the scroll position stay.
void TvgStringListBox::RebuildList() {
  // Inside an update the rebuild waits for EndUpdate.
  if (GetUpdateCount() >= 1 || IsDestroying() || !m_items) return;
  TvgScrollBox::BeginUpdate();
  IvgScene* scene = GetScene();
  if (scene) scene->BeginUpdate();
  const TvgPoint scrollPosition = GetScrollPosition();
  const int itemIndex = GetItemIndex();
  Clear();
  for (int i = 0; i < m_items->GetCount(); ++i) {
    auto* item = new TvgListBoxItem(this);
    item->SetAutoTranslate(GetAutoTranslate());
    item->SetParent(this);
    item->SetHeight(GetItemHeight());
    // Unstored rows are not saved; they are made again from the strings.
    item->SetStored(false);
    item->SetLocked(true);
    item->SetText(m_items->Get(i));
    item->StoreResource(m_itemStyle);
  }
  // The selection is restored by index, so it points at the same position in the new rows.
  StoreItemIndex(itemIndex);
  SetScrollPosition(scrollPosition);
  TvgScrollBox::EndUpdate();
  if (scene) scene->EndUpdateWOInvalidate();
}

TvgHudStringListBox::TvgHudStringListBox(TComponent* owner) : TvgStringListBox(owner) {
  SetResource(u"hudlistboxstyle");
  SetItemStyle(u"hudlistboxitemstyle");
}

}  // namespace scene
