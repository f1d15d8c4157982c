#pragma once

#include "scene/visual/TvgVisualObject.h"

namespace scene {

// A layout for splitter arrangements; the mouse passes through it.
class TvgSplitLayout : public TvgVisualObject {
 public:
  explicit TvgSplitLayout(TComponent* owner) : TvgVisualObject(owner) { SetHitTest(false); }
};

}  // namespace scene
