#pragma once

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"
#include "scene/core/TvgBounds.h"

namespace scene {

// Moves the four sides of a bounds property ("Padding", "Margins") from
// StartValue to StopValue.
class TvgRectAnimation : public TvgAnimation {
 public:
  explicit TvgRectAnimation(TComponent* owner);

  TvgBounds* GetStartValue() const { return const_cast<TvgBounds*>(&m_startValue); }
  void SetStartValue(TvgBounds* value) { m_startValue.Assign(value); }
  TvgBounds* GetStopValue() const { return const_cast<TvgBounds*>(&m_stopValue); }
  void SetStopValue(TvgBounds* value) { m_stopValue.Assign(value); }
  bool GetStartFromCurrent() const { return m_startFromCurrent; }
  void SetStartFromCurrent(bool value) { m_startFromCurrent = value; }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }

  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  TvgBounds* TargetBounds() const;

  TvgBounds m_startValue;
  TvgBounds m_currentValue;
  TvgBounds m_stopValue;
  bool m_startFromCurrent { false };
  UnicodeString m_propertyName;
  TvgAnimationTarget m_target;
};

}  // namespace scene
