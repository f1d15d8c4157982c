/*
 * Key values are colour text. The target is read as text, and each frame parses both keys' texts
 * and blends them before SetColor writes the colour.
 */
#include "scene/animation/TvgColorKeyAnimation.h"

namespace scene {

TvgColorKeyAnimation::TvgColorKeyAnimation(TComponent* owner) : TvgKeyAnimation(owner) {}

std::optional<UnicodeString> TvgColorKeyAnimation::ReadTarget() const { return Target().GetColorText(); }

void TvgColorKeyAnimation::WriteTarget(const UnicodeString& from, const UnicodeString& to, float progress) const {
  Target().SetColor(vgInterpolateColor(vgStrToColor(from), vgStrToColor(to), progress));
}

}  // namespace scene
