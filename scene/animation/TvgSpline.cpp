/*
 * Builds one cubic per neighbouring pair of polygon points, in x and in y separately, and
 * evaluates both at a curve parameter. With fewer than two points both segment lists stay empty.
 */
#include "scene/animation/TvgSpline.h"

#include <cmath>

namespace scene {

TvgSpline::TvgSpline(const TvgPolygon& polygon) {
  if (polygon.size() < 2) return;
  std::vector<double> xs, ys;
  for (const TvgPoint& p : polygon) {
    xs.push_back(p.X);
    ys.push_back(p.Y);
  }
  m_x = Build(xs);
  m_y = Build(ys);
}

// The slopes at the knots solve the tridiagonal system of a natural spline
// (diagonal 2, 4, ..., 4, 2, off-diagonals 1) by its square-root factorization.
std::vector<TvgSpline::TSegment> TvgSpline::Build(const std::vector<double>& y) {
  // m is the number of segments; the slopes sit at the m + 1 knots.
  const size_t m = y.size() - 1;
  std::vector<double> r(m + 1), lower(m + 1), upper(m + 1), z(m + 1), slope(m + 1);
  r[0] = 3 * (y[1] - y[0]);
  r[m] = 3 * (y[m] - y[m - 1]);
  for (size_t i = 1; i < m; ++i) r[i] = 3 * (y[i + 1] - y[i - 1]);
  lower[0] = std::sqrt(2.0);
  upper[0] = 1 / lower[0];
  for (size_t i = 1; i < m; ++i) {
    lower[i] = std::sqrt(4 - upper[i - 1] * upper[i - 1]);
    upper[i] = 1 / lower[i];
  }
  lower[m] = std::sqrt(2 - upper[m - 1] * upper[m - 1]);
  z[0] = r[0] / lower[0];
  // This is the forward solve with the lower factor; the loop below solves back for the slopes.
  for (size_t i = 1; i <= m; ++i) z[i] = (r[i] - z[i - 1] * upper[i - 1]) / lower[i];
  slope[m] = z[m] / lower[m];
  for (size_t i = m; i-- > 0;) slope[i] = (z[i] - slope[i + 1] * upper[i]) / lower[i];

  std::vector<TSegment> segments(m);
  for (size_t i = 0; i < m; ++i) {
    TSegment& s = segments[i];
    s.A = y[i];
    s.B = slope[i];
    // C and D make the cubic reach y[i+1] at s = 1: A + B + C + D = y[i] + (y[i+1] - y[i]).
    s.C = 3 * (y[i + 1] - y[i]) - 2 * slope[i] - slope[i + 1];
    s.D = 2 * (y[i] - y[i + 1]) + slope[i] + slope[i + 1];
  }
  return segments;
}

void TvgSpline::SplineXY(float x, float& X, float& Y) const {
  X = 0;
  Y = 0;
  if (m_x.empty()) return;
  const double last = double(m_x.size() - 1);
  double k = 0;
  // With 4 points (3 segments), x = 1.25 gives segment 1 at s = 0.25. An x of 7 gives segment 2 at
  // s = 5, and an x of -1 gives segment 0 at s = -1.
  if (x > 0) k = std::min(std::trunc(double(x)), last);
  const double s = std::isnan(x) ? 0 : double(x) - k;
  const size_t segment = size_t(k);
  X = float(m_x[segment].At(s));
  Y = float(m_y[segment].At(s));
}

}  // namespace scene
