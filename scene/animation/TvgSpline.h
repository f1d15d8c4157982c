#pragma once

#include <vector>

#include "scene/core/Geometry.h"

namespace scene {

// A natural cubic spline through the points of a polygon, one cubic per pair
// of neighbours; the curve parameter x reaches point k at x = k. Each segment
// keeps its coefficients in its own local parameter and in double, so the
// curve passes through its knots however long the polygon is.
class TvgSpline {
 public:
  explicit TvgSpline(const TvgPolygon& polygon);

  // Outside 0..n-1 the first or last cubic is extended; a NaN x reads the
  // first segment; with fewer than two points both results are 0.
  void SplineXY(float x, float& X, float& Y) const;
  int GetSegmentCount() const { return int(m_x.size()); }

 private:
  // value = A + B s + C s^2 + D s^3 for the segment-local s in 0..1.
  struct TSegment {
    double A { 0 }, B { 0 }, C { 0 }, D { 0 };
    double At(double s) const { return ((D * s + C) * s + B) * s + A; }
  };
  static std::vector<TSegment> Build(const std::vector<double>& values);

  std::vector<TSegment> m_x;
  std::vector<TSegment> m_y;
};

}  // namespace scene
