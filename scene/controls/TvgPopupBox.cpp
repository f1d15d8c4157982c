/*
 * Keeps a selected index and the button's text in step with a string list, and on a click fills a
 * popup menu from that list so that a chosen row sets the index. SetItemIndex goes through the
 * virtual SetText, which works the index out again from the text, and each accepted index change
 * ends in OnChange. The menu is rebuilt at each popup, and its rows call back into DoItemClick by
 * their position.
 */
#include "scene/controls/TvgPopupBox.h"

#include "platform/base/Numbers.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/IvgScene.h"
#include "scene/core/ObjectVariants.h"
#include "scene/core/TWeakRef.h"

namespace scene {

TvgPopupBox::TvgPopupBox(TComponent* owner) : TvgCustomButton(owner), m_menu(std::make_unique<TvgPopupMenu>(nullptr)) {
  SetCanFocused(true);
  SetHeight(21);
  m_items->SetOnChange(TNotifyEvent::Bind<&TvgPopupBox::DoItemsChanged>(this));
}

// Unhooks the list's change handler, so a later change of the list no longer calls Repaint on a
// box being destroyed.
TvgPopupBox::~TvgPopupBox() { m_items->SetOnChange({}); }

void TvgPopupBox::DoItemsChanged(TObject*) { Repaint(); }

void TvgPopupBox::SetItemIndex(int value) {
  if (value == m_itemIndex) return;
  m_itemIndex = value;
  // The text decides the index, because SetText takes the first match: with Items a, b, a,
  // SetItemIndex(2) shows a and leaves ItemIndex at 0.
  if (value >= 0 && m_items->GetCount() > 0) {
    SetText(m_items->Get(value));
  } else {
    SetText({});
    m_itemIndex = -1;
  }
  // OnChange fires for every value that differs from the old index, even when the stored index
  // settles back on the old one or on -1.
  m_onChange(this);
}

// With duplicate items the first copy wins.
void TvgPopupBox::SetText(const UnicodeString& text) {
  if (m_items->GetCount() == 0) {
    m_itemIndex = -1;
    TvgCustomButton::SetText({});
    return;
  }
  m_itemIndex = m_items->IndexOf(text);
  TvgCustomButton::SetText(m_itemIndex >= 0 ? text : UnicodeString());
}

void TvgPopupBox::Click() {
  const TWeakRef<TvgPopupBox> self(this);
  // The base click may run handlers that free the box; the weak reference stops the popup in that
  // case.
  TvgCustomButton::Click();
  if (self) DoPopup();
}

void TvgPopupBox::DoPopup() {
  // Rebuilt on every popup, so the rows match Items as they are now and row i stands for item i.
  m_menu->GetItems()->Clear();
  for (int i = 0; i < m_items->GetCount(); ++i) {
    TvgMenuItem* item = m_menu->Add(m_items->Get(i), TNotifyEvent::Bind<&TvgPopupBox::DoItemClick>(this));
    item->SetChecked(i == m_itemIndex);
    item->SetEnabled(true);
  }
  IvgScene* scene = GetScene();
  if (!scene) return;
  // The menu's middle at the box's middle.
  const float y = float(platform::Trunc(GetHeight() / 2 - TvgMenuPopup::HeightOfItems(m_items->GetCount()) / 2));
  // Height 21 with three items (3 × 22 + 4 = 70 tall) gives 10.5 − 35 = −24.5 before truncation,
  // so the menu starts above the box.
  const TvgPoint screen = scene->LocalToScreen(LocalToAbsolute({ 0, y }));
  // Lets the levels take the box's scene style when the menu has none, and makes the box the first
  // level's placement target.
  m_menu->SetPopupComponent(this);
  m_menu->Popup(platform::Round(screen.X), platform::Round(screen.Y));
  // A list cut to the screen shows the current item.
  if (TvgMenuPopup* level = m_menu->GetLevel(0)) level->ScrollIntoView(m_itemIndex);
}

void TvgPopupBox::DoItemClick(TObject* sender) {
  TvgMenuItem* root = m_menu->GetItems();
  for (int i = 0; i < root->GetCount(); ++i)
    if (root->GetItem(i) == sender) {
      // The row position equals the item position, since DoPopup adds one row per item in order.
      SetItemIndex(i);
      return;
    }
}

Variant TvgPopupBox::GetData() { return Variant(GetText()); }

void TvgPopupBox::SetData(const Variant& value) {
  // An event variant sets OnChange; any other value selects the item with that text, or clears the
  // box to -1 when no item matches.
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetItemIndex(m_items->IndexOf(value.AsString()));
}

void DeclarePopupBoxClasses(TClassRegistry& registry) {
  using P = TvgPopupBox;
  // Text is not stored because ItemIndex restores it on load; the defaults of -1 and true match
  // what the constructor and the fields set.
  registry.Class<P, TvgCustomButton>(u"TvgPopupBox")
      .Prop(u"Items", &P::GetItems, &P::SetItems)
      .Prop(u"ItemIndex", &P::GetItemIndex, &P::SetItemIndex)
      .Default(-1)
      .Prop(u"Text", &P::GetText, &P::SetText)
      .Stored(false)
      .Prop(u"OnChange", &P::GetOnChange, &P::SetOnChange)
      .Prop(u"BindingSource", &TvgControl::GetBindingSource, &TvgControl::SetBindingSource)
      .Prop(u"CanFocused", &P::GetCanFocused, &P::SetCanFocused)
      .Default(true);
  registry.Class<TvgHudPopupBox, P>(u"TvgHudPopupBox");
}

}  // namespace scene
