#pragma once

#include "scene/shapes/TvgShape.h"

namespace scene {

// A rectangle with optional rounded, bevelled or inset corners.
class TvgRectangle : public TvgShape {
 public:
  explicit TvgRectangle(TComponent* owner) : TvgShape(owner) {}

  float GetxRadius() const { return m_xRadius; }
  virtual void SetxRadius(float value) { ChangeShape(m_xRadius, value); }
  float GetyRadius() const { return m_yRadius; }
  virtual void SetyRadius(float value) { ChangeShape(m_yRadius, value); }
  TvgCorners GetCorners() const { return m_corners; }
  virtual void SetCorners(TvgCorners value) { ChangeAndRepaint(m_corners, value); }
  TvgCornerType GetCornerType() const { return m_cornerType; }
  virtual void SetCornerType(TvgCornerType value) { ChangeShape(m_cornerType, value); }

  void Paint() override;
  // Plain brushes and a solid outline: only the corners and the outline differ.
  float GetUniformBorder() override;

 private:
  float m_xRadius { 0 };
  float m_yRadius { 0 };
  TvgCorners m_corners { AllCorners };
  TvgCornerType m_cornerType { vgCornerRound };
};

// A rectangle outlined only on the sides listed in Sides; where a side has
// no outline the fill reaches the object's edge.
class TvgSidesRectangle : public TvgRectangle {
 public:
  explicit TvgSidesRectangle(TComponent* owner) : TvgRectangle(owner) {}

  TvgSides GetSides() const { return m_sides; }
  void SetSides(TvgSides value) { ChangeAndRepaint(m_sides, value); }

  void Paint() override;

 private:
  TvgSides m_sides { AllSides };
};

}  // namespace scene
