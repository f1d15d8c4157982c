#pragma once

#include "scene/animation/TvgPropertyAnimation.h"
#include "scene/drawing/TvgGradient.h"

namespace scene {

// Fades the stop colours of a gradient property ("Fill.Gradient"); offsets,
// style and positions stay.
class TvgGradientAnimation : public TvgPropertyAnimation {
 public:
  explicit TvgGradientAnimation(TComponent* owner);

  TvgGradient* GetStartGradient() const { return const_cast<TvgGradient*>(&m_startValue); }
  void SetStartGradient(TvgGradient* value) { m_startValue.Assign(value); }
  TvgGradient* GetStopGradient() const { return const_cast<TvgGradient*>(&m_stopValue); }
  void SetStopGradient(TvgGradient* value) { m_stopValue.Assign(value); }

 protected:
  void StartFromTarget() override;
  void ProcessAnimation() override;

 private:
  TvgGradient* TargetGradient() const;

  TvgGradient m_startValue;
  TvgGradient m_stopValue;
};

}  // namespace scene
