/*
 * Fades a gradient property's stop colours. Each frame finds the target gradient anew and blends
 * each stop's colour between the start and stop gradients at the same index. It then signals the
 * gradient's OnChange once.
 */
#include "scene/animation/TvgGradientAnimation.h"

#include <algorithm>

namespace scene {

TvgGradientAnimation::TvgGradientAnimation(TComponent* owner) : TvgPropertyAnimation(owner) {}

TvgGradient* TvgGradientAnimation::TargetGradient() const {
  return dynamic_cast<TvgGradient*>(Target().GetPropertyObject());
}

void TvgGradientAnimation::StartFromTarget() {
  // If the target holds no gradient, the configured start gradient stays.
  if (TvgGradient* current = TargetGradient()) m_startValue.Assign(current);
}

void TvgGradientAnimation::ProcessAnimation() {
  TvgGradient* target = TargetGradient();
  if (!target) return;
  const float t = NormalizedTime();
  const TvgGradientPoints& from = *m_startValue.GetPoints();
  const TvgGradientPoints& to = *m_stopValue.GetPoints();
  // Only indices present in all three gradients change. With 3 target stops, 4 start stops and 2
  // stop stops, only stops 0 and 1 are written.
  const int count = std::min({ target->GetPoints()->GetCount(), from.GetCount(), to.GetCount() });
  for (int i = 0; i < count; ++i)
    target->GetPoints()->GetPoint(i)->ColorValue =
        vgInterpolateColor(from.GetPoint(i)->ColorValue, to.GetPoint(i)->ColorValue, t);
  // Stops notify nobody of a new colour: tell the gradient's owner once.
  const TNotifyEvent changed = target->GetOnChange();
  changed(target);
}

}  // namespace scene
