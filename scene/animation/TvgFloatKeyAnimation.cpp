/*
 * Binds float keys to a float property. ReadTarget supplies the first key's value at start, and
 * WriteTarget writes the blend between two neighbouring keys.
 */
#include "scene/animation/TvgFloatKeyAnimation.h"

#include "scene/core/Geometry.h"

namespace scene {

TvgFloatKeyAnimation::TvgFloatKeyAnimation(TComponent* owner) : TvgKeyAnimation(owner) {}

std::optional<float> TvgFloatKeyAnimation::ReadTarget() const { return Target().GetFloat(); }

void TvgFloatKeyAnimation::WriteTarget(const float& from, const float& to, float progress) const {
  Target().SetFloat(vgInterpolateSingle(from, to, progress));
}

}  // namespace scene
