/*
 * Turns the toggle control into a check box whose caption can follow its state and which also
 * toggles from the keyboard. TvgPathCheckBox keeps its own check-mark path and copies it into the
 * style's "checkmark" path on every ApplyStyle. A change to that path restyles the box.
 */
#include "scene/controls/TvgCheckBox.h"

#include "scene/shapes/TvgPath.h"

namespace scene {

namespace {

// The default check mark, loaded by every TvgPathCheckBox constructor.
constexpr const char* kCheckMarkPath =
    "M 341.236,311.738 L 309.372,342.676 L 291.667,325.488 L 291.667,304.863 L 309.372,321.997 L 341.236,291.113 Z";

}  // namespace

void TvgCheckBox::SetIsChecked(bool value) {
  if (value == GetIsChecked()) return;
  // The caption is updated before the change is announced, so anyone notified sees the new
  // caption.
  StoreChecked(value);
  ShowStateText();
  AnnounceChecked();
}

void TvgCheckBox::SetTxtOn(const UnicodeString& value) {
  m_txtOn = value;
  ShowStateText();
}

void TvgCheckBox::SetTxtOff(const UnicodeString& value) {
  m_txtOff = value;
  ShowStateText();
}

void TvgCheckBox::ShowStateText() {
  // Both captions must be non-empty; otherwise the caption stays whatever it was.
  if (m_txtOn.empty() || m_txtOff.empty()) return;
  SetText(GetIsChecked() ? m_txtOn : m_txtOff);
}

void TvgCheckBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgCheckBox> self(this);
  TvgTextControl::KeyDown(key, keyChar, shift);
  // The key is left as it was after toggling on Return or Space.
  if (self && (key == platform::vk::Return || key == platform::vk::Space)) SetIsChecked(!GetIsChecked());
}

// ---- path check box ----

TvgPathCheckBox::TvgPathCheckBox(TComponent* owner) : TvgCheckBox(owner) {
  m_path->SetPathString(kCheckMarkPath);
  // A change to the path restyles, which copies it into the style.
  m_path->SetOnChange(TNotifyEvent::Bind<&TvgPathCheckBox::PathChanged>(this));
}

// The change handler is cleared before the path is destroyed, so no notice reaches a button that
// is being torn down.
TvgPathCheckBox::~TvgPathCheckBox() { m_path->SetOnChange({}); }

void TvgPathCheckBox::ApplyStyle() {
  const TWeakRef<TvgPathCheckBox> self(this);
  TvgCheckBox::ApplyStyle();
  if (!self) return;
  if (auto* mark = dynamic_cast<TvgPath*>(FindResource(u"checkmark"))) mark->SetPathData(m_path.get());
}

void DeclareCheckBoxClasses(TClassRegistry& registry) {
  using C = TvgCheckBox;
  // TabOrder registers -1 as its default; CanFocused defaults to true.
  registry.Class<C, TvgTextControl>(u"TvgCheckBox")
      .Prop(u"IsChecked", &C::GetIsChecked, &C::SetIsChecked)
      .Default(false)
      .Prop(u"IsPressed", &C::GetIsPressed)
      .Default(false)
      .Prop(u"TxtOn", &C::GetTxtOn, &C::SetTxtOn)
      .Prop(u"TxtOff", &C::GetTxtOff, &C::SetTxtOff)
      .Prop(u"OnChange", &C::GetOnChange, &C::SetOnChange)
      .Prop(u"BindingSource", &C::GetBindingSource, &C::SetBindingSource)
      .Prop(u"CanFocused", &C::GetCanFocused, &C::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &C::GetDisableFocusEffect, &C::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &C::GetTabOrder, &C::SetTabOrder)
      .Default(-1);
  registry.Class<TvgPathCheckBox, C>(u"TvgPathCheckBox")
      .Prop(u"Path", &TvgPathCheckBox::GetPath, &TvgPathCheckBox::SetPath);
  registry.Class<TvgHudCheckBox, C>(u"TvgHudCheckBox");
}

}  // namespace scene
