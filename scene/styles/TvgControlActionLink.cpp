/*
 * Decides, per property, whether a change of the action still reaches the control. Each
 * Is...Linked check adds, to the base link's answer, a comparison of the control's current value
 * with the action's. Each setter passes the new value to the control only when its check holds, so
 * a value the control was given on its own is kept.
 */
#include "scene/styles/TvgControlActionLink.h"

#include "scene/styles/TvgControl.h"

namespace scene {

TvgControlActionLink::TvgControlActionLink(TvgControl* client) : TActionLink(client), m_control(client) {}

bool TvgControlActionLink::IsCaptionLinked() const {
  if (!TActionLink::IsCaptionLinked()) return false;
  UnicodeString text;
  // A control whose GetCaptionText returns false is never caption-linked; otherwise its text must
  // equal the action's caption exactly.
  return m_control->GetCaptionText(text) && text == Command()->GetCaption();
}

bool TvgControlActionLink::IsEnabledLinked() const {
  return TActionLink::IsEnabledLinked() && Command()->GetEnabled() == m_control->GetEnabled();
}

bool TvgControlActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && m_control->GetHint() == Command()->GetHint();
}

bool TvgControlActionLink::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && Command()->GetVisible() == m_control->GetVisible();
}

bool TvgControlActionLink::IsOnExecuteLinked() const {
  return TActionLink::IsOnExecuteLinked() &&
         m_control->GetOnClick().Method().Code == GetAction()->GetOnExecute().Method().Code;
}

void TvgControlActionLink::SetCaption(const UnicodeString& value) {
  if (IsCaptionLinked()) m_control->SetCaptionText(value);
}

void TvgControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) m_control->SetEnabled(value);
}

void TvgControlActionLink::SetHint(const UnicodeString& value) {
  if (IsHintLinked()) m_control->SetHint(value);
}

void TvgControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) m_control->SetVisible(value);
}

void TvgControlActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) m_control->SetOnClick(value);
}

}  // namespace scene
