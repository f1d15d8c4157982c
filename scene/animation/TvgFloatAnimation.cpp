#include "scene/animation/TvgFloatAnimation.h"

#include "scene/core/Geometry.h"

namespace scene {

TvgFloatAnimation::TvgFloatAnimation(TComponent* owner) : TvgAnimation(owner) {}

void TvgFloatAnimation::Start() {
  m_target.Resolve(GetParent(), m_propertyName);
  if (m_startFromCurrent)
    if (const auto current = m_target.GetFloat()) m_startValue = *current;
  TvgAnimation::Start();
}

void TvgFloatAnimation::ProcessAnimation() {
  m_target.SetFloat(vgInterpolateSingle(m_startValue, m_stopValue, NormalizedTime()));
}

}  // namespace scene
