// The bitmap editor on a headless window system: its buttons are clicked
// through the window, its file dialogs and messages are fakes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Numbers.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCustomTrack.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgBitmapEditor.h"
#include "scene/drawing/TvgFilterImage.h"
#include "scene/shapes/TvgPaintBox.h"
#include "scene/shapes/TvgSelection.h"
#include "scene/styles/TvgBackground.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/design/DesignFixture.h"
#include "tests/scene/design/FakeDialogs.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace scene {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Each pixel tells where it came from: x in the red and green bytes, y in the blue one.
uint32_t PixelAt(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y & 0xFF); }
// XOf and YOf undo PixelAt. Bits 8 to 23 hold x, so any x up to 65535 comes back whole. YOf
// returns only the low byte of y, so rows 256 apart share a value. For example, PixelAt(5, 300)
// reads back as x 5 and y 44.
int32_t XOf(uint32_t pixel) { return int32_t(pixel >> 8 & 0xFFFF); }
int32_t YOf(uint32_t pixel) { return int32_t(pixel & 0xFF); }

// Every pixel holds PixelAt of its own position, written row by row through GetScanline. Any pixel
// read later from a crop, copy or load therefore names the source pixel it came from.
std::unique_ptr<TvgBitmap> MakeMarkedPicture(int32_t width, int32_t height) {
  auto picture = std::make_unique<TvgBitmap>(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) picture->GetScanline(y)[x] = PixelAt(x, y);
  return picture;
}

// Blocks of colour large enough to come back from JPEG nearly as they went.
std::unique_ptr<TvgBitmap> MakeQuarters(int32_t width, int32_t height) {
  auto picture = std::make_unique<TvgBitmap>(width, height);
  // The index picks the quarter: the left half adds 0 and the right half 1, the top half adds 0
  // and the bottom half 2. In a 200x100 picture, pixel (150, 80) gets colours[3] and pixel (10,
  // 10) gets colours[0].
  const uint32_t colours[4] = { 0xFFD02020u, 0xFF20D020u, 0xFF2020D0u, 0xFFE0E0E0u };
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      picture->GetScanline(y)[x] = colours[(x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2)];
  return picture;
}

// Encodes the picture with EncodePng and returns the encoded bytes as a string, the form that
// WriteFile and the clipboard's SetData take here. EXPECT_TRUE does not stop the test, so a failed
// encode is reported and the bytes written so far are still returned.
std::string PngBytes(TvgBitmap& picture) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodePng({ picture.ReadBits(), picture.GetWidth(), picture.GetHeight() }, bytes));
  return { bytes.begin(), bytes.end() };
}

// Reads the whole file in binary mode, so a file's contents can be compared byte for byte with
// what it held before.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Returns the largest absolute difference between matching 8-bit channels, over the shifts 0, 8,
// 16 and 24. Comparing 0xFF102030 with 0xFF122030 gives 2. The per-format tolerances below are
// limits on this number.
int ChannelDistance(uint32_t a, uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 32; shift += 8)
    largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return largest;
}

// Each test gets a fresh editor shown on the headless system. Texts the editor would show are
// collected in Messages, and tests queue answers on Dialogs before any click that opens a file
// dialog.
class BitmapEditor : public ::testing::Test {
 protected:
  // The busy hook is installed before the editor is created and shown. From then on, a wait for an
  // animation advances the virtual clock by 10 instead of blocking.
  void SetUp() override {
    // A wait for an animation lets the virtual clock run.
    Design.App.SetOnBusy([this] { System.Advance(10); });
    Editor = TvgBitmapEditor::Create();
    // Messages are kept in order as UTF-8, so tests can count them and search them for a file
    // name.
    Editor->SetShowMessage([this](const UnicodeString& text) { Messages.push_back(Utf16ToUtf8(text)); });
    Editor->Show();
  }

  // Looks up a named part of the editor through DesignPart, typed as T.
  template <class T>
  T& Part(const char16_t* name) {
    return DesignPart<T>(*Editor, name);
  }
  // Goes from the object's local coordinates to absolute scene coordinates, then to screen
  // coordinates. The result is truncated to whole pixels for the headless mouse events.
  platform::IntPoint ScreenPoint(TvgVisualObject& object, TvgPoint local) {
    const TvgPoint screen = Editor->GetScene()->LocalToScreen(object.LocalToAbsolute(local));
    return { int(screen.X), int(screen.Y) };
  }
  // Clicks the named part through the window, as a user would.
  void Click(const char16_t* name) { Design.Click(*Editor, name); }
  void Assign(TvgBitmap& picture) { Editor->AssignFromBitmap(picture); }
  // AssignToBitmap writes the editor's result into a fresh 1x1 bitmap. The tests then read that
  // bitmap's width and height as the size of the result.
  std::unique_ptr<TvgBitmap> Result() {
    auto result = std::make_unique<TvgBitmap>(1, 1);
    Editor->AssignToBitmap(result.get());
    return result;
  }
  // Gives the scale label as UTF-8, for example "Scale: 250%".
  std::string ScaleText() { return Utf16ToUtf8(Part<TvgLabel>(u"labelScale").GetText()); }

  testing::DesignFixture Design;
  testing::FakeDialogs Dialogs;
  platform::HeadlessWindowSystem& System { Design.System };
  std::unique_ptr<TvgBitmapEditor> Editor;
  std::vector<std::string> Messages;
};

// ---- crop ----

struct CropCase {
  const char* name;
  int32_t width, height;
};

// Four sizes cover wide and tall pictures, and pictures larger and smaller than the preview view.
TEST_F(BitmapEditor, CropThenOkGivesTheCentreAndFullThenOkTheWholePicture) {
  const CropCase cases[] = {
    { "wide", 200, 100 }, { "tall", 90, 240 }, { "larger than the view", 900, 700 }, { "smaller than the view", 40, 30 }
  };
  for (const CropCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = MakeMarkedPicture(c.width, c.height);
    Assign(*picture);
    Click(u"cropButton");
    // The first Crop click places a frame, and the same button then reads "Full".
    ASSERT_NE(Editor->GetCropSelection(), nullptr);
    EXPECT_EQ(Utf16ToUtf8(Part<TvgButton>(u"cropButton").GetText()), "Full");
    // The frame is placed, truncated, on the fitted preview, and its block is
    // truncated again in the picture: within a preview pixel and a picture
    // pixel of the centre 80 %, and the block is the picture's own.
    const double pixel = 1 / Editor->GetScale() + 1;
    // The tolerance is taken from the scale as placed and is reused after 1:1. At a fitted scale
    // of 0.5 it is 1 / 0.5 + 1 = 3 picture pixels.
    for (bool afterRescaling : { false, true }) {
      SCOPED_TRACE(afterRescaling ? "after 1:1" : "as placed");
      // After btnOriginal the scale changes, but the frame must still select the same block of the
      // picture.
      if (afterRescaling) Click(u"btnOriginal");
      auto result = Result();
      EXPECT_NEAR(result->GetWidth(), c.width * 0.8, pixel);
      EXPECT_NEAR(result->GetHeight(), c.height * 0.8, pixel);
      const uint32_t first = result->GetPixels(0, 0);
      const uint32_t last = result->GetPixels(result->GetWidth() - 1, result->GetHeight() - 1);
      EXPECT_NEAR(XOf(first), c.width * 0.1, pixel);
      // The expected y goes through & 0xFF because PixelAt keeps only the low byte of y. In the
      // tall case c.height / 10 is 24; in the 700-high case it is 70.
      EXPECT_NEAR(YOf(first), (c.height / 10) & 0xFF, pixel);
      // The last pixel's x minus the first pixel's x equals the width minus 1. So the block is
      // copied, not resampled.
      EXPECT_EQ(XOf(last) - XOf(first), result->GetWidth() - 1);
    }
    // A second click removes the frame and relabels the button, and Result then returns the whole
    // picture unchanged.
    Click(u"cropButton");
    EXPECT_EQ(Editor->GetCropSelection(), nullptr);
    EXPECT_EQ(Utf16ToUtf8(Part<TvgButton>(u"cropButton").GetText()), "Crop");
    auto whole = Result();
    EXPECT_EQ(whole->GetWidth(), c.width);
    EXPECT_EQ(whole->GetHeight(), c.height);
    EXPECT_EQ(whole->GetPixels(c.width - 1, c.height - 1), PixelAt(c.width - 1, c.height - 1));
  }
}

// Frames are set in picture pixels after 1:1, and each case gives the block that should come out.
TEST_F(BitmapEditor, ACropFrameReachingOutsideThePictureIsLimitedToIt) {
  struct Case {
    const char* name;
    TvgRect frame;  // at scale 1
    int32_t left, top, width, height;
  };
  // A frame is Left, Top, Right, Bottom. {150, 80, 260, 140} limited to 200x100 keeps 50x20 from
  // (150, 80). A frame wholly outside shrinks to the single last pixel, (199, 99). A frame all
  // around gives the whole picture.
  const Case cases[] = {
    { "past the right and bottom", { 150, 80, 260, 140 }, 150, 80, 50, 20 },
    { "before the left and top", { -30, -10, 20, 15 }, 0, 0, 20, 15 },
    { "wholly outside", { 300, 300, 340, 320 }, 199, 99, 1, 1 },
    { "all around", { -5, -5, 400, 400 }, 0, 0, 200, 100 },
  };
  auto picture = MakeMarkedPicture(200, 100);
  Assign(*picture);
  Click(u"cropButton");
  // At scale 1 the frame's coordinates are picture pixels.
  Click(u"btnOriginal");
  TvgSelection* crop = Editor->GetCropSelection();
  ASSERT_NE(crop, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Position, width and height are set one after another on the same selection. Result is read
    // only after all three are set.
    crop->GetPosition()->SetPoint({ c.frame.Left, c.frame.Top });
    crop->SetWidth(vgRectWidth(c.frame));
    crop->SetHeight(vgRectHeight(c.frame));
    auto result = Result();
    ASSERT_EQ(result->GetWidth(), c.width);
    ASSERT_EQ(result->GetHeight(), c.height);
    // The first and last pixels carry their source positions, so both corners of the block are
    // checked.
    EXPECT_EQ(result->GetPixels(0, 0), PixelAt(c.left, c.top));
    EXPECT_EQ(result->GetPixels(c.width - 1, c.height - 1), PixelAt(c.left + c.width - 1, c.top + c.height - 1));
  }
}

// ---- scale ----

TEST_F(BitmapEditor, FitScalesThePictureToTheViewAndOneToOneBackWithTheCropFrame) {
  struct Case {
    const char* name;
    int32_t width, height;
  };
  const Case cases[] = { { "larger", 2000, 500 }, { "smaller", 60, 40 }, { "tiny, up to the largest scale", 4, 4 } };
  // The fit is computed against the local rectangle of ScrollBox1.
  const TvgRect view = Part<TvgVisualObject>(u"ScrollBox1").GetLocalRect();
  // The thumb covers one unit of the track's range.
  auto& track = Part<TvgTrack>(u"trackScale");
  // The track's value is the scale. The highest value it can reach is its maximum minus the
  // thumb's viewport size.
  const float largest = track.GetMax() - track.GetViewportSize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = MakeQuarters(c.width, c.height);
    Assign(*picture);
    Click(u"btnFit");
    TvgRect fitted { 0, 0, float(c.width), float(c.height) };
    // The expected scale is the reciprocal of vgFitRect's result for the picture in the view,
    // capped at the track's highest value. The 4x4 picture would fit far above that range, so it
    // gets the cap.
    const float expected = std::min(largest, 1 / vgFitRect(fitted, view));
    EXPECT_NEAR(Editor->GetScale(), expected, 1e-4);
    // The preview's width is the picture width times the scale, within 0.01.
    EXPECT_NEAR(Part<TvgPaintBox>(u"Preview").GetWidth(), c.width * expected, 0.01);
    // The label shows the scale as a percentage rounded by platform::Round. A scale of 0.4567
    // reads "Scale: 46%".
    EXPECT_EQ(ScaleText(), "Scale: " + std::to_string(platform::Round(expected * 100)) + "%");
    Click(u"btnOriginal");
    // 1:1 sets the scale to exactly 1, and the preview shows the picture at its own height.
    EXPECT_EQ(Editor->GetScale(), 1);
    EXPECT_EQ(Part<TvgPaintBox>(u"Preview").GetHeight(), float(c.height));
    EXPECT_EQ(ScaleText(), "Scale: 100%");
  }
}

TEST_F(BitmapEditor, ADoubleClickOnTheScaleTrackResetsTheScale) {
  auto picture = MakeQuarters(300, 200);
  Assign(*picture);
  auto& track = Part<TvgTrack>(u"trackScale");
  const struct {
    const char* name;
    bool onThumb;
  } cases[] = { { "on the thumb", true }, { "on the bare track", false } };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the track to 2.5 sets the scale, and the label reads 250%.
    track.SetValue(2.5f);
    EXPECT_EQ(ScaleText(), "Scale: 250%");
    const TvgRect thumb = track.GetThumbRect();
    // The bare-track case clicks at x 4, which lands on bare track only if the thumb starts beyond
    // 10.
    ASSERT_GT(thumb.Left, 10) << "the thumb leaves the track's start bare";
    // Clicks the middle of the thumb in one case and x 4 on the bare track in the other, at half
    // the track's height.
    const float x = c.onThumb ? (thumb.Left + thumb.Right) / 2 : 4;
    const platform::IntPoint at = ScreenPoint(track, { x, track.GetHeight() / 2 });
    // Two press-and-release pairs at one spot, with no time between them, make a double click.
    for (int press = 0; press < 2; ++press) {
      System.PressMouse(platform::mbLeft, at);
      System.ReleaseMouse(platform::mbLeft, at);
    }
    // The clock runs a little before the reset is checked.
    System.Advance(10);
    EXPECT_EQ(Editor->GetScale(), 1);
    EXPECT_EQ(ScaleText(), "Scale: 100%");
    // After the reset, the 300-pixel-wide picture is shown at its own width.
    EXPECT_EQ(Part<TvgPaintBox>(u"Preview").GetWidth(), 300);
    // Apart in time, the presses are two clicks.
    System.Advance(1000);
  }
}

// ---- clear, resize, the window's result ----

TEST_F(BitmapEditor, EditingWaitsForAPictureAndClearThenOkGivesOnePixel) {
  // Before any picture is assigned, both the editing controls and OK are disabled.
  EXPECT_FALSE(Part<TvgControl>(u"editControl").GetEnabled());
  EXPECT_FALSE(Part<TvgButton>(u"btnOk").GetEnabled());
  auto picture = MakeQuarters(120, 80);
  Assign(*picture);
  EXPECT_TRUE(Part<TvgControl>(u"editControl").GetEnabled());
  Click(u"cropButton");
  // A crop frame and a scale of 3 are set, so the clear can be seen to drop both.
  Part<TvgTrack>(u"trackScale").SetValue(3);
  // Button3 clears the picture. Editing is disabled again, OK becomes enabled, the frame is gone
  // and the scale is back to 1.
  Click(u"Button3");
  EXPECT_FALSE(Part<TvgControl>(u"editControl").GetEnabled());
  EXPECT_TRUE(Part<TvgButton>(u"btnOk").GetEnabled());
  EXPECT_EQ(Editor->GetCropSelection(), nullptr);
  EXPECT_EQ(Editor->GetScale(), 1);
  // ShowModal blocks until the window ends, so the OK click is queued to run once the modal loop
  // is idle.
  Design.WhenIdle([this] { Click(u"btnOk"); });
  ASSERT_EQ(Editor->ShowModal(), mrOk);
  auto result = Result();
  // After a clear, the result is a 1x1 bitmap.
  EXPECT_EQ(result->GetWidth(), 1);
  EXPECT_EQ(result->GetHeight(), 1);
}

// Button2, queued for when the loop is idle, ends the modal window with mrCancel.
TEST_F(BitmapEditor, CancelEndsTheWindowWithCancel) {
  Design.WhenIdle([this] { Click(u"Button2"); });
  EXPECT_EQ(Editor->ShowModal(), mrCancel);
}

TEST_F(BitmapEditor, ResizeKeepsTheProportionsAndScalesTheWholePicture) {
  auto picture = MakeQuarters(200, 100);
  Assign(*picture);
  // btnResize shows resizeLayout. After 400 ms of virtual time the panel has slid to y 0.
  Click(u"btnResize");
  auto& panel = Part<TvgBackground>(u"resizeLayout");
  EXPECT_TRUE(panel.GetVisible());
  System.Advance(400);
  EXPECT_EQ(panel.GetPosition()->GetY(), 0);
  auto& newWidth = Part<TvgNumberBox>(u"newWidth");
  auto& newHeight = Part<TvgNumberBox>(u"newHeight");
  EXPECT_EQ(newWidth.GetValue(), 200);
  EXPECT_EQ(newHeight.GetValue(), 100);
  // Change commits the text as Enter would. The 200:100 proportion makes height 30 give width 60,
  // and then width 50 give height 25.
  newHeight.SetText(u"30");
  newHeight.Change();
  EXPECT_EQ(newWidth.GetValue(), 60);
  newWidth.SetText(u"50");
  newWidth.Change();
  EXPECT_EQ(newHeight.GetValue(), 25);
  // Button4 applies the new size and slides the panel up to minus its own height, hidden.
  Click(u"Button4");
  EXPECT_FALSE(panel.GetVisible());
  EXPECT_EQ(panel.GetPosition()->GetY(), -panel.GetHeight());
  auto result = Result();
  ASSERT_EQ(result->GetWidth(), 50);
  ASSERT_EQ(result->GetHeight(), 25);
  // Each quarter lands in its own quarter.
  EXPECT_LE(ChannelDistance(result->GetPixels(5, 5), picture->GetPixels(10, 10)), 2);
  EXPECT_LE(ChannelDistance(result->GetPixels(45, 20), picture->GetPixels(190, 90)), 2);
  // Cancel slides the panel away and changes nothing.
  Click(u"btnResize");
  System.Advance(400);
  Click(u"Button5");
  EXPECT_FALSE(panel.GetVisible());
  EXPECT_EQ(Editor->GetWorkingBitmap().GetWidth(), 50);
}

// ---- files and the clipboard ----

TEST_F(BitmapEditor, SavedPicturesLoadBackInEachFormat) {
  struct Case {
    const char* name;
    const char* file;
    int tolerance;
  };
  // JPEG is lossy, so its pixels may differ by up to 24. PNG and BMP must come back exactly.
  const Case cases[] = { { "PNG", "picture.png", 0 }, { "JPEG", "picture.jpeg", 24 }, { "BMP", "picture.bmp", 0 } };
  testing_support::TempFolder folder;
  auto picture = MakeQuarters(64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Assign(*picture);
    const std::filesystem::path path = folder.Path() / c.file;
    // The fake save dialog answers with this path. The editor picks the format from the extension,
    // since an unknown extension is refused in another test.
    Dialogs.saveAnswers.push_back(path);
    Click(u"btnSave");
    // Messages.front() is streamed only when the assertion fails, and then Messages is not empty.
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // A 1x1 picture replaces the saved one, so a successful load shows up as 64x48.
    Editor->AssignFromBitmap(*std::make_unique<TvgBitmap>(1, 1));
    Dialogs.openAnswers.push_back(path);
    // Button1 loads through the fake open dialog, whose queued answer is the file just saved.
    Click(u"Button1");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // The loaded path is kept as the editor's file name. The next save dialog starts from it.
    EXPECT_EQ(Utf16ToUtf8(Editor->GetFileName()), path.string());
    EXPECT_TRUE(Part<TvgControl>(u"editControl").GetEnabled());
    TvgBitmap& loaded = Editor->GetWorkingBitmap();
    ASSERT_EQ(loaded.GetWidth(), 64);
    ASSERT_EQ(loaded.GetHeight(), 48);
    // One pixel inside each quarter, three pixels from the picture's edges. The quarter borders
    // fall at x 32 and y 24.
    for (auto [x, y] : { std::pair { 3, 3 }, { 60, 3 }, { 3, 44 }, { 60, 44 } })
      EXPECT_LE(ChannelDistance(loaded.GetPixels(x, y), picture->GetPixels(x, y)), c.tolerance) << x << "," << y;
  }
  // The save dialog offers the three formats and starts at the loaded file.
  Click(u"btnSave");
  // saveAsked records the options of each save dialog shown. The last one starts in the folder and
  // at the name of the file loaded last, which was picture.bmp.
  const TFileDialogOptions& saving = Dialogs.saveAsked.back();
  EXPECT_EQ(saving.folder, folder.Path());
  EXPECT_EQ(saving.fileName, u"picture.bmp");
  EXPECT_EQ(saving.defaultExtension, u".png");
  ASSERT_EQ(saving.filters.size(), 3u);
  EXPECT_EQ(saving.filters[1].name, u"JPEG Image");
  EXPECT_EQ(saving.filters[1].patterns, std::vector<UnicodeString> { u"*.jpeg" });
  // Load offers every type the codec reads.
  const TFileFilter& images = Dialogs.openAsked.back().filters.at(0);
  EXPECT_EQ(images.name, u"Images");
  EXPECT_EQ(images.patterns.size(), 10u);
  EXPECT_EQ(images.patterns.front(), u"*.bmp");
}

TEST_F(BitmapEditor, ABadFileIsRefusedWithAMessageAndThePictureKept) {
  testing_support::TempFolder folder;
  const struct {
    const char* name;
    std::filesystem::path path;
  } cases[] = {
    { "not a picture", folder.WriteFile("bad.png", "this is no picture at all") },
    { "a cut PNG", folder.WriteFile("cut.png", PngBytes(*MakeQuarters(30, 30)).substr(0, 60)) },
    { "missing", folder.Path() / "missing.png" },
  };
  // A marked 80x60 picture with a crop frame is assigned, so it can be checked that a refused load
  // keeps both.
  auto picture = MakeMarkedPicture(80, 60);
  Assign(*picture);
  Click(u"cropButton");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Messages.clear();
    Dialogs.openAnswers.push_back(c.path);
    Click(u"Button1");
    // Each refused file gives exactly one message, and that message contains the file's name.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(c.path.filename().string()), std::string::npos) << Messages[0];
    EXPECT_EQ(Editor->GetWorkingBitmap().GetWidth(), 80);
    EXPECT_EQ(Editor->GetWorkingBitmap().GetPixels(79, 59), PixelAt(79, 59));
    // The file name stays empty because no file had been loaded before.
    EXPECT_EQ(Editor->GetFileName(), u"");
    EXPECT_NE(Editor->GetCropSelection(), nullptr);
  }
  // A good file after them replaces the picture and drops the old crop frame.
  Dialogs.openAnswers.push_back(folder.WriteFile("good.png", PngBytes(*MakeQuarters(30, 20))));
  // The good 30x20 file replaces the picture, and the crop frame is dropped.
  Click(u"Button1");
  EXPECT_EQ(Editor->GetWorkingBitmap().GetWidth(), 30);
  EXPECT_EQ(Editor->GetCropSelection(), nullptr);
}

TEST_F(BitmapEditor, AFailedSaveIsToldAndLeavesTheFileAsItWas) {
  testing_support::TempFolder folder;
  const std::filesystem::path existing = folder.WriteFile("old.png", "previous picture");
  // Noise, so that no encoding makes the picture small.
  auto picture = std::make_unique<TvgBitmap>(300, 200);
  // Each pixel is the next value of a multiply-add sequence modulo 2^32, starting from 12345.
  uint32_t noise = 12345;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 300; ++x) picture->GetScanline(y)[x] = noise = noise * 1664525u + 1013904223u;
  Assign(*picture);
  {
    // The size limit lasts only inside the braces, so reading the file afterwards is not affected.
    // 20000 bytes is too small for 300x200 pixels of noise in any format, so the save fails.
    const testing_support::ScopedFileSizeLimit diskFillsUp(20000);
    EXPECT_FALSE(Editor->SaveFile(Utf8ToUtf16(existing.string())));
  }
  // The existing file keeps its old contents, and old.png is still the only entry in the folder.
  EXPECT_EQ(ReadFile(existing), "previous picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file stays";
  // An extension of no format is refused, not skipped.
  EXPECT_FALSE(Editor->SaveFile(Utf8ToUtf16((folder.Path() / "picture.xyz").string())));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "picture.xyz"));
  // Two messages in order: the first names old.png, the second lists the formats that can be
  // saved.
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_NE(Messages[0].find("old.png"), std::string::npos) << Messages[0];
  EXPECT_NE(Messages[1].find(".png, .jpeg or .bmp"), std::string::npos) << Messages[1];
}

TEST_F(BitmapEditor, SavingThroughALinkWritesThePictureItNames) {
  testing_support::TempFolder folder;
  const std::filesystem::path picture = folder.WriteFile("picture.png", "previous picture");
  // The link's target is relative, so it resolves to picture.png in the same folder.
  std::filesystem::create_symlink("picture.png", folder.Path() / "link.png");
  Assign(*MakeQuarters(30, 20));
  // The save goes to the path of the link.
  ASSERT_TRUE(Editor->SaveFile(Utf8ToUtf16((folder.Path() / "link.png").string())));
  // The link is still a link, not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.png"));
  // Bytes 1 to 3 of any PNG file spell "PNG", so the picture the link names was overwritten with
  // PNG data.
  EXPECT_EQ(ReadFile(picture).substr(1, 3), "PNG");
}

TEST_F(BitmapEditor, PasteTakesAPngPictureFromTheClipboard) {
  // The paste button is made visible before it is clicked.
  Part<TvgButton>(u"btnPaste").SetVisible(true);
  auto kept = MakeMarkedPicture(40, 30);
  Assign(*kept);
  struct Case {
    const char* name;
    std::optional<std::string> png;
  };
  // Two refusals: a clipboard with text only, and image/png data that starts with the PNG
  // signature followed by junk.
  const Case refused[] = { { "no picture", std::nullopt },
                           { "a damaged picture", std::string("\x89PNG\r\n\x1A\n junk") } };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Messages.clear();
    // Text is put on the clipboard in each case, and PNG data is added only in the damaged case.
    System.GetClipboard().SetText(u"text only");
    if (c.png) System.GetClipboard().SetData("image/png", *c.png);
    Click(u"btnPaste");
    // Each refusal gives one message, and the 40x30 picture is kept.
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Editor->GetWorkingBitmap().GetPixels(39, 29), PixelAt(39, 29));
  }
  auto pasted = MakeMarkedPicture(70, 50);
  System.GetClipboard().SetData("image/png", PngBytes(*pasted));
  Click(u"btnPaste");
  EXPECT_EQ(Editor->GetWorkingBitmap().GetWidth(), 70);
  EXPECT_EQ(Editor->GetWorkingBitmap().GetPixels(69, 49), PixelAt(69, 49));
  // The preview is exactly 70 times the current scale wide.
  EXPECT_EQ(Part<TvgPaintBox>(u"Preview").GetWidth(), 70 * Editor->GetScale());
  auto result = Result();
  EXPECT_EQ(result->GetHeight(), 50);
}

}  // namespace
}  // namespace scene
