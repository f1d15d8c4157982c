#pragma once

#include "scene/animation/TvgPropertyAnimation.h"

namespace scene {

// Moves a float property ("Opacity", "Position.Y") from StartValue to StopValue.
class TvgFloatAnimation : public TvgPropertyAnimation {
 public:
  explicit TvgFloatAnimation(TComponent* owner);

  float GetStartValue() const { return m_startValue; }
  void SetStartValue(float value) { m_startValue = value; }
  float GetStopValue() const { return m_stopValue; }
  void SetStopValue(float value) { m_stopValue = value; }

 protected:
  void StartFromTarget() override;
  void ProcessAnimation() override;

 private:
  float m_startValue { 0 };
  float m_stopValue { 0 };
};

}  // namespace scene
