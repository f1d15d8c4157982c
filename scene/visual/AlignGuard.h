#pragma once

#include "scene/visual/TvgVisualObject.h"

namespace scene {

// Disables an object's alignment for one scope, errors included; the flag
// also keeps a realignment from running again inside itself.
class AlignGuard {
 public:
  explicit AlignGuard(TvgVisualObject& object) : m_object(object) { m_object.DisableAlign(); }
  AlignGuard(const AlignGuard&) = delete;
  AlignGuard& operator=(const AlignGuard&) = delete;
  ~AlignGuard() { m_object.EnableAlign(); }

 private:
  TvgVisualObject& m_object;
};

}  // namespace scene
