/*
 * Checks the text, image, path and paint box shapes by painting each one into a PaintScene window
 * and reading its pixels back. InkIn and InkedRows treat any pixel that is not white as ink. Each
 * fixture adds its one shape at window point (10, 10), so its At helper adds 10 to each local
 * coordinate. Tests that change a shape read the pixels right after the setter, or after Pump
 * where the change only shows on a later paint.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/core/ObjectVariants.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgPaintBox.h"
#include "scene/shapes/TvgPath.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/shapes/ShapeFixtures.h"

namespace scene::testing {
namespace {

// The colour of the margin corners in the margins test.
constexpr TvgColor kGreen = 0xFF00FF00;

// The pixels of the window's rectangle [left, right) x [top, bottom) that are not white.
int InkIn(PaintScene& scene, int left, int top, int right, int bottom) {
  // Each comparison adds 1 for a pixel that is not white and 0 for a white one.
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) ink += scene.Pixel(x, y) != kWhite;
  return ink;
}

// The rows of the window's column x, between top and bottom, that are not white.
std::vector<int> InkedRows(PaintScene& scene, int x, int top, int bottom) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y)
    if (scene.Pixel(x, y) != kWhite) rows.push_back(y);
  return rows;
}

// ---- text ----

struct TextScene : PaintScene {
  // The Pump makes the first paint happen before any test reads pixels.
  TextScene() {
    Text = Add<TvgText>(10, 10, 120, 40);
    Text->SetText(u"Hello");
    Pump();
  }
  // The text's extent measured as AdjustSize does.
  TvgRect Measured(bool wordWrap) {
    // Copies the text's font into the scene's canvas, then lets MeasureText shrink r in place.
    // Without wrapping, a width of 1000 leaves the line unbroken.
    TvgCanvas& canvas = *Scene->GetCanvas();
    canvas.GetFont()->Assign(Text->GetFont());
    TvgRect r { 0, 0, wordWrap ? Text->GetWidth() : 1000, 1000 };
    canvas.MeasureText(r, r, Text->GetText(), wordWrap, vgTextAlignNear, vgTextAlignNear);
    return r;
  }
  TvgText* Text;
};

TEST(Text, PaintsItsStringInsideItsRectangleOnly) {
  TextScene scene;
  // The object covers window pixels 10 to 129 across and 10 to 49 down.
  EXPECT_GT(InkIn(scene, 10, 10, 130, 50), 20);
  EXPECT_EQ(InkIn(scene, 0, 50, 160, 120), 0);
  EXPECT_EQ(InkIn(scene, 130, 0, 160, 120), 0);
}

TEST(Text, TheSameTextDoesNotRepaintAndANewOneKeepsTheSizeWithoutAutoSize) {
  TextScene scene;
  const int draws = scene.Scene->GetDrawCount();
  scene.Text->SetText(u"Hello");
  scene.Pump();
  EXPECT_EQ(scene.Scene->GetDrawCount(), draws);
  scene.Text->SetText(u"A much longer greeting than before");
  scene.Pump();
  // Setting the same string caused no paint; a new string causes exactly one.
  EXPECT_EQ(scene.Scene->GetDrawCount(), draws + 1);
  EXPECT_EQ(scene.Text->GetWidth(), 120);
  EXPECT_EQ(scene.Text->GetHeight(), 40);
}

TEST(Text, AutoSizeTakesTheMeasuredWidthAndOnlyAnAlignedHeight) {
  TextScene scene;
  scene.Text->SetWordWrap(false);
  scene.Text->SetAutoSize(true);
  const TvgRect measured = scene.Measured(false);
  // The width is half the font size plus the measured right edge.
  EXPECT_FLOAT_EQ(scene.Text->GetWidth(), scene.Text->GetFont()->GetSize() / 2 + measured.Right);
  EXPECT_EQ(scene.Text->GetHeight(), 40) << "a vertically centred text keeps its height";

  // Once aligned to the top, the height follows the measured bottom as well.
  scene.Text->SetVertTextAlign(vgTextAlignNear);
  scene.Text->SetText(u"Hello again");
  EXPECT_FLOAT_EQ(scene.Text->GetWidth(), scene.Text->GetFont()->GetSize() / 2 + scene.Measured(false).Right);
  EXPECT_FLOAT_EQ(scene.Text->GetHeight(), scene.Measured(false).Bottom);

  const float width = scene.Text->GetWidth();
  scene.Text->GetFont()->SetSize(22);
  EXPECT_GT(scene.Text->GetWidth(), width * 1.5f) << "a font change resizes";
  scene.Text->SetText(u"");
  // The empty text leaves the width set for size 22, which is still wider than before.
  EXPECT_GT(scene.Text->GetWidth(), width) << "an empty text never resizes";
}

TEST(Text, StretchSwitchesAutoSizeOffAndFillsTheObject) {
  TextScene scene;
  scene.Text->SetAutoSize(true);
  scene.Text->SetStretch(true);
  EXPECT_FALSE(scene.Text->GetAutoSize());
  scene.Text->SetBounds(10, 10, 120, 90);
  scene.Text->SetText(u"HI");
  // Ink from near the top to near the bottom of the 90-unit object.
  int first = 120, last = 0;
  // Finds the first and last inked rows over the object's columns. Stretched, the ink must reach
  // from above row 35 to below row 75 of the object placed at rows 10 to 99.
  for (int x = 10; x < 130; ++x)
    for (int y : InkedRows(scene, x, 0, 120)) first = std::min(first, y), last = std::max(last, y);
  EXPECT_LT(first, 10 + 25);
  EXPECT_GT(last, 10 + 65);
}

TEST(Text, EllipsisCutsALongLineWhereItStillFits) {
  TextScene scene;
  TvgCanvas& canvas = *scene.Scene->GetCanvas();
  const UnicodeString longLine = u"C:\\Program Files\\Pelvorin\\CAD Talvora PRO of the design office";
  // Measures one unwrapped line in the text's own font.
  const auto width = [&](const UnicodeString& text) {
    canvas.GetFont()->Assign(scene.Text->GetFont());
    TvgRect r { 0, 0, 1000, 1000 };
    canvas.MeasureText(r, r, text, false, vgTextAlignNear, vgTextAlignNear);
    return vgRectWidth(r);
  };
  scene.Text->SetText(longLine);
  EXPECT_EQ(scene.Text->ShownText(canvas), longLine) << "wrapped, nothing is cut";
  scene.Text->SetWordWrap(false);
  EXPECT_EQ(scene.Text->ShownText(canvas), longLine) << "without Ellipsis, nothing is cut";
  scene.Text->SetEllipsis(true);
  const UnicodeString shown = scene.Text->ShownText(canvas);
  // The cut text ends in U+2026, the horizontal ellipsis.
  ASSERT_TRUE(shown.ends_with(u"\u2026")) << platform::Utf16ToUtf8(shown);
  const UnicodeString kept = shown.substr(0, shown.size() - 1);
  EXPECT_TRUE(longLine.starts_with(kept));
  EXPECT_LE(width(shown), 120);
  // Moves past blanks so the next non-blank character is the one added. If kept ends just before a
  // space, next passes it and the probe adds the following letter.
  size_t next = kept.size() + 1;
  while (longLine[next - 1] == u' ') ++next;  // blanks before the mark are dropped
  EXPECT_GT(width(longLine.substr(0, next) + u"\u2026"), 120) << "one character more would not fit";
  scene.Pump();
  // No ink to the right of or below the 120 x 40 object.
  EXPECT_EQ(InkIn(scene, 130, 0, 160, 120), 0);
  EXPECT_EQ(InkIn(scene, 0, 50, 160, 120), 0);

  scene.Text->SetText(u"Short");
  EXPECT_EQ(scene.Text->ShownText(canvas), u"Short");
  // Cut between the halves of a surrogate pair, the pair goes whole.
  UnicodeString faces;
  // 20 surrogate pairs, 40 code units.
  for (int i = 0; i < 20; ++i) faces += u"\xD83D\xDE00";
  scene.Text->SetText(faces);
  const UnicodeString pairs = scene.Text->ShownText(canvas);
  ASSERT_TRUE(pairs.ends_with(u"\u2026"));
  // An odd count of units before the mark would mean a pair was split.
  EXPECT_EQ((pairs.size() - 1) % 2, 0u) << "whole pairs only";
}

TEST(Text, CarriesItsTextAsData) {
  TvgText text(nullptr);
  text.SetData(Variant(u"bound"));
  EXPECT_EQ(text.GetText(), u"bound");
  EXPECT_EQ(text.GetData().AsString(), u"bound");
  // A text defaults to an opaque black fill and no stroke.
  EXPECT_EQ(text.GetFill()->GetSolidColor(), 0xFF000000u);
  EXPECT_EQ(text.GetStroke()->GetStyle(), vgBrushNone);
}

// ---- image ----

struct ImageScene : PaintScene {
  // A 20 x 20 red picture in a 100 x 45 object.
  ImageScene() {
    Image = Add<TvgImage>(10, 10, 100, 45);
    auto picture = SolidBitmap(20, 20, kRed);
    Image->SetBitmap(picture.get());
  }
  // The pixel of the image's local point.
  uint32_t At(int x, int y) { return Pixel(10 + x, 10 + y); }
  TvgImage* Image;
};

// In Fit mode the 20 x 20 picture sits (100 - 20) / 2 = 40 from the left and keeps its size.
TEST(Image, WrapModesPlaceThePicture) {
  struct Case {
    TvgImageWrap Mode;
    TvgRect Drawn;  // local, right and bottom outside
  };
  // Fit never enlarges: centred, the offsets rounded (12.5 to 12).
  const Case cases[] = {
    { vgImageFit, { 40, 12, 60, 32 } },
    { vgImageStretch, { 0, 0, 100, 45 } },
    { vgImageOriginal, { 0, 0, 20, 20 } },
  };
  for (const Case& c : cases) {
    ImageScene scene;
    scene.Image->SetWrapMode(c.Mode);
    // The two inside corners must be red and the pixels just past the right, bottom, left and top
    // edges white; a picture touching the object's left or top edge has no outer pixel to test
    // there.
    const int l = int(c.Drawn.Left), t = int(c.Drawn.Top), r = int(c.Drawn.Right), b = int(c.Drawn.Bottom);
    EXPECT_EQ(scene.At(l, t), kRed) << int(c.Mode);
    EXPECT_EQ(scene.At(r - 1, b - 1), kRed) << int(c.Mode);
    EXPECT_EQ(scene.Pixel(10 + r, 10 + b - 1), kWhite) << int(c.Mode);
    EXPECT_EQ(scene.Pixel(10 + l, 10 + b), kWhite) << int(c.Mode);
    if (l > 0) EXPECT_EQ(scene.At(l - 1, t), kWhite) << int(c.Mode);
    if (t > 0) EXPECT_EQ(scene.At(l, t - 1), kWhite) << int(c.Mode);
  }
}

// The picture's left half is red and its right half blue. Local x 85 falls at 85 mod 20 = 5 of a
// tile (red) and x 95 at 15 (blue); x 100 and y 45 lie outside the object.
TEST(Image, TilesRepeatThePictureUnscaledAndClipToTheObject) {
  ImageScene scene;
  auto picture = SolidBitmap(20, 20, kRed);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) picture->SetPixels(x, y, kBlue);
  scene.Image->SetBitmap(picture.get());
  scene.Image->SetWrapMode(vgImageTile);
  EXPECT_EQ(scene.At(85, 5), kRed);
  EXPECT_EQ(scene.At(95, 44), kBlue);
  EXPECT_EQ(scene.At(5, 25), kRed);
  EXPECT_EQ(scene.At(100, 5), kWhite);
  EXPECT_EQ(scene.At(95, 45), kWhite);
}

// The pattern stays aligned to the object's origin, so a pixel is red when x + y is even: (99, 59)
// gives 158, red, and (50, 31) gives 81, blue.
TEST(Image, ManyTilesOfATinyPictureLieAsOnePatternFromTheOrigin) {
  ImageScene scene;
  auto checker = SolidBitmap(2, 2, kRed);
  checker->SetPixels(1, 0, kBlue);
  checker->SetPixels(0, 1, kBlue);
  scene.Image->SetBitmap(checker.get());
  scene.Image->SetWrapMode(vgImageTile);
  scene.Image->SetBounds(10, 10, 100, 60);  // 51 x 31 tiles
  for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 98, 58 }, std::pair { 99, 59 } })
    EXPECT_EQ(scene.At(x, y), kRed) << x << "," << y;
  for (const auto& [x, y] : { std::pair { 1, 0 }, std::pair { 0, 1 }, std::pair { 99, 58 }, std::pair { 50, 31 } })
    EXPECT_EQ(scene.At(x, y), kBlue) << x << "," << y;
  EXPECT_EQ(scene.At(100, 5), kWhite);
  EXPECT_EQ(scene.At(5, 60), kWhite);
  // The canvas's fill bitmap is 1 wide, not the 2 of the picture.
  EXPECT_EQ(scene.Scene->GetCanvas()->GetFill()->GetBitmap()->GetBitmap()->GetWidth(), 1)
      << "the canvas keeps no copy of the picture";
}

// The 5 x 5 green corners of the picture keep their size at the object's corners (0-4 and 95-99
// across, 0-4 and 35-39 down) while the red middle stretches between them.
TEST(Image, MarginsKeepTheCornersAndStretchTheRest) {
  ImageScene scene;
  auto picture = SolidBitmap(20, 20, kRed);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if ((x < 5 || x >= 15) && (y < 5 || y >= 15)) picture->SetPixels(x, y, kGreen);
  scene.Image->SetBitmap(picture.get());
  scene.Image->SetBounds(10, 10, 100, 40);
  scene.Image->GetBitmapMargins()->SetRect({ 5, 5, 5, 5 });
  struct Probe {
    int X, Y;
    TvgColor Colour;
  };
  for (const Probe& p : { Probe { 0, 0, kGreen }, Probe { 4, 4, kGreen }, Probe { 5, 5, kRed }, Probe { 50, 2, kRed },
                          Probe { 95, 35, kGreen }, Probe { 94, 34, kRed }, Probe { 99, 0, kGreen },
                          Probe { 0, 39, kGreen }, Probe { 50, 20, kRed }, Probe { 100, 20, kWhite } })
    EXPECT_EQ(scene.At(p.X, p.Y), p.Colour) << p.X << "," << p.Y;
}

TEST(Image, TakesAPictureOrAFileNameAsData) {
  ImageScene scene;
  auto blue = SolidBitmap(4, 3, kBlue);
  scene.Image->SetData(ObjectToVariant(blue.get()));
  EXPECT_EQ(scene.Image->GetBitmap()->GetWidth(), 4);
  EXPECT_EQ(VariantToObject(scene.Image->GetData()), scene.Image->GetBitmap());

  // The file is removed right after SetData, so the picture is read when the data is set.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "shapes-image-data.png";
  auto green = SolidBitmap(7, 5, kGreen);
  ASSERT_TRUE(green->SaveToFile(platform::Utf8ToUtf16(file.string())));
  scene.Image->SetData(Variant(platform::Utf8ToUtf16(file.string())));
  std::filesystem::remove(file);
  EXPECT_EQ(scene.Image->GetBitmap()->GetWidth(), 7);
  EXPECT_EQ(scene.Image->GetBitmap()->GetPixels(3, 3), kGreen);
}

TEST(Image, TileCountsFollowTheExtentUpToTheirLimit) {
  // 100 over 20 gives 6 and 45 over 20 gives 3, one more than the whole tiles that fit. Huge
  // extents stop at the limit, and negative ones give 0.
  EXPECT_EQ(TileCount(100, 20, 4096), 6);
  EXPECT_EQ(TileCount(45, 20, 4096), 3);
  EXPECT_EQ(TileCount(1e9f, 1, 4096), 4096);
  EXPECT_EQ(TileCount(-1e9f, 1, 4096), 0);
}

// ---- path ----

struct PathScene : PaintScene {
  // Places a path of the given size at (10, 10), 40 x 30 unless told otherwise.
  explicit PathScene(const char* data, TvgPathWrap mode, float width = 40, float height = 30) {
    Path = Add<TvgPath>(10, 10, width, height);
    Path->GetPathData()->SetPathString(data);
    Path->SetWrapMode(mode);
  }
  uint32_t At(int x, int y) { return Pixel(10 + x, 10 + y); }
  TvgPath* Path;
};

TEST(Path, StretchFillsTheShapeRectangleInsideItsOutline) {
  PathScene scene("M 0,0 L 10,0 L 10,10 L 0,10 Z", vgPathStretch);
  Paint(*scene.Path, kRed, kBlue, 2);
  // Drawn into (1, 1, 39, 29): the outline covers 0..2 and 38..40.
  EXPECT_EQ(scene.At(0, 15), kBlue);
  // With kRed and kBlue given to Paint, the inside is red and the outline blue.
  EXPECT_EQ(scene.At(2, 15), kRed);
  EXPECT_EQ(scene.At(39, 15), kBlue);
  EXPECT_EQ(scene.At(20, 29), kBlue);
  EXPECT_EQ(scene.At(20, 15), kRed);
  EXPECT_EQ(scene.At(40, 15), kWhite);
}

// A line of zero height stays one pixel row thick. Fit centres it in the 40-high object, at row 10
// + 20; the other modes keep its y of 5.
TEST(Path, AFlatPathIsNeitherScaledNorRepeatedAcrossItsFlatAxis) {
  struct Case {
    const char* Data;
    TvgPathWrap Mode;
    int Row;  // the one window row with ink in column 30
  };
  const Case cases[] = {
    { "M 0,5 L 40,5", vgPathStretch, 10 + 5 },
    { "M 0,5 L 40,5", vgPathTile, 10 + 5 },
    { "M 0,5 L 40,5", vgPathOriginal, 10 + 5 },
    { "M 0,5 L 40,5", vgPathFit, 10 + 20 },
  };
  for (const Case& c : cases) {
    PathScene scene(c.Data, c.Mode, 40, 40);
    Paint(*scene.Path, kRed, kBlue, 1);
    EXPECT_EQ(InkedRows(scene, 10 + 30, 0, 120), std::vector<int> { c.Row }) << int(c.Mode);
  }
  // A vertical line likewise covers a single column, and a path of one point paints nothing in any
  // mode.
  for (const TvgPathWrap mode : { vgPathStretch, vgPathTile, vgPathOriginal, vgPathFit }) {
    PathScene vertical("M 5,0 L 5,40", mode, 40, 40);
    Paint(*vertical.Path, kRed, kBlue, 1);
    int columns = 0;
    for (int x = 0; x < 160; ++x) columns += vertical.Pixel(x, 10 + 30) != kWhite;
    EXPECT_EQ(columns, 1) << int(mode);
    PathScene point("M 5,5", mode, 40, 40);
    Paint(*point.Path, kRed, kBlue, 1);
    EXPECT_EQ(InkIn(point, 0, 0, 160, 120), 0) << int(mode);
  }
}

// The 10 x 10 square repeats over 45 x 25: (35, 15) and the clipped last tile at (44, 24) are red,
// and x 45 is outside the object.
TEST(Path, TilesRepeatAcrossTheObject) {
  PathScene scene("M 0,0 L 10,0 L 10,10 L 0,10 Z", vgPathTile, 45, 25);
  Paint(*scene.Path, kRed);
  EXPECT_EQ(scene.At(5, 5), kRed);
  EXPECT_EQ(scene.At(35, 15), kRed);
  EXPECT_EQ(scene.At(44, 24), kRed);
  EXPECT_EQ(scene.At(45, 5), kWhite);
}

// The tiles of a 0.01 path never reach the far corner of the 150 x 110 object, so that pixel stays
// white.
TEST(Path, TinyTilesAreDrawnAtMostUpToTheTileLimit) {
  PathScene scene("M 0,0 L 0.01,0 L 0.01,0.01 Z", vgPathTile, 150, 110);
  Paint(*scene.Path, kRed);
  scene.Pump();
  EXPECT_EQ(scene.Pixel(155, 115), kWhite);
}

TEST(Path, IsHitInsideItsFigureOnly) {
  PathScene scene("M 0,0 L 100,0 L 0,100 Z", vgPathStretch, 100, 100);
  Paint(*scene.Path, kRed);
  scene.Pump();
  // The triangle stretched to 100 x 100 has its long edge on x + y = 100, so (10, 10) lies inside
  // and (90, 90) outside.
  EXPECT_TRUE(scene.Path->PointInObject(10 + 10, 10 + 10));
  EXPECT_FALSE(scene.Path->PointInObject(10 + 90, 10 + 90));
  scene.Path->GetPathData()->SetPathString("M 5,5");
  EXPECT_TRUE(scene.Path->PointInObject(10 + 90, 10 + 90)) << "a path of one point is hit as its rectangle";
}

TEST(Path, AnEmptyPathPaintsNothing) {
  PathScene scene("", vgPathStretch);
  Paint(*scene.Path, kRed, kBlue, 2);
  EXPECT_EQ(InkIn(scene, 0, 0, 160, 120), 0);
}

// ---- paint box ----

class TPaintHandler : public TObject {
 public:
  // Fills canvas units 0 to 10 red, so where the red lands shows where the canvas origin is.
  void Paint(TObject* sender, TvgCanvas* canvas) {
    ++Calls;
    canvas->GetFill()->SetStyle(vgBrushSolid);
    canvas->GetFill()->SetSolidColor(kRed);
    canvas->FillRect({ 0, 0, 10, 10 }, 0, 0, AllCorners, 1);
  }
  int Calls { 0 };
};

TEST(PaintBox, HandsItsCanvasInItsOwnCoordinatesToOnPaint) {
  PaintScene scene;
  auto* box = scene.Add<TvgPaintBox>(30, 20, 40, 40);
  EXPECT_EQ(InkIn(scene, 0, 0, 160, 120), 0) << "without OnPaint nothing is painted";
  TPaintHandler handler;
  box->SetOnPaint(TvgPaintEvent::Bind<&TPaintHandler::Paint>(&handler));
  box->Repaint();
  // The box starts at window (30, 20), so (35, 25) is inside the red square and (41, 25) is past
  // its right edge at 40.
  EXPECT_EQ(scene.Pixel(35, 25), kRed);
  EXPECT_EQ(scene.Pixel(41, 25), kWhite);
  EXPECT_GE(handler.Calls, 1);
}

}  // namespace
}  // namespace scene::testing
