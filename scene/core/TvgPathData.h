#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/core/Geometry.h"
#include "scene/core/TPersistent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgPathObject;

enum TvgPathPointKind : uint8_t { vgPathPointMoveTo, vgPathPointLineTo, vgPathPointCurveTo, vgPathPointClose };

// A cubic curve is three consecutive curve records (first control point, second
// control point, end point) starting at the point of the record before them. A
// close record carries (0, 0), which means nothing.
struct TvgPathPoint {
  TvgPathPointKind Kind { vgPathPointMoveTo };
  TvgPoint Point;
  friend bool operator==(const TvgPathPoint&, const TvgPathPoint&) = default;
};

// The toolkit's vector path: built by drawing calls or read from SVG path text,
// flattened into lines for drawing, hit testing and path animation. A path may
// instead be bound by name to a path resource, whose path is then drawn.
class TvgPathData : public TPersistent {
 public:
  TvgPathData();
  ~TvgPathData() override;

  const std::vector<TvgPathPoint>& Points() const { return m_points; }

  // Building; none of these fires OnChange (the builder repaints or calls it).
  void MoveTo(TvgPoint p);
  void MoveToRel(TvgPoint p);
  void LineTo(TvgPoint p);
  void LineToRel(TvgPoint p);
  void HLineTo(float x);
  void HLineToRel(float dx);
  void VLineTo(float y);
  void VLineToRel(float dy);
  void CurveTo(TvgPoint c1, TvgPoint c2, TvgPoint end);
  void CurveToRel(TvgPoint c1, TvgPoint c2, TvgPoint end);
  // The first control point mirrors the previous one about the last point.
  void SmoothCurveTo(TvgPoint c2, TvgPoint end);
  void SmoothCurveToRel(TvgPoint c2, TvgPoint end);
  void ClosePath();
  void AddEllipse(const TvgRect& r);
  void AddRectangle(const TvgRect& r, float xRadius, float yRadius, TvgCorners corners, TvgCornerType cornerType);
  // Degrees from the positive X axis towards positive Y; joined by a line (or a move on an empty path).
  void AddArc(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle);
  // The same curves without the joining line: the arc starts at the current point.
  void AddArcSvgPart(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle);
  // An SVG endpoint arc from p1 to p2; equal end points add nothing and a zero radius adds a line.
  void AddArcSvg(TvgPoint p1, TvgPoint radius, float angle, bool largeFlag, bool sweepFlag, TvgPoint p2);

  void Clear();
  bool IsEmpty() const { return m_points.empty(); }
  // The last record's point ((0, 0) after a close record or on an empty path).
  TvgPoint LastPoint() const;
  // Over every record but close records; (0, 0, 0, 0) without points, and a
  // zero width or height becomes 0.001.
  TvgRect GetBounds() const;
  void Scale(float sx, float sy);
  void Offset(float dx, float dy);
  void ApplyMatrix(const TvgMatrix& m);
  // Replaces curves by lines, then fires OnChange.
  void Flatten(float flatness = 0.25f);
  // Writes the flattened path (ClosePolygon after each closed figure); returns the size of the bounds.
  TvgPoint FlattenToPolygon(TvgPolygon& polygon, float flatness = 0.25f) const;

  // SVG path text: "M 0,0 L 10.500,0 C 20,0 20,10 10,10 Z ".
  std::string GetPathString() const;
  // Reads what it can and stops at the first character it does not know; a bad
  // number drops only its command. Fires OnChange once.
  void SetPathString(std::string_view text);

  // The binary "Path" property: a 32-bit count, then 12-byte records (kind, three
  // zero bytes, X, Y). Reading also takes the packed 9-byte form and refuses
  // counts that do not fit the bytes, unknown kinds and non-finite coordinates.
  void WritePathBinary(platform::TStream& stream) const;
  void ReadPathBinary(platform::TStream& stream);

  // Binding to a path resource. The binding ends when the resource is destroyed;
  // the name stays, so the next GetPath looks it up again.
  TvgPathObject* GetResource() const { return m_resource.Get(); }
  void SetResource(TvgPathObject* value);
  const UnicodeString& GetResourceName() const { return m_resourceName; }
  // A bound resource stays bound.
  void SetResourceName(const UnicodeString& name);
  // The path to draw instead of this one: the bound resource's (binding by
  // ResourceName first when nothing is bound), or nullptr to draw this path.
  TvgPathData* GetPath();

  void Assign(const TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;

 private:
  void Append(TvgPathPointKind kind, TvgPoint p) { m_points.push_back({ kind, p }); }
  void AddArcPieces(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle, bool joinFirstPoint);

  std::vector<TvgPathPoint> m_points;
  TWeakRef<TvgPathObject> m_resource;
  UnicodeString m_resourceName;
};

// Declares and registers TvgPathData (toolkit start-up).
void RegisterPathDataClasses();

}  // namespace scene
