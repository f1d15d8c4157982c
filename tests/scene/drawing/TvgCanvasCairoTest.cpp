/*
 * Tests TvgCanvasCairo drawing into its own buffer and into bitmaps: exact solid fills, strokes
 * and dashes, saved states and clips, deferred clears, gradients, bitmap, resource and visual
 * brushes, narrowed pictures, paths, buffer flushes and text. Most tests draw on a canvas cleared
 * to transparent and read straight colours back through At, which unpremultiplies the buffer. The
 * last tests render whole pictures and compare them with reference PNGs through
 * CompareWithReference, and check that rewriting a reference never passes. Private fonts and the
 * drawing fixtures are set up once for the suite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/drawing/PixelConvert.h"
#include "scene/drawing/TvgCanvasCairo.h"
#include "tests/scene/drawing/ReferenceImages.h"
#include "tests/scene/support/DrawingFixtures.h"
#include "tests/support/PrivateFonts.h"
#include "tests/support/TempFolder.h"

namespace scene {
namespace {

// Opaque straight colours in 0xAARRGGBB order.
constexpr TvgColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

class CanvasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::UsePrivateFonts();
    testing_support::RegisterDrawingFixtures();
  }

  // A buffered canvas cleared to transparent, drawn with solid fills by default.
  std::unique_ptr<TvgCanvasCairo> MakeCanvas(int width, int height) {
    auto canvas = std::make_unique<TvgCanvasCairo>(width, height);
    // Clear(0) makes the whole buffer transparent before any test draws.
    canvas->Clear(0);
    return canvas;
  }
  // A pixel of the buffer as a straight colour.
  static TvgColor At(TvgCanvas& canvas, int x, int y) {
    // The buffer is row-major with the width as stride and holds premultiplied pixels.
    // Unpremultiplying lets expectations use the straight colours that were set.
    return UnpremultiplyPixel(canvas.GetBufferBits()[y * canvas.GetWidth() + x]);
  }
  static void SolidFill(TvgCanvas& canvas, TvgColor color) {
    canvas.GetFill()->SetStyle(vgBrushSolid);
    canvas.GetFill()->SetSolidColor(color);
  }
  static int CountPixels(TvgCanvas& canvas, const std::function<bool(TvgColor)>& test) {
    int count = 0;
    for (int y = 0; y < canvas.GetHeight(); ++y)
      for (int x = 0; x < canvas.GetWidth(); ++x) count += test(At(canvas, x, y)) ? 1 : 0;
    return count;
  }
  // Shift 16 gives red, 8 green and 0 blue.
  static int Channel(TvgColor c, int shift) { return int((c >> shift) & 0xFF); }
};

TEST_F(CanvasTest, AxisAlignedSolidFillsAreExact) {
  auto canvas = MakeCanvas(20, 10);
  SolidFill(*canvas, 0xFF204080);
  // The rectangle from 2 to 12 by 3 to 7 covers 10 by 4 = 40 whole pixels, and no edge pixel is
  // blended.
  canvas->FillRect({ 2, 3, 12, 7 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(CountPixels(*canvas, [](TvgColor c) { return c == 0xFF204080; }), 40);
  EXPECT_EQ(CountPixels(*canvas, [](TvgColor c) { return c != 0xFF204080 && c != 0; }), 0);
  // Half opacity halves alpha, truncated.
  SolidFill(*canvas, kBlue);
  canvas->FillRect({ 14, 0, 16, 2 }, 0, 0, AllCorners, 0.5f);
  // 255 * 0.5 = 127.5 is stored as 127, which is 0x7F.
  EXPECT_EQ(At(*canvas, 14, 0), 0x7F0000FFu);
}

TEST_F(CanvasTest, ACanvasOnABitmapStoresStraightPixels) {
  TvgBitmap bitmap(8, 8);
  // The canvas draws straight into the bitmap's pixels, and half-transparent red reads back from
  // the bitmap unchanged, not premultiplied.
  TvgCanvas* canvas = bitmap.GetCanvas();
  ASSERT_NE(canvas, nullptr);
  SolidFill(*canvas, 0x80FF0000);
  canvas->FillRect({ 0, 0, 4, 8 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(bitmap.GetPixels(1, 1), 0x80FF0000u);
  EXPECT_EQ(bitmap.GetPixels(5, 1), 0u);
  // Pixels written through the bitmap are seen by the next drawing, and kept.
  bitmap.SetPixels(7, 7, kBlue);
  SolidFill(*canvas, kRed);
  canvas->FillRect({ 4, 0, 6, 2 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(bitmap.GetPixels(7, 7), kBlue);
  EXPECT_EQ(bitmap.GetPixels(5, 1), kRed);
  EXPECT_EQ(bitmap.GetPixels(1, 1), 0x80FF0000u);
}

TEST_F(CanvasTest, RoundedCornersLeaveTheCornerPixelsEmpty) {
  auto canvas = MakeCanvas(40, 20);
  SolidFill(*canvas, kRed);
  canvas->FillRect({ 0, 0, 40, 20 }, 100, 100, AllCorners, 1);  // radii clamp to 20 and 10
  // (0,0) lies outside the corner arc. (20, 1) sits where the two 20-wide top arcs meet, and is
  // still inside.
  EXPECT_EQ(At(*canvas, 0, 0), 0u);
  EXPECT_EQ(At(*canvas, 20, 10), kRed);
  EXPECT_EQ(At(*canvas, 20, 1), kRed);
  // No corners in the set: a plain rectangle.
  canvas->Clear(0);
  canvas->FillRect({ 0, 0, 40, 20 }, 5, 5, TvgCorners {}, 1);
  EXPECT_EQ(At(*canvas, 0, 0), kRed);
}

// A small repaint (a caret's blink) strokes and fills only what meets its
// clip: a frame whose stroke misses the clip is not stroked, and a fill that
// holds the clip fills only the clip. Either way each pixel of a small clip
// slid over the frame, its edges and its corners, reads as in the whole paint.
TEST_F(CanvasTest, AFramedBoxRepaintedThroughSmallClipsLooksAsPaintedWhole) {
  struct Frame {
    const char* name;
    TvgMatrix matrix;
    float radius;
    float thickness;  // 0: one device pixel
  };
  // A scale of 1.5 by 1.25 and a shift of half and a quarter pixel, so edges fall between pixel
  // boundaries.
  TvgMatrix scaled = IdentityMatrix;
  scaled.m11 = 1.5f;
  scaled.m22 = 1.25f;
  scaled.m31 = 0.5f;
  scaled.m32 = 0.25f;
  const Frame frames[] = {
    { "plain, one pixel", IdentityMatrix, 0, 0 },
    { "rounded, thick", IdentityMatrix, 5, 3 },
    { "rounded, scaled and moved", scaled, 4, 2 },
  };
  // Fractional edges on all sides, so each side blends with the pixels next to it.
  const TvgRect box { 3.3f, 2.5f, 33.6f, 21.2f };
  // Fill then stroke, with the same rectangle and radii. All state is set inside, so the whole
  // paint and each clipped paint start alike.
  const auto paint = [&box](TvgCanvas& canvas, const Frame& frame) {
    canvas.SetMatrix(frame.matrix);
    SolidFill(canvas, 0xFFF0F0F0);
    canvas.FillRect(box, frame.radius, frame.radius, AllCorners, 1);
    canvas.GetStroke()->SetStyle(vgBrushSolid);
    canvas.GetStroke()->SetSolidColor(0xFF204080);
    canvas.SetStrokeThickness(frame.thickness);
    canvas.DrawRect(box, frame.radius, frame.radius, AllCorners, 1);
  };
  constexpr int kWidth = 56, kHeight = 32;
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.name);
    auto whole = MakeCanvas(kWidth, kHeight);
    paint(*whole, frame);
    int mismatches = 0;
    // Clips 3 wide and 6 tall, stepped one column across and two rows down. Tops run 0 to 26 and
    // lefts 0 to 53, so every pixel of the 56 by 32 canvas lies in some clip.
    for (int top = 0; top + 6 <= kHeight; top += 2)
      for (int left = 0; left + 3 <= kWidth; ++left) {
        // A fresh transparent canvas for each clip, compared with the whole paint only inside that
        // clip.
        auto part = MakeCanvas(kWidth, kHeight);
        const TvgRect clip { float(left), float(top), float(left + 3), float(top + 6) };
        part->SetClipRects(std::span(&clip, 1));
        paint(*part, frame);
        for (int y = top; y < top + 6; ++y)
          for (int x = left; x < left + 3; ++x) mismatches += At(*part, x, y) != At(*whole, x, y) ? 1 : 0;
      }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(CanvasTest, AZeroWidthPenDrawsOnePixelAndThickerPensTheirWidth) {
  auto canvas = MakeCanvas(20, 20);
  // At the default thickness, a line along y = 5.5 runs through the middle of row 5 and covers
  // exactly that row.
  canvas->GetStroke()->SetSolidColor(kBlack);
  canvas->DrawLine({ 0, 5.5f }, { 20, 5.5f }, 1);
  EXPECT_EQ(At(*canvas, 10, 5), kBlack);
  EXPECT_EQ(At(*canvas, 10, 4), 0u);
  EXPECT_EQ(At(*canvas, 10, 6), 0u);
  // Thickness 4 centred on y = 14 spans 12 to 16, so it covers rows 12 to 15.
  canvas->SetStrokeThickness(4);
  canvas->DrawLine({ 0, 14 }, { 20, 14 }, 1);
  EXPECT_EQ(At(*canvas, 10, 12), kBlack);
  EXPECT_EQ(At(*canvas, 10, 15), kBlack);
  EXPECT_EQ(At(*canvas, 10, 16), 0u);
}

TEST_F(CanvasTest, DashPresetsAndCustomDashes) {
  auto canvas = MakeCanvas(4, 4);
  const struct {
    TvgStrokeDash Dash;
    std::vector<float> Expected;
  } cases[] = { { vgDashDash, { 3, 1 } },
                { vgDashDot, { 1, 1 } },
                { vgDashDashDot, { 3, 1, 1, 1 } },
                { vgDashDashDotDot, { 3, 1, 1, 1, 1, 1 } },
                { vgDashSolid, {} } };
  for (const auto& c : cases) {
    canvas->SetStrokeDash(c.Dash);
    EXPECT_EQ(canvas->GetDashArray(), c.Expected) << int(c.Dash);
  }
  canvas->SetStrokeDash(vgDashDashDot);
  // Choosing custom before any custom dash is given keeps the last preset's lengths.
  canvas->SetStrokeDash(vgDashCustom);
  EXPECT_EQ(canvas->GetDashArray(), (std::vector<float> { 3, 1, 1, 1 }));
  const float lengths[] = { 2, 2 };
  // Stores the lengths and an offset of 1. Selecting custom afterwards uses them.
  canvas->SetCustomDash(lengths, 1);
  canvas->SetStrokeDash(vgDashCustom);
  EXPECT_EQ(canvas->GetDashArray(), (std::vector<float> { 2, 2 }));
  EXPECT_EQ(canvas->GetDashOffset(), 1);
}

TEST_F(CanvasTest, SaveSlotsAreReusedAndBadRestoresAreIgnored) {
  auto canvas = MakeCanvas(10, 10);
  // Slots are numbered up from 0, and restoring a slot frees it for the next save.
  uint32_t first = canvas->SaveCanvas();
  uint32_t second = canvas->SaveCanvas();
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 1u);
  canvas->RestoreCanvas(first);
  EXPECT_EQ(canvas->SaveCanvas(), 0u);  // the first slot again; the second is still used
  canvas->RestoreCanvas(0);
  canvas->RestoreCanvas(0);   // already free
  canvas->RestoreCanvas(99);  // never handed out
  // The fill shows that the ignored restores left the canvas able to draw.
  SolidFill(*canvas, kRed);
  canvas->FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 5, 5), kRed);
}

TEST_F(CanvasTest, RestoringASolidStateClearsTheDashArray) {
  auto canvas = MakeCanvas(10, 10);
  canvas->GetStroke()->SetSolidColor(kBlue);
  canvas->SetStrokeThickness(2);
  // The save captures a solid dash, thickness 2 and blue. Restoring brings all three back and
  // empties the array that vgDashDot filled.
  uint32_t slot = canvas->SaveCanvas();
  canvas->SetStrokeDash(vgDashDot);
  canvas->SetStrokeThickness(5);
  canvas->GetStroke()->SetSolidColor(kRed);
  canvas->RestoreCanvas(slot);
  EXPECT_EQ(canvas->GetStrokeDash(), vgDashSolid);
  EXPECT_TRUE(canvas->GetDashArray().empty());
  EXPECT_EQ(canvas->GetStrokeThickness(), 2);
  EXPECT_EQ(canvas->GetStroke()->GetSolidColor(), kBlue);
}

TEST_F(CanvasTest, ClipsUniteIntersectExcludeAndRestore) {
  auto canvas = MakeCanvas(30, 10);
  SolidFill(*canvas, kRed);
  uint32_t slot = canvas->SaveCanvas();
  const TvgRect rects[] = { { 0, 0, 5, 10 }, { 20, 0, 25, 10 } };
  // The clip becomes the union of the strips 0 to 5 and 20 to 25. ExcludeClipRect then cuts away
  // the top half of the first strip.
  canvas->SetClipRects(rects);
  canvas->ExcludeClipRect({ 0, 0, 5, 5 });
  canvas->FillRect({ 0, 0, 30, 10 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 2, 2), 0u);
  EXPECT_EQ(At(*canvas, 2, 7), kRed);
  EXPECT_EQ(At(*canvas, 12, 7), 0u);
  EXPECT_EQ(At(*canvas, 22, 2), kRed);
  // Restoring the slot saved before clipping removes the clip, so the gap at x 12 fills too.
  canvas->RestoreCanvas(slot);
  canvas->FillRect({ 0, 0, 30, 10 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 12, 7), kRed);
}

// A clear before the first paint may be left out under an opaque fill over
// all of it; whatever comes first, the pixels are those of a clear done at once.
TEST_F(CanvasTest, AClearBeforePaintLeavesThePixelsOfAClearDoneAtOnce) {
  // Replaces all stops with blue at 0 and the given colour at 1.
  const auto gradient = [](TvgCanvas& canvas, TvgColor second) {
    TvgBrush* fill = canvas.GetFill();
    fill->SetStyle(vgBrushGradient);
    TvgGradientPoints* points = fill->GetGradient()->GetPoints();
    points->Clear();
    points->AddPoint(kBlue, 0);
    points->AddPoint(second, 1);
  };
  const auto fillAll = [](TvgCanvas& canvas, float opacity = 1) {
    canvas.FillRect({ 0, 0, 30, 20 }, 0, 0, AllCorners, opacity);
  };
  // Builds a painter that fills rect in blue under matrix.
  const auto blueFill = [](TvgRect rect, TvgMatrix matrix) {
    return [rect, matrix](TvgCanvas& canvas) {
      SolidFill(canvas, kBlue);
      canvas.SetMatrix(matrix);
      canvas.FillRect(rect, 0, 0, AllCorners, 1);
    };
  };
  // Two dirty rectangles, 4 to 24 by 3 to 15 and 2 to 6 by 16 to 19. Their bounds, 2 to 24 by 3 to
  // 19, are exactly what the "on its edges" cases fill.
  const std::vector<TvgRect> whole { { 4, 3, 24, 15 }, { 2, 16, 6, 19 } };
  struct Case {
    const char* name;
    std::vector<TvgRect> dirty;
    std::function<void(TvgCanvas&)> paint;
  };
  // Fills that cover the whole dirty area opaquely are set against near misses: see-through
  // colours, reduced opacity, an edge a pixel or half a pixel off, a narrower clip, a shear, a
  // translation and round corners.
  const Case cases[] = {
    { "an opaque fill over all of it", whole, [&](TvgCanvas& c) { SolidFill(c, kBlue), fillAll(c); } },
    { "an opaque gradient over all of it", whole, [&](TvgCanvas& c) { gradient(c, kRed), fillAll(c); } },
    { "a see-through fill", whole, [&](TvgCanvas& c) { SolidFill(c, 0x800000FF), fillAll(c); } },
    { "an opaque fill at half opacity", whole, [&](TvgCanvas& c) { SolidFill(c, kBlue), fillAll(c, 0.5f); } },
    { "a gradient with a see-through stop", whole, [&](TvgCanvas& c) { gradient(c, 0x40FF0000), fillAll(c); } },
    { "an opaque fill on its edges exactly", whole, blueFill({ 2, 3, 24, 19 }, IdentityMatrix) },
    { "an opaque fill moved onto its edges by whole pixels", whole,
      blueFill({ 0, 0, 22, 16 }, vgCreateTranslationMatrix(2, 3)) },
    { "an opaque fill a pixel short of an edge", whole, blueFill({ 2, 3, 23, 19 }, IdentityMatrix) },
    { "an opaque fill moved half a pixel off its edges", whole,
      blueFill({ 2, 3, 24, 19 }, vgCreateTranslationMatrix(0.5f, 0)) },
    { "an opaque fill short of an edge", whole,
      [&](TvgCanvas& c) {
        // A right edge of 23.5 leaves half of column 23 uncovered.
        SolidFill(c, kBlue), c.FillRect({ 0, 0, 23.5f, 20 }, 0, 0, AllCorners, 1);
      } },
    { "an opaque fill in a narrower clip", whole,
      [&](TvgCanvas& c) {
        SolidFill(c, kBlue), c.IntersectClipRect({ 5, 5, 10, 10 }), fillAll(c);
      } },
    { "an opaque fill sheared", whole,
      [&](TvgCanvas& c) {
        SolidFill(c, kBlue), c.SetMatrix({ 1, 0.5f, 0, 0, 1, 0, 0, 0, 1 }), fillAll(c);
      } },
    { "an opaque fill moved aside", whole,
      [&](TvgCanvas& c) { SolidFill(c, kBlue), c.SetMatrix(vgCreateTranslationMatrix(10, 0)), fillAll(c); } },
    { "an opaque fill with round corners", whole,
      [&](TvgCanvas& c) {
        SolidFill(c, kBlue), c.FillRect({ 2, 3, 24, 19 }, 3, 3, AllCorners, 1);
      } },
    { "a see-through line", whole,
      [&](TvgCanvas& c) {
        c.GetStroke()->SetSolidColor(0x8000FF00);
        c.DrawLine({ 0, 5.5f }, { 30, 5.5f }, 1);
      } },
    { "nothing painted", whole, [](TvgCanvas&) {} },
    { "a dirty rectangle of part pixels",
      { { 4.5f, 3, 24, 15 } },
      [&](TvgCanvas& c) { SolidFill(c, kBlue), fillAll(c); } },
  };
  for (const Case& c : cases) {
    // Paints the same frame twice, once with a deferred ClearBeforePaint and once with immediate
    // ClearRects. The red clear stands for the previous frame, which must show the same in both
    // buffers.
    const auto paintedAfter = [&](bool waits) {
      auto canvas = MakeCanvas(30, 20);
      canvas->Clear(0xFFFF0000);  // the last frame
      canvas->BeginScene();
      canvas->SetMatrix(IdentityMatrix);
      canvas->SetClipRects(c.dirty);
      if (waits) canvas->ClearBeforePaint(c.dirty, 0xFFFFFFFF);
      else
        for (const TvgRect& r : c.dirty) canvas->ClearRect(r, 0xFFFFFFFF);
      c.paint(*canvas);
      canvas->EndScene();
      return std::vector<uint32_t>(canvas->GetBufferBits(), canvas->GetBufferBits() + 30 * 20);
    };
    // The whole 30 by 20 buffers must match word for word.
    EXPECT_EQ(paintedAfter(true), paintedAfter(false)) << c.name;
  }
}

// A new buffer is already transparent, so its first transparent clear writes
// nothing; once anything is drawn or cleared to a colour, a transparent clear
// clears again, the waiting clear before a paint too.
TEST_F(CanvasTest, ATransparentClearClearsWhateverWasDrawnSinceTheBufferWasMade) {
  const struct {
    const char* name;
    std::function<void(TvgCanvas&)> draw;
    bool waits;
  } cases[] = {
    { "nothing drawn", [](TvgCanvas&) {}, false },
    { "a fill",
      [](TvgCanvas& c) {
        SolidFill(c, kRed), c.FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
      },
      false },
    { "a fill, waiting clear",
      [](TvgCanvas& c) {
        SolidFill(c, kRed), c.FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
      },
      true },
    { "a clear to a colour",
      [](TvgCanvas& c) {
        c.ClearRect({ 2, 2, 6, 6 }, kBlue);
      },
      false },
    { "a whole clear to a colour", [](TvgCanvas& c) { c.Clear(kBlue); }, true },
    { "a resized buffer drawn on",
      [](TvgCanvas& c) {
        // Resizes away and back to 10 by 10, then draws on the resized buffer.
        c.ResizeBuffer(12, 10);
        c.ResizeBuffer(10, 10);
        SolidFill(c, kRed), c.FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
      },
      false },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // MakeCanvas has already cleared to 0, so without drawing, the transparent clear has nothing
    // to undo.
    auto canvas = MakeCanvas(10, 10);
    canvas->BeginScene();
    canvas->SetMatrix(IdentityMatrix);
    c.draw(*canvas);
    const std::vector<TvgRect> all { { 0, 0, 10, 10 } };
    canvas->SetClipRects(all);
    if (c.waits) canvas->ClearBeforePaint(all, 0);
    else canvas->ClearRect(all[0], 0);
    // A paint after the clear settles a waiting one; it covers no pixel.
    SolidFill(*canvas, kRed);
    canvas->FillRect({ 20, 20, 30, 30 }, 0, 0, AllCorners, 1);
    canvas->EndScene();
    const std::vector<uint32_t> pixels(canvas->GetBufferBits(), canvas->GetBufferBits() + 100);
    // All 100 pixels must be 0 again.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 100);
  }
}

TEST_F(CanvasTest, InvalidInputDrawsNothingAndLeavesTheCanvasUsable) {
  auto canvas = MakeCanvas(10, 10);
  SolidFill(*canvas, kRed);
  TvgMatrix singular = IdentityMatrix;
  // Zeroing m11 and m21 maps every point to x = 0, so the matrix has no inverse.
  singular.m11 = singular.m21 = 0;
  canvas->SetMatrix(singular);
  canvas->FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
  canvas->SetMatrix(IdentityMatrix);
  canvas->FillRect({ NAN, 0, 10, 10 }, 0, 0, AllCorners, 1);
  canvas->FillRect({ 8, 8, 2, 2 }, 0, 0, AllCorners, 1);  // negative size
  canvas->FillEllipse({ 0, 0, INFINITY, 5 }, 1);
  canvas->DrawLine({ 0, NAN }, { 5, 5 }, 1);
  // Negative and zero font sizes draw no text.
  canvas->GetFont()->SetSize(-4);
  canvas->FillText({ 0, 0, 10, 10 }, { 0, 0, 10, 10 }, u"x", false, 1);
  canvas->GetFont()->SetSize(0);
  canvas->FillText({ 0, 0, 10, 10 }, { 0, 0, 10, 10 }, u"x", false, 1);
  canvas->SetStrokeThickness(0);
  const float zeros[] = { 0, 0 };
  canvas->SetCustomDash(zeros, 0);
  canvas->DrawRect({ 1.5f, 1.5f, 8.5f, 8.5f }, 0, 0, AllCorners, 1);  // dashes of nothing: drawn solid
  TvgBitmap picture(4, 4);
  // The source rectangle from (2,2) to (2,2) is empty, so nothing is drawn.
  canvas->DrawBitmap(picture, { 2, 2, 2, 2 }, { 0, 0, 10, 10 }, 1);  // empty source
  canvas->FillPolygon({}, 1);
  canvas->DrawPolygon({}, 1);
  // No pixel is red: none of the fill calls above drew anything.
  EXPECT_EQ(CountPixels(*canvas, [](TvgColor c) { return c == kRed; }), 0);
  EXPECT_EQ(At(*canvas, 1, 5) >> 24, 0xFFu);  // the solid rectangle outline

  // The canvas still fills normally afterwards.
  canvas->FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 5, 5), kRed);
}

TEST_F(CanvasTest, GradientsOfManyStopsAreDrawn) {
  auto canvas = MakeCanvas(200, 4);
  TvgBrush* fill = canvas->GetFill();
  fill->SetStyle(vgBrushGradient);
  TvgGradientPoints* points = fill->GetGradient()->GetPoints();
  points->Clear();
  // 150 alternating stops, spaced 1/149 apart from 0 to 1.
  for (int i = 0; i < 150; ++i) points->AddPoint(i % 2 ? kRed : kBlue, float(i) / 149);
  fill->GetGradient()->GetStopPosition()->SetPoint({ 1, 0 });
  canvas->FillRect({ 0, 0, 200, 4 }, 0, 0, AllCorners, 1);
  // The stroke takes the same gradient, so the line along row 2 is checked as well as the fill.
  canvas->GetStroke()->Assign(fill);
  canvas->DrawLine({ 0, 2 }, { 200, 2 }, 1);
  // Every pixel lies between two stops, blue at even ones and red at odd
  // ones: its red share is where its centre falls between them.
  for (int x = 0; x < 200; ++x) {
    // Where pixel x's centre falls in stop units. For x = 0, 0.5 / 200 * 149 = 0.3725: between
    // blue stop 0 and red stop 1, so red ≈ 255 * 0.3725 ≈ 95.
    const double stop = (x + 0.5) / 200 * 149;
    const double along = stop - std::floor(stop);
    // From an odd, red stop, red falls as the pixel moves on, so the share is inverted.
    const int red = int(std::lround(255 * (int(stop) % 2 ? 1 - along : along)));
    for (int y : { 0, 2 }) {
      EXPECT_EQ(At(*canvas, x, y) >> 24, 0xFFu) << x << "," << y;
      EXPECT_NEAR(Channel(At(*canvas, x, y), 16), red, 3) << x << "," << y;
      EXPECT_NEAR(Channel(At(*canvas, x, y), 0), 255 - red, 3) << x << "," << y;
    }
  }
}

TEST_F(CanvasTest, AFillGradientHoldsItsEndColoursOutsideItsStops) {
  auto canvas = MakeCanvas(100, 2);
  TvgBrush* fill = canvas->GetFill();
  fill->SetStyle(vgBrushGradient);
  TvgGradientPoints* points = fill->GetGradient()->GetPoints();
  // Red at 0.2 and blue at 0.8 across 100 pixels: pixels up to 19 stay red, from 81 on stay blue,
  // and pixel 50, midway, is near 127 red.
  points->GetPoint(0)->ColorValue = kRed;
  points->GetPoint(0)->SetOffset(0.2f);
  points->GetPoint(1)->ColorValue = kBlue;
  points->GetPoint(1)->SetOffset(0.8f);
  fill->GetGradient()->GetStopPosition()->SetPoint({ 1, 0 });
  canvas->FillRect({ 0, 0, 100, 2 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 5, 0), kRed);
  EXPECT_EQ(At(*canvas, 19, 0), kRed);
  EXPECT_EQ(At(*canvas, 81, 0), kBlue);
  EXPECT_EQ(At(*canvas, 95, 0), kBlue);
  EXPECT_NEAR(Channel(At(*canvas, 50, 0), 16), 127, 4);
}

TEST_F(CanvasTest, VerticalGradientsRepeatFromTheirTopWherePossible) {
  auto canvas = MakeCanvas(50, 70);
  TvgBrush* fill = canvas->GetFill();
  fill->SetStyle(vgBrushGradient);
  // Filling 35 to 60, a height of 25, rewrites both positions. The expected stop minus start is
  // exactly 1, so the gradient spans the rectangle's height once.
  canvas->FillRect({ 0, 35, 50, 60 }, 0, 0, AllCorners, 1);
  EXPECT_FLOAT_EQ(fill->GetGradient()->GetStartPosition()->GetY(), 10.0f / 25);
  EXPECT_FLOAT_EQ(fill->GetGradient()->GetStopPosition()->GetY(), 35.0f / 25);
  // The gradient starts black at the top of the rectangle and runs to white.
  EXPECT_LT(Channel(At(*canvas, 25, 35), 16), 16);
  EXPECT_GT(Channel(At(*canvas, 25, 59), 16), 230);
  // Heights that round to nothing leave the gradient as it is.
  fill->GetGradient()->GetStartPosition()->SetY(0);
  fill->GetGradient()->GetStopPosition()->SetY(1);
  // 62 to 62.3 is under a pixel tall, so the positions set just before stay as they are.
  canvas->FillRect({ 0, 62, 50, 62.3f }, 0, 0, AllCorners, 1);
  EXPECT_EQ(fill->GetGradient()->GetStopPosition()->GetY(), 1);
}

TEST_F(CanvasTest, BitmapBrushesTileMirrorAndStretch) {
  TvgBitmap tile(2, 1);
  tile.SetPixels(0, 0, kRed);
  tile.SetPixels(1, 0, kBlue);
  auto canvas = MakeCanvas(8, 2);
  TvgBrush* fill = canvas->GetFill();
  fill->SetStyle(vgBrushBitmap);
  fill->GetBitmap()->GetBitmap()->Assign(&tile);
  // The 2 by 1 tile repeats unmirrored: even columns are red and odd columns blue.
  canvas->FillRect({ 0, 0, 8, 1 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 2, 0), kRed);
  EXPECT_EQ(At(*canvas, 3, 0), kBlue);
  // vgWrapTileOriginal mirrors every other copy, so columns run red, blue, blue, red, red.
  fill->GetBitmap()->SetWrapMode(vgWrapTileOriginal);
  canvas->FillRect({ 0, 1, 8, 2 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 1, 1), kBlue);
  EXPECT_EQ(At(*canvas, 2, 1), kBlue);  // the mirrored copy
  EXPECT_EQ(At(*canvas, 3, 1), kRed);
  EXPECT_EQ(At(*canvas, 4, 1), kRed);

  auto wide = MakeCanvas(20, 2);
  wide->GetFill()->Assign(fill);
  // Stretched over 20 pixels, the tile's two pixels cover the left and right halves.
  wide->GetFill()->GetBitmap()->SetWrapMode(vgWrapTileStretch);
  wide->FillRect({ 0, 0, 20, 2 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*wide, 1, 0), kRed);
  EXPECT_EQ(At(*wide, 18, 0), kBlue);
}

TEST_F(CanvasTest, DrawBitmapHonoursOpacityScaleAndSpeed) {
  TvgBitmap picture(100, 100);
  picture.Clear(kRed);
  auto canvas = MakeCanvas(30, 10);
  // Opacity 0 draws nothing.
  canvas->DrawBitmap(picture, { 0, 0, 100, 100 }, { 0, 0, 10, 10 }, 0);
  EXPECT_EQ(At(*canvas, 5, 5), 0u);
  canvas->DrawBitmap(picture, { 0, 0, 100, 100 }, { 0, 0, 10, 10 }, 0.5f);
  // Half opacity gives alpha 0x80 for a bitmap, where a half-opacity solid fill gave 0x7F.
  EXPECT_EQ(At(*canvas, 5, 5), 0x80FF0000u);
  canvas->DrawBitmap(picture, { 0, 0, 100, 100 }, { 10, 0, 20, 10 }, 1);  // shrunk ten times
  EXPECT_EQ(At(*canvas, 15, 5), kRed);
  EXPECT_EQ(At(*canvas, 10, 0), kRed);
  // High speed takes the nearest pixel: no blending between the two halves.
  TvgBitmap halves(2, 1);
  halves.SetPixels(0, 0, kRed);
  halves.SetPixels(1, 0, kBlue);
  // The last argument selects the fast path. Columns 20 to 24 take the red source pixel and 25 to
  // 29 the blue one, with no blend at the split.
  canvas->DrawBitmap(halves, { 0, 0, 2, 1 }, { 20, 0, 30, 10 }, 1, true);
  EXPECT_EQ(At(*canvas, 24, 5), kRed);
  EXPECT_EQ(At(*canvas, 25, 5), kBlue);
}

// A narrowed picture is drawn as the whole it stands for would be, pixel for
// pixel, also at a fraction of a pixel, at half opacity and mirrored; axes
// that do not fit the picture draw nothing, and a turned matrix is left to
// the caller.
TEST_F(CanvasTest, ANarrowedPictureIsDrawnAsItsWhole) {
  // Full is the whole picture's size on each axis, Kept() the narrowed bitmap's size, and Source
  // maps a whole column or row to the narrowed one.
  const TNarrowAxis x { 40, 3, 2 }, y { 30, 2, 3 };
  TvgBitmap narrow(x.Kept(), y.Kept());
  // Each kept pixel gets a colour from its column and row, so a pixel drawn from the wrong source
  // shows.
  for (int row = 0; row < y.Kept(); ++row)
    for (int column = 0; column < x.Kept(); ++column)
      narrow.SetPixels(column, row, 0xFF000000u | uint32_t(column * 40) << 16 | uint32_t(row * 40) << 8 | 0x80u);
  TvgBitmap whole(x.Full, y.Full);
  // The whole picture copies, for every one of its pixels, the narrowed pixel that Source names.
  for (int row = 0; row < y.Full; ++row)
    for (int column = 0; column < x.Full; ++column)
      whole.SetPixels(column, row, narrow.GetPixels(x.Source(column), y.Source(row)));
  struct Case {
    const char* Name;
    TvgRect Target;
    float Opacity;
    bool Mirrored;
  };
  const Case cases[] = {
    { "on whole pixels", { 4, 5, 44, 35 }, 1, false },
    { "at a fraction of a pixel", { 4.3f, 5.6f, 44.3f, 35.6f }, 1, false },
    { "at half opacity", { 4.3f, 5.6f, 44.3f, 35.6f }, 0.5f, false },
    { "mirrored", { 4.3f, 5.6f, 44.3f, 35.6f }, 1, true },
  };
  for (const Case& c : cases) {
    auto parts = MakeCanvas(60, 50), reference = MakeCanvas(60, 50);
    TvgMatrix matrix = IdentityMatrix;
    // m11 of -1 and m31 of 60 mirror x across the 60-wide canvas.
    if (c.Mirrored) {
      matrix.m11 = -1;
      matrix.m31 = 60;
    }
    parts->SetMatrix(matrix);
    reference->SetMatrix(matrix);
    // DrawNarrowedBitmap must match a nearest-pixel DrawBitmap of the whole picture, word for word
    // across the buffer.
    EXPECT_TRUE(parts->DrawNarrowedBitmap(narrow, x, y, c.Target, c.Opacity)) << c.Name;
    reference->DrawBitmap(whole, { 0, 0, float(x.Full), float(y.Full) }, c.Target, c.Opacity, true);
    int differing = 0;
    for (int i = 0; i < 60 * 50; ++i) differing += parts->GetBufferBits()[i] != reference->GetBufferBits()[i];
    EXPECT_EQ(differing, 0) << c.Name;
    // More than 900 of the 40 by 30 = 1200 target pixels must be painted, so an empty draw cannot
    // pass by matching an empty reference.
    EXPECT_GT(CountPixels(*parts, [](TvgColor color) { return color != 0; }), 900) << c.Name;
  }
  auto canvas = MakeCanvas(60, 50);
  // These axes return true yet draw nothing, so true does not promise painted pixels.
  EXPECT_TRUE(canvas->DrawNarrowedBitmap(narrow, { 40, 4, 2 }, y, { 4, 5, 44, 35 }, 1)) << "axes of another picture";
  EXPECT_EQ(CountPixels(*canvas, [](TvgColor color) { return color != 0; }), 0);
  TvgMatrix turned = IdentityMatrix;
  // A non-zero m12 turns the matrix, and the call returns false without drawing.
  turned.m12 = 0.1f;
  canvas->SetMatrix(turned);
  EXPECT_FALSE(canvas->DrawNarrowedBitmap(narrow, x, y, { 4, 5, 44, 35 }, 1));
}

// A picture drawn again shows its pixels as they are now, whatever changed
// them since, at full size and shrunk (drawn from a copy made smaller), as a
// brush too; and a picture that took a freed one's place shows its own.
TEST_F(CanvasTest, APictureDrawnAgainShowsItsCurrentPixels) {
  auto canvas = MakeCanvas(10, 10);
  // Draws the whole picture into target and reads the target's top-left pixel.
  const auto drawn = [&](TvgBitmap& picture, TvgRect target) {
    canvas->DrawBitmap(picture, { 0, 0, float(picture.GetWidth()), float(picture.GetHeight()) }, target, 1, false);
    return At(*canvas, int(target.Left), int(target.Top));
  };
  // The fill brush's own picture, changed in place between brushed fills.
  TvgBitmap& brushPicture = *canvas->GetFill()->GetBitmap()->GetBitmap();
  const auto brushed = [&] {
    canvas->GetFill()->SetStyle(vgBrushBitmap);
    canvas->FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
    return At(*canvas, 0, 0);
  };
  struct Change {
    const char* how;
    std::function<void(TvgBitmap&)> apply;
  };
  const Change changes[] = {
    { "SetPixels",
      [](TvgBitmap& b) {
        for (int i = 0; i < 16; ++i) b.SetPixels(i % 4, i / 4, kBlue);
      } },
    { "scan lines written",
      [](TvgBitmap& b) {
        for (int y = 0; y < 4; ++y) std::fill_n(b.GetScanline(y), 4, kBlue);
      } },
    { "Clear", [](TvgBitmap& b) { b.Clear(kBlue); } },
    { "drawn on through its canvas",
      [](TvgBitmap& b) {
        TvgCanvas* own = b.GetCanvas();
        own->BeginScene();
        own->GetFill()->SetStyle(vgBrushSolid);
        own->GetFill()->SetSolidColor(kBlue);
        own->FillRect({ 0, 0, 4, 4 }, 0, 0, AllCorners, 1);
        own->EndScene();
      } },
  };
  for (const Change& change : changes) {
    // Each change is checked at full size and shrunk to a single pixel.
    for (const TvgRect target : { TvgRect { 0, 0, 4, 4 }, TvgRect { 0, 0, 1, 1 } }) {
      // A fresh picture for each target, drawn red before the change so any copy kept from that
      // draw is already made.
      TvgBitmap picture(4, 4);
      picture.Clear(kRed);
      EXPECT_EQ(drawn(picture, target), kRed) << change.how;
      change.apply(picture);
      EXPECT_EQ(drawn(picture, target), kBlue) << change.how << ", drawn at " << target.Right;
    }
    brushPicture.SetSize(4, 4);
    brushPicture.Clear(kRed);
    EXPECT_EQ(brushed(), kRed) << change.how;
    change.apply(brushPicture);
    EXPECT_EQ(brushed(), kBlue) << change.how << " as a brush";
  }
  // Each picture in the same place, made the same way: only its colour tells it from the last.
  alignas(TvgBitmap) std::byte place[sizeof(TvgBitmap)];
  for (TvgColor colour : { kRed, kBlue, kBlack }) {
    // Placement new puts each picture at the same address. The explicit destructor ends its life
    // before the next one is built.
    auto* picture = new (place) TvgBitmap(4, 4);
    picture->Clear(colour);
    // Each picture must show its own colour, not one drawn from an earlier picture at that
    // address.
    EXPECT_EQ(drawn(*picture, { 0, 0, 4, 4 }), colour);
    picture->~TvgBitmap();
  }
}

TEST_F(CanvasTest, ThumbnailsOnABitmapKeepTheAspectRatio) {
  TvgBitmap picture(100, 100);
  picture.Clear(kBlue);
  TvgBitmap target(50, 10);
  target.GetCanvas()->DrawThumbnail(picture, 50, 10);
  EXPECT_EQ(target.GetPixels(49, 9), kBlue);
  auto canvas = MakeCanvas(10, 10);  // not on a bitmap: nothing
  canvas->DrawThumbnail(picture, 10, 10);
  EXPECT_EQ(At(*canvas, 5, 5), 0u);
}

TEST_F(CanvasTest, PathsAreFittedIntoTheirRectangle) {
  TvgPathData path;
  path.MoveTo({ 0, 0 });
  path.LineTo({ 10, 0 });
  path.LineTo({ 10, 10 });
  path.LineTo({ 0, 10 });
  path.ClosePath();
  auto canvas = MakeCanvas(30, 50);
  SolidFill(*canvas, kRed);
  // The 10 by 10 square path is scaled to fill 20 by 40, so (19,39) is inside and (21,10) outside.
  canvas->FillPath(path, { 0, 0, 20, 40 }, 1);
  EXPECT_EQ(At(*canvas, 19, 39), kRed);
  EXPECT_EQ(At(*canvas, 21, 10), 0u);
  EXPECT_TRUE(canvas->PtInPath({ 15, 35 }, { 0, 0, 20, 40 }, path));
  EXPECT_FALSE(canvas->PtInPath({ 25, 35 }, { 0, 0, 20, 40 }, path));
  // An empty path contains no point.
  EXPECT_FALSE(canvas->PtInPath({ 5, 5 }, { 0, 0, 20, 40 }, TvgPathData()));
}

TEST_F(CanvasTest, RectangleSidesDrawOnlyTheChosenSides) {
  auto canvas = MakeCanvas(20, 20);
  canvas->GetStroke()->SetSolidColor(kBlack);
  canvas->SetStrokeThickness(2);
  // Only the top side is drawn. Row 17 of the bottom side and column 2 of the left side stay
  // empty.
  canvas->DrawRectSides({ 2, 2, 18, 18 }, 0, 0, TvgCorners {}, 1, TvgSides { vgSideTop });
  EXPECT_EQ(At(*canvas, 10, 2) >> 24, 0xFFu);
  EXPECT_EQ(At(*canvas, 10, 17), 0u);
  EXPECT_EQ(At(*canvas, 2, 10), 0u);
}

TEST_F(CanvasTest, BufferFlushesStayInsideBothBuffers) {
  auto canvas = MakeCanvas(30, 20);
  canvas->Clear(0xFF010203);
  std::vector<uint32_t> target(40 * 30, 0);
  TvgPixelTarget view { target.data(), 40, 30, 40 };
  // The rectangle widens to whole pixels, 10 to 21 by 5 to 9, which is 11 by 4 = 44 words. They
  // land at the same coordinates in the target, as target[5 * 40 + 10] shows.
  canvas->FlushBufferRect(0, 0, view, { 10.7f, 5.2f, 20.1f, 8.9f });
  int copied = 0;
  for (uint32_t word : target) copied += word != 0;
  EXPECT_EQ(copied, 11 * 4);
  EXPECT_EQ(target[5 * 40 + 10], 0xFF010203u);
  // Widened past every edge, and offset past the target's edge: cut, not overrun.
  std::fill(target.begin(), target.end(), 0);
  // With the canvas placed at (25, 20) in the 40 by 30 target, only 15 columns and 10 rows fit, so
  // 150 words are copied.
  canvas->FlushBufferRect(25, 20, view, { -50, -50, 500, 500 });
  copied = 0;
  for (uint32_t word : target) copied += word != 0;
  EXPECT_EQ(copied, 15 * 10);

  // A size of 0 is raised to 1.
  canvas->ResizeBuffer(0, 0);
  EXPECT_EQ(canvas->GetWidth(), 1);
  canvas->Clear(0xFF0000FF);
  // Resizing to the current 1 by 1 keeps the blue pixel. Opaque blue looks the same premultiplied
  // and straight.
  canvas->ResizeBuffer(1, 1);
  EXPECT_EQ(canvas->GetBufferBits()[0], 0xFF0000FFu);
}

TEST_F(CanvasTest, ABitmapTakesTheBufferedPictureStraight) {
  auto canvas = MakeCanvas(6, 4);
  SolidFill(*canvas, 0x80FF0000);
  canvas->FillRect({ 0, 0, 3, 4 }, 0, 0, AllCorners, 1);
  TvgBitmap bitmap(1, 1);
  // Assigning a canvas copies its buffer, unpremultiplied, so half-transparent red reads back as
  // set.
  bitmap.Assign(canvas.get());
  EXPECT_EQ(bitmap.GetWidth(), 6);
  EXPECT_EQ(bitmap.GetPixels(1, 1), 0x80FF0000u);
  EXPECT_EQ(bitmap.GetPixels(4, 1), 0u);
  platform::TMemoryStream png;
  // The canvas's saved encoding reads back through the bitmap stream constructor with straight
  // pixels too.
  canvas->SaveToStream(png);
  png.SetPosition(0);
  TvgBitmap saved(png);
  EXPECT_EQ(saved.GetPixels(1, 1), 0x80FF0000u);
}

TEST_F(CanvasTest, ResourceBrushesPaintTheirTargetAndCyclesPaintNothing) {
  testing_support::TBrushResourceHolder accent(nullptr);
  accent.SetResourceName(u"canvas-accent");
  accent.Brush.SetSolidColor(kBlue);
  auto canvas = MakeCanvas(4, 4);
  canvas->GetFill()->SetStyle(vgBrushResource);
  canvas->GetFill()->GetResource()->SetResourceName(u"canvas-accent");
  // The fill resolves "canvas-accent" to the holder's blue brush.
  canvas->FillRect({ 0, 0, 2, 4 }, 0, 0, AllCorners, 1);
  EXPECT_EQ(At(*canvas, 0, 0), kBlue);

  testing_support::TBrushResourceHolder loop(nullptr);
  loop.SetResourceName(u"canvas-loop");
  loop.Brush.SetStyle(vgBrushResource);
  loop.Brush.GetResource()->SetResourceName(u"canvas-loop");
  canvas->GetFill()->SetStyle(vgBrushResource);
  // Clears the resource found earlier before naming the looping one.
  canvas->GetFill()->GetResource()->SetResource(nullptr);
  canvas->GetFill()->GetResource()->SetResourceName(u"canvas-loop");
  canvas->FillRect({ 2, 0, 4, 4 }, 0, 0, AllCorners, 1);
  // The self-referring resource paints nothing, and the fill returns.
  EXPECT_EQ(At(*canvas, 3, 0), 0u);
}

// A visual painter that paints the visual's fill colour, and tries to paint
// the same visual again through the canvas's own visual fill.
int g_visualPaints = 0;

// Puts a painter in the place of the toolkit's for the scope.
class ScopedVisualPainter {
 public:
  // The member initialiser has already saved the previous vgVisualPainter, since members are
  // initialised before the constructor body runs.
  explicit ScopedVisualPainter(TvgVisualPainter painter) { vgVisualPainter = painter; }
  ~ScopedVisualPainter() { vgVisualPainter = m_saved; }
  ScopedVisualPainter(const ScopedVisualPainter&) = delete;
  ScopedVisualPainter& operator=(const ScopedVisualPainter&) = delete;

 private:
  TvgVisualPainter m_saved { vgVisualPainter };
};

// Counts the call, fills once more through the canvas's visual fill while inside the paint, then
// fills red and puts the caller's fill back.
void PaintVisualForTest(TvgObject& visual, TvgCanvas& canvas, const TvgRect& rect, float opacity) {
  ++g_visualPaints;
  TvgBrush saved(vgBrushSolid, 0);
  // A copy of the fill, needed because the red fill below replaces the brush the caller is still
  // using.
  saved.Assign(canvas.GetFill());
  canvas.FillRect(rect, 0, 0, AllCorners, opacity);  // the fill is still the visual brush: nested
  canvas.GetFill()->SetStyle(vgBrushSolid);
  canvas.GetFill()->SetSolidColor(kRed);
  canvas.FillRect(rect, 0, 0, AllCorners, opacity);
  canvas.GetFill()->Assign(&saved);
}

TEST_F(CanvasTest, VisualBrushesPaintTheirObjectOnceWithoutRecursing) {
  testing_support::TDrawingHolder visual(nullptr);
  auto canvas = MakeCanvas(10, 10);
  canvas->GetFill()->SetStyle(vgBrushVisual);
  canvas->GetFill()->GetVisual()->SetVisualObject(&visual);
  {
    const ScopedVisualPainter none(nullptr);
    canvas->FillRect({ 0, 0, 5, 5 }, 0, 0, AllCorners, 1);
  }
  EXPECT_EQ(At(*canvas, 2, 2), 0u);  // no painter: nothing

  g_visualPaints = 0;
  {
    const ScopedVisualPainter painter(PaintVisualForTest);
    canvas->FillRect({ 0, 0, 5, 5 }, 0, 0, AllCorners, 1);
  }
  // One call only: the fill made inside the painter did not call it again.
  EXPECT_EQ(g_visualPaints, 1);
  EXPECT_EQ(At(*canvas, 2, 2), kRed);
  EXPECT_EQ(At(*canvas, 7, 7), 0u);  // clipped to the rectangle
}

// Counts the call, then throws.
void ThrowFromVisualPainter(TvgObject&, TvgCanvas&, const TvgRect&, float) {
  ++g_visualPaints;
  throw std::runtime_error("painter failed");
}

// A painter that throws leaves no visual marked in paint and no depth behind:
// each later fill calls it again, beyond the depth limit.
TEST_F(CanvasTest, AThrowingVisualPainterLeavesTheCanvasFreeToPaintAgain) {
  testing_support::TDrawingHolder visual(nullptr);
  auto canvas = MakeCanvas(10, 10);
  canvas->GetFill()->SetStyle(vgBrushVisual);
  canvas->GetFill()->GetVisual()->SetVisualObject(&visual);
  const ScopedVisualPainter painter(ThrowFromVisualPainter);
  g_visualPaints = 0;
  constexpr int kFills = 20;  // more than visual brushes may nest
  for (int i = 0; i < kFills; ++i)
    EXPECT_THROW(canvas->FillRect({ 0, 0, 5, 5 }, 0, 0, AllCorners, 1), std::runtime_error);
  // Every one of the 20 fills reached the painter.
  EXPECT_EQ(g_visualPaints, kFills);
}

// --- Text -----------------------------------------------------------------

TEST_F(CanvasTest, TextMeasuresFollowItsContent) {
  auto canvas = MakeCanvas(10, 10);
  canvas->GetFont()->SetFamily(u"DejaVu Sans");
  canvas->GetFont()->SetSize(12);
  EXPECT_EQ(canvas->TextWidth(u""), 0);
  EXPECT_GT(canvas->TextWidth(u"Installation"), canvas->TextWidth(u"Install"));
  // Trailing spaces add to the width.
  EXPECT_GT(canvas->TextWidth(u"Install  "), canvas->TextWidth(u"Install"));
  TvgRect wrapped { 0, 0, 40, 1000 };
  // Wrapped in a 40-wide box, the three words take several lines, more than twice the height of
  // the one-line measure. That one line overflows the width of 40.
  canvas->MeasureText(wrapped, wrapped, u"one two three", true, vgTextAlignNear, vgTextAlignNear);
  TvgRect single { 0, 0, 40, 1000 };
  canvas->MeasureText(single, single, u"one two three", false, vgTextAlignNear, vgTextAlignNear);
  EXPECT_GT(vgRectHeight(wrapped), 2 * vgRectHeight(single));
  EXPECT_GT(vgRectWidth(single), 40);
  // Without wrap, the centred text is measured around the left edge.
  TvgRect centred { 100, 0, 300, 20 };
  canvas->MeasureText(centred, centred, u"abc", false, vgTextAlignCenter, vgTextAlignCenter);
  EXPECT_NEAR((centred.Left + centred.Right) / 2, 100, 0.01);
}

// The face of the family named has the character, or Pango draws it in
// another face: a family that is not installed is the generic sans-serif's.
TEST_F(CanvasTest, TheFontTellsWhichCharactersItsOwnFaceHas) {
  auto canvas = MakeCanvas(10, 10);
  struct Case {
    const char16_t* Family;
    char32_t Character;
    bool Has;
  };
  const Case cases[] = {
    { u"DejaVu Sans", U'a', true },       { u"DejaVu Sans", U'\u0416', true },  // Cyrillic Zhe
    { u"DejaVu Sans", U'\u0378', false },                                       // unassigned in the Greek block
    { u"DejaVu Sans", U'\u4E2D', false },                                       // a Han ideograph no DejaVu face has
    { u"No Such Family", U'a', true },
  };
  for (const Case& test : cases) {
    canvas->GetFont()->SetFamily(test.Family);
    EXPECT_EQ(canvas->FontHasCharacter(test.Character), test.Has) << uint32_t(test.Character);
  }
}

TEST_F(CanvasTest, OpaqueTextIsDrawnAtAlmostFullAlpha) {
  auto canvas = MakeCanvas(60, 30);
  canvas->GetFont()->SetFamily(u"DejaVu Sans");
  canvas->GetFont()->SetSize(20);
  SolidFill(*canvas, kBlack);
  canvas->FillText({ 0, 0, 60, 30 }, { 0, 0, 60, 30 }, u"HH", false, 1, vgTextAlignNear, vgTextAlignNear);
  int strongest = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) strongest = std::max(strongest, int(At(*canvas, x, y) >> 24));
  // Opaque black text peaks at alpha 0xFC, not 0xFF. At half opacity the peak is within 1 of 0x7F.
  EXPECT_EQ(strongest, 0xFC);
  canvas->Clear(0);
  canvas->FillText({ 0, 0, 60, 30 }, { 0, 0, 60, 30 }, u"HH", false, 0.5f, vgTextAlignNear, vgTextAlignNear);
  strongest = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) strongest = std::max(strongest, int(At(*canvas, x, y) >> 24));
  EXPECT_NEAR(strongest, 0x7F, 1);
}

TEST_F(CanvasTest, TextOutlinesBecomePathsWithALineAfterEachCurve) {
  auto canvas = MakeCanvas(40, 40);
  canvas->GetFont()->SetFamily(u"DejaVu Sans");
  canvas->GetFont()->SetSize(30);
  TvgPathData path;
  ASSERT_TRUE(canvas->TextToPath(path, { 0, 0, 40, 40 }, u"O", false, vgTextAlignNear, vgTextAlignNear));
  const auto& points = path.Points();
  int curves = 0;
  // Every curve-to group must be followed by a line-to to the curve's own end point.
  for (size_t i = 0; i + 3 < points.size(); ++i)
    if (points[i].Kind == vgPathPointCurveTo) {
      ++curves;
      EXPECT_EQ(points[i + 3].Kind, vgPathPointLineTo);
      EXPECT_EQ(points[i + 3].Point, points[i + 2].Point);
      // Together with the loop's ++i, this steps past the three curve points and the line-to.
      i += 3;
    }
  EXPECT_GT(curves, 4);
  SolidFill(*canvas, kBlack);
  // Filling the path into its own bounds keeps its size. More than 50 black pixels show that the
  // outline fills.
  canvas->FillPath(path, path.GetBounds(), 1);
  EXPECT_GT(CountPixels(*canvas, [](TvgColor c) { return c == kBlack; }), 50);
  // A family without the style has no outline for it.
  canvas->GetFont()->SetFamily(u"DejaVu Serif");
  EXPECT_FALSE(canvas->TextToPath(path, { 0, 0, 40, 40 }, u"O", false));
  // Empty text has no outline either.
  EXPECT_FALSE(canvas->TextToPath(path, { 0, 0, 40, 40 }, u"", false));
  // A missing family is outlined in the family that stands for sans-serif.
  canvas->GetFont()->SetFamily(u"No Such Family");
  EXPECT_TRUE(canvas->TextToPath(path, { 0, 0, 40, 40 }, u"O", false));
}

TEST_F(CanvasTest, FontsLoadFromThePositionOfAStream) {
  std::ifstream in(testing_support::DejaVuFontFile("DejaVuSansMono-Bold.ttf"), std::ios::binary);
  std::vector<uint8_t> font { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
  platform::TMemoryStream stream;
  // Six bytes come before the font, and the position is set to 6, so the load must read from where
  // the stream stands.
  stream.WriteBuffer("prefix", 6);
  stream.WriteBytes(font);
  stream.SetPosition(6);
  auto canvas = MakeCanvas(10, 10);
  EXPECT_TRUE(canvas->LoadFontFromStream(stream));
  // The face loaded from the stream serves the family and bold style asked for.
  canvas->GetFont()->SetFamily(u"DejaVu Sans Mono");
  canvas->GetFont()->SetStyle(vgFontBold);
  TvgPathData path;
  EXPECT_TRUE(canvas->TextToPath(path, { 0, 0, 40, 40 }, u"M", false));
  platform::TMemoryStream garbage(std::vector<uint8_t>(64, 1));
  // 64 bytes of 1 are no font, and loading returns false.
  EXPECT_FALSE(canvas->LoadFontFromStream(garbage));
}

// --- Whole pictures against references ----------------------------------------

TEST_F(CanvasTest, AButtonLooksAsItDid) {
  TvgBitmap picture(120, 40);
  TvgCanvas& canvas = *picture.GetCanvas();
  TvgBrush* fill = canvas.GetFill();
  fill->SetStyle(vgBrushGradient);
  fill->GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFFFFFFFF;
  fill->GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFF9FB8D0;
  canvas.FillRect({ 4, 4, 116, 36 }, 6, 6, AllCorners, 1);
  canvas.GetStroke()->SetSolidColor(0xFF40607F);
  canvas.SetStrokeThickness(1);
  // Edges on half pixels put the 1-pixel stroke exactly on pixel rows and columns.
  canvas.DrawRect({ 4.5f, 4.5f, 115.5f, 35.5f }, 6, 6, AllCorners, 1);
  canvas.GetFont()->SetFamily(u"DejaVu Sans");
  canvas.GetFont()->SetSize(12);
  SolidFill(canvas, 0xFF102030);
  canvas.FillText({ 4, 4, 116, 36 }, { 4, 4, 116, 36 }, u"Next", false, 1);
  TvgPathData check;
  check.MoveTo({ 0, 5 });
  check.LineTo({ 4, 9 });
  check.LineTo({ 12, 0 });
  canvas.GetStroke()->SetSolidColor(0xFF2A7A2A);
  canvas.SetStrokeThickness(2);
  canvas.DrawPath(check, { 12, 15, 24, 24 }, 1);
  // Tolerance 2 per channel allows small rendering differences, and with allowedPixels left at 0
  // no pixel may exceed it.
  std::string mismatch = testing_support::CompareWithReference(picture, "button", 2);
  EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST_F(CanvasTest, ShapesLookAsTheyDid) {
  TvgBitmap picture(120, 60);
  TvgCanvas& canvas = *picture.GetCanvas();
  TvgBrush* fill = canvas.GetFill();
  fill->SetStyle(vgBrushGradient);
  fill->GetGradient()->SetStyle(vgRadialGradient);
  fill->GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFF003366;
  fill->GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFFFFCC00;
  canvas.FillEllipse({ 0, 0, 60, 60 }, 1);
  canvas.GetStroke()->SetSolidColor(0xFF000000);
  canvas.SetStrokeThickness(2);
  canvas.SetStrokeDash(vgDashDash);
  canvas.SetStrokeCap(vgCapRound);
  canvas.DrawRect({ 64, 4, 116, 56 }, 0, 0, AllCorners, 1);
  canvas.SetStrokeDash(vgDashSolid);
  canvas.DrawArc({ 90, 30 }, { 16, 16 }, 0, 270, 1);
  std::string mismatch = testing_support::CompareWithReference(picture, "shapes", 2);
  EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// Sets an environment variable, or removes it, for one scope.
class TScopedVariable {
 public:
  // Keeps the previous value, if the variable had one, before setting or removing it.
  TScopedVariable(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Restores the previous value, or removes the variable if it had none.
  ~TScopedVariable() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

 private:
  const char* m_name;
  // Empty when the variable did not exist before.
  std::optional<std::string> m_old;
};

TEST_F(CanvasTest, RewritingAReferenceIsNoPass) {
  testing_support::TempFolder folder;
  TvgBitmap picture(8, 8);
  picture.Clear(kRed);
  {
    const TScopedVariable update("DBI_UPDATE_REFERENCES", "1");
    // With the variable set to "1", the comparison writes red.png into the folder and still
    // returns a message, one that holds "rewritten".
    const std::string rewritten = testing_support::CompareWithReference(picture, folder.Path(), "red", 0);
    EXPECT_NE(rewritten.find("rewritten"), std::string::npos) << rewritten;
  }
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "red.png"));

  // Without the variable the new reference is what pictures are compared with.
  const TScopedVariable compare("DBI_UPDATE_REFERENCES", nullptr);
  EXPECT_EQ(testing_support::CompareWithReference(picture, folder.Path(), "red", 0), "");
  picture.Clear(kBlue);
  // Blue against the red reference gives a non-empty message.
  EXPECT_NE(testing_support::CompareWithReference(picture, folder.Path(), "red", 0), "");
}

}  // namespace
}  // namespace scene
