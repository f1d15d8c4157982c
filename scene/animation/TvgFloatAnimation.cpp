/*
 * With StartFromCurrent, the start becomes the property's current float if it has one. Each frame
 * writes the blend of start and stop at normalized time.
 */
#include "scene/animation/TvgFloatAnimation.h"

#include "scene/core/Geometry.h"

namespace scene {

TvgFloatAnimation::TvgFloatAnimation(TComponent* owner) : TvgPropertyAnimation(owner) {}

void TvgFloatAnimation::StartFromTarget() {
  if (const auto current = Target().GetFloat()) m_startValue = *current;
}

void TvgFloatAnimation::ProcessAnimation() {
  Target().SetFloat(vgInterpolateSingle(m_startValue, m_stopValue, NormalizedTime()));
}

}  // namespace scene
