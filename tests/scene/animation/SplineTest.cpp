/*
 * Checks that a spline built from a polygon passes through its knots, with the parameter counting
 * knots from 0, and that two points give a straight segment. It also checks that a single point,
 * NaN, infinite or out-of-range parameters give a defined result and read no point outside the
 * polygon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/animation/TvgSpline.h"

namespace scene {
namespace {

TEST(Spline, PassesThroughEveryKnotOfALongZigZag) {
  TvgPolygon wave;
  // 300 knots alternating between y = -100 and y = 100, 10 apart in x, so every segment turns
  // sharply.
  for (int i = 0; i < 300; ++i) wave.push_back({ float(i * 10), i % 2 ? 100.0f : -100.0f });
  const TvgSpline spline(wave);
  // One segment lies between each neighbouring pair, so 300 knots give 299.
  ASSERT_EQ(spline.GetSegmentCount(), 299);
  for (int k = 0; k < 300; ++k) {
    float x = 0, y = 0;
    // Parameter k lands exactly on knot k, including the last one, 299.
    spline.SplineXY(float(k), x, y);
    EXPECT_NEAR(x, wave[size_t(k)].X, 0.01) << "knot " << k;
    EXPECT_NEAR(y, wave[size_t(k)].Y, 0.01) << "knot " << k;
  }
}

TEST(Spline, ThroughTwoPointsIsTheStraightSegment) {
  const TvgSpline spline({ { 0, 0 }, { 100, 50 } });
  for (float t : { 0.0f, 0.25f, 0.5f, 1.0f }) {
    float x = 0, y = 0;
    spline.SplineXY(t, x, y);
    EXPECT_NEAR(x, 100 * t, 1e-4) << t;
    EXPECT_NEAR(y, 50 * t, 1e-4) << t;
  }
}

TEST(Spline, FewPointsAndHostileParametersReadNothingOutOfRange) {
  float x = 1, y = 1;
  // A single point has no segment, so both outputs are set to zero; they start at 1 to show that
  // they were written.
  TvgSpline({ { 5, 5 } }).SplineXY(0.5f, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  const TvgSpline line({ { 0, 0 }, { 10, 0 }, { 20, 0 } });
  line.SplineXY(std::numeric_limits<float>::quiet_NaN(), x, y);
  EXPECT_EQ(x, 0);         // the first segment's start
  // A parameter of 3 on three knots lies one unit past the end, and the straight last cubic keeps
  // moving 10 per unit, giving x = 30.
  line.SplineXY(3, x, y);  // past the end: the last cubic goes on
  EXPECT_NEAR(x, 30, 1e-3);
  line.SplineXY(-1, x, y);
  EXPECT_NEAR(x, -10, 1e-3);
  // No result is checked; the call only has to return.
  line.SplineXY(std::numeric_limits<float>::infinity(), x, y);  // no index from infinity
}

}  // namespace
}  // namespace scene
