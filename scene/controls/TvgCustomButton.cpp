/*
 * Implements pressing, releasing and clicking for buttons. A left press sets IsPressed by mode:
 * momentary, toggled with StaysPressed, or latched with StaysPressedDown. Dragging out of a
 * momentary press and back in unpresses and represses it, and releasing ends it. RepeatClick fires
 * Click from a timer while the button is held, first after a long delay and then at a short
 * interval. Each state change is reported through PressedTrigger so the style can show it.
 */
#include "scene/controls/TvgCustomButton.h"

#include "scene/core/Actions.h"
#include "scene/core/ObjectVariants.h"
#include "scene/core/TWeakRef.h"
#include "scene/visual/SceneHosts.h"

namespace scene {

namespace {

// In milliseconds. The delay tick only swaps the handler and the interval, so the first repeated
// Click comes at 600 ms, and one follows every 100 ms after that.
constexpr uint32_t kRepeatDelayMs = 500;
constexpr uint32_t kRepeatIntervalMs = 100;

}  // namespace

TvgCustomButton::TvgCustomButton(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetWidth(80);
  SetHeight(22);
  SetAutoCapture(true);
  SetCanFocused(true);
}

TvgCustomButton::~TvgCustomButton() = default;

void TvgCustomButton::SetIsPressed(bool value) {
  // While loading, the value is taken as it is, whatever the mode, and no trigger fires;
  // ApplyStyle's trigger shows it.
  if (IsLoading()) {
    m_isPressed = value;
    return;
  }
  // Outside loading, only StaysPressed buttons accept the value, and only a change fires the
  // trigger.
  if (!m_staysPressed || value == m_isPressed) return;
  m_isPressed = value;
  PressedTrigger();
}

// ---- clicks ----

void TvgCustomButton::Click() {
  const TWeakRef<TvgCustomButton> self(this);
  // The modal result is set first; the form's handling may free the button.
  if (m_modalResult != 0 && GetScene()) {
    if (IvgHostForm* form = HostFormOf(*this)) form->SetModalResult(m_modalResult);
    if (!self) return;
  }
  TvgTextControl::Click();
}

void TvgCustomButton::DblClick() {
  const TWeakRef<TvgCustomButton> self(this);
  TvgTextControl::DblClick();
  // A double click also counts as a click after the inherited double-click handling.
  if (self) Click();
}

// ---- press and release ----

void TvgCustomButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgCustomButton> self(this);
  TvgTextControl::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  m_pressing = true;
  const bool old = m_isPressed;
  if (m_staysPressed || m_staysPressedDown) {
    // StaysPressedDown latches the press on, while StaysPressed toggles it, so a pressed
    // StaysPressed button becomes unpressed.
    m_isPressed = m_staysPressedDown ? true : !old;
  } else {
    m_isPressed = true;
    if (m_repeatClick) StartRepeating();
  }
  // A latched button pressed again fires no trigger, because nothing changed.
  if (!(old && m_staysPressedDown)) PressedTrigger();
}

// Every press starts with the long delay: the timer gets its first handler
// and interval back, which restarts it.
void TvgCustomButton::StartRepeating() {
  // Created on first use with no owner; the unique_ptr owns it.
  if (!m_repeatTimer) m_repeatTimer = std::make_unique<TvgTimer>(nullptr);
  m_repeatTimer->SetEnabled(false);
  m_repeatTimer->SetInterval(kRepeatDelayMs);
  m_repeatTimer->SetOnTimer(TNotifyEvent::Bind<&TvgCustomButton::DoRepeatDelayTimer>(this));
  m_repeatTimer->SetEnabled(true);
}

void TvgCustomButton::DoRepeatDelayTimer(TObject* sender) {
  // After the first delay the same timer switches to Click at the short interval; this tick itself
  // does not click.
  m_repeatTimer->SetOnTimer(TNotifyEvent::Bind<&TvgCustomButton::DoRepeatTimer>(this));
  m_repeatTimer->SetInterval(kRepeatIntervalMs);
}

void TvgCustomButton::DoRepeatTimer(TObject* sender) { Click(); }

void TvgCustomButton::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgCustomButton> self(this);
  TvgTextControl::MouseMove(shift, x, y, dx, dy);
  // Only momentary presses follow the pointer, and m_pressing ensures that the press began on this
  // button.
  if (!self || !shift.Contains(platform::ssLeft) || !m_pressing || m_staysPressed || m_staysPressedDown) return;
  const bool inside = vgPtInRect({ x, y }, GetLocalRect());
  if (inside == m_isPressed) return;
  m_isPressed = inside;
  PressedTrigger();
}

void TvgCustomButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgCustomButton> self(this);
  if (m_pressing) {
    // The timer stops first, so no repeat fires after the release.
    if (m_repeatTimer) m_repeatTimer->SetEnabled(false);
    m_pressing = false;
    if (!m_staysPressed && !m_staysPressedDown) {
      m_isPressed = false;
      PressedTrigger();
      // PressedTrigger may free the button, in which case the inherited release is skipped.
      if (!self) return;
    }
  }
  TvgTextControl::MouseUp(button, shift, x, y);
}

void TvgCustomButton::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgCustomButton> self(this);
  TvgTextControl::KeyDown(key, keyChar, shift);
  // Return and Space click after the inherited key handling; the key is left as it is.
  if (self && (key == platform::vk::Return || key == platform::vk::Space)) Click();
}

void TvgCustomButton::SetData(const Variant& value) {
  // Only an event variant is taken, and it becomes the OnClick handler; any other value is
  // ignored.
  if (VarIsEvent(value)) SetOnClick(TNotifyEvent::FromMethod(VariantToEvent(value)));
}

void TvgCustomButton::ApplyStyle() {
  const TWeakRef<TvgCustomButton> self(this);
  TvgTextControl::ApplyStyle();
  // Shows the current pressed state in the newly applied style.
  if (self) PressedTrigger();
}

void DeclareCustomButtonClass(TClassRegistry& registry) {
  using B = TvgCustomButton;
  registry.Class<B, TvgTextControl>(u"TvgCustomButton")
      .Prop(u"StaysPressed", &B::GetStaysPressed, &B::SetStaysPressed)
      .Default(false)
      .Prop(u"StaysPressedDown", &B::GetStaysPressedDown, &B::SetStaysPressedDown)
      .Default(false)
      .Prop(u"IsPressed", &B::GetIsPressed, &B::SetIsPressed)
      .Default(false)
      .Prop(u"RepeatClick", &B::GetRepeatClick, &B::SetRepeatClick)
      .Default(false)
      .Prop(u"ModalResult", &B::GetModalResult, &B::SetModalResult)
      .Default(0)
      .Prop(u"CanFocused", &B::GetCanFocused, &B::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &B::GetDisableFocusEffect, &B::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &B::GetTabOrder, &B::SetTabOrder)
      .Default(-1)
      .Prop(u"Action", &B::GetAction, &B::SetAction);
}

}  // namespace scene
