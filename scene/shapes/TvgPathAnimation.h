#pragma once

#include <memory>

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgSpline.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgPathData.h"

namespace scene {

class TvgVisualObject;

// Moves its visual parent along Path (relative to where the parent stood at
// Start) on a smooth curve through the flattened path's points; with Rotate
// the parent turns along the direction of motion.
class TvgPathAnimation : public TvgAnimation {
 public:
  explicit TvgPathAnimation(TComponent* owner);
  ~TvgPathAnimation() override;

  TvgPathData* GetPath() const { return m_path.get(); }
  void SetPath(TvgPathData* value) { m_path->Assign(value); }
  bool GetRotate() const { return m_rotate; }
  void SetRotate(bool value) { m_rotate = value; }

  // The first frame still follows the previous path; the new path and start
  // position are taken after it.
  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  void RotateAlong(TvgPoint oldPosition, TvgPoint newPosition);

  std::unique_ptr<TvgPathData> m_path { std::make_unique<TvgPathData>() };
  bool m_rotate { false };
  TvgPolygon m_polygon;
  std::unique_ptr<TvgSpline> m_spline;
  TWeakRef<TvgVisualObject> m_target;
  TvgPoint m_startPosition;
};

}  // namespace scene
