/*
 * Tests image loading with turns, thumbnails, encoder choice and encoder parameters through
 * TvgBitmap and TvgFilterImage, using pictures written into a TempFolder. WriteHalvesPicture
 * builds the shared fixture: a PNG that is red on its left half and blue on its right, so a
 * pixel's colour shows which half it came from after a turn or a shrink. Files are named by UTF-16
 * strings made with NameOf. A failing load is expected to leave the bitmap unchanged, and an
 * unknown extension or bad quality text is expected to write nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgFilterImage.h"
#include "tests/support/TempFolder.h"

namespace scene {
namespace {

using testing_support::TempFolder;

UnicodeString NameOf(const std::filesystem::path& path) { return platform::Utf8ToUtf16(path.string()); }

// Writes a width x height picture, opaque red on the left half and blue on the right, as PNG.
std::filesystem::path WriteHalvesPicture(const TempFolder& folder, const char* name, int width, int height) {
  TvgBitmap bitmap(width, height);
  // TvgRect takes left, top, right, bottom, so for a 40 x 10 picture the halves run from x 0 to 20
  // and from 20 to 40.
  bitmap.ClearRect(TvgRect { 0, 0, float(width) / 2, float(height) }, 0xFFFF0000);
  bitmap.ClearRect(TvgRect { float(width) / 2, 0, float(width), float(height) }, 0xFF0000FF);
  std::filesystem::path path = folder.Path() / name;
  EXPECT_TRUE(bitmap.SaveToFile(NameOf(path)));
  return path;
}

TEST(TvgFilterImage, RightAngleLoadsTurnClockwiseAndNegativeOnesDoNot) {
  TempFolder folder;
  UnicodeString name = NameOf(WriteHalvesPicture(folder, "halves.png", 40, 10));
  TvgBitmap bitmap(1, 1);
  ASSERT_TRUE(bitmap.LoadFromFile(name, 90));
  // Turning 40 x 10 by 90 swaps the sides to 10 x 40, and the clockwise turn puts the red left
  // half in the top rows.
  EXPECT_EQ(bitmap.GetWidth(), 10);
  EXPECT_EQ(bitmap.GetHeight(), 40);
  EXPECT_EQ(bitmap.GetPixels(5, 0), 0xFFFF0000u);  // the left half is now on top
  EXPECT_EQ(bitmap.GetPixels(5, 39), 0xFF0000FFu);
  ASSERT_TRUE(bitmap.LoadFromFile(name, 180));
  // At 180 the blue right half lands on the left, so the corner pixel is blue.
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xFF0000FFu);
  // A negative right angle is expected to load unturned: 40 wide, with red at the origin.
  ASSERT_TRUE(bitmap.LoadFromFile(name, -90));
  EXPECT_EQ(bitmap.GetWidth(), 40);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xFFFF0000u);
}

TEST(TvgFilterImage, OtherAnglesGiveTheRotatedBoundsWithTransparentCorners) {
  TempFolder folder;
  UnicodeString name = NameOf(WriteHalvesPicture(folder, "halves.png", 40, 10));
  // At 45 degrees each side of the bounds is (40 + 10) x cos 45 ≈ 35.36, so 35 x 35. The green
  // fill shows that the corners are cleared to 0 rather than kept.
  TvgBitmap bitmap(35, 35);  // the size the turn gives: old pixels must not survive in the corners
  bitmap.Clear(0xFF00FF00);
  ASSERT_TRUE(bitmap.LoadFromFile(name, 45));
  EXPECT_EQ(bitmap.GetWidth(), 35);
  EXPECT_EQ(bitmap.GetHeight(), 35);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0u);
  EXPECT_EQ(bitmap.GetPixels(34, 34), 0u);
  // Only the alpha byte is checked at the centre, because red and blue meet there.
  EXPECT_EQ(bitmap.GetPixels(17, 17) >> 24, 0xFFu);
}

TEST(TvgFilterImage, UndecodableFilesLoadNothingAndReportFalse) {
  TempFolder folder;
  std::filesystem::path path = folder.WriteFile("broken.png", "\x89PNG\r\n\x1a\n but nothing more");
  TvgBitmap bitmap(3, 3);
  bitmap.Clear(0xFF112233);
  // Neither a plain nor a turned load of a truncated file, nor a load of a missing file, may
  // change the bitmap: its size and fill stay.
  EXPECT_FALSE(bitmap.LoadFromFile(NameOf(path), 0));
  EXPECT_FALSE(bitmap.LoadFromFile(NameOf(path), 45));
  EXPECT_FALSE(bitmap.LoadFromFile(NameOf(folder.Path() / "missing.png"), 0));
  EXPECT_EQ(bitmap.GetWidth(), 3);
  EXPECT_EQ(bitmap.GetPixels(1, 1), 0xFF112233u);
}

TEST(TvgFilterImage, ThumbnailsShrinkToFitButNeverGrow) {
  TempFolder folder;
  const struct {
    int Width, Height, ExpectedWidth, ExpectedHeight;
  } cases[] = { { 400, 200, 100, 50 }, { 50, 20, 50, 20 } };
  for (const auto& c : cases) {
    UnicodeString name = NameOf(WriteHalvesPicture(folder, "picture.png", c.Width, c.Height));
    // The embedded-thumbnail path and the full decode must give the same size, and both must keep
    // the red left half.
    for (bool useEmbedded : { false, true }) {
      TvgBitmap bitmap(1, 1);
      ASSERT_TRUE(bitmap.LoadThumbnailFromFile(name, 100, 100, useEmbedded));
      EXPECT_EQ(bitmap.GetWidth(), c.ExpectedWidth);
      EXPECT_EQ(bitmap.GetHeight(), c.ExpectedHeight);
      EXPECT_EQ(bitmap.GetPixels(1, c.ExpectedHeight / 2), 0xFFFF0000u);
    }
  }
}

TEST(TvgFilterImage, StreamFormatTextChoosesTheEncoder) {
  const struct {
    const char16_t* Format;
    TvgImageFormat Expected;
  } cases[] = { { u"JPG", TvgImageFormat::Jpeg }, { u"jps", TvgImageFormat::Jpeg },  { u"image", TvgImageFormat::Png },
                { u"Bmp", TvgImageFormat::Bmp },  { u"tiff", TvgImageFormat::Tiff }, { u"gif", TvgImageFormat::Gif },
                { u"webp", TvgImageFormat::Png } };
  TvgBitmap bitmap(8, 8);
  bitmap.Clear(0xFF336699);
  for (const auto& c : cases) {
    platform::TMemoryStream stream;
    ASSERT_TRUE(bitmap.SaveToStreamFormat(stream, c.Format, u"quality=90"));
    // SniffImageFormat reads the written bytes, so the check is on the encoder's output and not on
    // the request.
    EXPECT_EQ(SniffImageFormat(stream.Bytes()), c.Expected) << platform::Utf16ToUtf8(c.Format);
  }
}

TEST(TvgFilterImage, FileExtensionChoosesTheEncoderAndAnUnknownOneWritesNothing) {
  TempFolder folder;
  TvgBitmap bitmap(4, 4);
  // The extension is matched without regard to case, so .JPEG picks an encoder.
  ASSERT_TRUE(bitmap.SaveToFile(NameOf(folder.Path() / "a.JPEG")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "a.JPEG"));
  EXPECT_FALSE(bitmap.SaveToFile(NameOf(folder.Path() / "a.xyz")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a.xyz"));
}

TEST(TvgFilterImage, ParametersFormAListOfAnyLength) {
  // Only a key named quality, in any case, sets IsQuality. Other keys still enter the list, here
  // with Value 0.
  std::vector<TvgEncoderParameter> list = TvgFilterImage::ParseParameters(u"Quality=80 other=1");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].IsQuality);
  EXPECT_EQ(list[0].Value, 80);
  EXPECT_FALSE(list[1].IsQuality);
  EXPECT_EQ(list[1].Value, 0);
  UnicodeString many;
  for (int i = 0; i < 20; ++i) many += u"p" + platform::FromAscii(std::to_string(i)) + u"=1 ";
  // Twenty generated pairs plus quality give 21 entries, so no fixed cap shortens the list.
  EXPECT_EQ(TvgFilterImage::ParseParameters(many + u"quality=5").size(), 21u);
}

TEST(TvgFilterImage, QualityThatIsNotAnIntegerIsRefusedBeforeWriting) {
  TvgBitmap bitmap(4, 4);
  platform::TMemoryStream stream;
  // The non-integer quality throws EConvertError while the stream stays at size 0, so parsing
  // happens before any byte is written.
  EXPECT_THROW(bitmap.SaveToStreamFormat(stream, u"jpg", u"quality=high"), platform::EConvertError);
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST(TvgFilterImage, JpegQualityParameterReachesTheEncoder) {
  TvgBitmap bitmap(32, 32);
  // A white diagonal gives the encoder edges to spend bytes on, so quality 10 must produce a
  // smaller stream than 95.
  for (int i = 0; i < 32; ++i) bitmap.SetPixels(i, i, 0xFFFFFFFF);
  platform::TMemoryStream low, high;
  bitmap.SaveToStreamFormat(low, u"jpg", u"quality=10");
  bitmap.SaveToStreamFormat(high, u"jpg", u"quality=95");
  EXPECT_LT(low.GetSize(), high.GetSize());
}

TEST(TvgFilterImage, ImageSizeComesFromTheFile) {
  TempFolder folder;
  TvgFilterImage filter;
  TvgPoint size = filter.GetImageSize(NameOf(WriteHalvesPicture(folder, "size.png", 30, 12)));
  EXPECT_EQ(size.X, 30);
  EXPECT_EQ(size.Y, 12);
  // A missing file throws EFOpenError here, unlike LoadFromFile, which reports false.
  EXPECT_THROW(filter.GetImageSize(NameOf(folder.Path() / "missing.png")), platform::EFOpenError);
}

}  // namespace
}  // namespace scene
