/*
 * Keeps at most one checked button among the sibling radio buttons that share a group name.
 * SetIsChecked collects the group from the parent's children, unchecks the others when this one is
 * checked, and then stores and announces its own state. An unchecked member's own
 * SetIsChecked(false) finds this button already checked, so it lets go.
 */
#include "scene/controls/TvgRadioButton.h"

#include <vector>

namespace scene {

// GroupName is compared exactly, so buttons with empty names form one group together.
bool TvgRadioButton::IsGroupMember(const TvgObject* object) const {
  auto* radio = dynamic_cast<const TvgRadioButton*>(object);
  return radio && radio != this && radio->m_groupName == m_groupName;
}

// Checking goes first, so that members being unchecked see this one checked
// and let go. Members are visited through weak handles: their OnChange may
// free any of them, or this button.
void TvgRadioButton::SetIsChecked(bool value) {
  if (value == GetIsChecked()) return;
  const TWeakRef<TvgRadioButton> self(this);
  if (value) StoreChecked(true);
  std::vector<TWeakRef<TvgRadioButton>> members;
  if (TvgObject* parent = GetParent())
    for (int i = 0; i < parent->GetChildrenCount(); ++i)
      if (IsGroupMember(parent->GetChild(i))) members.emplace_back(static_cast<TvgRadioButton*>(parent->GetChild(i)));
  bool anyChecked = false;
  for (const TWeakRef<TvgRadioButton>& member : members) {
    if (!member) continue;
    anyChecked = anyChecked || member->GetIsChecked();
    // The member's own call sees this button stored as checked, so its anyChecked is true and it
    // does uncheck.
    if (value) member->SetIsChecked(false);
    if (!self) return;
  }
  // Unchecking is refused when no other member is checked. Example: A checked and B unchecked;
  // A.SetIsChecked(false) returns here and A stays checked. A button with no parent can never be
  // unchecked.
  if (!value && !anyChecked) return;
  // When checking, this repeats the store made before the loop.
  StoreChecked(value);
  AnnounceChecked();
}

void DeclareRadioButtonClasses(TClassRegistry& registry) {
  using R = TvgRadioButton;
  registry.Class<R, TvgTextControl>(u"TvgRadioButton")
      .Prop(u"IsChecked", &R::GetIsChecked, &R::SetIsChecked)
      .Default(false)
      .Prop(u"IsPressed", &R::GetIsPressed)
      .Default(false)
      .Prop(u"GroupName", &R::GetGroupName, &R::SetGroupName)
      .Prop(u"OnChange", &R::GetOnChange, &R::SetOnChange)
      .Prop(u"BindingSource", &R::GetBindingSource, &R::SetBindingSource)
      .Prop(u"CanFocused", &R::GetCanFocused, &R::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &R::GetDisableFocusEffect, &R::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &R::GetTabOrder, &R::SetTabOrder)
      .Default(-1);
  registry.Class<TvgHudRadioButton, R>(u"TvgHudRadioButton");
}

}  // namespace scene
