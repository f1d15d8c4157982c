#pragma once

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"

namespace scene {

// An animation of one property that PropertyName reaches from the parent
// ("Fill.Color"), resolved when the animation starts. With StartFromCurrent
// the start value is the property's value at that moment.
class TvgPropertyAnimation : public TvgAnimation {
 public:
  bool GetStartFromCurrent() const { return m_startFromCurrent; }
  void SetStartFromCurrent(bool value) { m_startFromCurrent = value; }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }

  void Start() override;

 protected:
  explicit TvgPropertyAnimation(TComponent* owner);

  // Takes the start value from the resolved target (StartFromCurrent).
  virtual void StartFromTarget() = 0;
  const TvgAnimationTarget& Target() const { return m_target; }

 private:
  bool m_startFromCurrent { false };
  UnicodeString m_propertyName;
  TvgAnimationTarget m_target;
};

}  // namespace scene
