/*
 * Gives the switcher a duration of 0.001.
 */
#include "scene/animation/TvgPathSwitcher.h"

namespace scene {

TvgPathSwitcher::TvgPathSwitcher(TComponent* owner) : TvgAnimation(owner) { SetDuration(0.001f); }

}  // namespace scene
