#pragma once

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"

namespace scene {

// Moves a float property ("Opacity", "Position.Y") from StartValue to StopValue.
class TvgFloatAnimation : public TvgAnimation {
 public:
  explicit TvgFloatAnimation(TComponent* owner);

  float GetStartValue() const { return m_startValue; }
  void SetStartValue(float value) { m_startValue = value; }
  float GetStopValue() const { return m_stopValue; }
  void SetStopValue(float value) { m_stopValue = value; }
  bool GetStartFromCurrent() const { return m_startFromCurrent; }
  void SetStartFromCurrent(bool value) { m_startFromCurrent = value; }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }

  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  float m_startValue { 0 };
  float m_stopValue { 0 };
  bool m_startFromCurrent { false };
  UnicodeString m_propertyName;
  TvgAnimationTarget m_target;
};

}  // namespace scene
