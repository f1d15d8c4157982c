#pragma once

#include "scene/animation/TvgPropertyAnimation.h"
#include "scene/core/TvgBounds.h"

namespace scene {

// Moves the four sides of a bounds property ("Padding", "Margins") from
// StartValue to StopValue.
class TvgRectAnimation : public TvgPropertyAnimation {
 public:
  explicit TvgRectAnimation(TComponent* owner);

  TvgBounds* GetStartValue() const { return const_cast<TvgBounds*>(&m_startValue); }
  void SetStartValue(TvgBounds* value) { m_startValue.Assign(value); }
  TvgBounds* GetStopValue() const { return const_cast<TvgBounds*>(&m_stopValue); }
  void SetStopValue(TvgBounds* value) { m_stopValue.Assign(value); }

 protected:
  void StartFromTarget() override;
  void ProcessAnimation() override;

 private:
  TvgBounds* TargetBounds() const;

  TvgBounds m_startValue;
  TvgBounds m_currentValue;
  TvgBounds m_stopValue;
};

}  // namespace scene
