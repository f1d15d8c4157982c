#pragma once

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"
#include "scene/animation/TvgKeys.h"

namespace scene {

// Runs a colour property through key colours at points of the progress.
class TvgColorKeyAnimation : public TvgAnimation {
 public:
  explicit TvgColorKeyAnimation(TComponent* owner);

  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }
  TvgKeys* GetKeys() const { return const_cast<TvgKeys*>(&m_keys); }
  bool GetStartFromCurrent() const { return m_startFromCurrent; }
  void SetStartFromCurrent(bool value) { m_startFromCurrent = value; }

  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  UnicodeString m_propertyName;
  TvgKeys m_keys;
  bool m_startFromCurrent { false };
  TvgAnimationTarget m_target;
};

}  // namespace scene
