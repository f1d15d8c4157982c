#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "scene/drawing/CairoPainter.h"
#include "scene/drawing/PixelConvert.h"

namespace scene {
namespace {

// A small premultiplied surface with a painter on it, read back as straight pixels.
struct Surface {
  CairoSurfacePtr Image;
  std::unique_ptr<CairoPainter> Painter;
  Surface(int width, int height) : Image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    Painter = std::make_unique<CairoPainter>(Image.get());
  }
  uint32_t At(int x, int y) {
    cairo_surface_flush(Image.get());
    const uint8_t* row = cairo_image_surface_get_data(Image.get()) + y * cairo_image_surface_get_stride(Image.get());
    return UnpremultiplyPixel(reinterpret_cast<const uint32_t*>(row)[x]);
  }
};

TvgPaint Solid(TvgColor color) {
  TvgPaint paint;
  paint.Kind = TvgPaint::TKind::Solid;
  paint.Color = color;
  return paint;
}

CairoPainter::PathBuilder Line(TvgPoint from, TvgPoint to) {
  return [from, to](cairo_t* cr) {
    cairo_move_to(cr, from.X, from.Y);
    cairo_line_to(cr, to.X, to.Y);
    return true;
  };
}

CairoPainter::PathBuilder Rect(TvgRect r) {
  return [r](cairo_t* cr) {
    cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    return true;
  };
}

TEST(CairoPainter, AxisAlignedFillsAreExact) {
  Surface s(10, 10);
  s.Painter->Fill(Rect({ 2, 3, 6, 8 }), Solid(0xFF204060));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(s.At(x, y), x >= 2 && x < 6 && y >= 3 && y < 8 ? 0xFF204060u : 0u) << x << "," << y;
}

TEST(CairoPainter, ExclusionClipKeepsEverythingButTheRectangle) {
  Surface s(10, 10);
  s.Painter->ExcludeClipRect({ 2, 2, 8, 8 });
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFFFF0000));
  EXPECT_EQ(s.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(s.At(5, 5), 0u);
  EXPECT_EQ(s.At(9, 9), 0xFFFF0000u);
}

TEST(CairoPainter, ClipsNestWithSaveAndARestoreWithoutSaveDoesNothing) {
  Surface s(10, 10);
  s.Painter->Restore();  // nothing saved: must leave the context usable
  int depth = s.Painter->Save();
  EXPECT_EQ(depth, 1);
  s.Painter->IntersectClipRect({ 0, 0, 5, 10 });
  s.Painter->Fill(Rect({ 0, 0, 10, 5 }), Solid(0xFF00FF00));
  s.Painter->Restore();
  s.Painter->Fill(Rect({ 0, 5, 10, 10 }), Solid(0xFF0000FF));
  EXPECT_EQ(s.At(2, 2), 0xFF00FF00u);
  EXPECT_EQ(s.At(7, 2), 0u);
  EXPECT_EQ(s.At(7, 7), 0xFF0000FFu);
}

TEST(CairoPainter, BadMatricesAreRefusedAndDrawNothingUntilAGoodOne) {
  Surface s(10, 10);
  TvgMatrix singular = IdentityMatrix;
  singular.m11 = 0;
  TvgMatrix notANumber = IdentityMatrix;
  notANumber.m31 = NAN;
  EXPECT_FALSE(s.Painter->SetMatrix(singular));
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFFFF0000));
  EXPECT_FALSE(s.Painter->SetMatrix(notANumber));
  EXPECT_EQ(s.At(5, 5), 0u);
  EXPECT_TRUE(s.Painter->SetMatrix(IdentityMatrix));
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFFFF0000));
  EXPECT_EQ(s.At(5, 5), 0xFFFF0000u);
}

TEST(CairoPainter, AMatrixSetAgainAfterARestoreIsTheOneDrawnWith) {
  Surface s(10, 10);
  const TvgMatrix moved = vgCreateTranslationMatrix(5, 0);
  s.Painter->SetMatrix(IdentityMatrix);
  s.Painter->Save();
  s.Painter->SetMatrix(moved);
  s.Painter->Restore();  // the context is back at the identity
  s.Painter->SetMatrix(moved);
  s.Painter->Fill(Rect({ 0, 0, 2, 10 }), Solid(0xFFFF0000));
  EXPECT_EQ(s.At(0, 5), 0u);
  EXPECT_EQ(s.At(5, 5), 0xFFFF0000u);
}

TEST(CairoPainter, ARecoveredClipKeepsTheMatrixItWasMadeIn) {
  Surface s(10, 10);
  s.Painter->SetMatrix(vgCreateTranslationMatrix(5, 0));
  s.Painter->IntersectClipRect({ 0, 0, 2, 10 });
  s.Painter->SetMatrix(IdentityMatrix);
  s.Painter->Fill(
      [](cairo_t* cr) {
        cairo_restore(cr);  // breaks the context: the clip is made again on a fresh one
        return false;
      },
      Solid(0xFFFF0000));
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFF00FF00));
  EXPECT_EQ(s.At(1, 5), 0u);
  EXPECT_EQ(s.At(6, 5), 0xFF00FF00u);
}

TEST(CairoPainter, AnErrorStateIsRecoveredWithTheSameClip) {
  Surface s(10, 10);
  s.Painter->IntersectClipRect({ 0, 0, 5, 10 });
  // A path builder that breaks the context, as a bad value slipping through would.
  s.Painter->Fill(
      [](cairo_t* cr) {
        cairo_restore(cr);
        return false;
      },
      Solid(0xFFFF0000));
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFF00FF00));
  EXPECT_EQ(s.At(2, 2), 0xFF00FF00u);
  EXPECT_EQ(s.At(7, 2), 0u);
}

// Every frame of a scene resets the clip and sets its dirty rectangles: the
// record kept for a recovery must not grow with the frames, and a recovery
// must bring back the last frame's clip, not the union or meet of them all.
TEST(CairoPainter, FramesOfClipsKeepTheRecordShortAndRecoverTheLastClip) {
  Surface s(10, 10);
  const int outer = s.Painter->Save();
  s.Painter->IntersectClipRect({ 0, 0, 10, 8 });  // an outer clip that a nested reset does not make moot
  s.Painter->Save();
  for (int frame = 0; frame < 1000; ++frame) {
    s.Painter->ResetClip();
    s.Painter->SetClipRects(std::vector<TvgRect> { { float(frame % 5), 0, float(frame % 5) + 1, 10 } });
    s.Painter->IntersectClipRect({ 0, 0, 10, 10 });
  }
  EXPECT_LE(s.Painter->RecordedClipSteps(), 4u);
  s.Painter->Fill(
      [](cairo_t* cr) {
        cairo_pop_group_to_source(cr);  // no group pushed: breaks the context
        return false;
      },
      Solid(0xFFFF0000));
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFF00FF00));
  EXPECT_EQ(s.At(4, 5), 0xFF00FF00u) << "the last frame's column";
  EXPECT_EQ(s.At(3, 5), 0u) << "an earlier frame's column";
  s.Painter->RestoreTo(outer);
  s.Painter->Fill(Rect({ 0, 0, 10, 10 }), Solid(0xFF0000FF));
  EXPECT_EQ(s.At(3, 5), 0xFF0000FFu);
  EXPECT_EQ(s.At(3, 9), 0u) << "the outer clip is kept across the recovery";
}

TEST(CairoPainter, AZeroWidthPenDrawsOneDevicePixel) {
  Surface s(10, 10);
  TvgMatrix scale = IdentityMatrix;
  scale.m11 = scale.m22 = 4;
  s.Painter->SetMatrix(scale);
  TvgPen pen;
  // Device row 4.5: the centre of row 4.
  s.Painter->Stroke(Line({ 0, 1.125f }, { 2.5f, 1.125f }), Solid(0xFF000000), pen);
  EXPECT_EQ(s.At(3, 4), 0xFF000000u);
  EXPECT_EQ(s.At(3, 3), 0u);
  EXPECT_EQ(s.At(3, 5), 0u);
}

TEST(CairoPainter, DashesScaleWithTheThickness) {
  Surface s(40, 10);
  TvgPen pen;
  pen.Thickness = 2;
  pen.Dashes = { 3, 1 };  // 6 pixels on, 2 off
  s.Painter->Stroke(Line({ 0, 5 }, { 40, 5 }), Solid(0xFF000000), pen);
  EXPECT_EQ(s.At(1, 5), 0xFF000000u);
  EXPECT_EQ(s.At(5, 5), 0xFF000000u);
  EXPECT_EQ(s.At(6, 5), 0u);
  EXPECT_EQ(s.At(7, 5), 0u);
  EXPECT_EQ(s.At(8, 5), 0xFF000000u);
  // Invalid dash lengths draw solid instead of breaking the context.
  pen.Dashes = { 0, 0 };
  s.Painter->Stroke(Line({ 0, 1 }, { 40, 1 }), Solid(0xFF000000), pen);
  EXPECT_EQ(s.At(7, 1), 0xFF000000u);
}

// A stroke under a matrix that only moves is drawn as the same stroke at the
// moved place, and what follows is drawn under the matrix still.
TEST(CairoPainter, AStrokeUnderAMoveIsTheMovedStrokeAndAScaleStillWidensThePen) {
  const auto shape = [](float dx, float dy) {
    return [dx, dy](cairo_t* cr) {
      cairo_move_to(cr, dx + 1, dy + 2);
      cairo_line_to(cr, dx + 20, dy + 3);
      cairo_curve_to(cr, dx + 25, dy + 10, dx + 12, dy + 18, dx + 3, dy + 15);
      cairo_close_path(cr);
      return true;
    };
  };
  TvgPen pen;
  pen.Thickness = 1.5f;
  pen.Join = vgJoinRound;
  pen.Dashes = { 3, 1 };
  Surface moved(40, 30), placed(40, 30);
  moved.Painter->SetMatrix(vgCreateTranslationMatrix(7.5f, 4.25f));
  moved.Painter->Stroke(shape(0, 0), Solid(0xFF204060), pen);
  moved.Painter->Fill(Rect({ 20, 20, 23, 22 }), Solid(0xFFFF0000));
  placed.Painter->Stroke(shape(7.5f, 4.25f), Solid(0xFF204060), pen);
  placed.Painter->Fill(Rect({ 27.5f, 24.25f, 30.5f, 26.25f }), Solid(0xFFFF0000));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(moved.At(x, y), placed.At(x, y)) << x << "," << y;

  Surface scaled(40, 20);
  TvgMatrix matrix = vgCreateTranslationMatrix(3, 0);
  matrix.m11 = matrix.m22 = 2;
  scaled.Painter->SetMatrix(matrix);
  TvgPen thin;
  thin.Thickness = 1;  // two device pixels
  scaled.Painter->Stroke(Line({ 0, 5 }, { 10, 5 }), Solid(0xFF000000), thin);
  EXPECT_EQ(scaled.At(10, 9), 0xFF000000u);
  EXPECT_EQ(scaled.At(10, 10), 0xFF000000u);
  EXPECT_EQ(scaled.At(10, 8), 0u);
  EXPECT_EQ(scaled.At(10, 11), 0u);
}

TEST(CairoPainter, RadialStopsRunFromTheOutlineToTheCentre) {
  Surface s(20, 20);
  TvgPaint paint;
  paint.Kind = TvgPaint::TKind::Radial;
  paint.Stops = { { 0, 0xFF000000 }, { 1, 0xFFFFFFFF } };
  paint.UnitToUser = IdentityMatrix;
  paint.UnitToUser.m11 = paint.UnitToUser.m22 = 20;
  s.Painter->Fill(Rect({ 0, 0, 20, 20 }), paint);
  EXPECT_GT(s.At(10, 10) & 0xFF, 0xE0u);  // white in the middle
  EXPECT_LT(s.At(10, 0) & 0xFF, 0x20u);   // black at the outline
  EXPECT_EQ(s.At(0, 0) >> 24, 0u);        // nothing outside the ellipse
}

// From blue at the left edge to red halfway, padded beyond.
TvgPaint Across() {
  TvgPaint paint;
  paint.Kind = TvgPaint::TKind::Linear;
  paint.Stops = { { 0, 0xFF0000FF }, { 1, 0xFFFF0000 } };
  paint.Stop = { 5, 0 };
  paint.Extend = CAIRO_EXTEND_PAD;
  return paint;
}

// A circle over the whole surface, black at the outline and white in the middle.
TvgPaint Round(float size) {
  TvgPaint paint;
  paint.Kind = TvgPaint::TKind::Radial;
  paint.Stops = { { 0, 0xFF000000 }, { 1, 0xFFFFFFFF } };
  paint.UnitToUser.m11 = paint.UnitToUser.m22 = size;
  return paint;
}

// The pattern of a gradient painted again is kept, so each part of a
// gradient must tell it from the last: painted after another, a gradient
// paints as it does on its own.
TEST(CairoPainter, AGradientPaintedAfterAnotherPaintsAsItDoesAlone) {
  const auto with = [](TvgPaint paint, const std::function<void(TvgPaint&)>& change) {
    change(paint);
    return paint;
  };
  struct Case {
    const char* name;
    TvgPaint first, then;
  };
  const Case cases[] = {
    { "the same again", Across(), Across() },
    { "a stop's colour", Across(), with(Across(), [](TvgPaint& p) { p.Stops[1].Color = 0xFF00FF00; }) },
    { "a stop's offset", Across(), with(Across(), [](TvgPaint& p) { p.Stops[0].Offset = 0.5f; }) },
    { "a stop more", Across(),
      with(Across(),
           [](TvgPaint& p) {
             p.Stops.insert(p.Stops.begin() + 1, { 0.5f, 0xFF00FF00 });
           }) },
    { "the start", Across(),
      with(Across(),
           [](TvgPaint& p) {
             p.Start = { 3, 0 };
           }) },
    { "the stop", Across(),
      with(Across(),
           [](TvgPaint& p) {
             p.Stop = { 0, 5 };
           }) },
    { "the extend", Across(), with(Across(), [](TvgPaint& p) { p.Extend = CAIRO_EXTEND_REFLECT; }) },
    { "the pattern's matrix", Across(), with(Across(), [](TvgPaint& p) { p.PatternToUser.m11 = 2; }) },
    { "the kind", Round(10),
      with(Round(10),
           [](TvgPaint& p) {
             p.Kind = TvgPaint::TKind::Linear, p.Stop = { 5, 0 };
           }) },
    { "the circle", Round(10), Round(6) },
  };
  for (const Case& c : cases) {
    Surface alone(20, 10), after(20, 10);
    alone.Painter->Fill(Rect({ 0, 0, 10, 10 }), c.then);
    after.Painter->Fill(Rect({ 10, 0, 20, 10 }), c.first);
    after.Painter->Fill(Rect({ 0, 0, 10, 10 }), c.then);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(after.At(x, y), alone.At(x, y)) << c.name << " at " << x << "," << y;
  }
}

// Whole clear or opaque blocks are passed on without arithmetic: every run
// of a picture, however its blocks fall, converts as its pixels one by one.
TEST(PixelConvert, BlocksOfClearOrOpaquePixelsConvertAsEachPixelDoes) {
  const uint32_t clearWithColour = 0x00FF8040, opaque = 0xFF336699, half = 0x80FF8040;
  // Runs of one kind, each followed by the other kinds, at lengths about a block's.
  std::vector<uint32_t> straight;
  for (const uint32_t first : { clearWithColour, opaque, half })
    for (const int length : { 1, 7, 8, 9, 16, 17 })
      for (const uint32_t then : { clearWithColour, opaque, half }) {
        straight.insert(straight.end(), size_t(length), first);
        straight.push_back(then);
      }
  for (size_t start : { size_t(0), size_t(3) }) {
    const std::vector<uint32_t> source(straight.begin() + std::ptrdiff_t(start), straight.end());
    std::vector<uint32_t> expected(source.size());
    for (size_t i = 0; i < source.size(); ++i) expected[i] = PremultiplyPixel(source[i]);
    std::vector<uint32_t> converted(source.size(), 0xDEADBEEF);
    PremultiplyPixels(source.data(), converted.data(), source.size());
    EXPECT_EQ(converted, expected) << "from " << start;
    std::vector<uint32_t> inPlace = source;
    PremultiplyPixels(inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, expected) << "in place, from " << start;
  }
}

}  // namespace
}  // namespace scene
