/*
 * Float 2D geometry for scene objects: points, axis-aligned rectangles, 3x3 matrices and vectors
 * with a weight W. Vectors are rows multiplied by a matrix, so translation sits in m31 and m32,
 * and vgMatrixMultiply(a, b) gives a transform that applies a first and b second.
 * vgCreateTurnMatrix combines translation and rotation this way to turn a box about its centre.
 * Rectangle helpers that take a non-const reference change it in place, and some also return the
 * changed copy. Most sums and products are worked in double and stored back as float.
 */
#include "scene/core/Geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numbers.h"
#include "scene/core/ClassRegistry.h"

namespace scene {
namespace {

constexpr float kDegToRad = 0.0174532924f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kOneOver360 = 0.0027777778f;
// Coordinates of the strict intersection are compared in this fixed point.
constexpr double kFixedScale = 65535.0;

// Member pointers to each cell by row and column, so that At can index a TvgMatrix whose cells are
// named fields.
constexpr float TvgMatrix::*kCells[3][3] = {
  { &TvgMatrix::m11, &TvgMatrix::m12, &TvgMatrix::m13 },
  { &TvgMatrix::m21, &TvgMatrix::m22, &TvgMatrix::m23 },
  { &TvgMatrix::m31, &TvgMatrix::m32, &TvgMatrix::m33 },
};

// Rounds to the nearest 1/65535 in 64 bits. FromFixed divides back, so a coordinate returns close
// to its input but not always equal to it.
int64_t ToFixed(float value) { return platform::Round64(double(value) * kFixedScale); }
float FromFixed(int64_t value) { return float(double(value) / kFixedScale); }

}  // namespace

float& TvgMatrix::At(int row, int column) { return this->*kCells[row][column]; }
float TvgMatrix::At(int row, int column) const { return this->*kCells[row][column]; }

void vgSinCos(float angle, float& sinValue, float& cosValue) {
  sinValue = float(std::sin(double(angle)));
  cosValue = float(std::cos(double(angle)));
}

float vgDegToRad(float degrees) { return degrees * kDegToRad; }
float vgRadToDeg(float radians) { return radians * kRadToDeg; }

// Removes whole turns towards zero, then lifts any result below -180 by one turn: 540 gives 180,
// -190 gives 170, and -170 stays. The result is therefore never below -180.
float vgNormalizeAngle(float degrees) {
  // Whole turns are cut in floating point, so huge angles need no integer conversion.
  const double turns = std::trunc(double(degrees) * double(kOneOver360));
  const float reduced = float(double(degrees) - turns * 360.0);
  return reduced < -180 ? reduced + 360 : reduced;
}

float vgInterpolateSingle(float start, float stop, float t) { return start + (stop - start) * t; }
// Linear like vgInterpolateSingle, with no wrap across 360: going from 350 to 10 at t 0.5 gives
// 180.
float vgInterpolateRotation(float start, float stop, float t) { return vgInterpolateSingle(start, stop, t); }

TvgPoint vgPoint(float x, float y) { return { x, y }; }
TvgRect vgRect(float left, float top, float right, float bottom) { return { left, top, right, bottom }; }
TvgPoint vgScalePoint(TvgPoint p, float sx, float sy) { return { p.X * sx, p.Y * sy }; }
TvgPoint vgPointFromVector(const TvgVector& v) { return { v.X, v.Y }; }
float vgRectWidth(const TvgRect& r) { return r.Right - r.Left; }
float vgRectHeight(const TvgRect& r) { return r.Bottom - r.Top; }

// Moves r in place and also returns the moved copy, so calls can be chained as vgRectCenter does.
TvgRect vgOffsetRect(TvgRect& r, float dx, float dy) {
  r.Left += dx, r.Right += dx;
  r.Top += dy, r.Bottom += dy;
  return r;
}

void vgMultiplyRect(TvgRect& r, float sx, float sy) {
  r.Left *= sx, r.Right *= sx;
  r.Top *= sy, r.Bottom *= sy;
}

// Pushes each side outwards, so the width grows by 2 * dx. Negative values shrink the rectangle.
TvgRect vgInflateRect(TvgRect& r, float dx, float dy) {
  r.Left -= dx, r.Right += dx;
  r.Top -= dy, r.Bottom += dy;
  return r;
}

// Smallest box around both rectangles. There is no test for empty rectangles, so the coordinates
// of both inputs always count.
TvgRect vgUnionRect(const TvgRect& r1, const TvgRect& r2) {
  return { std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top), std::max(r1.Right, r2.Right),
           std::max(r1.Bottom, r2.Bottom) };
}

// Bounding box of the points. No points give a box whose Left is greater than its Right, which
// vgIsRectEmpty treats as empty.
TvgRect vgNormalizeRect(std::span<const TvgPoint> points) {
  if (points.empty()) return { 61440, 61440, -61440, -61440 };
  // Starting from the first point keeps far-away points inside their box.
  TvgRect box { points[0].X, points[0].Y, points[0].X, points[0].Y };
  for (const TvgPoint& p : points.subspan(1)) {
    box.Left = std::min(box.Left, p.X), box.Right = std::max(box.Right, p.X);
    box.Top = std::min(box.Top, p.Y), box.Bottom = std::max(box.Bottom, p.Y);
  }
  return box;
}

// Puts a rectangle with swapped edges back in order through its four corners: {10, 0, 0, 5} gives
// {0, 0, 10, 5}.
TvgRect vgNormalizeRect2(const TvgRect& r) {
  const TvgPoint corners[] = { { r.Left, r.Top }, { r.Right, r.Top }, { r.Right, r.Bottom }, { r.Left, r.Bottom } };
  return vgNormalizeRect(corners);
}

// Moves r to the origin, then by half the leftover space, rounded, then to the bounds' corner. A
// 30 by 10 r in bounds {0, 0, 100, 50} ends at {35, 20, 65, 30}.
TvgRect vgRectCenter(TvgRect& r, const TvgRect& bounds) {
  vgOffsetRect(r, -r.Left, -r.Top);
  const float dx = float(platform::Round64((double(vgRectWidth(bounds)) - vgRectWidth(r)) / 2));
  const float dy = float(platform::Round64((double(vgRectHeight(bounds)) - vgRectHeight(r)) / 2));
  vgOffsetRect(r, dx, dy);
  return vgOffsetRect(r, bounds.Left, bounds.Top);
}

// Replaces r with a box of its own size at the origin, scaled down only when it does not fit, then
// centres it in bounds. Returns the larger of the two size ratios: a 200 by 60 r in 100 by 100
// bounds gives ratio 2 and {0, 35, 100, 65}.
float vgFitRect(TvgRect& r, const TvgRect& bounds) {
  const float boundsWidth = vgRectWidth(bounds);
  const float boundsHeight = vgRectHeight(bounds);
  // Bounds with no area leave r unchanged and report 1, so nothing is divided by zero.
  if (boundsWidth * boundsHeight == 0) return 1;
  const float width = vgRectWidth(r);
  const float height = vgRectHeight(r);
  const float widthRatio = width / boundsWidth;
  const float heightRatio = height / boundsHeight;
  const float ratio = widthRatio > heightRatio ? widthRatio : heightRatio;
  if (ratio < 1) {
    r = { 0, 0, width, height };
  } else {
    r = { 0, 0, float(platform::Round64(double(width) / ratio)), float(platform::Round64(double(height) / ratio)) };
  }
  vgRectCenter(r, bounds);
  return ratio;
}

// Written as a negation, so NaN sizes also count as empty.
bool vgIsRectEmpty(const TvgRect& r) { return !(vgRectWidth(r) > 0 && vgRectHeight(r) > 0); }

// Edges that only touch count as overlapping here, unlike in the three-argument form.
bool vgIntersectRect(const TvgRect& r1, const TvgRect& r2) {
  return !(r1.Left > r2.Right || r1.Right < r2.Left || r1.Top > r2.Bottom || r1.Bottom < r2.Top);
}

bool vgIntersectRect(TvgRect& d, const TvgRect& s1, const TvgRect& s2) {
  // 64-bit fixed point: 32 bits wrapped beyond about +-32767.
  const int64_t l1 = ToFixed(s1.Left), t1 = ToFixed(s1.Top), r1 = ToFixed(s1.Right), b1 = ToFixed(s1.Bottom);
  const int64_t l2 = ToFixed(s2.Left), t2 = ToFixed(s2.Top), r2 = ToFixed(s2.Right), b2 = ToFixed(s2.Bottom);
  // The comparisons are strict, so rectangles that share only an edge do not intersect.
  if (l2 < r1 && l1 < r2 && t2 < b1 && t1 < b2) {
    d = { FromFixed(std::max(l1, l2)), FromFixed(std::max(t1, t2)), FromFixed(std::min(r1, r2)),
          FromFixed(std::min(b1, b2)) };
    return true;
  }
  // On failure d becomes a zero-size rectangle at s1's top-left corner.
  d = { s1.Left, s1.Top, s1.Left, s1.Top };
  return false;
}

bool vgPtInRect(TvgPoint p, const TvgRect& r) {
  return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom;
}

bool vgContainsRect(const TvgRect& outer, const TvgRect& inner) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

// Written out cell by cell: every object's matrix is worked out through this,
// and the loop over member pointers cost several times the arithmetic. Each
// cell is summed in double in the same order as before, from +0 as before.
TvgMatrix vgMatrixMultiply(const TvgMatrix& a, const TvgMatrix& b) {
  // Each cell is one row of a times one column of b.
  const auto cell = [](float a1, float a2, float a3, float b1, float b2, float b3) {
    return float(0.0 + double(a1) * b1 + double(a2) * b2 + double(a3) * b3);
  };
  TvgMatrix result;
  result.m11 = cell(a.m11, a.m12, a.m13, b.m11, b.m21, b.m31);
  result.m12 = cell(a.m11, a.m12, a.m13, b.m12, b.m22, b.m32);
  result.m13 = cell(a.m11, a.m12, a.m13, b.m13, b.m23, b.m33);
  result.m21 = cell(a.m21, a.m22, a.m23, b.m11, b.m21, b.m31);
  result.m22 = cell(a.m21, a.m22, a.m23, b.m12, b.m22, b.m32);
  result.m23 = cell(a.m21, a.m22, a.m23, b.m13, b.m23, b.m33);
  result.m31 = cell(a.m31, a.m32, a.m33, b.m11, b.m21, b.m31);
  result.m32 = cell(a.m31, a.m32, a.m33, b.m12, b.m22, b.m32);
  result.m33 = cell(a.m31, a.m32, a.m33, b.m13, b.m23, b.m33);
  return result;
}

// Expands along the first row in double; vgInvertMatrix uses it to detect a singular matrix.
float vgMatrixDeterminant(const TvgMatrix& m) {
  const double d = double(m.m11) * (double(m.m22) * m.m33 - double(m.m32) * m.m23) -
                   double(m.m12) * (double(m.m21) * m.m33 - double(m.m23) * m.m31) +
                   double(m.m13) * (double(m.m21) * m.m32 - double(m.m22) * m.m31);
  return float(d);
}

// Replaces m with its adjugate, the transposed cofactors. The copy a is taken first because later
// cells read cells that would otherwise already be overwritten.
void vgAdjointMatrix(TvgMatrix& m) {
  const TvgMatrix a = m;
  const auto minor = [&](float p, float q, float r, float s) { return float(double(p) * s - double(q) * r); };
  m.m11 = minor(a.m22, a.m23, a.m32, a.m33);
  m.m12 = -minor(a.m12, a.m13, a.m32, a.m33);
  m.m13 = minor(a.m12, a.m13, a.m22, a.m23);
  m.m21 = -minor(a.m21, a.m23, a.m31, a.m33);
  m.m22 = minor(a.m11, a.m13, a.m31, a.m33);
  m.m23 = -minor(a.m11, a.m13, a.m21, a.m23);
  m.m31 = minor(a.m21, a.m22, a.m31, a.m32);
  m.m32 = -minor(a.m11, a.m12, a.m31, a.m32);
  m.m33 = minor(a.m11, a.m12, a.m21, a.m22);
}

void vgScaleMatrix(TvgMatrix& m, float s) {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) m.At(row, column) *= s;
}

// The inverse is the adjugate divided by the determinant. A matrix whose determinant is within
// Epsilon of zero becomes the identity instead.
void vgInvertMatrix(TvgMatrix& m) {
  const float determinant = vgMatrixDeterminant(m);
  if (std::abs(determinant) < Epsilon) {
    m = IdentityMatrix;
    return;
  }
  vgAdjointMatrix(m);
  vgScaleMatrix(m, 1 / determinant);
}

// The angle is in radians. The row vector (1, 0) maps to (cos, sin), and m33 is 1 while the
// translation cells stay 0.
TvgMatrix vgCreateRotationMatrix(float angle) {
  float sine = 0, cosine = 0;
  vgSinCos(angle, sine, cosine);
  TvgMatrix m = ZeroMatrix;
  m.m11 = cosine, m.m12 = sine;
  m.m21 = -sine, m.m22 = cosine;
  m.m33 = 1;
  return m;
}

TvgMatrix vgCreateTranslationMatrix(float dx, float dy) {
  TvgMatrix m = IdentityMatrix;
  m.m31 = dx, m.m32 = dy;
  return m;
}

// Turns a width-by-height box about its centre, then shifts it so that the turned box's bounding
// rectangle starts at the origin; bounds receives that rectangle's size. A 100 by 50 box at 90
// degrees gives bounds of about 50 by 100 and a final shift of about 25, 50.
TvgMatrix vgCreateTurnMatrix(float width, float height, float degrees, TvgRect& bounds) {
  TvgMatrix m =
      vgMatrixMultiply(vgCreateTranslationMatrix(-width / 2, -height / 2), vgCreateRotationMatrix(vgDegToRad(degrees)));
  const TvgPoint source[4] = { { 0, 0 }, { width, 0 }, { width, height }, { 0, height } };
  TvgPoint corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = vgPointFromVector(vgVectorTransform(vgVector(source[i]), m));
  const TvgRect turned = vgNormalizeRect(corners);
  bounds = { 0, 0, vgRectWidth(turned), vgRectHeight(turned) };
  return vgMatrixMultiply(m, vgCreateTranslationMatrix(vgRectWidth(turned) / 2, vgRectHeight(turned) / 2));
}

TvgVector vgVector(float x, float y, float w) { return { x, y, w }; }
TvgVector vgVector(TvgPoint p, float w) { return { p.X, p.Y, w }; }

// Multiplies the row vector by the matrix. The result's W is always 1, whatever W was passed in.
TvgVector vgVectorTransform(const TvgVector& v, const TvgMatrix& m) {
  return { float(double(v.X) * m.m11 + double(v.Y) * m.m21 + double(v.W) * m.m31),
           float(double(v.X) * m.m12 + double(v.Y) * m.m22 + double(v.W) * m.m32), 1 };
}

TvgVector vgVectorAdd(const TvgVector& a, const TvgVector& b) { return { a.X + b.X, a.Y + b.Y, 1 }; }
TvgVector vgVectorSubtract(const TvgVector& a, const TvgVector& b) { return { a.X - b.X, a.Y - b.Y, 1 }; }
TvgVector vgVectorScale(const TvgVector& v, float factor) { return { v.X * factor, v.Y * factor, 1 }; }
// Squared length in float, with no square root.
float vgVectorNorm(const TvgVector& v) { return v.X * v.X + v.Y * v.Y; }
float vgVectorLength(const TvgVector& v) { return float(std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y)); }

// Scales v to unit length, and a zero vector stays zero because k remains 1. W is set to 0 here,
// while the other vector operations set it to 1.
TvgVector vgVectorNormalize(const TvgVector& v) {
  const float norm = vgVectorNorm(v);
  const float k = norm > 0 ? float(1 / std::sqrt(double(std::abs(norm)))) : 1.0f;
  return { v.X * k, v.Y * k, 0 };
}

float vgVectorDotProduct(const TvgVector& a, const TvgVector& b) { return a.X * b.X + a.Y * b.Y; }
float vgVectorCrossProductZ(const TvgVector& a, const TvgVector& b) { return a.X * b.Y - a.Y * b.X; }

float vgVectorAngleCosine(const TvgVector& a, const TvgVector& b) {
  const float lengthA = vgVectorLength(a);
  const float lengthB = vgVectorLength(b);
  if (lengthA == 0 || lengthB == 0) return 0;
  return vgVectorDotProduct(a, b) / (lengthA * lengthB);
}

// Angle between a and b in degrees, 0..180, made negative when the cross product's z is zero or
// positive: a (1, 0) and b (0, 1) give -90. A zero-length vector gives cosine 0 and cross product
// 0, and so -90.
float vgVectorAngle(const TvgVector& a, const TvgVector& b) {
  // Rounding can push the cosine of parallel vectors just past 1, where arccos is NaN.
  const float cosine = std::clamp(vgVectorAngleCosine(a, b), -1.0f, 1.0f);
  const float degrees = vgRadToDeg(float(std::acos(double(cosine))));
  return vgVectorCrossProductZ(a, b) >= 0 ? -degrees : degrees;
}

TvgVector vgVectorCombine2(const TvgVector& v1, const TvgVector& v2, float f1, float f2) {
  return { f1 * v1.X + f2 * v2.X, f1 * v1.Y + f2 * v2.Y, 1 };
}

// Computes v minus twice its component along normal. This is a true reflection only when normal
// has unit length.
TvgVector vgVectorReflect(const TvgVector& v, const TvgVector& normal) {
  return vgVectorCombine2(v, normal, 1, -2 * vgVectorDotProduct(v, normal));
}

// Registers the three enum types with the class registry under these names, each with its list of
// value names.
void RegisterGeometryTypes() {
  TClassRegistry& registry = Classes();
  registry.Enum<TvgCorner>(u"TvgCorner",
                           { u"vgCornerTopLeft", u"vgCornerTopRight", u"vgCornerBottomLeft", u"vgCornerBottomRight" });
  registry.Enum<TvgCornerType>(u"TvgCornerType",
                               { u"vgCornerRound", u"vgCornerBevel", u"vgCornerInnerRound", u"vgCornerInnerLine" });
  registry.Enum<TvgSide>(u"TvgSide", { u"vgSideTop", u"vgSideLeft", u"vgSideBottom", u"vgSideRight" });
}

}  // namespace scene
