/*
 * Renders each shape class in a PaintScene and checks chosen pixels against its geometry. Shapes
 * are placed at (10, 10), so object pixel (x, y) is window pixel (10 + x, 10 + y). Cases cover
 * stroke insets, line types, ellipse hit tests, pie and arc angles, circles and circles without
 * area, single-sided rectangles, round rects, eaten pies and their built-in animations, and blur
 * rectangles with their cached picture and bad sizes. The last tests check the palette's class
 * order and a stream round trip of changed shape properties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/shapes/TvgBlurRectangle.h"
#include "scene/shapes/TvgEllipse.h"
#include "scene/shapes/TvgLine.h"
#include "scene/shapes/TvgPie.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgRoundRect.h"
#include "tests/scene/shapes/ShapeFixtures.h"
#include "tests/scene/support/DrawingFixtures.h"

namespace scene::testing {
namespace {

// The point at angle degrees (y down) and distance radius from centre, as a pixel.
std::pair<int, int> PixelAt(float cx, float cy, float degrees, float radius) {
  // Degrees become radians, and the result is floored to a pixel. Because y points down, positive
  // angles turn clockwise on screen.
  const double a = degrees * std::numbers::pi / 180;
  return { int(std::floor(cx + radius * std::cos(a))), int(std::floor(cy + radius * std::sin(a))) };
}

TEST(Shapes, ARectangleKeepsItsOutlineInsideItsBounds) {
  PaintScene scene;
  auto* rectangle = scene.Add<TvgRectangle>(10, 10, 100, 50);
  Paint(*rectangle, kRed, kBlue, 4);
  // The shape rectangle is inset by half the 4-pixel stroke, 2 per side, so the outline stays
  // inside the 100 x 50 bounds.
  EXPECT_EQ(rectangle->GetShapeRect(), (TvgRect { 2, 2, 98, 48 }));
  EXPECT_EQ(scene.Pixel(10, 10), kBlue);
  // The 4-pixel outline covers window columns 10 to 13, so column 14 is fill.
  EXPECT_EQ(scene.Pixel(13, 30), kBlue);
  EXPECT_EQ(scene.Pixel(14, 30), kRed);
  EXPECT_EQ(scene.Pixel(109, 59), kBlue);
  EXPECT_EQ(scene.Pixel(110, 30), kWhite);

  rectangle->GetStroke()->SetStyle(vgBrushNone);
  // Without a stroke there is no inset, and the shape fills its whole bounds.
  EXPECT_EQ(rectangle->GetShapeRect(), (TvgRect { 0, 0, 100, 50 }));
  EXPECT_EQ(scene.Pixel(10, 10), kRed);
  EXPECT_EQ(scene.Pixel(109, 59), kRed);
  EXPECT_EQ(scene.Pixel(110, 59), kWhite);
}

TEST(Shapes, LinesFollowTheirType) {
  struct Case {
    TvgLineType Type;
    int PaintedX, PaintedY;  // local pixels
    int EmptyX, EmptyY;
  };
  // The normal line runs corner to corner of 40 x 20, so it passes (20, 10). The horizontal line
  // runs along row 1 and the vertical line along column 1, each drawn with a 2-pixel stroke.
  const Case cases[] = {
    { vgLineNormal, 20, 10, 20, 1 },
    { vgLineHorizontal, 20, 1, 20, 10 },
    { vgLineVertical, 1, 10, 20, 1 },
  };
  for (const Case& c : cases) {
    PaintScene scene;
    auto* line = scene.Add<TvgLine>(10, 10, 40, 20);
    Paint(*line, kRed, kBlue, 2);
    line->SetLineType(c.Type);
    EXPECT_NE(scene.Pixel(10 + c.PaintedX, 10 + c.PaintedY), kWhite) << int(c.Type);
    EXPECT_EQ(scene.Pixel(10 + c.EmptyX, 10 + c.EmptyY), kWhite) << int(c.Type);
    // The midpoint between the line's rows stays white for every type.
    EXPECT_EQ(scene.Pixel(10 + 20, 10 + 15), kWhite) << "a line has no fill";
  }
}

TEST(Shapes, AnEllipseIsHitOnlyInsideItsEllipse) {
  PaintScene scene;
  auto* ellipse = scene.Add<TvgEllipse>(0, 0, 100, 50);
  EXPECT_TRUE(ellipse->PointInObject(50, 25));
  // The ellipse's centre is (50, 25). (99, 25) lies near the end of its long axis, while (99, 49)
  // is in the corner outside the curve.
  EXPECT_TRUE(ellipse->PointInObject(99, 25));
  EXPECT_FALSE(ellipse->PointInObject(99, 49));
  EXPECT_FALSE(ellipse->PointInObject(101, 25));
  ellipse->SetWidth(0);
  // With zero width the ellipse has no inside at all.
  EXPECT_FALSE(ellipse->PointInObject(0, 25)) << "a flat ellipse is never hit";
}

TEST(Shapes, PiesAndArcsCoverTheirAngles) {
  struct Case {
    bool Pie;
    float Start, End;
    float Angle;
    bool Painted;
  };
  // A pie spans End - Start; an arc sweeps End itself.
  const Case cases[] = {
    { true, 0, -90, -45, true },   { true, 0, -90, 45, false },    { true, 0, -90, -135, false },
    { false, 0, -90, -45, true },  { false, 0, -90, 45, false },   { false, 0, -90, -135, false },
    { true, 30, 120, 75, true },   { true, 30, 120, 135, false },  { true, 30, 120, 20, false },
    { false, 30, 120, 140, true }, { false, 30, 120, 160, false },
  };
  for (const Case& c : cases) {
    PaintScene scene;
    TvgShape* shape;
    if (c.Pie) {
      auto* pie = scene.Add<TvgPie>(10, 10, 100, 100);
      Paint(*pie, kRed);
      pie->SetStartAngle(c.Start);
      pie->SetEndAngle(c.End);
      shape = pie;
    } else {
      auto* arc = scene.Add<TvgArc>(10, 10, 100, 100);
      arc->GetStroke()->SetSolidColor(kRed);
      arc->SetStrokeThickness(6);
      arc->SetStartAngle(c.Start);
      arc->SetEndAngle(c.End);
      shape = arc;
    }
    // Inside the pie, or on the arc's outline (radius (100 - 6) / 2).
    const auto [x, y] = PixelAt(60, 60, c.Angle, c.Pie ? 30 : 47);
    EXPECT_EQ(scene.Pixel(x, y) == kRed, c.Painted)
        << platform::Utf16ToUtf8(shape->ClassName()) << " " << c.Start << ".." << c.End << " at " << c.Angle;
  }
}

TEST(Shapes, ACircleIsTheLargestCentredInItsRectangle) {
  PaintScene scene;
  auto* circle = scene.Add<TvgCircle>(10, 10, 100, 60);
  Paint(*circle, kRed);
  // Diameter 60, centred: x 20..80 of the object.
  EXPECT_EQ(scene.Pixel(10 + 50, 10 + 30), kRed);
  EXPECT_EQ(scene.Pixel(10 + 21, 10 + 30), kRed);
  // Column 18 lies left of the circle's edge at 20, and column 81 lies right of its edge at 80.
  EXPECT_EQ(scene.Pixel(10 + 18, 10 + 30), kWhite);
  EXPECT_EQ(scene.Pixel(10 + 81, 10 + 30), kWhite);
}

TEST(Shapes, ACircleWithoutAreaPaintsNothing) {
  struct Case {
    float Width, Height, Thickness;
  };
  // The cases are: zero width, zero width with a stroke, a 1-pixel width that its stroke uses up,
  // and zero height. In each, every pixel of the frame must stay white.
  for (const Case& c : { Case { 0, 50, 0 }, Case { 0, 50, 1 }, Case { 1, 50, 1 }, Case { 50, 0, 0 } }) {
    PaintScene scene;
    auto* circle = scene.Add<TvgCircle>(10, 10, c.Width, c.Height);
    Paint(*circle, kRed, kBlue, c.Thickness);
    const std::vector<uint32_t> frame = scene.Frame();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), kWhite), std::ptrdiff_t(frame.size()))
        << c.Width << " x " << c.Height << " stroke " << c.Thickness;
  }
}

TEST(Shapes, ASidesRectangleOutlinesOnlyItsSidesAndFillsToTheOtherEdges) {
  PaintScene scene;
  auto* rectangle = scene.Add<TvgSidesRectangle>(10, 10, 100, 50);
  Paint(*rectangle, kRed, kBlue, 2);
  // Only the top side is outlined: row 0 is blue, while the fill reaches the other three edges.
  rectangle->SetSides(TvgSides { vgSideTop });
  EXPECT_EQ(scene.Pixel(10 + 50, 10 + 0), kBlue);
  EXPECT_EQ(scene.Pixel(10 + 50, 10 + 2), kRed);
  EXPECT_EQ(scene.Pixel(10 + 0, 10 + 25), kRed);
  EXPECT_EQ(scene.Pixel(10 + 99, 10 + 25), kRed);
  EXPECT_EQ(scene.Pixel(10 + 50, 10 + 49), kRed);
  EXPECT_EQ(scene.Pixel(10 + 50, 10 + 50), kWhite);

  // With no sides there is no outline, so the top row shows fill.
  rectangle->SetSides(TvgSides {});
  EXPECT_TRUE(rectangle->GetSides().Empty());
  EXPECT_EQ(scene.Pixel(10 + 50, 10 + 0), kRed);
}

TEST(Shapes, ARoundRectRoundsWithHalfItsShorterSide) {
  for (const bool wide : { true, false }) {
    PaintScene scene(240, 240);
    auto* capsule = scene.Add<TvgRoundRect>(10, 10, wide ? 200 : 40, wide ? 40 : 200);
    Paint(*capsule, kRed, kBlue, 1);
    // Radius 19.5 about (20, 20): the corner pixel (3, 3) lies outside.
    EXPECT_EQ(scene.Pixel(10 + 3, 10 + 3), kWhite) << wide;
    EXPECT_EQ(scene.Pixel(10 + 20, 10 + 20), kRed) << wide;
    // At the middle of a long side, the outermost row or column is stroke and the next one is
    // fill.
    EXPECT_EQ(wide ? scene.Pixel(10 + 100, 10 + 0) : scene.Pixel(10 + 0, 10 + 100), kBlue) << wide;
    EXPECT_EQ(wide ? scene.Pixel(10 + 100, 10 + 1) : scene.Pixel(10 + 1, 10 + 100), kRed) << wide;
  }
}

TEST(Shapes, AnEatenPieBitesOutItsCentreInProportion) {
  PaintScene scene;
  auto* pie = scene.Add<TvgEatenPie>(10, 10, 100, 80);
  pie->SetBitePerc(0.3f);
  // BitePerc 0.3 of 100 x 80 gives a 30 x 24 bite.
  EXPECT_FLOAT_EQ(pie->GetBiteWidth(), 30);
  EXPECT_FLOAT_EQ(pie->GetBiteHeight(), 24);
  pie->SetWidth(100);
  pie->SetHeight(100);
  pie->SetBitePerc(0.5f);
  EXPECT_FLOAT_EQ(pie->GetBiteWidth(), 50);
  Paint(*pie, kRed);
  // Radius 37 falls between the bite's radius of 25 and the outer radius of 50, so it is red.
  // Radius 10 falls in the bite, so it is white.
  const auto [ringX, ringY] = PixelAt(60, 60, -45, 37);
  const auto [biteX, biteY] = PixelAt(60, 60, -45, 10);
  EXPECT_EQ(scene.Pixel(ringX, ringY), kRed);
  EXPECT_EQ(scene.Pixel(biteX, biteY), kWhite);
}

TEST(Shapes, AnEatenPieSwapsItsHoverColoursForThePressColours) {
  RegisterSceneTestClasses();
  // A stack-allocated pie with no scene: its animations are its own children.
  TvgEatenPie pie(nullptr);
  ASSERT_NE(pie.GetHoverOnAni(), nullptr);
  EXPECT_EQ(pie.GetHoverOnAni()->GetName(), u"HoverOnAni");
  EXPECT_EQ(pie.GetPressOffAni()->GetParent(), &pie);
  EXPECT_FALSE(pie.GetHoverOffAni()->GetStored());
  EXPECT_EQ(pie.GetHoverOffAni()->GetTrigger(), u"IsMouseOver=false");

  // Pressing clears both hover triggers, so the hover animations cannot override the press
  // colours. Releasing restores the triggers.
  pie.SetIsPressed(true);
  EXPECT_EQ(pie.GetHoverOnAni()->GetTrigger(), u"");
  EXPECT_EQ(pie.GetHoverOffAni()->GetTrigger(), u"");
  // Without a scene an animation jumps to its end.
  EXPECT_EQ(pie.GetFill()->GetSolidColor(), 0xFF404040u);
  pie.SetIsPressed(false);
  EXPECT_EQ(pie.GetHoverOnAni()->GetTrigger(), u"IsMouseOver=true");
  EXPECT_EQ(pie.GetFill()->GetSolidColor(), 0xFF8C8C8Cu);
}

TEST(Shapes, ABlurRectangleBlursItsFillIntoItsSoftMargin) {
  PaintScene scene;
  auto* soft = scene.Add<TvgBlurRectangle>(10, 10, 60, 40);
  Paint(*soft, kRed);
  scene.Pump();
  // The cache bitmap matches the object's 60 x 40 size.
  const TvgBitmap* cache = soft->GetCache().GetBitmap();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetWidth(), 60);
  EXPECT_EQ(cache->GetHeight(), 40);
  // GetPixels is called through a non-const reference to the cached bitmap.
  auto& picture = *const_cast<TvgBitmap*>(cache);
  // Softness 0.3: the fill (4, 4, 56, 36) blurred by 4.
  EXPECT_EQ(picture.GetPixels(30, 20), kRed);
  const uint32_t edge = picture.GetPixels(1, 20);
  // The edge pixel is partly transparent, less than half opaque, and keeps red's RGB unscaled.
  EXPECT_GT(Alpha(edge), 0);
  EXPECT_LT(Alpha(edge), 128);
  EXPECT_EQ(edge & 0xFFFFFF, kRed & 0xFFFFFF) << "the blur keeps the colour of a soft edge";
  // Over white a soft red edge is pink, never darker.
  const uint32_t shown = scene.Pixel(10 + 1, 10 + 20);
  EXPECT_EQ(Red(shown), 255);
  EXPECT_LT(Green(shown), 255);
}

TEST(Shapes, ABlurRectangleRebuildsItsPictureOnlyWhenItsFillOrShapeChanges) {
  PaintScene scene;
  auto* soft = scene.Add<TvgBlurRectangle>(10, 10, 60, 40);
  Paint(*soft, kRed);
  scene.Pump();
  // The cache's generation tells rebuilds apart: a stroke change keeps it, and a fill change bumps
  // it.
  const uint64_t built = soft->GetCache().GetBitmap()->GetGeneration();
  soft->GetStroke()->SetStyle(vgBrushSolid);
  soft->GetStroke()->SetSolidColor(kBlue);
  scene.Pump();
  EXPECT_EQ(soft->GetCache().GetBitmap()->GetGeneration(), built) << "a stroke change keeps the picture";
  soft->GetFill()->SetSolidColor(kBlue);
  scene.Pump();
  EXPECT_NE(soft->GetCache().GetBitmap()->GetGeneration(), built);
  EXPECT_EQ(scene.Pixel(10 + 30, 10 + 20), kBlue);
}

TEST(Shapes, BlurredRectanglesOfBadSizesOrSoftnessPaintOnlyWhatFits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float Width, Height, Softness;
    bool Painted;  // the centre pixel
  };
  // Softer than half the size leaves no figure to blur; no softness a plain one.
  const Case cases[] = { { 0, 40, 0.3f, false },  { -30, 40, 0.3f, false }, { 1e9f, 1e9f, 0.3f, false },
                         { 60, 40, 1e6f, false }, { 60, 40, 9, false },     { 0.4f, 0.4f, 0.3f, false },
                         { 60, 40, -5, true },    { 60, 40, nan, true },    { 60, 40, 0.3f, true } };
  for (const Case& c : cases) {
    PaintScene scene;
    auto* soft = scene.Add<TvgBlurRectangle>(10, 10, c.Width, c.Height);
    Paint(*soft, kRed);
    soft->SetSoftness(c.Softness);
    auto* round = scene.Add<TvgBlurRoundRect>(80, 60, c.Width, c.Height);
    Paint(*round, kRed);
    round->SetSoftness(c.Softness);
    const std::string label =
        std::to_string(c.Width) + " x " + std::to_string(c.Height) + " softness " + std::to_string(c.Softness);
    EXPECT_EQ(scene.Pixel(10 + 30, 10 + 20) == kRed, c.Painted) << label;
    EXPECT_EQ(scene.Pixel(80 + 30, 60 + 20) == kRed, c.Painted) << label;
    // (75, 55) lies outside both shapes' normal bounds. It is expected white in every case, so
    // even the 1e9-sized shapes paint nothing there.
    EXPECT_EQ(scene.Pixel(75, 55), kWhite) << label;
  }
}

TEST(ShapeClasses, ThePaletteOffersTheShapesAndEffectsInOrder) {
  RegisterSceneTestClasses();
  std::vector<std::string> shapes, effects;
  // ObjectList is taken in registration order, and each class is sorted by its palette category.
  for (const TPaletteEntry& entry : Classes().ObjectList()) {
    const std::string name = platform::Utf16ToUtf8(entry.Class->Name());
    if (entry.Category == u"Shapes") shapes.push_back(name);
    if (entry.Category == u"Effects") effects.push_back(name);
  }
  EXPECT_EQ(shapes,
            (std::vector<std::string> { "TvgLine", "TvgRectangle", "TvgSidesRectangle", "TvgBlurRectangle",
                                        "TvgRoundRect", "TvgBlurRoundRect", "TvgEllipse", "TvgCircle", "TvgArc",
                                        "TvgPie", "TvgEatenPie", "TvgText", "TvgPath", "TvgImage", "TvgPaintBox" }));
  EXPECT_EQ(effects, (std::vector<std::string> { "TvgShadowEffect", "TvgBlurEffect", "TvgGlowEffect",
                                                 "TvgInnerGlowEffect", "TvgBevelEffect", "TvgReflectionEffect" }));
}

TEST(ShapeClasses, ShapesStreamTheirChangedPropertiesAndReadThemBack) {
  RegisterSceneTestClasses();
  // The children are owned by root through the constructor and added to it by SetParent. The
  // stream writes them in order: Sides, Pie, Arc.
  TvgRectangle root(nullptr);
  root.SetName(u"Root");
  auto* sides = new TvgSidesRectangle(&root);
  sides->SetName(u"Sides");
  sides->SetSides(TvgSides {});
  sides->SetStrokeThickness(2);
  // Only values that differ from the defaults are expected in the text. The empty side set must
  // still show as "Sides = []".
  sides->SetxRadius(4);
  sides->SetCorners(TvgCorners { vgCornerTopLeft });
  sides->SetParent(&root);
  auto* pie = new TvgEatenPie(&root);
  pie->SetName(u"Pie");
  pie->SetEndAngle(45);
  pie->SetParent(&root);
  auto* arc = new TvgArc(&root);
  arc->SetName(u"Arc");
  arc->SetParent(&root);

  const std::string text = testing_support::StreamText(&root);
  EXPECT_NE(text.find("Sides = []"), std::string::npos) << text;
  EXPECT_NE(text.find("StrokeThickness = 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Corners = [vgCornerTopLeft]"), std::string::npos) << text;
  EXPECT_EQ(text.find("TvgColorAnimation"), std::string::npos) << "the pie's own animations are not stored";
  EXPECT_EQ(text.find("Fill.Style"), std::string::npos) << "an arc without fill is its default";

  // The copy is read back from the stream, so child index 0 is Sides, 1 is Pie and 2 is Arc.
  const std::unique_ptr<TvgObject> copy = testing_support::StreamCopy(&root);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetChildrenCount(), 3);
  auto* readSides = dynamic_cast<TvgSidesRectangle*>(copy->GetChild(0));
  ASSERT_NE(readSides, nullptr);
  EXPECT_TRUE(readSides->GetSides().Empty());
  EXPECT_EQ(readSides->GetStrokeThickness(), 2);
  EXPECT_EQ(readSides->GetCorners(), TvgCorners { vgCornerTopLeft });
  auto* readPie = dynamic_cast<TvgEatenPie*>(copy->GetChild(1));
  ASSERT_NE(readPie, nullptr);
  EXPECT_EQ(readPie->GetEndAngle(), 45);
  auto* readArc = dynamic_cast<TvgArc*>(copy->GetChild(2));
  ASSERT_NE(readArc, nullptr);
  EXPECT_EQ(readArc->GetFill()->GetStyle(), vgBrushNone);
  // The pie builds its four animations itself and they are not stored, so reading the copy adds
  // none.
  EXPECT_EQ(readPie->GetChildrenCount(), 4) << "the read pie has its own four animations, no more";
}

}  // namespace
}  // namespace scene::testing
