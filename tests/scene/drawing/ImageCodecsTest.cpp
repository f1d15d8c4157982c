/*
 * Round-trips pictures through each codec with EncodeImage and DecodeImage, checking the size, the
 * pixels and the format SniffImageFormat reports. MakeTestPicture supplies the pictures, and the
 * two channel-difference helpers compare decoded images with them, exactly or within a tolerance
 * for each format. Icon files and damaged headers are built byte by byte. MakeIcon wraps encoded
 * pictures or hand-made bitmaps in an icon directory. The *Claiming helpers patch a valid small
 * file's header to claim a huge size. Every bad input must leave a preset 1 × 1 image untouched.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "scene/drawing/codecs/ImageCodecs.h"

namespace scene {
namespace {

// A picture with every kind of pixel a codec must keep: opaque colours, full
// transparency and partial alpha.
TvgRawImage MakeTestPicture(int width, int height, bool withAlpha) {
  TvgRawImage image;
  EXPECT_TRUE(AllocateRawImage(width, height, TvgImageLimits {}, image));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Alpha rises from 0 at the left column to 255 at the right. With width 37, x = 18 gives 18
      // * 255 / 36 = 127, a partial alpha.
      uint32_t alpha = !withAlpha ? 255 : x == 0 ? 0 : (x * 255 / (width - 1));
      uint32_t r = uint32_t(x * 255 / width), g = uint32_t(y * 255 / height),
               b = uint32_t((x + y) * 255 / (width + height));
      // A fully transparent pixel is stored as all zeros, so an exact comparison does not depend
      // on what a codec keeps of the colour under zero alpha.
      image.Pixels[size_t(y * width + x)] = alpha == 0 ? 0 : alpha << 24 | r << 16 | g << 8 | b;
    }
  return image;
}

TvgPixelsView ViewOf(const TvgRawImage& image) { return { image.Pixels.get(), image.Width, image.Height }; }

// A failed encode is reported through EXPECT_TRUE but still returns the bytes, so the caller goes
// on with an empty or partial buffer. The quality is passed through TvgEncodeOptions and defaults
// to 75.
std::vector<uint8_t> Encode(TvgImageFormat format, const TvgRawImage& image, int quality = 75) {
  std::vector<uint8_t> bytes;
  TvgImageResult result = EncodeImage(format, ViewOf(image), TvgEncodeOptions { quality }, bytes);
  EXPECT_TRUE(result) << result.Message;
  return bytes;
}

// Walks a's pixel count and takes the largest difference over all four 8-bit channels, alpha
// included (shifts 0, 8, 16 and 24). Both images must hold at least that many pixels.
int MaxChannelDifference(const TvgRawImage& a, const TvgRawImage& b) {
  int worst = 0;
  for (int64_t i = 0; i < a.PixelCount(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(int((a.Pixels[i] >> shift) & 0xFF) - int((b.Pixels[i] >> shift) & 0xFF)));
  return worst;
}

double MeanChannelDifference(const TvgRawImage& a, const TvgRawImage& b) {
  double total = 0;
  for (int64_t i = 0; i < a.PixelCount(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      total += std::abs(int((a.Pixels[i] >> shift) & 0xFF) - int((b.Pixels[i] >> shift) & 0xFF));
  // Sums every channel's difference and divides by pixels times 4. A 64 × 64 picture gives 16384
  // channel values.
  return total / double(a.PixelCount() * 4);
}

struct RoundTripCase {
  const char* Name;
  TvgImageFormat Format;
  bool WithAlpha;
  int Tolerance;
};

TEST(ImageCodecs, EachFormatReadsBackWhatItWrote) {
  const RoundTripCase cases[] = {
    { "PNG keeps every pixel and alpha", TvgImageFormat::Png, true, 0 },
    { "BMP keeps every pixel and alpha", TvgImageFormat::Bmp, true, 0 },
    { "TIFF keeps opaque pixels", TvgImageFormat::Tiff, false, 0 },
    { "TIFF keeps every pixel and alpha", TvgImageFormat::Tiff, true, 0 },
    { "JPEG stays close at quality 95", TvgImageFormat::Jpeg, false, 12 },
  };
  // Every case is written at quality 95. Only JPEG is lossy, so it alone gets a nonzero tolerance.
  for (const RoundTripCase& c : cases) {
    TvgRawImage original = MakeTestPicture(37, 23, c.WithAlpha);
    std::vector<uint8_t> bytes = Encode(c.Format, original, 95);
    EXPECT_EQ(SniffImageFormat(bytes), c.Format) << c.Name;
    TvgRawImage decoded;
    TvgImageResult result = DecodeImage(bytes, decoded);
    ASSERT_TRUE(result) << c.Name << ": " << result.Message;
    ASSERT_EQ(decoded.Width, 37) << c.Name;
    ASSERT_EQ(decoded.Height, 23) << c.Name;
    EXPECT_LE(MaxChannelDifference(original, decoded), c.Tolerance) << c.Name;
  }
}

TEST(ImageCodecs, GifKeepsAFewColoursAndTransparencyExactly) {
  TvgRawImage original;
  ASSERT_TRUE(AllocateRawImage(5, 3, TvgImageLimits {}, original));
  const uint32_t colours[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0 };
  // The four colours, including transparent, repeat over the 15 pixels. They fit a small palette,
  // so GIF must keep them exactly.
  for (int i = 0; i < 15; ++i) original.Pixels[size_t(i)] = colours[i % 4];
  TvgRawImage decoded;
  ASSERT_TRUE(DecodeImage(Encode(TvgImageFormat::Gif, original), decoded));
  ASSERT_EQ(decoded.Width, 5);
  EXPECT_EQ(MaxChannelDifference(original, decoded), 0);
}

TEST(ImageCodecs, GifOfManyColoursIsReducedButStillClose) {
  TvgRawImage original = MakeTestPicture(64, 64, false);
  TvgRawImage decoded;
  ASSERT_TRUE(DecodeImage(Encode(TvgImageFormat::Gif, original), decoded));
  // The mean bound keeps the result close overall. The nonzero maximum at 570 shows that colours
  // really were reduced.
  EXPECT_LE(MeanChannelDifference(original, decoded), 8.0);
  EXPECT_GT(MaxChannelDifference(original, decoded), 0);
}

TEST(ImageCodecs, JpegQualityChangesTheFileSize) {
  TvgRawImage picture = MakeTestPicture(64, 64, false);
  EXPECT_LT(Encode(TvgImageFormat::Jpeg, picture, 20).size(), Encode(TvgImageFormat::Jpeg, picture, 95).size());
}

TEST(ImageCodecs, SizeIsReadFromTheHeader) {
  TvgRawImage picture = MakeTestPicture(40, 10, false);
  for (TvgImageFormat format :
       { TvgImageFormat::Png, TvgImageFormat::Jpeg, TvgImageFormat::Bmp, TvgImageFormat::Tiff, TvgImageFormat::Gif }) {
    int32_t width = 0, height = 0;
    // Uses the default quality of 75. Only the header size is checked, not the pixels.
    ASSERT_TRUE(ReadImageSize(Encode(format, picture), width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 10);
  }
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes through stream-buffer iterators.
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(ImageCodecs, TiffOfOtherLayoutsIsReadThroughItsRgbaInterface) {
  // A 2 x 1 grey picture written by libtiff itself: black, then white.
  std::filesystem::path path = std::filesystem::temp_directory_path() / "drawing-grey-test.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  uint8_t row[2] = { 0, 255 };
  TIFFWriteScanline(tiff, row, 0, 0);
  TIFFClose(tiff);
  TvgRawImage decoded;
  TvgImageResult result = DecodeImage(ReadFileBytes(path), decoded);
  // The file is removed before the assertions below, so a failing ASSERT still deletes it.
  std::filesystem::remove(path);
  ASSERT_TRUE(result) << result.Message;
  ASSERT_EQ(decoded.Width, 2);
  EXPECT_EQ(decoded.Pixels[0], 0xFF000000u);
  EXPECT_EQ(decoded.Pixels[1], 0xFFFFFFFFu);
}

// --- Icons -----------------------------------------------------------------

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  // Writes v as four little-endian bytes starting at at. The vector must already hold them.
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An icon directory whose entries are the given pictures, each with its size byte.
std::vector<uint8_t> MakeIcon(const std::vector<std::pair<int, std::vector<uint8_t>>>& entries) {
  // The directory is sized for every entry first, so the first picture starts at 6 + 16n, which is
  // 38 for two entries. At 631, icon.size() is each picture's offset before it is appended.
  std::vector<uint8_t> icon(6 + 16 * entries.size());
  icon[2] = 1;
  icon[4] = uint8_t(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = 6 + 16 * i;
    // Width and height share the one size byte, so only square sizes below 256 are represented.
    icon[at] = icon[at + 1] = uint8_t(entries[i].first);
    PutLe32(icon, at + 8, uint32_t(entries[i].second.size()));
    PutLe32(icon, at + 12, uint32_t(icon.size()));
    icon.insert(icon.end(), entries[i].second.begin(), entries[i].second.end());
  }
  return icon;
}

// A 2 x 2 icon picture of 24 bits with its mask: the top-left pixel is masked out.
std::vector<uint8_t> MakeMaskedDib() {
  // 40 header bytes, two colour rows of 8 bytes and two mask rows of 4 bytes, for 64 in all.
  std::vector<uint8_t> dib(40 + 2 * 8 + 2 * 4, 0);
  PutLe32(dib, 0, 40);
  PutLe32(dib, 4, 2);
  // The height is twice the 2 rows because the colour rows are followed by the mask rows.
  PutLe32(dib, 8, 4);  // colour rows and mask rows
  dib[12] = 1;
  dib[14] = 24;
  // Bottom-up rows of 6 bytes padded to 8: bottom row blue, blue; top row red, green.
  const uint8_t rows[16] = { 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0 };
  std::memcpy(dib.data() + 40, rows, 16);
  // Mask rows are also bottom-up: the top row's mask starts at 40 + 16 + 4. Bit 0x80 is the first
  // pixel.
  dib[40 + 16 + 4] = 0x80;  // mask of the top row: its first pixel transparent
  return dib;
}

TEST(ImageCodecs, IconTakesItsLargestPicture) {
  TvgRawImage small = MakeTestPicture(16, 16, true), large = MakeTestPicture(32, 32, true);
  std::vector<uint8_t> icon =
      MakeIcon({ { 16, Encode(TvgImageFormat::Png, small) }, { 32, Encode(TvgImageFormat::Png, large) } });
  TvgRawImage decoded;
  ASSERT_TRUE(DecodeImage(icon, decoded));
  EXPECT_EQ(decoded.Width, 32);
  EXPECT_EQ(MaxChannelDifference(large, decoded), 0);
}

TEST(ImageCodecs, IconBitmapAppliesItsMask) {
  TvgRawImage decoded;
  TvgImageResult result = DecodeImage(MakeIcon({ { 2, MakeMaskedDib() } }), decoded);
  ASSERT_TRUE(result) << result.Message;
  ASSERT_EQ(decoded.Width, 2);
  ASSERT_EQ(decoded.Height, 2);
  // Decoded rows run top-down, so index 0 is the masked top-left pixel and indices 2 and 3 are the
  // blue bottom row.
  EXPECT_EQ(decoded.Pixels[0], 0u);
  EXPECT_EQ(decoded.Pixels[1], 0xFF00FF00u);
  EXPECT_EQ(decoded.Pixels[2], 0xFF0000FFu);
  EXPECT_EQ(decoded.Pixels[3], 0xFF0000FFu);
}

// --- Bad input -------------------------------------------------------------

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones only when the low bit is set, so the constant is XORed in just
    // for those bits, one bit at a time and without a table.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Each file below is a valid small image whose header then claims a huge size.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = Encode(TvgImageFormat::Png, MakeTestPicture(2, 2, false));
  // The IHDR width and height sit at offsets 16 and 20, after the 8-byte signature and the chunk's
  // length and type.
  PutBe32(png, 16, width);
  PutBe32(png, 20, height);
  // The checksum covers the 4 type bytes and 13 data bytes starting at 12, and is stored at 29.
  // Without this step the file would fail as corrupt rather than too large.
  PutBe32(png, 29, Crc32(png.data() + 12, 17));
  return png;
}

std::vector<uint8_t> BmpClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bmp = Encode(TvgImageFormat::Bmp, MakeTestPicture(2, 2, false));
  // In a BMP, the width and height follow the 14-byte file header and the 4-byte info size, at
  // offsets 18 and 22.
  PutLe32(bmp, 18, width);
  PutLe32(bmp, 22, height);
  return bmp;
}

std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = Encode(TvgImageFormat::Jpeg, MakeTestPicture(8, 8, false));
  // Finds the first 0xFF 0xC0 frame header. After its 2 length bytes and 1 precision byte come a
  // big-endian height and then a width. The bound i + 9 < size keeps i + 8 in range.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  return jpeg;
}

std::vector<uint8_t> GifClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> gif = Encode(TvgImageFormat::Gif, MakeTestPicture(2, 2, false));
  // After the 6-byte signature, the logical screen width and height are little-endian 16-bit
  // values at 6 to 9.
  gif[6] = uint8_t(width), gif[7] = uint8_t(width >> 8), gif[8] = uint8_t(height), gif[9] = uint8_t(height >> 8);
  return gif;
}

// An icon whose directory says its picture runs on past the end of the file.
std::vector<uint8_t> IconRunningPastItsEnd() {
  const std::vector<uint8_t> dib = MakeMaskedDib();
  std::vector<uint8_t> icon = MakeIcon({ { 2, dib } });
  // The entry now claims 16 bytes more than the file holds after its offset.
  PutLe32(icon, 6 + 8, uint32_t(dib.size() + 16));
  return { icon.begin(), icon.end() };  // no spare capacity after the last byte
}

// A 32-bit icon bitmap whose count of colours puts a 4 GiB colour table before
// its rows: the rows lie far past its end (and the offset does not fit the 32
// bits of a BMP file header).
std::vector<uint8_t> IconBitmapShorterThanItsRows() {
  std::vector<uint8_t> dib = MakeMaskedDib();
  dib[14] = 32;
  // Offset 32 of the 40-byte info header is the colour count. It sets the colour table in front of
  // the rows, which pushes them past the end.
  PutLe32(dib, 32, 0x40000000);
  return MakeIcon({ { 2, dib } });
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes) {
  // Keeps two thirds of the bytes, so 300 becomes 200, cutting into the image data.
  bytes.resize(bytes.size() * 2 / 3);
  return bytes;
}

TEST(ImageCodecs, BadImagesAreRefusedWithAClearErrorAndLeaveTheImageAlone) {
  TvgRawImage picture = MakeTestPicture(24, 24, true);
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TvgImageError Expected;
  } cases[] = {
    { "empty data", {}, TvgImageError::UnknownFormat },
    { "wrong signature", { 'X', 'Y', 'Z', 0, 1, 2, 3 }, TvgImageError::UnknownFormat },
    { "PNG claiming 100000 x 100000", PngClaiming(100000, 100000), TvgImageError::TooLarge },
    { "PNG over the byte cap", PngClaiming(16384, 8193), TvgImageError::TooLarge },
    { "BMP claiming 30000 x 30000", BmpClaiming(30000, 30000), TvgImageError::TooLarge },
    { "BMP claiming more rows than it holds", BmpClaiming(2, 4000), TvgImageError::Corrupt },
    { "JPEG claiming 65000 x 65000", JpegClaiming(65000, 65000), TvgImageError::TooLarge },
    { "GIF claiming 65535 x 65535", GifClaiming(65535, 65535), TvgImageError::TooLarge },
    { "truncated PNG", Truncated(Encode(TvgImageFormat::Png, picture)), TvgImageError::Corrupt },
    { "truncated JPEG", Truncated(Encode(TvgImageFormat::Jpeg, picture)), TvgImageError::Corrupt },
    { "truncated TIFF", Truncated(Encode(TvgImageFormat::Tiff, picture)), TvgImageError::Corrupt },
    { "truncated GIF", Truncated(Encode(TvgImageFormat::Gif, picture)), TvgImageError::Corrupt },
    { "truncated BMP", Truncated(Encode(TvgImageFormat::Bmp, picture)), TvgImageError::Corrupt },
    { "icon picture shorter than a bitmap header", MakeIcon({ { 16, std::vector<uint8_t>(3, 0) } }),
      TvgImageError::Corrupt },
    { "icon entry running past the end of the file", IconRunningPastItsEnd(), TvgImageError::Corrupt },
    { "icon bitmap shorter than its rows", IconBitmapShorterThanItsRows(), TvgImageError::Corrupt },
  };
  for (const auto& c : cases) {
    TvgRawImage image;
    ASSERT_TRUE(AllocateRawImage(1, 1, TvgImageLimits {}, image));
    // A known pixel and size are preset so that any partial write by a failing decode shows in the
    // checks at 777 and 778.
    image.Pixels[0] = 0x12345678;
    TvgImageResult result = DecodeImage(c.Bytes, image);
    EXPECT_EQ(result.Code, c.Expected) << c.Name << ": " << result.Message;
    EXPECT_FALSE(result.Message.empty()) << c.Name;
    EXPECT_EQ(image.Width, 1) << c.Name;
    EXPECT_EQ(image.Pixels[0], 0x12345678u) << c.Name;
  }
}

TEST(ImageCodecs, TheLimitsCanBeTightened) {
  std::vector<uint8_t> png = Encode(TvgImageFormat::Png, MakeTestPicture(40, 40, false));
  TvgRawImage image;
  // The 40 × 40 PNG needs 40 × 40 × 4 = 6400. A side limit of 32 fails, and so does a second limit
  // of 4000 under 6400.
  EXPECT_EQ(DecodeImage(png, image, TvgImageLimits { 32, 1 << 20 }).Code, TvgImageError::TooLarge);
  EXPECT_EQ(DecodeImage(png, image, TvgImageLimits { 64, 4000 }).Code, TvgImageError::TooLarge);
  // Both limits equal the picture's own values exactly and decoding succeeds, so each limit is
  // inclusive.
  EXPECT_TRUE(DecodeImage(png, image, TvgImageLimits { 40, 6400 }));
}

}  // namespace
}  // namespace scene
