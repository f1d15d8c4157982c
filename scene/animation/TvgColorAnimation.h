#pragma once

#include "scene/core/Colors.h"
#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"

namespace scene {

// Fades a colour property ("Fill.Color") from StartValue to StopValue, each
// channel on its own.
class TvgColorAnimation : public TvgAnimation {
 public:
  explicit TvgColorAnimation(TComponent* owner);

  // Colour text, "#AARRGGBB" or a colour name.
  UnicodeString GetStartColor() const;
  void SetStartColor(const UnicodeString& value);
  UnicodeString GetStopColor() const;
  void SetStopColor(const UnicodeString& value);
  bool GetStartFromCurrent() const { return m_startFromCurrent; }
  void SetStartFromCurrent(bool value) { m_startFromCurrent = value; }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }

  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  TvgColor m_startColor { 0xFFFFFFFF };
  TvgColor m_stopColor { 0xFFFFFFFF };
  bool m_startFromCurrent { false };
  UnicodeString m_propertyName;
  TvgAnimationTarget m_target;
};

}  // namespace scene
