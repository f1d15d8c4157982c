/*
 * Implements the angle dial. SetValue rounds an angle to Frequency, stores it, turns the "tick"
 * part, rewrites both text parts, pushes the value to bindings and may fire OnChange. The mouse
 * handlers turn a left drag into angles measured from the control's centre. m_pressed and
 * m_valueAtPress connect MouseDown, SetValue and MouseUp. When Tracking is false, a drag fires
 * OnChange only once, on release.
 */
#include "scene/controls/TvgAngleButton.h"

#include <cmath>
#include <cstdio>

#include "platform/base/UnicodeText.h"
#include "scene/core/ObjectVariants.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgText.h"

namespace scene {

TvgAngleButton::TvgAngleButton(TComponent* owner) : TvgControl(owner) {
  SetWidth(30);
  SetHeight(30);
  SetAutoCapture(true);
}

void TvgAngleButton::SetValue(float value) {
  double rounded = value;
  // With Frequency 15, an input of 37 gives 37/15 = 2.47, which rounds to 2 and yields 30; 22.5
  // gives 1.5, which rounds to the even 2 and yields 30. Frequency 0 keeps the raw angle.
  if (m_frequency != 0) rounded = std::nearbyint(rounded / m_frequency) * m_frequency;
  // A tiny step or a huge value must not overflow into a bogus angle.
  if (!std::isfinite(rounded) || !std::isfinite(float(rounded))) return;
  if (float(rounded) == m_value) return;
  m_value = float(rounded);
  const TWeakRef<TvgAngleButton> self(this);
  // Repaint is called directly only when the style has no tick part to turn.
  if (!Tick()) Repaint();
  Text();
  ToBindingObjects();
  // Tick, Text and the bindings may free this object, so the check comes after them. During a
  // non-tracking drag the event waits for MouseUp.
  if (self && (!m_pressed || m_tracking)) m_onChange(this);
}

void TvgAngleButton::SetShowValue(bool value) {
  if (value == m_showValue) return;
  m_showValue = value;
  Text();
  Repaint();
}

TvgVisualObject* TvgAngleButton::Tick() {
  TvgVisualObject* tick = AsVisual(FindResource(u"tick"));
  if (tick) tick->SetRotateAngle(-m_value);
  return tick;
}

UnicodeString TvgAngleButton::ValueText() const {
  // Adding 0 turns a rounded -0 into 0.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::nearbyint(double(m_value)) + 0.0);
  return platform::Utf8ToUtf16(digits) + u"\u00B0";
}

TvgText* TvgAngleButton::Text() {
  const UnicodeString text = ValueText();
  if (auto* track = dynamic_cast<TvgText*>(FindResource(u"tracktext"))) {
    track->SetVisible(false);
    track->SetText(text);
    // The track text is opaque only during a drag with Tracking off.
    track->SetOpacity(m_pressed && !m_tracking ? 1 : 0);
  }
  auto* shown = dynamic_cast<TvgText*>(FindResource(u"text"));
  if (!shown) return nullptr;
  shown->SetVisible(m_showValue);
  shown->SetText(text);
  shown->SetOpacity(m_showValue ? 1 : 0);
  return shown;
}

Variant TvgAngleButton::GetData() { return Variant(double(m_value)); }

void TvgAngleButton::SetData(const Variant& value) {
  // An event variant replaces OnChange; any other variant is read as a float angle.
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetValue(float(value.AsFloat()));
}

void TvgAngleButton::ApplyStyle() {
  const TWeakRef<TvgAngleButton> self(this);
  TvgControl::ApplyStyle();
  // The base call may free this object. After it, the tick and text are re-synced to the parts of
  // the new style.
  if (!self) return;
  Tick();
  Text();
}

void TvgAngleButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgAngleButton> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  m_pressed = true;
  // Recorded so that MouseUp can tell whether the drag changed anything.
  m_valueAtPress = m_value;
  Text();
}

void TvgAngleButton::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgAngleButton> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  if (!self || !shift.Contains(platform::ssLeft) || !m_pressed) return;
  // The angle is taken between the +X axis and the pointer's offset from the centre. SetValue may
  // free this object, hence the second check.
  SetValue(vgVectorAngle(vgVector(1, 0), vgVector(x - GetWidth() / 2, y - GetHeight() / 2)));
  if (self) Text();
}

void TvgAngleButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgAngleButton> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (!self || !m_pressed) return;
  m_pressed = false;
  Text();
  // With Tracking on, this fires again after the calls SetValue already made during the drag.
  if (m_value != m_valueAtPress) m_onChange(this);
}

void DeclareAngleButtonClasses(TClassRegistry& registry) {
  using A = TvgAngleButton;
  // The defaults declared here match the initial values of m_tracking and m_showValue.
  registry.Class<A, TvgControl>(u"TvgAngleButton")
      .Prop(u"Value", &A::GetValue, &A::SetValue)
      .Prop(u"Frequency", &A::GetFrequency, &A::SetFrequency)
      .Prop(u"Tracking", &A::GetTracking, &A::SetTracking)
      .Default(true)
      .Prop(u"ShowValue", &A::GetShowValue, &A::SetShowValue)
      .Default(false)
      .Prop(u"OnChange", &A::GetOnChange, &A::SetOnChange)
      .Prop(u"BindingSource", &TvgControl::GetBindingSource, &TvgControl::SetBindingSource);
  registry.Class<TvgHudAngleButton, TvgAngleButton>(u"TvgHudAngleButton");
}

}  // namespace scene
