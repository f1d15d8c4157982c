#pragma once

#include "scene/shapes/TvgShape.h"

namespace scene {

// The ellipse inscribed in the shape rectangle; it is hit only inside the
// ellipse of its local rectangle.
class TvgEllipse : public TvgShape {
 public:
  explicit TvgEllipse(TComponent* owner) : TvgShape(owner) {}

  void Paint() override;
  bool PointInObject(float x, float y) override;

 protected:
  // The ellipse test for a scene point.
  bool InEllipse(float x, float y);
};

// A circle as large as fits in the shape rectangle, centred in it.
class TvgCircle : public TvgEllipse {
 public:
  explicit TvgCircle(TComponent* owner) : TvgEllipse(owner) {}

  void Paint() override;
};

// An arc around the centre, from StartAngle sweeping EndAngle degrees;
// without fill unless one is given.
class TvgArc : public TvgEllipse {
 public:
  explicit TvgArc(TComponent* owner);

  float GetStartAngle() const { return m_startAngle; }
  void SetStartAngle(float value) { ChangeAndRepaint(m_startAngle, value); }
  float GetEndAngle() const { return m_endAngle; }
  void SetEndAngle(float value) { ChangeAndRepaint(m_endAngle, value); }

  void Paint() override;

 private:
  float m_startAngle { 0 };
  float m_endAngle { -90 };
};

}  // namespace scene
