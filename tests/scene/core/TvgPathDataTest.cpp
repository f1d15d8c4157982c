/*
 * Tests TvgPathData, a list of move, line, curve and close records. It covers reading SVG-style
 * path text, writing it back in absolute form, turning arcs into cubic curves, the rectangle, arc
 * and ellipse builders, bounds, flattening to polygons with a cap per curve, and change
 * notifications. It also covers a binary form that starts with a 4-byte count. The helpers send
 * text and bytes through a fresh path or memory stream, so each case starts clean. The binary
 * reader must reject bad input with EReadError and leave the path it was given unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "platform/base/Exceptions.h"
#include "scene/core/TvgPathData.h"
#include "tests/scene/support/ChangeCounter.h"

using namespace scene;
using testing_support::ChangeCounter;

namespace scene {
// Lets gtest print a record as its kind letter and point; taking the kind modulo 4 keeps the index
// inside the four letters.
void PrintTo(const TvgPathPoint& record, std::ostream* out) {
  *out << "MLCZ"[record.Kind % 4] << "(" << record.Point.X << "," << record.Point.Y << ")";
}
void PrintTo(const TvgPoint& p, std::ostream* out) { *out << "(" << p.X << "," << p.Y << ")"; }
}  // namespace scene

namespace {

using Kind = TvgPathPointKind;
// One-letter names keep the expected record tables short.
constexpr Kind M = vgPathPointMoveTo, L = vgPathPointLineTo, C = vgPathPointCurveTo, Z = vgPathPointClose;

std::vector<TvgPathPoint> Read(const char* text) {
  TvgPathData path;
  path.SetPathString(text);
  // Returns the records of a fresh path, so nothing carries over between cases.
  return path.Points();
}

std::vector<Kind> KindsOf(const TvgPathData& path) {
  std::vector<Kind> kinds;
  for (const TvgPathPoint& record : path.Points()) kinds.push_back(record.Kind);
  return kinds;
}

void ExpectNear(TvgPoint actual, TvgPoint expected) {
  EXPECT_NEAR(actual.X, expected.X, 1e-3);
  EXPECT_NEAR(actual.Y, expected.Y, 1e-3);
}

std::vector<uint8_t> BinaryOf(const TvgPathData& path) {
  platform::TMemoryStream stream;
  path.WritePathBinary(stream);
  return stream.Bytes();
}

void ReadBinary(TvgPathData& path, std::vector<uint8_t> bytes) {
  platform::TMemoryStream stream(std::move(bytes));
  path.ReadPathBinary(stream);
}

void PutFloat(std::vector<uint8_t>& bytes, float value) {
  // Appends the float's four bytes in the host's byte order.
  const auto* raw = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), raw, raw + 4);
}

std::vector<uint8_t> CountBytes(int32_t count) {
  // The count is written low byte first; -1 keeps its bit pattern, giving four 0xFF bytes.
  const auto raw = uint32_t(count);
  return { uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24) };
}

}  // namespace

TEST(PathText, ReadsCommandsAsTheirRulesSay) {
  // Each text with the records it must give: extra number pairs after M repeat as moves, H takes
  // one number and keeps y, lowercase commands add to the current point, commas separate like
  // spaces, Q and T are skipped with their numbers, and an unreadable number ends the reading.
  // After Z, the table expects the relative l 5 5 to land on (5, 5).
  const struct {
    const char* text;
    std::vector<TvgPathPoint> points;
  } cases[] = {
    { "M 0 0 L 10 0 L 10 10 Z", { { M, { 0, 0 } }, { L, { 10, 0 } }, { L, { 10, 10 } }, { Z, {} } } },
    { "M 0 0 10 10", { { M, { 0, 0 } }, { M, { 10, 10 } } } },
    { "l 5 5", { { L, { 5, 5 } } } },
    { "M 10 10 L 20 10 Z l 5 5", { { M, { 10, 10 } }, { L, { 20, 10 } }, { Z, {} }, { L, { 5, 5 } } } },
    { "M 0 0 Q 5 5 10 0 L 1 1", { { M, { 0, 0 } }, { L, { 1, 1 } } } },
    { "H 10 20", { { L, { 10, 0 } } } },
    { "M 0 0 L 1 x 5 L 9 9", { { M, { 0, 0 } } } },
    { "M 0 0 .5 1 L 2 2", { { M, { 0, 0 } } } },
    { "M1\t0 2", { { M, { 10, 2 } } } },
    { "M10-5", { { M, { 10, -5 } } } },
    { "Zm 1 2", { { Z, {} }, { M, { 1, 2 } } } },
    { "M 1.2.3 4 L 5 5", {} },
    { "M", { { M, { 0, 0 } } } },
    { "m 1 1 h 2 v 3 V 0 H 0",
      { { M, { 1, 1 } }, { L, { 3, 1 } }, { L, { 3, 4 } }, { L, { 3, 0 } }, { L, { 0, 0 } } } },
    { "M 0,0,L,3,4", { { M, { 0, 0 } }, { L, { 3, 4 } } } },
    { "M 0 0 T 1 1 L 2 2", { { M, { 0, 0 } }, { L, { 2, 2 } } } },
    { "   ", {} },
    { "", {} },
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.points) << c.text;
}

TEST(PathText, CurvesAndSmoothCurves) {
  TvgPathData path;
  // S mirrors the previous curve's second control point (20, 10) about its end (20, 20), giving
  // (20, 30) as record 4; the final c adds to the end (40, 20).
  path.SetPathString("M 0 0 C 10 0 20 10 20 20 S 40 40 40 20 c 1 1 2 2 3 3");
  // One M, then three records each for C, S and c, so ten.
  ASSERT_EQ(KindsOf(path), (std::vector<Kind> { M, C, C, C, C, C, C, C, C, C }));
  EXPECT_EQ(path.Points()[4].Point, (TvgPoint { 20, 30 }));  // mirrored control point
  EXPECT_EQ(path.Points()[9].Point, (TvgPoint { 43, 23 }));  // relative to (40, 20)

  TvgPathData shortPath;
  shortPath.SetPathString("s 1 2 3 4");  // no previous curve: the first control point is the second
  EXPECT_EQ(shortPath.Points()[0].Point, (TvgPoint { 1, 2 }));
}

TEST(PathText, WritesAbsoluteCommandsOnly) {
  TvgPathData path;
  path.SetPathString("M 0 0 L 10.5 0 C 20 0 20 10 10 10 Z");
  // Whole numbers print bare and fractions with three decimals, each point as x,y and each command
  // followed by a space.
  EXPECT_EQ(path.GetPathString(), "M 0,0 L 10.500,0 C 20,0 20,10 10,10 Z ");
  TvgPathData reread;
  reread.SetPathString(path.GetPathString());
  // Reading the written text back gives the same records.
  EXPECT_EQ(reread.Points(), path.Points());
}

TEST(PathText, ArcsFollowTheSvgRules) {
  TvgPathData half;
  half.SetPathString("M 0 0 A 10 10 0 0 1 20 0");
  ASSERT_GE(half.Points().size(), 4u);
  // Each cubic adds three records after the single M, so the count less one divides by 3.
  EXPECT_EQ((half.Points().size() - 1) % 3, 0u);
  ExpectNear(half.LastPoint(), { 20, 0 });
  const TvgRect bounds = half.GetBounds();
  EXPECT_NEAR(bounds.Top, -10, 0.5);  // sweep flag 1 turns through negative y

  TvgPathData relative;
  relative.SetPathString("M 10 0 a 10 10 0 0 1 20 0");
  // The relative end point 20 0 is added to the start (10, 0).
  ExpectNear(relative.LastPoint(), { 30, 0 });

  TvgPathData tooSmall;  // a radius too small for the end points is scaled up
  tooSmall.SetPathString("M 0 0 A 1 1 0 0 1 20 0");
  ExpectNear(tooSmall.LastPoint(), { 20, 0 });

  const struct {
    const char* text;
    std::vector<TvgPathPoint> points;
  } degenerate[] = {
    { "M 0 0 A 0 10 0 0 1 20 0", { { M, { 0, 0 } }, { L, { 20, 0 } } } },
    { "M 5 5 A 10 10 0 0 1 5 5", { { M, { 5, 5 } } } },
  };
  // A zero radius gives a straight line to the end point, and an end equal to the start adds
  // nothing.
  for (const auto& c : degenerate) EXPECT_EQ(Read(c.text), c.points) << c.text;
}

TEST(PathData, Builders) {
  TvgPathData rectangle;
  rectangle.AddRectangle({ 0, 0, 100, 50 }, 10, 10, AllCorners, vgCornerBevel);
  const std::vector<TvgPathPoint> bevel = {
    { M, { 0, 10 } },  { L, { 10, 0 } },  { L, { 90, 0 } }, { L, { 100, 10 } }, { L, { 100, 40 } },
    { L, { 90, 50 } }, { L, { 10, 50 } }, { L, { 0, 40 } }, { Z, {} },
  };
  EXPECT_EQ(rectangle.Points(), bevel);

  TvgPathData limited;
  limited.AddRectangle({ 0, 0, 100, 50 }, 80, 0, TvgCorners { vgCornerTopLeft }, vgCornerRound);
  // The y radius is 0, so the corner curve's first control stays at the corner (0, 0).
  EXPECT_EQ(limited.Points()[1], (TvgPathPoint { C, { 0, 0 } }));
  EXPECT_EQ(limited.Points()[3], (TvgPathPoint { C, { 50, 0 } }));  // x limited to half the width

  TvgPathData quarter;
  // A 90-degree sweep from 0 is one cubic from (10, 0) to (0, 10) around the origin.
  quarter.AddArc({ 0, 0 }, { 10, 10 }, 0, 90);
  ASSERT_EQ(KindsOf(quarter), (std::vector<Kind> { M, C, C, C }));
  ExpectNear(quarter.Points()[0].Point, { 10, 0 });
  ExpectNear(quarter.LastPoint(), { 0, 10 });

  TvgPathData full;
  full.MoveTo({ 0, 0 });
  // After MoveTo, a line joins the current point to the arc's start, and a full turn takes four
  // cubics, twelve records.
  full.AddArc({ 0, 0 }, { 10, 10 }, 0, 360);
  EXPECT_EQ(KindsOf(full), (std::vector<Kind> { M, L, C, C, C, C, C, C, C, C, C, C, C, C }));

  TvgPathData none;
  // A zero sweep adds no records, not even a move.
  none.AddArc({ 0, 0 }, { 10, 10 }, 0, 0);
  EXPECT_TRUE(none.IsEmpty());

  TvgPathData ellipse;
  ellipse.AddEllipse({ 0, 0, 20, 10 });
  // A move and four cubics make 13 records, the last returning to the first point.
  EXPECT_EQ(ellipse.Points().size(), 13u);
  EXPECT_EQ(ellipse.Points().front().Point, ellipse.LastPoint());
}

TEST(PathData, BoundsStartFromTheFirstPoint) {
  TvgPathData single;
  single.MoveTo({ 5, 5 });
  const TvgRect one = single.GetBounds();
  EXPECT_FLOAT_EQ(one.Left, 5);
  // A single point's bounds reach 0.001 to the right and down, so a lone point still has a size.
  EXPECT_FLOAT_EQ(one.Right, 5.001f);
  EXPECT_FLOAT_EQ(one.Bottom, 5.001f);

  TvgPathData far;
  far.MoveTo({ 70000, 70000 });
  far.LineTo({ 80000, 90000 });
  // The close record's zero point is left out, or Left and Top would be 0; the far coordinates
  // come back exactly.
  far.ClosePath();
  EXPECT_EQ(far.GetBounds(), (TvgRect { 70000, 70000, 80000, 90000 }));

  TvgPathData closesOnly;
  closesOnly.ClosePath();
  // Close records alone give NullRect, as an empty path does.
  EXPECT_EQ(closesOnly.GetBounds(), NullRect);
  EXPECT_EQ(TvgPathData().GetBounds(), NullRect);
}

TEST(PathData, FlattenToPolygon) {
  TvgPathData square;
  square.SetPathString("M 0 0 L 10 0 L 10 10 Z");
  TvgPolygon polygon = { { 1, 1 } };
  // The polygon's old point is replaced; for this 10-by-10 square the call returns (10, 10).
  EXPECT_EQ(square.FlattenToPolygon(polygon, 0.25f), (TvgPoint { 10, 10 }));
  // Closing repeats the start point, then adds the ClosePolygon marker.
  EXPECT_EQ(polygon, (TvgPolygon { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 0 }, ClosePolygon }));

  TvgPathData empty;
  // An empty path clears the polygon and returns (0, 0).
  EXPECT_EQ(empty.FlattenToPolygon(polygon), (TvgPoint { 0, 0 }));
  EXPECT_TRUE(polygon.empty());

  TvgPathData curve;
  curve.MoveTo({ 0, 0 });
  curve.CurveTo({ 0, 10 }, { 10, 10 }, { 10, 0 });
  curve.FlattenToPolygon(polygon, 0.25f);
  ASSERT_GT(polygon.size(), 3u);
  EXPECT_EQ(polygon[1], (TvgPoint { 0, 0 }));  // the first curve point repeats the start
  EXPECT_EQ(polygon.back(), (TvgPoint { 10, 0 }));
  // With even steps the middle point is the curve at t = 0.5: x = (0 + 0 + 30 + 10) / 8 = 5 and y
  // = (0 + 30 + 30 + 0) / 8 = 7.5.
  ExpectNear(polygon[1 + (polygon.size() - 1) / 2], { 5, 7.5f });
}

TEST(PathData, FlatteningIsBoundedPerCurve) {
  TvgPathData huge;
  huge.MoveTo({ 0, 0 });
  huge.CurveTo({ 0, 0 }, { 1e7f, 0 }, { 1e7f, 0.5f });
  TvgPolygon polygon;
  huge.FlattenToPolygon(polygon);
  // A curve this long is cut off at 1024 points after the start.
  EXPECT_EQ(polygon.size(), 1u + 1024u);

  TvgPathData broken;
  broken.MoveTo({ 0, 0 });
  broken.CurveTo({ NAN, 0 }, { INFINITY, 0 }, { 1, 1 });
  broken.FlattenToPolygon(polygon);
  // A curve with NaN or infinite control points gives only two points after the start.
  EXPECT_EQ(polygon.size(), 1u + 2u);

  ChangeCounter counter;
  huge.SetOnChange(counter.Handler());
  // Flatten replaces the records with a move and 1024 lines, and fires one change notification.
  huge.Flatten();
  EXPECT_EQ(huge.Points().size(), 1025u);
  EXPECT_EQ(huge.Points()[0].Kind, M);
  EXPECT_EQ(huge.Points()[1024].Kind, L);
  EXPECT_EQ(counter.count, 1);
}

TEST(PathData, ChangeNotifications) {
  ChangeCounter counter;
  TvgPathData path;
  path.SetOnChange(counter.Handler());
  path.MoveTo({ 1, 1 });
  path.AddEllipse({ 0, 0, 1, 1 });
  // MoveTo and AddEllipse fire no change notification.
  EXPECT_EQ(counter.count, 0);
  path.SetPathString("M 0 0 L 1 1 L 2 2 x");
  // SetPathString fires once, even though the text ends in an unknown token.
  EXPECT_EQ(counter.count, 1);
  path.Clear();
  EXPECT_EQ(counter.count, 2);

  TvgPathData copy;
  copy.SetOnChange(counter.Handler());
  path.LineTo({ 3, 3 });
  copy.Assign(&path);
  EXPECT_EQ(copy.Points(), path.Points());
  // LineTo on path fires nothing here; Assign fires once on copy, so the shared counter reaches 3.
  EXPECT_EQ(counter.count, 3);
}

TEST(PathBinary, WritesTwelveByteRecordsAndReadsThemBack) {
  TvgPathData path;
  path.SetPathString("M 0 0 L 10.5 0 L 10 10 Z L -1 -2");
  const std::vector<uint8_t> bytes = BinaryOf(path);
  // Five records of 12 bytes after the 4-byte count make 64; the count's low byte is 5.
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes[4 + 12], 1);  // kind of the second record
  TvgPathData copy;
  ReadBinary(copy, bytes);
  EXPECT_EQ(copy.Points(), path.Points());
}

TEST(PathBinary, ReadsThePackedForm) {
  std::vector<uint8_t> bytes = CountBytes(5);
  for (int i = 0; i < 5; ++i) {
    bytes.push_back(uint8_t(i == 0 ? M : L));
    PutFloat(bytes, float(i));
    PutFloat(bytes, float(-i));
  }
  // Nine bytes per record here, a kind byte and two floats with no padding: 4 + 5 * 9 = 49.
  ASSERT_EQ(bytes.size(), 4u + 5 * 9);
  TvgPathData path;
  ReadBinary(path, bytes);
  ASSERT_EQ(path.Points().size(), 5u);
  EXPECT_EQ(path.Points()[4], (TvgPathPoint { L, { 4, -4 } }));
}

TEST(PathBinary, RefusesBadDataAndKeepsThePath) {
  const auto record = [](uint8_t kind, float x, float y) {
    // A 12-byte record: the kind, three zero bytes, then x and y.
    std::vector<uint8_t> bytes = { kind, 0, 0, 0 };
    PutFloat(bytes, x);
    PutFloat(bytes, y);
    return bytes;
  };
  const auto withRecords = [&](int32_t count, std::vector<std::vector<uint8_t>> records) {
    std::vector<uint8_t> bytes = CountBytes(count);
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
    { "too short for a count", { 1, 0 } },
    { "negative count", CountBytes(-1) },
    { "more points than bytes", withRecords(1000, { record(0, 1, 1) }) },
    { "huge count", withRecords(0x7FFFFFFF, { record(0, 1, 1) }) },
    { "unknown kind", withRecords(1, { record(7, 1, 1) }) },
    { "coordinate not a number", withRecords(2, { record(0, 1, 1), record(1, NAN, 0) }) },
    { "infinite coordinate", withRecords(1, { record(1, 0, INFINITY) }) },
  };
  for (const auto& c : cases) {
    TvgPathData path;
    path.SetPathString("M 1 2 L 3 4");
    const std::vector<TvgPathPoint> before = path.Points();
    // Each case must throw EReadError and leave the two records set just before.
    EXPECT_THROW(ReadBinary(path, c.bytes), platform::EReadError) << c.name;
    EXPECT_EQ(path.Points(), before) << c.name;
  }
}

TEST(PathBinary, DropsATrailingCurveWithoutItsPartners) {
  const struct {
    const char* name;
    int curves;
    size_t kept;
  } cases[] = {
    { "one lone curve record", 1, 1 },
    { "two curve records", 2, 1 },
    { "a curve and one more", 4, 4 },
    { "two whole curves", 6, 7 },
  };
  for (const auto& c : cases) {
    TvgPathData source;
    source.MoveTo({ 0, 0 });
    std::vector<uint8_t> bytes = CountBytes(1 + c.curves);
    const std::vector<uint8_t> move = BinaryOf(source);
    // The move's bytes are taken without their own 4-byte count, since one count covers the whole
    // stream.
    bytes.insert(bytes.end(), move.begin() + 4, move.end());
    for (int i = 0; i < c.curves; ++i) {
      bytes.insert(bytes.end(), { uint8_t(C), 0, 0, 0 });
      PutFloat(bytes, 1);
      PutFloat(bytes, 2);
    }
    TvgPathData path;
    ReadBinary(path, bytes);
    // Curve records are kept only in whole groups of three: with 4 curve records, three are kept
    // after the move; with 2, none.
    EXPECT_EQ(path.Points().size(), c.kept) << c.name;
    // The path can still be written as text after a partial curve is dropped.
    EXPECT_FALSE(path.GetPathString().empty()) << c.name;
  }
}
