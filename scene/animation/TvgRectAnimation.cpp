/*
 * Moves each side of a bounds property separately. A frame blends the four sides into
 * m_currentValue and assigns that to the target bounds, which is found again on each frame.
 */
#include "scene/animation/TvgRectAnimation.h"

namespace scene {

TvgRectAnimation::TvgRectAnimation(TComponent* owner) : TvgPropertyAnimation(owner) {}

// Only bounds take bounds: any other object would refuse the copy.
TvgBounds* TvgRectAnimation::TargetBounds() const { return dynamic_cast<TvgBounds*>(Target().GetPropertyObject()); }

void TvgRectAnimation::StartFromTarget() {
  // If there is no bounds target, the configured start value stays.
  if (TvgBounds* current = TargetBounds()) m_startValue.Assign(current);
}

void TvgRectAnimation::ProcessAnimation() {
  const float t = NormalizedTime();
  m_currentValue.SetLeft(vgInterpolateSingle(m_startValue.GetLeft(), m_stopValue.GetLeft(), t));
  m_currentValue.SetTop(vgInterpolateSingle(m_startValue.GetTop(), m_stopValue.GetTop(), t));
  m_currentValue.SetRight(vgInterpolateSingle(m_startValue.GetRight(), m_stopValue.GetRight(), t));
  m_currentValue.SetBottom(vgInterpolateSingle(m_startValue.GetBottom(), m_stopValue.GetBottom(), t));
  // The blend is computed even when no bounds are found; only the assignment is skipped.
  if (TvgBounds* target = TargetBounds()) target->Assign(&m_currentValue);
}

}  // namespace scene
