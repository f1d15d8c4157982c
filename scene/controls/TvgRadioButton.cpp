#include "scene/controls/TvgRadioButton.h"

#include <vector>

#include "scene/core/ObjectVariants.h"

namespace scene {

TvgRadioButton::TvgRadioButton(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetAutoCapture(true);
  SetCanFocused(true);
  SetTextAlign(vgTextAlignNear);
  SetWidth(120);
  SetHeight(19);
}

bool TvgRadioButton::IsGroupMember(const TvgObject* object) const {
  auto* radio = dynamic_cast<const TvgRadioButton*>(object);
  return radio && radio != this && radio->m_groupName == m_groupName;
}

// Checking goes first, so that members being unchecked see this one checked
// and let go. Members are visited through weak handles: their OnChange may
// free any of them, or this button.
void TvgRadioButton::SetIsChecked(bool value) {
  if (value == m_isChecked) return;
  const TWeakRef<TvgRadioButton> self(this);
  if (value) m_isChecked = true;
  std::vector<TWeakRef<TvgRadioButton>> members;
  if (TvgObject* parent = GetParent())
    for (int i = 0; i < parent->GetChildrenCount(); ++i)
      if (IsGroupMember(parent->GetChild(i))) members.emplace_back(static_cast<TvgRadioButton*>(parent->GetChild(i)));
  bool anyChecked = false;
  for (const TWeakRef<TvgRadioButton>& member : members) {
    if (!member) continue;
    anyChecked = anyChecked || member->m_isChecked;
    if (value) member->SetIsChecked(false);
    if (!self) return;
  }
  if (!value && !anyChecked) return;
  m_isChecked = value;
  FireTrigger(u"IsChecked");
  if (self) m_onChange(this);
}

void TvgRadioButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgRadioButton> self(this);
  TvgTextControl::MouseDown(button, shift, x, y);
  if (self) m_press.Down(*this, button);
}

void TvgRadioButton::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgRadioButton> self(this);
  TvgTextControl::MouseMove(shift, x, y, dx, dy);
  if (self) m_press.Move(*this, shift, x, y);
}

void TvgRadioButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgRadioButton> self(this);
  TvgTextControl::MouseUp(button, shift, x, y);
  if (self && m_press.Up(*this, x, y) && self) SetIsChecked(!m_isChecked);
}

void TvgRadioButton::ApplyStyle() {
  const TWeakRef<TvgRadioButton> self(this);
  TvgTextControl::ApplyStyle();
  if (self) FireTrigger(u"IsChecked");
}

Variant TvgRadioButton::GetData() { return Variant(m_isChecked); }

void TvgRadioButton::SetData(const Variant& value) {
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetIsChecked(value.AsBoolean());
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
