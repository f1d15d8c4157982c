#pragma once

#include "scene/core/Geometry.h"
#include "scene/core/TPersistent.h"

namespace scene {

// A point (position, scale, rotation centre, gradient end point) owned by one
// object and told to it through OnChange. Streams carry it as the one text
// property "Point", written when it differs from the default.
class TvgPosition : public TPersistent {
 public:
  explicit TvgPosition(TvgPoint defaultValue = {});

  float GetX() const { return m_point.X; }
  float GetY() const { return m_point.Y; }
  void SetX(float value);
  void SetY(float value);

  TvgPoint GetPoint() const { return m_point; }
  // Fires OnChange every time, also when the point is unchanged.
  void SetPoint(TvgPoint point);
  TvgPoint GetDefaultValue() const { return m_defaultValue; }
  bool Empty() const { return m_point.X == 0 && m_point.Y == 0; }

  TvgVector GetVector() const { return vgVector(m_point, 1); }
  void SetVector(const TvgVector& v) { SetPoint({ v.X, v.Y }); }
  // Mirrors the point as V - 2(V.N)N; the normal need not have unit length.
  void Reflect(const TvgVector& normal) { SetVector(vgVectorReflect(GetVector(), normal)); }

  void Assign(const TPersistent* source) override;
  // "Point": the text "(x,y)", written when it differs from the default.
  void DefineProperties(TFiler& filer) override;

 private:
  friend class TvgTransform;  // copies points without their change calls

  TvgPoint m_point;
  TvgPoint m_defaultValue;
};

}  // namespace scene
