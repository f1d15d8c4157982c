/*
 * Moves a visual parent along a path. Start flattens the path into a polygon, fits a spline
 * through its points and records the parent's position. Each frame, ProcessAnimation samples the
 * spline at the normalized time and places the parent at that offset from the recorded position.
 * With Rotate, RotateAlong also turns the parent along the step it just took. Frames do nothing
 * until Start has built a spline and found a target.
 */
#include "scene/shapes/TvgPathAnimation.h"

#include <algorithm>
#include <cmath>

#include "scene/core/IvgScene.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

TvgPathAnimation::TvgPathAnimation(TComponent* owner) : TvgAnimation(owner) {}

TvgPathAnimation::~TvgPathAnimation() = default;

void TvgPathAnimation::Start() {
  const TWeakRef<TvgPathAnimation> self(this);
  TvgAnimation::Start();
  // An end at once raises OnFinish, whose handler may free this animation.
  if (!self) return;
  // The old spline and polygon are dropped first, so without a scene canvas there is no spline and
  // every frame returns early.
  m_spline.reset();
  m_polygon.clear();
  IvgScene* scene = GetScene();
  if (scene && scene->GetCanvas()) {
    m_path->FlattenToPolygon(m_polygon, 0.25f);
    // A closed figure ends on its last point rather than at the close marker.
    for (size_t i = 1; i < m_polygon.size(); ++i)
      if (m_polygon[i] == ClosePolygon) m_polygon[i] = m_polygon[i - 1];
    // A spline needs at least two points; with fewer the target stays where it is.
    if (m_polygon.size() >= 2) m_spline = std::make_unique<TvgSpline>(m_polygon);
  }
  m_target = AsVisual(GetParent());
  if (TvgVisualObject* target = m_target.Get()) m_startPosition = target->GetPosition()->GetPoint();
}

void TvgPathAnimation::ProcessAnimation() {
  TvgVisualObject* target = m_target.Get();
  if (m_polygon.empty() || !m_spline || !target) return;
  // The position is read before moving, so the step between the two frames gives the direction for
  // rotation.
  const TvgPoint old = target->GetPosition()->GetPoint();
  float x = 0, y = 0;
  // The spline parameter runs over point indices: with 5 points, normalized time 0.5 gives
  // parameter 2, the third point.
  m_spline->SplineXY(NormalizedTime() * float(m_polygon.size() - 1), x, y);
  target->GetPosition()->SetX(m_startPosition.X + x);
  target->GetPosition()->SetY(m_startPosition.Y + y);
  const float progress = NormalizedTime();
  if (m_rotate && progress != 0 && progress != 1) RotateAlong(old, target->GetPosition()->GetPoint());
}

// A purely horizontal or vertical step keeps the angle it had.
void TvgPathAnimation::RotateAlong(TvgPoint oldPosition, TvgPoint newPosition) {
  if (newPosition.X == oldPosition.X || newPosition.Y == oldPosition.Y) return;
  const TvgVector motion = vgVector(newPosition.X - oldPosition.X, newPosition.Y - oldPosition.Y);
  const TvgVector down = vgVector(0, 1);
  // This is the angle between the motion and straight down, 0..180 degrees. The clamp keeps
  // rounding from pushing the cosine outside acos's domain. For example, motion (1,1) gives 45.
  const float angle = vgRadToDeg(std::acos(std::clamp(vgVectorAngleCosine(motion, down), -1.0f, 1.0f)));
  // The sign of the cross product tells which side of the downward axis the motion lies on, and
  // that picks the sign of the rotation.
  const bool turnsLeft = vgVectorCrossProductZ(motion, down) < 0;
  float rotation = turnsLeft ? angle : -angle;
  // With Inverse the object faces the other way, so the angle is turned by 180.
  if (GetInverse()) rotation = turnsLeft ? angle + 180 : 180 - angle;
  if (TvgVisualObject* target = m_target.Get()) target->SetRotateAngle(rotation);
}

}  // namespace scene
