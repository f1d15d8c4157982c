/*
 * Builds and transforms a path stored as a flat vector of kind-tagged point records. The drawing
 * calls append records, and the shape helpers (ellipse, rectangle, arcs) reduce everything to
 * moves, lines, cubics and closes. The transforms rewrite points in place. FlatWalker is the one
 * place where curves become line points; Flatten uses it to rebuild the records and
 * FlattenToPolygon uses it to fill a polygon, with the step size scaled to the bounds by BoundsOf
 * and FlatnessFor. PathTextReader turns SVG path text into the same builder calls, GetPathString
 * and the binary Path property write the records back out, and GetPath resolves the optional
 * resource binding by name when it is first needed.
 */
#include "scene/core/TvgPathData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/NumberText.h"
#include "scene/core/TFiler.h"
#include "scene/core/TvgPathObject.h"

namespace scene {
namespace {

// Width or height given to a bounding box that has none, so a straight horizontal or vertical path
// still gets a nonzero box.
constexpr float kMinimumSpan = 0.001f;
constexpr float kMinimumFlatness = 0.05f;
// A flattened curve never has more points than this, however long it is.
constexpr int kMaxCurvePoints = 1024;
// Fraction of each half-axis at which AddEllipse places the control points, so that each of the
// four cubics approximates a quarter of the ellipse.
constexpr float kEllipseFactor = 0.5522847498f;
// Stored record: a kind byte, three zero bytes, then X and Y as 4-byte floats.
constexpr size_t kRecordSize = 12;
// Packed record accepted on reading: a kind byte followed directly by X and Y.
constexpr size_t kPackedRecordSize = 9;

TvgPoint Add(TvgPoint a, TvgPoint b) { return { a.X + b.X, a.Y + b.Y }; }
// Reflects previous through about: previous (4, 0) about (5, 0) gives (6, 0).
TvgPoint Mirror(TvgPoint previous, TvgPoint about) { return { 2 * about.X - previous.X, 2 * about.Y - previous.Y }; }

float Length(TvgPoint a, TvgPoint b) { return float(std::hypot(double(a.X) - b.X, double(a.Y) - b.Y)); }

// The points of a cubic from p0 at t = 0, 1/(n-1), ..., 1.
template <typename Emit>
void EmitCurvePoints(TvgPoint p0, TvgPoint c1, TvgPoint c2, TvgPoint end, float flatness, Emit emit) {
  // Measured from the first control point, not from the start.
  const int n = std::clamp(platform::Round(double(Length(c1, end)) / flatness), 2, kMaxCurvePoints);
  // Power-basis coefficients, so on each axis a point is a*t³ + b*t² + c*t + p0, and at t = 1 the
  // terms sum to end.
  const float cx = 3 * (c1.X - p0.X), bx = 3 * (c2.X - c1.X) - cx, ax = end.X - p0.X - cx - bx;
  const float cy = 3 * (c1.Y - p0.Y), by = 3 * (c2.Y - c1.Y) - cy, ay = end.Y - p0.Y - cy - by;
  // Produces n points including both ends. A curve whose first control point lies 10 units from
  // its end, with flatness 0.5, gives 20 points; the first equals p0, so the caller's LineTo
  // repeats the current point.
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / float(n - 1);
    const float t2 = t * t, t3 = t2 * t;
    emit(TvgPoint { ax * t3 + bx * t2 + cx * t + p0.X, ay * t3 + by * t2 + cy * t + p0.Y });
  }
}

// Walks the records with curves replaced by their points. A curve record
// without its two partners ends the walk.
struct FlatWalker {
  // Borrowed, not copied: the vector must outlive Run, which is why Flatten first moves the
  // records into a local.
  const std::vector<TvgPathPoint>& points;
  float flatness;

  template <typename OnMove, typename OnLine, typename OnClose>
  void Run(OnMove onMove, OnLine onLine, OnClose onClose) const {
    // A close record does not change this, so a curve after a close starts from the point before
    // the close.
    TvgPoint current;
    for (size_t i = 0; i < points.size(); ++i) {
      const TvgPathPoint& record = points[i];
      switch (record.Kind) {
        case vgPathPointMoveTo:
          onMove(record.Point);
          current = record.Point;
          break;
        case vgPathPointLineTo:
          onLine(record.Point);
          current = record.Point;
          break;
        case vgPathPointCurveTo:
          // Without two partner records, the whole walk stops here, dropping this record and the
          // one after it, if there is one.
          if (i + 2 >= points.size()) return;
          // The curve's points go through onLine, so flattened curves appear as line records or as
          // plain polygon points.
          EmitCurvePoints(current, record.Point, points[i + 1].Point, points[i + 2].Point, flatness, onLine);
          current = points[i + 2].Point;
          // Skips the two partner records already used.
          i += 2;
          break;
        case vgPathPointClose: onClose(); break;
      }
    }
  }
};

// The box is seeded from the first non-close record, so the (0, 0) of close records never widens
// it.
TvgRect BoundsOf(const std::vector<TvgPathPoint>& points) {
  std::optional<TvgRect> box;
  for (const TvgPathPoint& record : points) {
    if (record.Kind == vgPathPointClose) continue;
    const TvgPoint p = record.Point;
    if (!box) {
      box = TvgRect { p.X, p.Y, p.X, p.Y };
      continue;
    }
    box->Left = std::min(box->Left, p.X), box->Right = std::max(box->Right, p.X);
    box->Top = std::min(box->Top, p.Y), box->Bottom = std::max(box->Bottom, p.Y);
  }
  // No point records at all: the list is empty or holds only closes.
  if (!box) return NullRect;
  // A zero span becomes kMinimumSpan. A line from (0, 5) to (10, 5) gets bottom 5.001, which keeps
  // FlatnessFor from seeing a zero side.
  if (vgRectWidth(*box) == 0) box->Right = box->Left + kMinimumSpan;
  if (vgRectHeight(*box) == 0) box->Bottom = box->Top + kMinimumSpan;
  return *box;
}

float FlatnessFor(const TvgRect& bounds, float flatness) {
  // Flatness is a percentage of the shorter side: bounds of 200 by 100 with flatness 0.25 give
  // 0.25 * 100 / 100 = 0.25 units.
  const float f = flatness * std::min(vgRectWidth(bounds), vgRectHeight(bounds)) / 100;
  return f >= kMinimumFlatness ? f : kMinimumFlatness;  // NaN too
}

// Reads SVG path text: command letters, each reading its numbers from the
// position after the letters.
class PathTextReader {
 public:
  // Tabs, line feeds and carriage returns are removed rather than turned into spaces, so only
  // spaces and commas separate numbers.
  PathTextReader(std::string_view text, TvgPathData& path) : m_path(path) {
    for (char c : text)
      if (c != '\t' && c != '\n' && c != '\r') m_text.push_back(c);
  }

  // Each pass takes a run of command letters and runs them in order, all reading numbers from
  // after the run; in "zM 1,2" the close runs, then M reads 1,2. A pass that consumes nothing, at
  // the end of the text or at an unknown character such as 'x', ends reading.
  void Run() {
    for (;;) {
      const size_t passStart = m_pos;
      SkipWhile(" ");
      const size_t tokenStart = m_pos;
      while (m_pos < m_text.size() && IsCommandLetter(m_text[m_pos])) ++m_pos;
      const std::string token = m_text.substr(tokenStart, m_pos - tokenStart);
      for (char command : token) RunCommand(command);
      if (m_pos == passStart) return;
    }
  }

 private:
  // strchr also matches the terminating '\0', so a NUL character is excluded explicitly; SkipWhile
  // does the same.
  static bool IsCommandLetter(char c) { return c != '\0' && std::strchr("zmlchvsqtaZMLCHVSQTA", c) != nullptr; }
  // Only '-' or a digit continues an implicit repeat, so a number written as ".5" or "+5" ends the
  // repetition.
  bool NextStartsNumber() const {
    return m_pos < m_text.size() && (m_text[m_pos] == '-' || (m_text[m_pos] >= '0' && m_text[m_pos] <= '9'));
  }

  void SkipWhile(const char* characters) {
    while (m_pos < m_text.size() && std::strchr(characters, m_text[m_pos]) != nullptr && m_text[m_pos] != '\0') ++m_pos;
  }

  // Accepts an optional '-' followed by digits and dots, with no exponent. The characters are
  // consumed even when conversion fails, and text that vgStrToFloatDef cannot convert yields its
  // NaN default and so no value.
  std::optional<float> ReadNumber() {
    SkipWhile(" ");
    const size_t start = m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '-') ++m_pos;
    while (m_pos < m_text.size() && ((m_text[m_pos] >= '0' && m_text[m_pos] <= '9') || m_text[m_pos] == '.')) ++m_pos;
    float value = 0;
    const std::string_view token = std::string_view(m_text).substr(start, m_pos - start);
    if (token.empty()) return std::nullopt;
    value = vgStrToFloatDef(token, NAN);
    if (std::isnan(value)) return std::nullopt;
    return value;
  }

  std::optional<TvgPoint> ReadPair() {
    // At the very end of the text a pair reads as (0, 0) instead of failing, so an "L" as the last
    // character still appends a line to the origin.
    if (m_pos >= m_text.size()) return TvgPoint {};
    SkipWhile(" ,");
    const std::optional<float> x = ReadNumber();
    if (!x) return std::nullopt;
    SkipWhile(" ,");
    const std::optional<float> y = ReadNumber();
    if (!y) return std::nullopt;
    // Consumes trailing separators so that NextStartsNumber looks at the next real character.
    SkipWhile(" ,");
    return TvgPoint { *x, *y };
  }

  // Each command stops silently at its first bad number.
  void RunCommand(char command) {
    const bool relative = command >= 'a' && command <= 'z';
    switch (command) {
      case 'Z':
      case 'z': m_path.ClosePath(); break;
      case 'M':
      case 'm': ReadPoints(relative ? &TvgPathData::MoveToRel : &TvgPathData::MoveTo); break;
      case 'L':
      case 'l': ReadPoints(relative ? &TvgPathData::LineToRel : &TvgPathData::LineTo); break;
      case 'C':
      case 'c': ReadCurves(relative); break;
      case 'S':
      case 's': ReadSmoothCurves(relative); break;
      case 'H':
      case 'h': ReadSingle(relative ? &TvgPathData::HLineToRel : &TvgPathData::HLineTo); break;
      case 'V':
      case 'v': ReadSingle(relative ? &TvgPathData::VLineToRel : &TvgPathData::VLineTo); break;
      case 'Q':
      case 'q':  // quadratic curves are read and dropped
        // One control point and one end point are consumed, and the current point does not move.
        if (ReadPair()) ReadPair();
        break;
      case 'T':
      case 't': ReadPair(); break;
      case 'A':
      case 'a': ReadArc(relative); break;
    }
  }

  void ReadPoints(void (TvgPathData::*add)(TvgPoint)) {
    do {
      const std::optional<TvgPoint> p = ReadPair();
      if (!p) return;
      (m_path.*add)(*p);
    } while (NextStartsNumber());
  }

  void ReadCurves(bool relative) {
    do {
      // Each pair is read only if the one before it succeeded, so a bad number stops the command
      // after consuming what was read.
      const auto c1 = ReadPair(), c2 = c1 ? ReadPair() : std::nullopt, end = c2 ? ReadPair() : std::nullopt;
      if (!end) return;
      relative ? m_path.CurveToRel(*c1, *c2, *end) : m_path.CurveTo(*c1, *c2, *end);
    } while (NextStartsNumber());
  }

  void ReadSmoothCurves(bool relative) {
    do {
      const auto c2 = ReadPair(), end = c2 ? ReadPair() : std::nullopt;
      if (!end) return;
      relative ? m_path.SmoothCurveToRel(*c2, *end) : m_path.SmoothCurveTo(*c2, *end);
    } while (NextStartsNumber());
  }

  void ReadSingle(void (TvgPathData::*add)(float)) {
    // H and V take a single number, and no implicit repetition follows.
    if (const std::optional<float> value = ReadNumber()) (m_path.*add)(*value);
  }

  // The arc fields come in SVG order: the radii as a pair, the rotation in degrees, the large-arc
  // and sweep flags read as a pair of numbers where exactly 1 means set, then the end point. Each
  // command reads one arc.
  void ReadArc(bool relative) {
    const auto radius = ReadPair();
    const auto rotation = radius ? ReadNumber() : std::nullopt;
    const auto flags = rotation ? ReadPair() : std::nullopt;
    const auto end = flags ? ReadPair() : std::nullopt;
    if (!end) return;
    // The current point is the arc's start, and a relative end is measured from it.
    const TvgPoint start = m_path.LastPoint();
    m_path.AddArcSvg(start, *radius, *rotation, flags->X == 1, flags->Y == 1, relative ? Add(start, *end) : *end);
  }

  std::string m_text;
  size_t m_pos { 0 };
  TvgPathData& m_path;
};

// Writes the bytes little-endian whatever the host's byte order.
void WriteUint32(platform::TStream& stream, uint32_t value) {
  const uint8_t bytes[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
  stream.WriteBuffer(bytes, 4);
}

uint32_t ReadUint32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Every format error in ReadPathBinary surfaces as an EReadError with this prefix.
[[noreturn]] void ThrowBadPath(const char* what) {
  throw platform::EReadError(std::string("Invalid path data: ") + what);
}

}  // namespace

TvgPathData::TvgPathData() = default;
TvgPathData::~TvgPathData() = default;

void TvgPathData::MoveTo(TvgPoint p) { Append(vgPathPointMoveTo, p); }
// Relative forms add to LastPoint, which right after a close record is (0, 0), not the start of
// the figure.
void TvgPathData::MoveToRel(TvgPoint p) { Append(vgPathPointMoveTo, Add(LastPoint(), p)); }
void TvgPathData::LineTo(TvgPoint p) { Append(vgPathPointLineTo, p); }
void TvgPathData::LineToRel(TvgPoint p) { Append(vgPathPointLineTo, Add(LastPoint(), p)); }
void TvgPathData::HLineTo(float x) { Append(vgPathPointLineTo, { x, LastPoint().Y }); }
void TvgPathData::HLineToRel(float dx) { Append(vgPathPointLineTo, { LastPoint().X + dx, LastPoint().Y }); }
void TvgPathData::VLineTo(float y) { Append(vgPathPointLineTo, { LastPoint().X, y }); }
void TvgPathData::VLineToRel(float dy) { Append(vgPathPointLineTo, { LastPoint().X, LastPoint().Y + dy }); }

// A curve is three records of the same kind; the walker, the text writer and the binary reader all
// rely on these triples.
void TvgPathData::CurveTo(TvgPoint c1, TvgPoint c2, TvgPoint end) {
  Append(vgPathPointCurveTo, c1);
  Append(vgPathPointCurveTo, c2);
  Append(vgPathPointCurveTo, end);
}

void TvgPathData::CurveToRel(TvgPoint c1, TvgPoint c2, TvgPoint end) {
  const TvgPoint last = LastPoint();
  CurveTo(Add(last, c1), Add(last, c2), Add(last, end));
}

void TvgPathData::SmoothCurveTo(TvgPoint c2, TvgPoint end) {
  const size_t n = m_points.size();
  // With more than two records, the last two points give the mirror, whatever their kinds;
  // otherwise c1 equals c2.
  const TvgPoint c1 = n > 2 ? Mirror(m_points[n - 2].Point, m_points[n - 1].Point) : c2;
  CurveTo(c1, c2, end);
}

void TvgPathData::SmoothCurveToRel(TvgPoint c2, TvgPoint end) {
  const size_t n = m_points.size();
  const TvgPoint last = LastPoint();
  // The fallback Add(last, c2) is the absolute second control point, matching the fallback in
  // SmoothCurveTo.
  const TvgPoint c1 = n > 2 ? Mirror(m_points[n - 2].Point, m_points[n - 1].Point) : Add(last, c2);
  CurveTo(c1, Add(last, c2), Add(last, end));
}

void TvgPathData::ClosePath() { Append(vgPathPointClose, {}); }

// Starts at the left middle and runs through the top, right and bottom back to the start with four
// cubics; no close record is added.
void TvgPathData::AddEllipse(const TvgRect& r) {
  const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const float kx = vgRectWidth(r) / 2 * kEllipseFactor, ky = vgRectHeight(r) / 2 * kEllipseFactor;
  MoveTo({ r.Left, cy });
  CurveTo({ r.Left, cy - ky }, { cx - kx, r.Top }, { cx, r.Top });
  CurveTo({ cx + kx, r.Top }, { r.Right, cy - ky }, { r.Right, cy });
  CurveTo({ r.Right, cy + ky }, { cx + kx, r.Bottom }, { cx, r.Bottom });
  CurveTo({ cx - kx, r.Bottom }, { r.Left, cy + ky }, { r.Left, cy });
}

void TvgPathData::AddRectangle(const TvgRect& r, float xRadius, float yRadius, TvgCorners corners,
                               TvgCornerType cornerType) {
  const float width = vgRectWidth(r), height = vgRectHeight(r);
  // A radius of more than half the side is cut to half: width 10 with xRadius 8 gives x = 5, so
  // the two corners on that edge meet.
  const float x = width - 2 * xRadius < 0 ? width / 2 : xRadius;
  const float y = height - 2 * yRadius < 0 ? height / 2 : yRadius;
  // The half radii serve as the round type's control distances along each edge and as the inner
  // types' notch points.
  const float hx = x / 2, hy = y / 2;
  const float L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;

  // One corner: its sharp point when not in the set, else the shape of the type
  // through the points given for each type.
  const auto corner = [&](TvgCorner which, TvgPoint sharp, TvgPoint end, TvgPoint round1, TvgPoint round2,
                          TvgPoint inner1, TvgPoint inner2, TvgPoint line1, TvgPoint line2) {
    // A corner not in the set is drawn square: a line into the sharp point, then a line along the
    // next edge to where a shaped corner would end.
    if (!corners.Contains(which)) {
      LineTo(sharp), LineTo(end);
      return;
    }
    switch (cornerType) {
      case vgCornerRound: CurveTo(round1, round2, end); break;
      case vgCornerBevel: LineTo(end); break;
      case vgCornerInnerRound: CurveTo(inner1, inner2, end); break;
      case vgCornerInnerLine: LineTo(line1), LineTo(line2), LineTo(end); break;
    }
  };

  // Starts on the left edge one radius below the top and goes round top-left, top-right,
  // bottom-right, then bottom-left.
  MoveTo({ L, T + y });
  corner(vgCornerTopLeft, { L, T }, { L + x, T }, { L, T + hy }, { L + hx, T }, { L + hx, T + y }, { L + x, T + hy },
         { L + hx, T + y }, { L + x, T + hy });
  LineTo({ R - x, T });
  corner(vgCornerTopRight, { R, T }, { R, T + y }, { R - hx, T }, { R, T + hy }, { R - x, T + hy }, { R - hx, T + y },
         { R - x, T + hy }, { R - hx, T + y });
  LineTo({ R, B - y });
  corner(vgCornerBottomRight, { R, B }, { R - x, B }, { R, B - hy }, { R - hx, B }, { R - hx, B - y },
         { R - x, B - hy }, { R - hx, B - y }, { R - x, B - hy });
  LineTo({ L + x, B });
  corner(vgCornerBottomLeft, { L, B }, { L, B - y }, { L + hx, B }, { L, B - hy }, { L + x, B - hy }, { L + hx, B - y },
         { L + x, B - hy }, { L + hx, B - y });
  ClosePath();
}

void TvgPathData::AddArc(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle) {
  AddArcPieces(center, radius, startAngle, sweepAngle, true);
}

void TvgPathData::AddArcSvgPart(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle) {
  AddArcPieces(center, radius, startAngle, sweepAngle, false);
}

void TvgPathData::AddArcPieces(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle,
                               bool joinFirstPoint) {
  constexpr float kTurn = 2 * cPI, kQuarter = cPI / 2;
  const float a = vgDegToRad(startAngle);
  // Removes whole turns and keeps the sign: 450 degrees becomes 90, and -450 becomes -90.
  float angle = float(a - kTurn * std::trunc(double(a) / kTurn));
  const float sweep = std::clamp(vgDegToRad(sweepAngle), -kTurn, kTurn);
  // A near-zero sweep adds nothing, not even the joining move or line.
  if (std::abs(sweep) < 1e-10f) return;

  const auto unitPoint = [&](float px, float py, float turn) {
    const double c = std::cos(double(turn)), s = std::sin(double(turn));
    return TvgPoint { float(center.X + radius.X * (px * c - py * s)), float(center.Y + radius.Y * (px * s + py * c)) };
  };
  // Pieces of at most a quarter turn, each one cubic.
  const float step = sweep >= 0 ? kQuarter : -kQuarter;
  // total is the sweep covered once this piece is added; when it comes within 0.01 radian of the
  // sweep, the piece becomes the remainder. A 200-degree sweep gives pieces of 90, 90 and 20
  // degrees, and a remainder below 0.01 radian joins the previous piece instead of standing alone.
  float total = 0;
  for (bool first = true, last = false; !last; first = false) {
    total += step;
    float piece = step;
    if (sweep >= 0 ? !(sweep - 0.01f > total) : !(sweep + 0.01f < total)) {
      piece = sweep - (total - step);
      last = true;
    }
    // Each piece is built as an arc of the unit circle symmetric about the X axis, from (x0, -y0)
    // to (x0, y0), then turned to its middle angle and scaled by the radii around center.
    const float x0 = float(std::cos(double(piece) / 2)), y0 = float(std::sin(double(piece) / 2));
    // tx is how far each control point moves along the tangent at its end, measured on X, and ty
    // is the Y that keeps it on that tangent.
    const float tx = (1 - x0) * 4 / 3, ty = y0 - tx * x0 / y0;
    const float turn = angle + piece / 2;
    if (first && joinFirstPoint) {
      const TvgPoint start = unitPoint(x0, -y0, turn);
      // Only the first piece gets the joining point; each later piece starts where the previous
      // cubic ended.
      m_points.empty() ? MoveTo(start) : LineTo(start);
    }
    CurveTo(unitPoint(x0 + tx, -ty, turn), unitPoint(x0 + tx, ty, turn), unitPoint(x0, y0, turn));
    angle += piece;
  }
}

void TvgPathData::AddArcSvg(TvgPoint p1, TvgPoint radius, float angle, bool largeFlag, bool sweepFlag, TvgPoint p2) {
  // The SVG rules for degenerate arcs: nothing between equal end points, a line for a zero radius.
  if (p1 == p2) return;
  double rx = std::abs(double(radius.X)), ry = std::abs(double(radius.Y));
  if (rx == 0 || ry == 0) {
    LineTo(p2);
    return;
  }
  const double phi = double(vgDegToRad(angle));
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx2 = (double(p1.X) - p2.X) / 2, dy2 = (double(p1.Y) - p2.Y) / 2;
  // The half chord, turned by -phi into the ellipse's own axes.
  const double x1 = cosPhi * dx2 + sinPhi * dy2, y1 = -sinPhi * dx2 + cosPhi * dy2;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // Radii too small to span the chord are scaled up until they just fit. From (0, 0) to (10, 0)
  // with radius (2, 2) and angle 0, lambda is 25 / 4, so both radii become 5, sq below is 0, and
  // the center is the midpoint (5, 0).
  if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);

  // Of the two possible centers, equal flags take the one given by the negative root.
  const double sign = largeFlag == sweepFlag ? -1 : 1;
  const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double sq = denominator > 0 ? (rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1) / denominator : 0;
  // Catches slightly negative results from rounding, and NaN, by turning both into zero.
  if (!(sq > 0)) sq = 0;
  const double coef = sign * std::sqrt(sq);
  const double cx1 = coef * (rx * y1 / ry), cy1 = -coef * (ry * x1 / rx);
  const double cx = (double(p1.X) + p2.X) / 2 + cosPhi * cx1 - sinPhi * cy1;
  const double cy = (double(p1.Y) + p2.Y) / 2 + sinPhi * cx1 + cosPhi * cy1;

  // Angles between vectors, each cosine clamped; a zero vector counts as angle 0.
  const auto angleBetween = [](double ux, double uy, double vx, double vy) {
    const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
    const double cosine = lengths > 0 ? std::clamp((ux * vx + uy * vy) / lengths, -1.0, 1.0) : 1.0;
    const double result = std::acos(cosine);
    // The sign follows the cross product of the two vectors.
    return ux * vy - uy * vx >= 0 ? result : -result;
  };
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  const double start = angleBetween(1, 0, ux, uy);
  // In the example above, u is (-1, 0) and v is (1, 0), so start is pi and sweep is pi, which
  // becomes -pi when sweepFlag is false.
  double sweep = angleBetween(ux, uy, vx, vy);
  if (!sweepFlag && sweep > 0) sweep -= 2 * double(cPI);
  if (sweepFlag && sweep < 0) sweep += 2 * double(cPI);

  const size_t firstNew = m_points.size();
  // The arc is drawn around the origin in the ellipse's unrotated frame and without a joining
  // point. Its first cubic therefore starts from the current point, which is p1 when
  // PathTextReader calls this.
  AddArcSvgPart({}, { float(rx), float(ry) }, vgRadToDeg(float(start)), vgRadToDeg(float(sweep)));
  TvgMatrix placement = vgCreateRotationMatrix(float(phi));
  placement.m31 = float(cx), placement.m32 = float(cy);
  // Only the records added by this call are rotated by phi and shifted to the center; earlier
  // records stay as they were.
  for (size_t i = firstNew; i < m_points.size(); ++i)
    m_points[i].Point = vgPointFromVector(vgVectorTransform(vgVector(m_points[i].Point), placement));
}

void TvgPathData::Clear() {
  m_points.clear();
  // Unlike the builders, clearing fires OnChange.
  Changed();
}

TvgPoint TvgPathData::LastPoint() const { return m_points.empty() ? TvgPoint {} : m_points.back().Point; }

TvgRect TvgPathData::GetBounds() const { return BoundsOf(m_points); }

void TvgPathData::Scale(float sx, float sy) {
  // Close records keep their (0, 0), and none of the three transforms calls Changed.
  for (TvgPathPoint& record : m_points)
    if (record.Kind != vgPathPointClose) record.Point = vgScalePoint(record.Point, sx, sy);
}

void TvgPathData::Offset(float dx, float dy) {
  for (TvgPathPoint& record : m_points)
    if (record.Kind != vgPathPointClose) record.Point = Add(record.Point, { dx, dy });
}

void TvgPathData::ApplyMatrix(const TvgMatrix& m) {
  for (TvgPathPoint& record : m_points)
    if (record.Kind != vgPathPointClose) record.Point = vgPointFromVector(vgVectorTransform(vgVector(record.Point), m));
}

void TvgPathData::Flatten(float flatness) {
  // The records are moved out so the builders can append new ones to m_points while the walker
  // reads the old ones; the clear gives the moved-from vector a known empty state.
  const std::vector<TvgPathPoint> source = std::move(m_points);
  m_points.clear();
  const FlatWalker walker { source, FlatnessFor(BoundsOf(source), flatness) };
  // Curves become LineTo records while moves, lines and closes are copied, so the result holds no
  // curve records; an incomplete trailing curve is dropped.
  walker.Run([&](TvgPoint p) { MoveTo(p); }, [&](TvgPoint p) { LineTo(p); }, [&] { ClosePath(); });
  Changed();
}

TvgPoint TvgPathData::FlattenToPolygon(TvgPolygon& polygon, float flatness) const {
  polygon.clear();
  // An empty path leaves the polygon empty and returns (0, 0).
  if (m_points.empty()) return {};
  const TvgRect bounds = GetBounds();
  TvgPoint figureStart;
  const FlatWalker walker { m_points, FlatnessFor(bounds, flatness) };
  walker.Run(
      [&](TvgPoint p) {
        figureStart = p;
        polygon.push_back(p);
      },
      [&](TvgPoint p) { polygon.push_back(p); },
      [&] {
        // Closing repeats the figure's first point before the ClosePolygon marker, so each closed
        // ring ends where it began.
        polygon.push_back(figureStart);
        polygon.push_back(ClosePolygon);
      });
  return { std::abs(vgRectWidth(bounds)), std::abs(vgRectHeight(bounds)) };
}

std::string TvgPathData::GetPathString() const {
  std::string text;
  // Every number is followed by a separator: a comma after X and a space after Y.
  const auto pair = [&](TvgPoint p) { text += vgFloatToStr(p.X) + "," + vgFloatToStr(p.Y) + " "; };
  for (size_t i = 0; i < m_points.size(); ++i) {
    switch (m_points[i].Kind) {
      case vgPathPointMoveTo: text += "M ", pair(m_points[i].Point); break;
      case vgPathPointLineTo: text += "L ", pair(m_points[i].Point); break;
      case vgPathPointCurveTo:
        // An incomplete trailing curve ends the text at that point.
        if (i + 2 >= m_points.size()) return text;
        text += "C ", pair(m_points[i].Point), pair(m_points[i + 1].Point), pair(m_points[i + 2].Point);
        i += 2;
        break;
      case vgPathPointClose: text += "Z "; break;
    }
  }
  return text;
}

void TvgPathData::SetPathString(std::string_view text) {
  m_points.clear();
  // Reads into this path through the builder calls, which fire nothing, so the Changed below is
  // the only one.
  PathTextReader(text, *this).Run();
  Changed();
}

void TvgPathData::WritePathBinary(platform::TStream& stream) const {
  WriteUint32(stream, uint32_t(m_points.size()));
  for (const TvgPathPoint& record : m_points) {
    // The aggregate initializer zeroes the three padding bytes. The coordinates are copied in the
    // host's float byte layout, while the count is written little-endian.
    uint8_t bytes[kRecordSize] = { uint8_t(record.Kind) };
    std::memcpy(bytes + 4, &record.Point.X, 4);
    std::memcpy(bytes + 8, &record.Point.Y, 4);
    stream.WriteBuffer(bytes, kRecordSize);
  }
}

void TvgPathData::ReadPathBinary(platform::TStream& stream) {
  const std::vector<uint8_t> bytes = stream.ReadBytes();
  if (bytes.size() < 4) ThrowBadPath("no point count");
  // The count is read as signed, so a value with the top bit set is refused instead of sizing a
  // huge vector.
  const int32_t count = int32_t(ReadUint32(bytes.data()));
  if (count < 0) ThrowBadPath("negative point count");
  std::vector<TvgPathPoint> points;
  if (count > 0) {
    const size_t payload = bytes.size() - 4;
    // The packed size is chosen only when the payload divided by the count is exactly 9. With a
    // count of 2, 18 or 19 bytes are read as packed, 24 bytes as padded, and 20 bytes fail the
    // check below.
    const size_t recordSize = payload / size_t(count) == kPackedRecordSize ? kPackedRecordSize : kRecordSize;
    if (payload / recordSize < size_t(count)) ThrowBadPath("more points than bytes");
    points.resize(size_t(count));
    for (size_t i = 0; i < points.size(); ++i) {
      const uint8_t* record = bytes.data() + 4 + i * recordSize;
      const size_t coordinates = recordSize == kPackedRecordSize ? 1 : 4;
      // Kind bytes beyond close are refused, so every stored kind maps onto the enum.
      if (record[0] > vgPathPointClose) ThrowBadPath("unknown point kind");
      TvgPoint p;
      std::memcpy(&p.X, record + coordinates, 4);
      std::memcpy(&p.Y, record + coordinates + 4, 4);
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) ThrowBadPath("coordinate is not a number");
      points[i] = { TvgPathPointKind(record[0]), p };
    }
  }
  // A curve at the end that lacks its two partners cannot be drawn.
  size_t trailingCurves = 0;
  // Drops the curve records at the end that do not make a whole triple: five trailing curve
  // records lose two, keeping one whole curve, while three or six lose none.
  while (trailingCurves < points.size() && points[points.size() - 1 - trailingCurves].Kind == vgPathPointCurveTo)
    ++trailingCurves;
  points.resize(points.size() - trailingCurves % 3);
  // m_points is replaced only after every check has passed, so a throw leaves the path unchanged;
  // no Changed is fired here.
  m_points = std::move(points);
}

void TvgPathData::SetResource(TvgPathObject* value) {
  // Setting the same resource again changes nothing and fires nothing.
  if (value == m_resource.Get()) return;
  m_resource.Set(value);
  // The name follows the resource and is empty when unbinding, so the stored ResourceName matches
  // the bound object.
  m_resourceName = m_resource ? m_resource->GetResourceName() : UnicodeString();
  Changed();
}

void TvgPathData::SetResourceName(const UnicodeString& name) {
  // Changes only the name; m_resource is not touched.
  if (name == m_resourceName) return;
  m_resourceName = name;
  Changed();
}

TvgPathData* TvgPathData::GetPath() {
  // Resolves the name only while nothing is bound. A found object that is not a TvgPathObject
  // leaves the path unbound, so the lookup repeats on the next call.
  if (!m_resource && !m_resourceName.empty()) {
    if (auto* holder = dynamic_cast<TvgPathObject*>(FindResource(m_resourceName))) SetResource(holder);
  }
  return m_resource ? m_resource->GetPath() : nullptr;
}

void TvgPathData::Assign(const TPersistent* source) {
  if (const auto* constPath = dynamic_cast<const TvgPathData*>(source)) {
    // Looking the binding up may bind the source, as its next paint would.
    auto* path = const_cast<TvgPathData*>(constPath);
    // Assigning a path to itself returns before Changed.
    if (path == this) return;
    // A bound source passes on its binding but not its points. An unbound source passes its
    // points, and this path's own binding is left as it was.
    if (path->GetPath()) {
      m_resource.Set(path->m_resource.Get());
      m_resourceName = path->m_resourceName;
    } else {
      m_points = path->m_points;
    }
    Changed();
    return;
  }
  // Sources of any other type go to the base class.
  TPersistent::Assign(source);
}

void TvgPathData::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // The binary Path property carries the points, and the last argument is whether there are any.
  filer.DefineBinaryProperty(
      u"Path", [this](platform::TStream& stream) { ReadPathBinary(stream); },
      [this](platform::TStream& stream) { WritePathBinary(stream); }, !m_points.empty());
}

void RegisterPathDataClasses() {
  // Data and Resource are marked as not stored, so the stored state is ResourceName plus the
  // binary Path property from DefineProperties. Data is the SVG text view, read and written
  // through GetPathString and SetPathString.
  Classes()
      .Class<TvgPathData, TPersistent>(u"TvgPathData")
      .Prop(
          u"Data", [](const TvgPathData& path) { return platform::Utf8ToUtf16Lenient(path.GetPathString()); },
          [](TvgPathData& path, const UnicodeString& text) { path.SetPathString(platform::Utf16ToUtf8(text)); })
      .Stored(false)
      .Prop(u"Resource", &TvgPathData::GetResource, &TvgPathData::SetResource)
      .Stored(false)
      .Prop(u"ResourceName", &TvgPathData::GetResourceName, &TvgPathData::SetResourceName);
  RegisterClasses<TvgPathData>();
}

}  // namespace scene
