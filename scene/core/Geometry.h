#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "scene/core/TSet.h"

namespace scene {

// Coordinates, lengths and angles are singles; the y axis points down.
struct TvgPoint {
  float X { 0 };
  float Y { 0 };
  friend bool operator==(const TvgPoint&, const TvgPoint&) = default;
};

// No invariant: Right < Left is a legal value, so widths may be negative.
struct TvgRect {
  float Left { 0 };
  float Top { 0 };
  float Right { 0 };
  float Bottom { 0 };
  friend bool operator==(const TvgRect&, const TvgRect&) = default;
};

// W is a homogeneous weight.
struct TvgVector {
  float X { 0 };
  float Y { 0 };
  float W { 0 };
  friend bool operator==(const TvgVector&, const TvgVector&) = default;
};

// Row-vector convention: a point (x, y, 1) is multiplied by the matrix on its
// right, so the translation sits in m31, m32.
struct TvgMatrix {
  float m11 { 0 }, m12 { 0 }, m13 { 0 };
  float m21 { 0 }, m22 { 0 }, m23 { 0 };
  float m31 { 0 }, m32 { 0 }, m33 { 0 };
  friend bool operator==(const TvgMatrix&, const TvgMatrix&) = default;

  // Element (row, column), both 0..2.
  float& At(int row, int column);
  float At(int row, int column) const;
};

// A point equal to ClosePolygon closes the current figure there.
using TvgPolygon = std::vector<TvgPoint>;

enum TvgCorner : uint8_t { vgCornerTopLeft, vgCornerTopRight, vgCornerBottomLeft, vgCornerBottomRight };
using TvgCorners = TSet<TvgCorner>;

// How AddRectangle shapes each corner of its set.
enum TvgCornerType : uint8_t { vgCornerRound, vgCornerBevel, vgCornerInnerRound, vgCornerInnerLine };

enum TvgSide : uint8_t { vgSideTop, vgSideLeft, vgSideBottom, vgSideRight };
using TvgSides = TSet<TvgSide>;

inline constexpr TvgMatrix IdentityMatrix { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
inline constexpr TvgMatrix ZeroMatrix {};
inline constexpr TvgRect NullRect {};
// A denormal close to 1e-40, the determinant below which a matrix counts as singular.
inline constexpr float Epsilon = std::bit_cast<float>(uint32_t(0x000116C2));
inline constexpr float cPI = 3.14159265358979f;
inline constexpr float cOneHalf = 0.5f;
inline constexpr TvgPoint ClosePolygon { 65535, 65535 };
inline constexpr TvgCorners AllCorners { vgCornerTopLeft, vgCornerTopRight, vgCornerBottomLeft, vgCornerBottomRight };
inline constexpr TvgSides AllSides { vgSideTop, vgSideLeft, vgSideBottom, vgSideRight };

// Angles.
void vgSinCos(float angle, float& sinValue, float& cosValue);
float vgDegToRad(float degrees);
float vgRadToDeg(float radians);
// Degrees reduced into [-180, 360): 270 stays, -270 becomes 90, 725 becomes 5.
float vgNormalizeAngle(float degrees);
float vgInterpolateSingle(float start, float stop, float t);
float vgInterpolateRotation(float start, float stop, float t);

// Points and rectangles.
TvgPoint vgPoint(float x, float y);
TvgRect vgRect(float left, float top, float right, float bottom);
TvgPoint vgScalePoint(TvgPoint p, float sx, float sy);
TvgPoint vgPointFromVector(const TvgVector& v);
float vgRectWidth(const TvgRect& r);
float vgRectHeight(const TvgRect& r);
TvgRect vgOffsetRect(TvgRect& r, float dx, float dy);
void vgMultiplyRect(TvgRect& r, float sx, float sy);
TvgRect vgInflateRect(TvgRect& r, float dx, float dy);
TvgRect vgUnionRect(const TvgRect& r1, const TvgRect& r2);
// Bounding box of the points; an empty array gives (61440, 61440, -61440, -61440).
TvgRect vgNormalizeRect(std::span<const TvgPoint> points);
TvgRect vgNormalizeRect2(const TvgRect& r);
TvgRect vgRectCenter(TvgRect& r, const TvgRect& bounds);
// Scales r down (never up) to fit bounds and centres it there; returns the ratio.
float vgFitRect(TvgRect& r, const TvgRect& bounds);
// False only when width > 0 and height > 0.
bool vgIsRectEmpty(const TvgRect& r);
// Rectangles that only touch intersect.
bool vgIntersectRect(const TvgRect& r1, const TvgRect& r2);
// Strict overlap; d gets the overlap, or an empty rectangle at s1's top-left corner.
bool vgIntersectRect(TvgRect& d, const TvgRect& s1, const TvgRect& s2);
bool vgPtInRect(TvgPoint p, const TvgRect& r);
// Whether inner lies within outer, edges included.
bool vgContainsRect(const TvgRect& outer, const TvgRect& inner);

// Matrices and vectors.
TvgMatrix vgMatrixMultiply(const TvgMatrix& a, const TvgMatrix& b);
float vgMatrixDeterminant(const TvgMatrix& m);
void vgAdjointMatrix(TvgMatrix& m);
void vgScaleMatrix(TvgMatrix& m, float s);
// A singular matrix (|determinant| < Epsilon) becomes the identity.
void vgInvertMatrix(TvgMatrix& m);
// Radians; with y pointing down a positive angle turns clockwise on the screen.
TvgMatrix vgCreateRotationMatrix(float angle);
TvgMatrix vgCreateTranslationMatrix(float dx, float dy);
// Turns a width x height picture by degrees about its centre and moves the
// result to the origin; bounds gets the turned picture's bounds there.
TvgMatrix vgCreateTurnMatrix(float width, float height, float degrees, TvgRect& bounds);
TvgVector vgVector(float x, float y, float w = 1);
TvgVector vgVector(TvgPoint p, float w = 1);
TvgVector vgVectorTransform(const TvgVector& v, const TvgMatrix& m);
TvgVector vgVectorAdd(const TvgVector& a, const TvgVector& b);
TvgVector vgVectorSubtract(const TvgVector& a, const TvgVector& b);
TvgVector vgVectorScale(const TvgVector& v, float factor);
float vgVectorNorm(const TvgVector& v);
float vgVectorLength(const TvgVector& v);
TvgVector vgVectorNormalize(const TvgVector& v);
float vgVectorDotProduct(const TvgVector& a, const TvgVector& b);
float vgVectorCrossProductZ(const TvgVector& a, const TvgVector& b);
float vgVectorAngleCosine(const TvgVector& a, const TvgVector& b);
// Degrees between a and b: negative when the cross product's Z is >= 0.
// Parallel vectors give 0 or 180, never NaN.
float vgVectorAngle(const TvgVector& a, const TvgVector& b);
TvgVector vgVectorCombine2(const TvgVector& v1, const TvgVector& v2, float f1, float f2);
TvgVector vgVectorReflect(const TvgVector& v, const TvgVector& normal);

// Declares the enumerations above with the class registry (toolkit start-up).
void RegisterGeometryTypes();

}  // namespace scene
