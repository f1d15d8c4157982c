/*
 * Builds a combo box from a popup and a list box that it creates as its own children. The list
 * holds the items and the selection, and the box paints the selected item into its style's
 * "content" part. DropDown sizes the popup, lets the list build its style and focuses it. The
 * list's mouse and key handlers then commit the pick to the box and close the popup.
 * TvgStringComboBox regenerates every list item from a string list whenever that list, the item
 * height or the text align changes.
 */
#include "scene/controls/TvgComboBox.h"

#include <algorithm>

#include "scene/core/IvgScene.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/styles/TvgContent.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

namespace vk = platform::vk;

TvgComboListBox::TvgComboListBox(TComponent* owner) : TvgListBox(owner) {
  SetCanFocused(true);
  SetHideSelectionUnfocused(false);
}

// An unopened list never builds its style.
void TvgComboListBox::ApplyResource() {
  if (m_styleWanted) TvgListBox::ApplyResource();
}

bool TvgComboListBox::IsOpenInPopup() const {
  auto* popup = dynamic_cast<TvgPopup*>(GetParent());
  // True only while the list sits in an open popup and has a combo box to report to; otherwise the
  // mouse and key handlers below behave as in a plain list.
  return popup && popup->GetIsOpen() && m_comboBox;
}

void TvgComboListBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgComboListBox> self(this);
  TvgListBox::MouseUp(button, shift, x, y);
  if (!self || !IsOpenInPopup()) return;
  // A release outside the list's bounds closes the popup without changing the selection. A
  // disabled item under the pointer leaves the popup open.
  const bool inside = x >= 0 && y >= 0 && x <= GetWidth() && y <= GetHeight();
  TvgListBoxItem* item = inside ? ItemByPoint(x, y) : nullptr;
  if (item && !item->GetEnabled()) return;
  auto* popup = static_cast<TvgPopup*>(GetParent());
  // SetItemIndex raises OnChange, whose handler may free the popup, so the popup is reached
  // afterwards through a weak reference.
  const TWeakRef<TvgPopup> popupRef(popup);
  if (item) m_comboBox->SetItemIndex(item->GetListIndex());
  if (popupRef) popupRef->SetIsOpen(false);
}

void TvgComboListBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgComboListBox> self(this);
  TvgListBox::KeyDown(key, keyChar, shift);
  if (!self || !IsOpenInPopup()) return;
  auto* popup = static_cast<TvgPopup*>(GetParent());
  if (key == vk::Return) {
    const TWeakRef<TvgPopup> popupRef(popup);
    // The key is zeroed to mark it as handled.
    key = 0;
    m_comboBox->SetItemIndex(GetItemIndex());
    if (popupRef) popupRef->SetIsOpen(false);
  } else if (key == vk::Escape) {
    key = 0;
    // Escape closes the popup without committing, so the box keeps its previous item.
    popup->SetIsOpen(false);
  }
}

TvgComboBox::TvgComboBox(TComponent* owner) : TvgControl(owner) {
  SetCanFocused(true);
  // The popup is owned by and parented to the box, is not stored in streams and is hidden while
  // designing; the list goes inside it and is aligned to fill it.
  auto* popup = new TvgPopup(this);
  popup->SetPlacementTarget(this);
  popup->SetStaysOpen(false);
  popup->SetStored(false);
  popup->SetParent(this);
  popup->SetLocked(true);
  popup->SetDesignHide(true);
  m_popup = popup;
  auto* list = new TvgComboListBox(this);
  list->SetParent(popup);
  list->SetComboBox(this);
  list->SetStored(false);
  list->SetAlign(vaClient);
  list->SetShowCheckboxes(false);
  m_listBox = list;
  SetWidth(100);
  SetHeight(23);
}

int TvgComboBox::GetItemIndex() const { return m_listBox ? m_listBox->GetItemIndex() : -1; }

int TvgComboBox::GetCount() const { return m_listBox ? m_listBox->GetCount() : 0; }

void TvgComboBox::SetItemIndex(int value) {
  if (!m_listBox) return;
  const TWeakRef<TvgComboBox> self(this);
  // Each step may run handlers that free the box: the list's own change, the push to binding
  // objects, then OnChange.
  m_listBox->SetItemIndex(value);
  if (!self) return;
  ToBindingObjects();
  if (!self) return;
  m_onChange(this);
  if (self) Repaint();
}

// A count of rows or a row height below one, from a stream or a very low box,
// would ask the window system for an empty or negative window.
float TvgComboBox::PopupHeight() const {
  const int rows = std::max(1, m_dropDownCount);
  const float itemHeight = m_listBox->GetItemHeight();
  // Worked example: 8 rows with no item height on a 23-high box gives 8 × 21 + 2 = 170.
  const float rowHeight = itemHeight > 0 ? itemHeight : std::max(1.0f, GetHeight() - 2);
  return float(rows) * rowHeight + 2;
}

void TvgComboBox::DropDown() {
  if (!m_popup || !m_listBox) return;
  if (m_popup->GetIsOpen()) {
    m_popup->SetIsOpen(false);
    return;
  }
  m_popup->SetPlacement(m_placement);
  // At least 1 wide, for the same reason that the height is at least one row.
  m_popup->SetWidth(std::max(1.0f, GetWidth()));
  m_popup->SetHeight(PopupHeight());
  // The list builds its style only here, at the first opening.
  m_listBox->WantStyle();
  m_listBox->ApplyResource();
  m_popup->SetIsOpen(true);
  // Opening may fail or run handlers that free either part, so all of them are checked before the
  // list takes focus.
  if (m_listBox && m_popup && m_popup->GetIsOpen()) m_listBox->SetFocus();
}

void TvgComboBox::DesignClick() {
  TvgControl::DesignClick();
  if (!m_popup || !m_listBox) return;
  m_popup->SetDesignHide(!m_popup->GetDesignHide());
  m_popup->SetWidth(std::max(1.0f, GetWidth()));
  // The designer's preview has no frame rows: the height less 4 a row.
  const int rows = std::max(1, m_dropDownCount);
  const float itemHeight = m_listBox->GetItemHeight();
  // Worked example: 8 rows with no item height on a 23-high box gives 8 × 19 = 152.
  m_popup->SetHeight(float(rows) * (itemHeight > 0 ? itemHeight : std::max(1.0f, GetHeight() - 4)));
  // The popup is the box's child: right below the box is (0, Height) in its coordinates.
  m_popup->GetPosition()->SetPoint({ 0, GetHeight() });
}

void TvgComboBox::Clear() {
  if (m_listBox) m_listBox->Clear();
}

void TvgComboBox::AddObject(TvgObject* child) {
  // List items go into the list and are locked outside design time; any other child is added to
  // the control itself.
  if (m_listBox && (dynamic_cast<TvgListBoxItem*>(child))) {
    m_listBox->AddObject(child);
    if (auto* visual = AsVisual(child)) visual->SetLocked(IsDesigning());
    return;
  }
  TvgControl::AddObject(child);
}

// Streams hold the items as the combo box's own children.
void TvgComboBox::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TvgControl::GetChildren(proc, root);
  TvgObject* content = m_listBox ? m_listBox->GetContent() : nullptr;
  if (!content) return;
  for (int i = 0; i < content->GetChildrenCount(); ++i) {
    TvgObject* child = content->GetChild(i);
    // Only stored items are streamed, so the items that RebuildList makes, which are not stored,
    // are skipped.
    if (child->GetStored()) proc(child);
  }
}

void TvgComboBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgComboBox> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  // A left press toggles the list, so a second press while it is open closes it.
  if (self && button == platform::mbLeft) DropDown();
}

void TvgComboBox::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  const TWeakRef<TvgComboBox> self(this);
  TvgControl::MouseWheel(shift, delta, handled);
  if (!self) return;
  // A negative delta moves to the next item and any other delta moves to the previous one,
  // stopping at either end. The wheel counts as handled even when nothing moves.
  if (delta < 0) {
    if (GetItemIndex() < GetCount() - 1) SetItemIndex(GetItemIndex() + 1);
  } else if (GetItemIndex() > 0) {
    SetItemIndex(GetItemIndex() - 1);
  }
  handled = true;
}

void TvgComboBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgComboBox> self(this);
  TvgControl::KeyDown(key, keyChar, shift);
  // With no items nothing is handled, so every key passes on.
  if (!self || GetCount() == 0) return;
  const int index = GetItemIndex();
  const int last = GetCount() - 1;
  if (key == vk::F1 + 3 || (key == vk::Down && shift.Contains(platform::ssAlt))) {
    DropDown();
  } else if (key == vk::End) {
    SetItemIndex(last);
  } else if (key == vk::Home) {
    SetItemIndex(0);
  } else if (key == vk::Left || key == vk::Up) {
    if (index > 0) SetItemIndex(index - 1);
  } else if (key == vk::Right || key == vk::Down) {
    if (index < last) SetItemIndex(index + 1);
  } else {
    return;
  }
  // Reached only for the keys acted on, even when the selection was already at the end and did not
  // move.
  key = 0;
}

void TvgComboBox::Realign() {
  TvgControl::Realign();
  // The popup and the list follow the box's width unless alignment is disabled.
  if (GetAlignDisabled()) return;
  if (m_popup) m_popup->SetWidth(GetWidth());
  if (m_listBox) m_listBox->SetWidth(GetWidth());
}

void TvgComboBox::ApplyStyle() {
  const TWeakRef<TvgComboBox> self(this);
  TvgControl::ApplyStyle();
  if (!self) return;
  auto* content = dynamic_cast<TvgContent*>(FindResource(u"content"));
  if (!content) return;
  content->SetOnPaint(TOnPaintEvent::Bind<&TvgComboBox::DoContentPaint>(this));
  // The selected item is sized to the content part's width.
  if (TvgListBoxItem* item = m_listBox ? m_listBox->GetSelected() : nullptr) item->SetWidth(content->GetWidth());
}

// Paints the selected item into the content part, laid out at the part's
// size and as opaque as the combo box; the item stays in the list, which may
// never have been opened and laid out.
void TvgComboBox::DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) {
  TvgListBoxItem* item = m_listBox ? m_listBox->GetSelected() : nullptr;
  if (!item) return;
  const float width = item->GetWidth();
  const float height = item->GetHeight();
  // Laying the item out must not ask for repaints: this runs while the scene draws.
  const TUpdateHold hold(item->GetScene());
  const auto layOut = [item](float w, float h) {
    item->SetSizeWithoutChange(w, h);
    item->Realign();
  };
  layOut(rect.Right - rect.Left, rect.Bottom - rect.Top);
  // The item is painted with the box's opacity; its opacity and its own size are restored both
  // after a normal paint and before an exception is rethrown, so the list keeps the item as it
  // was.
  item->TakeAbsoluteOpacity(GetAbsoluteOpacity());
  try {
    item->PaintTo(canvas, rect, dynamic_cast<TvgObject*>(sender));
  } catch (...) {
    item->RecalcOpacity();
    layOut(width, height);
    throw;
  }
  item->RecalcOpacity();
  layOut(width, height);
}

TvgHudComboBox::TvgHudComboBox(TComponent* owner) : TvgComboBox(owner) {
  GetListBox()->SetResource(u"hudcombolistboxstyle");
}

TvgStringComboBox::TvgStringComboBox(TComponent* owner)
    : TvgComboBox(owner), m_items(std::make_unique<TvgWideStringList>()) {
  // Any change to the string list rebuilds every item.
  m_items->SetOnChange(TNotifyEvent::Bind<&TvgStringComboBox::DoItemsChanged>(this));
  SetAutoTranslate(true);
  SetResource(u"comboboxstyle");
}

// Unhooked first, so no change notice from the string list reaches RebuildList while the box is
// being torn down.
TvgStringComboBox::~TvgStringComboBox() { m_items->SetOnChange({}); }

TvgWideStrings* TvgStringComboBox::GetItems() const { return m_items.get(); }

void TvgStringComboBox::SetItems(TvgWideStrings* value) { m_items->Assign(value); }

void TvgStringComboBox::SetItemHeight(float value) {
  if (value == m_itemHeight) return;
  m_itemHeight = value;
  RebuildList();
}

void TvgStringComboBox::SetTextAlign(TvgTextAlign value) {
  if (value == m_textAlign) return;
  m_textAlign = value;
  // Skipped while loading; SetItemHeight has no such check.
  if (!IsLoading()) RebuildList();
}

void TvgStringComboBox::DoItemsChanged(TObject*) { RebuildList(); }

void TvgStringComboBox::RebuildList() {
  TvgComboListBox* list = GetListBox();
  if (IsDestroying() || !m_items || !list) return;
  IvgScene* scene = GetScene();
  // Scene updates are held for the whole rebuild and released without invalidating.
  if (scene) scene->BeginUpdate();
  const int itemIndex = list->GetItemIndex();
  // The selection is cleared before Clear removes every item.
  list->SetItemIndex(-1);
  Clear();
  for (int i = 0; i < m_items->GetCount(); ++i) {
    // Each string gets an item parented to the box, like streamed items. The items are not stored
    // and are locked, so streams keep only the strings.
    auto* item = new TvgListBoxItem(this);
    item->SetAutoTranslate(GetAutoTranslate());
    item->SetParent(this);
    item->SetHeight(m_itemHeight);
    item->SetStored(false);
    item->SetLocked(true);
    item->SetResource(m_itemStyle);
    item->SetText(m_items->Get(i));
  }
  Realign();
  // The old index is kept while it stays in range: 5 with 3 new items becomes 2, and with no items
  // it becomes -1.
  list->SetItemIndex(std::min(itemIndex, GetCount() - 1));
  if (scene) scene->EndUpdateWOInvalidate();
}

Variant TvgStringComboBox::GetData() {
  const int index = GetItemIndex();
  // An index outside 0..Count-1, such as -1 with nothing selected, gives an empty string; SetData
  // then changes nothing.
  return Variant(index >= 0 && index < m_items->GetCount() ? m_items->Get(index) : WideString());
}

void TvgStringComboBox::SetData(const Variant& value) {
  const int index = GetItemIndex();
  if (index >= 0 && index < m_items->GetCount()) m_items->Put(index, value.AsString());
}

TvgHudStringComboBox::TvgHudStringComboBox(TComponent* owner) : TvgStringComboBox(owner) {
  SetResource(u"hudcomboboxstyle");
  GetListBox()->SetResource(u"hudcombolistboxstyle");
  SetItemStyle(u"hudlistboxitemstyle");
}

void DeclareComboBoxClasses(TClassRegistry& registry) {
  registry.Class<TvgComboListBox, TvgListBox>(u"TvgComboListBox")
      .Prop(u"CanFocused", &TvgComboListBox::GetCanFocused, &TvgComboListBox::SetCanFocused)
      .Default(false);
  using C = TvgComboBox;
  // Registering ItemIndex means a streamed selection is applied through SetItemIndex, with its
  // OnChange and binding push.
  registry.Class<C, TvgControl>(u"TvgComboBox")
      .Prop(u"CanFocused", &C::GetCanFocused, &C::SetCanFocused)
      .Default(true)
      .Prop(u"ItemIndex", &C::GetItemIndex, &C::SetItemIndex)
      .Prop(u"DropDownCount", &C::GetDropDownCount, &C::SetDropDownCount)
      .Default(8)
      .Prop(u"Placement", &C::GetPlacement, &C::SetPlacement)
      .Prop(u"BindingSource", &TvgControl::GetBindingSource, &TvgControl::SetBindingSource)
      .Prop(u"OnChange", &C::GetOnChange, &C::SetOnChange);
  registry.Class<TvgHudComboBox, C>(u"TvgHudComboBox");
  using S = TvgStringComboBox;
  registry.Class<S, C>(u"TvgStringComboBox")
      .Prop(u"TextAlign", &S::GetTextAlign, &S::SetTextAlign)
      .Prop(u"ItemHeight", &S::GetItemHeight, &S::SetItemHeight)
      .Prop(u"Items", &S::GetItems, &S::SetItems);
  registry.Class<TvgHudStringComboBox, S>(u"TvgHudStringComboBox");
}

}  // namespace scene
