#pragma once

#include "scene/animation/TvgPropertyAnimation.h"
#include "scene/core/Colors.h"

namespace scene {

// Fades a colour property ("Fill.Color") from StartValue to StopValue, each
// channel on its own.
class TvgColorAnimation : public TvgPropertyAnimation {
 public:
  explicit TvgColorAnimation(TComponent* owner);

  // Colour text, "#AARRGGBB" or a colour name.
  UnicodeString GetStartColor() const;
  void SetStartColor(const UnicodeString& value);
  UnicodeString GetStopColor() const;
  void SetStopColor(const UnicodeString& value);

 protected:
  void StartFromTarget() override;
  void ProcessAnimation() override;

 private:
  TvgColor m_startColor { 0xFFFFFFFF };
  TvgColor m_stopColor { 0xFFFFFFFF };
};

}  // namespace scene
