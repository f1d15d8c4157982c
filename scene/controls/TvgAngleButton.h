#pragma once

#include "scene/core/ClassRegistry.h"
#include "scene/core/TEvent.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgText;

// A round dial whose Value is an angle in degrees, growing counter-clockwise
// on screen: dragging around the centre turns the style's "tick" part to
// the pointer, and "text" can show the value with a degree sign.
class TvgAngleButton : public TvgControl {
 public:
  explicit TvgAngleButton(TComponent* owner);

  float GetValue() const { return m_value; }
  // Rounds to Frequency (halves to even); a result that is not finite keeps
  // the old value.
  void SetValue(float value);
  float GetFrequency() const { return m_frequency; }
  void SetFrequency(float value) { m_frequency = value; }
  bool GetTracking() const { return m_tracking; }
  void SetTracking(bool value) { m_tracking = value; }
  bool GetShowValue() const { return m_showValue; }
  void SetShowValue(bool value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  // Turns the "tick" part to Value; the part, or nullptr.
  TvgVisualObject* Tick();
  // Writes the value into both text parts; the "text" part, or nullptr.
  TvgText* Text();
  // round(Value) and a degree sign.
  UnicodeString ValueText() const;

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

 protected:
  void ApplyStyle() override;

 private:
  float m_value { 0 };
  float m_frequency { 0 };
  bool m_tracking { true };
  bool m_showValue { false };
  TNotifyEvent m_onChange;
  bool m_pressed { false };
  float m_valueAtPress { 0 };
};

// Styled by "hudanglebuttonstyle".
class TvgHudAngleButton : public TvgAngleButton {
 public:
  using TvgAngleButton::TvgAngleButton;
};

void DeclareAngleButtonClasses(TClassRegistry& registry);

}  // namespace scene
