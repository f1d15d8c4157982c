#pragma once

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"
#include "scene/drawing/TvgGradient.h"

namespace scene {

// Fades the stop colours of a gradient property ("Fill.Gradient"); offsets,
// style and positions stay.
class TvgGradientAnimation : public TvgAnimation {
 public:
  explicit TvgGradientAnimation(TComponent* owner);

  TvgGradient* GetStartGradient() const { return const_cast<TvgGradient*>(&m_startValue); }
  void SetStartGradient(TvgGradient* value) { m_startValue.Assign(value); }
  TvgGradient* GetStopGradient() const { return const_cast<TvgGradient*>(&m_stopValue); }
  void SetStopGradient(TvgGradient* value) { m_stopValue.Assign(value); }
  bool GetStartFromCurrent() const { return m_startFromCurrent; }
  void SetStartFromCurrent(bool value) { m_startFromCurrent = value; }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }

  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  TvgGradient* TargetGradient() const;

  TvgGradient m_startValue;
  TvgGradient m_stopValue;
  bool m_startFromCurrent { false };
  UnicodeString m_propertyName;
  TvgAnimationTarget m_target;
};

}  // namespace scene
