/*
 * Exercises the scene geometry helpers with gtest. It covers angle normalisation, the
 * multiplication order of 3x3 matrices and rotation direction, matrices that turn a rectangle
 * about its centre, inversion, fitting and centring rectangles, intersection with large
 * coordinates, and vector angles and helpers. The two helpers are shared by all tests: ExpectRect
 * checks a rectangle edge by edge, and Scaling builds a pure scale matrix. Each test builds its
 * own values, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/core/Geometry.h"

using namespace scene;

namespace {

// Compares each edge with EXPECT_FLOAT_EQ, which allows a few units in the last place, so a
// failure names the edge that differs.
void ExpectRect(const TvgRect& actual, const TvgRect& expected) {
  EXPECT_FLOAT_EQ(actual.Left, expected.Left);
  EXPECT_FLOAT_EQ(actual.Top, expected.Top);
  EXPECT_FLOAT_EQ(actual.Right, expected.Right);
  EXPECT_FLOAT_EQ(actual.Bottom, expected.Bottom);
}

// Starts from IdentityMatrix so the translation cells and the third column stay as identity, and
// only the two diagonal scale cells change.
TvgMatrix Scaling(float sx, float sy) {
  TvgMatrix m = IdentityMatrix;
  m.m11 = sx, m.m22 = sy;
  return m;
}

}  // namespace

// The table sets out the range: -180, 190 and 270 come back unchanged, -190 and -270 gain 360 to
// become 170 and 90, and 725 loses 720 to become 5.
TEST(Geometry, NormalizeAngleKeepsResultsInItsRange) {
  const struct {
    float in, out;
  } cases[] = {
    { -190, 170 }, { 190, 190 }, { 270, 270 }, { -270, 90 }, { 725, 5 }, { -180, -180 }, { 1e30f, 0 },
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.in);
    const float result = vgNormalizeAngle(c.in);
    // At 1e30 the spacing between floats is far wider than 360, so no exact result is meaningful
    // and only finiteness is checked.
    if (c.in == 1e30f) {
      EXPECT_TRUE(std::isfinite(result));
    } else {
      EXPECT_FLOAT_EQ(result, c.out);
    }
  }
}

TEST(Geometry, MatricesApplyLeftOperandFirst) {
  // The left operand acts first: (1,1) is translated to (11,1), then scaled to (22,2). With the
  // operands swapped, the result would be (12,2).
  const TvgMatrix m = vgMatrixMultiply(vgCreateTranslationMatrix(10, 0), Scaling(2, 2));
  const TvgVector p = vgVectorTransform(vgVector(1, 1), m);
  EXPECT_FLOAT_EQ(p.X, 22);
  EXPECT_FLOAT_EQ(p.Y, 2);
  EXPECT_FLOAT_EQ(p.W, 1);

  // Every cell of a general product: row of the left by column of the right.
  const TvgMatrix product = vgMatrixMultiply({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 9, 8, 7, 6, 5, 4, 3, 2, 1 });
  // The first cell is 1*9 + 2*6 + 3*3 = 30 and the second is 1*8 + 2*5 + 3*2 = 24, so each cell is
  // the left row times the right column.
  EXPECT_EQ(product, (TvgMatrix { 30, 24, 18, 84, 69, 54, 138, 114, 90 }));

  // A positive quarter turn carries the X axis onto +Y. The test uses a tolerance because
  // cos(pi/2) in single precision is not exactly zero.
  const TvgVector turned = vgVectorTransform(vgVector(1, 0, 1), vgCreateRotationMatrix(cPI / 2));
  EXPECT_NEAR(turned.X, 0, 1e-6);
  EXPECT_NEAR(turned.Y, 1, 1e-6);
}

TEST(Geometry, ATurnAboutTheCentreLandsInItsBoundsAtTheOrigin) {
  const float r2 = std::sqrt(2.0f);
  const struct {
    const char* name;
    float width, height, degrees;
    TvgPoint topLeftTo, bounds;
  } cases[] = {
    { "none", 4, 2, 0, { 0, 0 }, { 4, 2 } },
    { "quarter clockwise", 4, 2, 90, { 2, 0 }, { 2, 4 } },
    { "half", 4, 2, 180, { 4, 2 }, { 4, 2 } },
    { "eighth", 2, 2, 45, { r2, 0 }, { 2 * r2, 2 * r2 } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TvgRect bounds;
    // The function returns the matrix and fills bounds with the turned rectangle shifted so its
    // box starts at the origin. For example, a 4x2 rectangle turned 90 degrees fits a 2x4 box, and
    // its old top-left corner lands at (2,0).
    const TvgMatrix m = vgCreateTurnMatrix(c.width, c.height, c.degrees, bounds);
    const TvgVector topLeft = vgVectorTransform(vgVector(0, 0), m);
    EXPECT_NEAR(topLeft.X, c.topLeftTo.X, 1e-5);
    EXPECT_NEAR(topLeft.Y, c.topLeftTo.Y, 1e-5);
    EXPECT_NEAR(bounds.Left, 0, 1e-5);
    EXPECT_NEAR(bounds.Top, 0, 1e-5);
    EXPECT_NEAR(bounds.Right, c.bounds.X, 1e-5);
    EXPECT_NEAR(bounds.Bottom, c.bounds.Y, 1e-5);
  }
}

TEST(Geometry, InvertMatrix) {
  TvgMatrix singular = { 1, 2, 0, 2, 4, 0, 0, 0, 1 };
  // The second row is twice the first, so the determinant is zero; the test shows a singular
  // matrix is replaced by the identity.
  vgInvertMatrix(singular);
  EXPECT_EQ(singular, IdentityMatrix);

  TvgMatrix translation = vgCreateTranslationMatrix(5, 7);
  vgInvertMatrix(translation);
  EXPECT_EQ(translation, vgCreateTranslationMatrix(-5, -7));

  TvgMatrix general = { 2, 1, 0, -1, 3, 0, 4, 5, 1 };
  TvgMatrix inverse = general;
  vgInvertMatrix(inverse);
  const TvgMatrix product = vgMatrixMultiply(general, inverse);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) EXPECT_NEAR(product.At(row, column), row == column ? 1 : 0, 1e-6);
  // The determinant is 2*(3*1 - 0*5) - 1*(-1*1 - 0*4) = 6 + 1 = 7.
  EXPECT_FLOAT_EQ(vgMatrixDeterminant(general), 7);
}

TEST(Geometry, FitRectScalesDownOnlyAndCentres) {
  TvgRect wide = { 0, 0, 200, 100 };
  // The return value is the ratio of the rectangle to the bounds. A 200x100 rectangle in 100x100
  // gives 2; it shrinks to 100x50 and is centred vertically at 25..75.
  EXPECT_FLOAT_EQ(vgFitRect(wide, { 0, 0, 100, 100 }), 2);
  ExpectRect(wide, { 0, 25, 100, 75 });

  TvgRect small = { 0, 0, 50, 50 };
  // A smaller rectangle reports a ratio of 0.5 but keeps its 50x50 size and is only centred.
  EXPECT_FLOAT_EQ(vgFitRect(small, { 0, 0, 100, 100 }), 0.5f);
  ExpectRect(small, { 25, 25, 75, 75 });

  TvgRect untouched = { 1, 2, 3, 4 };
  // Bounds of zero width give a ratio of 1 and leave the rectangle untouched.
  EXPECT_FLOAT_EQ(vgFitRect(untouched, { 0, 0, 0, 100 }), 1);
  ExpectRect(untouched, { 1, 2, 3, 4 });
}

TEST(Geometry, RectCenterRoundsTiesToEven) {
  TvgRect odd = { 7, 7, 10, 8 };  // width 3 in 10: shift 3.5 rounds to 4
  ExpectRect(vgRectCenter(odd, { 100, 0, 110, 1 }), { 104, 0, 107, 1 });
  TvgRect even = { 0, 0, 5, 1 };  // width 5 in 10: shift 2.5 rounds to 2
  ExpectRect(vgRectCenter(even, { 0, 0, 10, 1 }), { 2, 0, 7, 1 });
}

TEST(Geometry, IntersectionTouchingAndFarAway) {
  const TvgRect left = { 0, 0, 10, 10 }, right = { 10, 0, 20, 10 };
  // Rectangles that only share the edge x=10 count as intersecting in the two-argument form.
  EXPECT_TRUE(vgIntersectRect(left, right));
  TvgRect overlap = { 9, 9, 9, 9 };
  // The three-argument form reports no overlap for the same touching pair, and the test pins the
  // rectangle it writes out.
  EXPECT_FALSE(vgIntersectRect(overlap, left, right));
  ExpectRect(overlap, { 0, 0, 0, 0 });

  // Beyond +-32767 the fixed-point step must not wrap.
  EXPECT_TRUE(vgIntersectRect(overlap, { 40000, -50000, 50000, 10 }, { 45000, -60000, 60000, 5 }));
  // The overlap is the larger left and top (45000, -50000) and the smaller right and bottom
  // (50000, 5), all well beyond the 16-bit range.
  ExpectRect(overlap, { 45000, -50000, 50000, 5 });
  EXPECT_FALSE(vgIntersectRect(overlap, { -70000, 0, -60000, 10 }, { 60000, 0, 70000, 10 }));
  ExpectRect(overlap, { -70000, 0, -70000, 0 });
}

TEST(Geometry, EmptinessAndContainment) {
  EXPECT_TRUE(vgIsRectEmpty({ 0, 0, 0, 10 }));
  EXPECT_TRUE(vgIsRectEmpty({ 10, 0, 0, 10 }));
  EXPECT_FALSE(vgIsRectEmpty({ 0, 0, 1, 1 }));
  // The right and bottom edges count as inside, but anything a hair past them does not.
  EXPECT_TRUE(vgPtInRect({ 10, 10 }, { 0, 0, 10, 10 }));
  EXPECT_FALSE(vgPtInRect({ 10.01f, 10 }, { 0, 0, 10, 10 }));
  // An empty {0,0,0,0} operand is not skipped: the union still stretches to reach the origin.
  ExpectRect(vgUnionRect({ 0, 0, 0, 0 }, { 5, 5, 6, 6 }), { 0, 0, 6, 6 });
}

TEST(Geometry, NormalizeRectStartsFromTheFirstPoint) {
  const std::vector<TvgPoint> far = { { 70000, 80000 }, { 90000, 75000 } };
  // The corners are taken as the minimum and maximum over the points, which lie beyond 65535.
  ExpectRect(vgNormalizeRect(far), { 70000, 75000, 90000, 80000 });
  // With no points, the result is the inverted rectangle pinned here rather than a zero rectangle.
  ExpectRect(vgNormalizeRect({}), { 61440, 61440, -61440, -61440 });
  ExpectRect(vgNormalizeRect2({ 10, 20, 0, 5 }), { 0, 5, 10, 20 });
}

TEST(Geometry, VectorAngleOfParallelVectorsIsNotNaN) {
  // For these the cosine computed in singles comes out as 1.00000012.
  const TvgVector a = vgVector(-0x1.2ac32ap+5f, 0x1.2859e8p+5f);
  const float k = 0x1.3a378p+2f;
  const TvgVector b = vgVector(a.X * k, a.Y * k);
  // The assertion guards the premise: if the cosine stops overshooting 1, the test stops instead
  // of passing without testing anything.
  ASSERT_GT(vgVectorAngleCosine(a, b), 1.0f);
  EXPECT_NEAR(vgVectorAngle(a, b), 0, 1e-3);
  EXPECT_NEAR(std::abs(vgVectorAngle(vgVector(1, 0), vgVector(-2, 0))), 180, 1e-3);
  // Going from +X to +Y gives -90 and the reverse gives +90, so the sign follows the order of the
  // arguments.
  EXPECT_FLOAT_EQ(vgVectorAngle(vgVector(1, 0), vgVector(0, 1)), -90);
  EXPECT_FLOAT_EQ(vgVectorAngle(vgVector(0, 1), vgVector(1, 0)), 90);
  // A zero-length vector yields a cosine of 0 rather than a division by zero.
  EXPECT_FLOAT_EQ(vgVectorAngleCosine(vgVector(0, 0), vgVector(1, 0)), 0);
}

TEST(Geometry, VectorHelpers) {
  // Reflecting (3,4) across the normal (0,1) flips only the Y part; the result comes back with W
  // set to 1.
  const TvgVector reflected = vgVectorReflect(vgVector(3, 4), vgVector(0, 1));
  EXPECT_EQ(reflected, vgVector(3, -4, 1));
  const TvgVector unit = vgVectorNormalize(vgVector(3, 4));
  EXPECT_FLOAT_EQ(unit.X, 0.6f);
  EXPECT_FLOAT_EQ(unit.Y, 0.8f);
  EXPECT_FLOAT_EQ(unit.W, 0);
  // A zero-length direction normalises to all zeros, and the W of 5 is dropped as well.
  EXPECT_EQ(vgVectorNormalize(vgVector(0, 0, 5)), vgVector(0, 0, 0));
  EXPECT_FLOAT_EQ(vgVectorCrossProductZ(vgVector(1, 0), vgVector(0, 1)), 1);
}
