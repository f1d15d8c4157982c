/*
 * Decodes a Windows icon by choosing one picture from its directory. A PNG entry goes to the PNG
 * decoder. A DIB entry is wrapped in a BMP file header and passed to the BMP decoder, after which
 * its one-bit mask clears the pixels it marks. FindLargestEntry only validates offsets and selects
 * an entry; DecodeIconDib parses just that entry's bytes.
 */
#include <cstring>

#include "platform/base/Numbers.h"
#include "scene/drawing/codecs/ImageCodecs.h"

// Icon files, read only: a directory of pictures, each a PNG file or a
// headerless BMP whose height counts the colour rows and the rows of a
// one-bit transparency mask. The largest picture is taken.
namespace scene {

namespace {

using platform::ReadLe16;
using platform::ReadLe32;

// Bytes is a view into the caller's data, so it is valid only as long as that data is.
struct IconEntry {
  int Width { 0 };
  int Height { 0 };
  int BitCount { 0 };
  std::span<const uint8_t> Bytes;
};

TvgImageResult FindLargestEntry(std::span<const uint8_t> data, IconEntry& best) {
  if (data.size() < 6) return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid icon header");
  // The entry count is at offset 4 of the 6-byte header, and 16-byte directory entries follow the
  // header.
  size_t count = ReadLe16(data.data() + 4);
  if (count == 0 || 6 + count * 16 > data.size())
    return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid icon directory");
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data.data() + 6 + i * 16;
    IconEntry entry;
    // A width or height byte of 0 stands for 256.
    entry.Width = e[0] ? e[0] : 256;
    entry.Height = e[1] ? e[1] : 256;
    entry.BitCount = ReadLe16(e + 6);
    uint64_t size = ReadLe32(e + 8), offset = ReadLe32(e + 12);
    // offset + size is computed in 64 bits, so two 32-bit fields cannot wrap; entries that are
    // empty or extend past the data are skipped.
    if (offset + size > data.size() || size == 0) continue;
    entry.Bytes = data.subspan(size_t(offset), size_t(size));
    int64_t area = int64_t(entry.Width) * entry.Height, bestArea = int64_t(best.Width) * best.Height;
    // The first readable entry is always taken; after that the larger area wins, then the higher
    // bit count. A 48×48 8-bit entry (area 2304) beats a 32×32 32-bit one (area 1024).
    if (best.Bytes.empty() || area > bestArea || (area == bestArea && entry.BitCount > best.BitCount)) best = entry;
  }
  if (best.Bytes.empty()) return TvgImageResult::Fail(TvgImageError::Corrupt, "icon without a readable picture");
  return TvgImageResult::Ok();
}

// Checks byte 3, the alpha byte, of each 4-byte pixel.
bool AlphaAllZero(const uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (pixels[i * 4 + 3] != 0) return false;
  return true;
}

TvgImageResult DecodeIconDib(std::span<const uint8_t> dib, TvgRawImage& image, const TvgImageLimits& limits) {
  if (dib.size() < 40) return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid icon picture");
  uint32_t infoSize = ReadLe32(dib.data());
  int64_t width = int32_t(ReadLe32(dib.data() + 4));
  // The stored height counts both the colour rows and the mask rows, so 64 becomes 32.
  int64_t height = int32_t(ReadLe32(dib.data() + 8)) / 2;
  int bitCount = ReadLe16(dib.data() + 14);
  uint32_t colorsUsed = ReadLe32(dib.data() + 32);
  if (infoSize < 40 || infoSize > dib.size() || bitCount <= 0 || bitCount > 32)
    return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid icon picture");
  if (TvgImageResult checked = CheckImageSize(width, height, limits); !checked) return checked;
  // With no colour count, images of 8 bits or fewer get 2^bitCount entries of 4 bytes: at 4 bits
  // that is 16 × 4 = 64 bytes.
  uint64_t paletteBytes = uint64_t(colorsUsed ? colorsUsed : bitCount <= 8 ? 1u << bitCount : 0) * 4;
  uint64_t pixelOffset = infoSize + paletteBytes;
  // Rows are padded to 4 bytes: a 10-pixel row at 4 bits takes (40 + 31) / 32 × 4 = 8 bytes.
  uint64_t xorBytes = uint64_t((width * bitCount + 31) / 32 * 4) * uint64_t(height);
  if (pixelOffset + xorBytes > dib.size())
    return TvgImageResult::Fail(TvgImageError::Corrupt, "truncated icon picture");

  // A BMP file of the colour rows alone: a file header, then the DIB with its height halved.
  std::vector<uint8_t> bmp(14 + dib.size());
  bmp[0] = 'B';
  bmp[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    // Writes the file size and the pixel data offset little-endian; the offset counts the 14-byte
    // header in front of the DIB.
    bmp[2 + i] = uint8_t(bmp.size() >> (8 * i));
    bmp[10 + i] = uint8_t((14 + pixelOffset) >> (8 * i));
  }
  std::memcpy(bmp.data() + 14, dib.data(), dib.size());
  // Overwrites the height field (DIB offset 8) in the copy with the halved height, so the BMP
  // decoder reads the colour rows only.
  for (int i = 0; i < 4; ++i) bmp[14 + 8 + i] = uint8_t(uint32_t(int32_t(height)) >> (8 * i));
  TvgRawImage decoded;
  if (TvgImageResult read = DecodeBmp(bmp, decoded, limits); !read) return read;

  // The mask applies below 32 bits, or at 32 bits when every alpha byte is zero.
  bool useMask = bitCount < 32 || AlphaAllZero(dib.data() + pixelOffset, size_t(width * height));
  // One bit per pixel, padded to 4 bytes: a width of 48 gives 8 bytes per row.
  uint64_t maskRowBytes = uint64_t((width + 31) / 32 * 4);
  uint64_t maskOffset = pixelOffset + xorBytes;
  // When the mask does not fit in the entry, the picture is kept as the BMP decoder produced it.
  if (useMask && maskOffset + maskRowBytes * uint64_t(height) <= dib.size()) {
    for (int64_t y = 0; y < height; ++y) {
      // Mask rows are stored bottom-up, so output row y reads mask row height − 1 − y.
      const uint8_t* row = dib.data() + maskOffset + uint64_t(height - 1 - y) * maskRowBytes;
      uint32_t* target = decoded.Pixels.get() + y * width;
      for (int64_t x = 0; x < width; ++x)
        if (row[x / 8] & (0x80 >> (x % 8))) target[x] = 0;
    }
  }
  image = std::move(decoded);
  return TvgImageResult::Ok();
}

}  // namespace

TvgImageResult DecodeIco(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  IconEntry entry;
  if (TvgImageResult found = FindLargestEntry(data, entry); !found) return found;
  // The format is sniffed from the entry's own bytes, not taken from the directory.
  if (SniffImageFormat(entry.Bytes) == TvgImageFormat::Png) return DecodePng(entry.Bytes, image, limits);
  return DecodeIconDib(entry.Bytes, image, limits);
}

}  // namespace scene
