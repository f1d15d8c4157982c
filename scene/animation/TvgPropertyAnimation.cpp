/*
 * The target is resolved before the start value is read from it, and both happen before the base
 * Start runs.
 */
#include "scene/animation/TvgPropertyAnimation.h"

namespace scene {

TvgPropertyAnimation::TvgPropertyAnimation(TComponent* owner) : TvgAnimation(owner) {}

void TvgPropertyAnimation::Start() {
  m_target.Resolve(GetParent(), m_propertyName);
  if (m_startFromCurrent) StartFromTarget();
  TvgAnimation::Start();
}

}  // namespace scene
