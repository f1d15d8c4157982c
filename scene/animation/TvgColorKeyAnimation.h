#pragma once

#include "scene/animation/TvgKeyAnimation.h"

namespace scene {

// Runs a colour property through key colours at points of the progress.
class TvgColorKeyAnimation : public TvgKeyAnimation<TvgColorKey> {
 public:
  explicit TvgColorKeyAnimation(TComponent* owner);

 protected:
  std::optional<UnicodeString> ReadTarget() const override;
  void WriteTarget(const UnicodeString& from, const UnicodeString& to, float progress) const override;
};

}  // namespace scene
