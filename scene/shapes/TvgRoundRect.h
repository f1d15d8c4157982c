#pragma once

#include "scene/shapes/TvgShape.h"

namespace scene {

// A capsule: a rectangle whose listed corners are rounded with half its
// shorter side.
class TvgRoundRect : public TvgShape {
 public:
  explicit TvgRoundRect(TComponent* owner) : TvgShape(owner) {}

  TvgCorners GetCorners() const { return m_corners; }
  virtual void SetCorners(TvgCorners value) { ChangeAndRepaint(m_corners, value); }

  void Paint() override;

 private:
  TvgCorners m_corners { AllCorners };
};

}  // namespace scene
