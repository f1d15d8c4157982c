#pragma once

#include "scene/animation/TvgKeyAnimation.h"

namespace scene {

// Runs a float property through key values at points of the progress.
class TvgFloatKeyAnimation : public TvgKeyAnimation<TvgFloatKey> {
 public:
  explicit TvgFloatKeyAnimation(TComponent* owner);

 protected:
  std::optional<float> ReadTarget() const override;
  void WriteTarget(const float& from, const float& to, float progress) const override;
};

}  // namespace scene
