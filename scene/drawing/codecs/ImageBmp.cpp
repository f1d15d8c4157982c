/*
 * Reads BMP sizes and pixels, and writes 32-bit BMP files. ParseBmpHeader reads the fields that
 * ReadBmpSize and DecodeBmp share. Before calling stb_image, DecodeBmp checks the size, the
 * compression and that the file is long enough for its rows. It then repacks stb_image's RGBA
 * bytes into ARGB words in a buffer from AllocateRawImage. EncodeBmp writes both headers and
 * copies the rows in reverse order.
 */
#include <cstdlib>
#include <cstring>

#include "platform/base/Numbers.h"
#include "scene/drawing/codecs/ImageCodecs.h"

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image refuses sides above this, the same as the default MaxSide.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#pragma clang diagnostic pop

// BMP read through stb_image, written by hand (32 bits, bottom-up rows, alpha
// in the fourth byte). The header is checked here first: stb_image allocates
// the whole picture from the header before it knows whether the file holds it.
namespace scene {

namespace {

using platform::ReadLe16;
using platform::ReadLe32;

// Little-endian, low byte first, as BMP fields are stored.
void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;

// Header fields widened to 64 bits, so products of them cannot overflow.
struct BmpHeader {
  int64_t Width { 0 };
  int64_t Height { 0 };  // rows, whatever their order
  int BitCount { 0 };
  uint32_t Compression { 0 };
  uint32_t PixelOffset { 0 };
};

// At least 14 + 16 bytes, so every read of the 12-byte OS/2 header stays inside the data.
TvgImageResult ParseBmpHeader(std::span<const uint8_t> data, BmpHeader& header) {
  if (data.size() < FileHeaderSize + 16 || data[0] != 'B' || data[1] != 'M')
    return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid BMP header");
  const uint8_t* info = data.data() + FileHeaderSize;
  uint32_t infoSize = ReadLe32(info);
  header.PixelOffset = ReadLe32(data.data() + 10);
  // Its fields are 16-bit, and Compression stays 0.
  if (infoSize == 12) {  // the old OS/2 header
    header.Width = ReadLe16(info + 4);
    header.Height = ReadLe16(info + 6);
    header.BitCount = ReadLe16(info + 10);
    return TvgImageResult::Ok();
  }
  // The 40-byte check covers every field read below, up to the compression at offset 16.
  if (infoSize < InfoHeaderSize || data.size() < FileHeaderSize + InfoHeaderSize)
    return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid BMP header");
  header.Width = int32_t(ReadLe32(info + 4));
  // A negative height marks top-down rows; its magnitude is the row count, taken in 64 bits so
  // that the most negative 32-bit value does not overflow.
  header.Height = std::abs(int64_t(int32_t(ReadLe32(info + 8))));
  header.BitCount = ReadLe16(info + 14);
  header.Compression = ReadLe32(info + 16);
  return TvgImageResult::Ok();
}

}  // namespace

TvgImageResult ReadBmpSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  BmpHeader header;
  if (TvgImageResult parsed = ParseBmpHeader(data, header); !parsed) return parsed;
  if (TvgImageResult checked = CheckImageSize(header.Width, header.Height, TvgImageLimits {}); !checked) return checked;
  width = int32_t(header.Width);
  height = int32_t(header.Height);
  return TvgImageResult::Ok();
}

TvgImageResult DecodeBmp(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  BmpHeader header;
  if (TvgImageResult parsed = ParseBmpHeader(data, header); !parsed) return parsed;
  if (TvgImageResult checked = CheckImageSize(header.Width, header.Height, limits); !checked) return checked;
  if (header.Compression == 1 || header.Compression == 2)
    return TvgImageResult::Fail(TvgImageError::Unsupported, "run-length encoded BMP files are not supported");
  // Rows are padded to 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
  int64_t rowBytes = (header.Width * header.BitCount + 31) / 32 * 4;
  // Refuses files too short for their rows before stb_image allocates from the header.
  if (header.BitCount <= 0 || header.BitCount > 32 ||
      int64_t(header.PixelOffset) + rowBytes * header.Height > int64_t(data.size()))
    return TvgImageResult::Fail(TvgImageError::Corrupt, "truncated BMP");
  int width = 0, height = 0, channels = 0;
  // Four channels are requested whatever the file holds.
  stbi_uc* rgba = stbi_load_from_memory(data.data(), int(data.size()), &width, &height, &channels, 4);
  if (!rgba) return TvgImageResult::Fail(TvgImageError::Corrupt, std::string("invalid BMP: ") + stbi_failure_reason());
  TvgRawImage decoded;
  // The buffer follows stb_image's dimensions, not the header's.
  TvgImageResult sized = AllocateRawImage(width, height, limits, decoded);
  if (sized) {
    for (size_t i = 0, n = size_t(decoded.PixelCount()); i < n; ++i) {
      const stbi_uc* p = rgba + i * 4;
      // A << 24 | R << 16 | G << 8 | B, which is stored as bytes B, G, R, A on a little-endian
      // machine.
      decoded.Pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    image = std::move(decoded);
  }
  // Freed whether or not the allocation succeeded.
  stbi_image_free(rgba);
  return sized;
}

TvgImageResult EncodeBmp(TvgPixelsView pixels, std::vector<uint8_t>& out) {
  size_t rowBytes = size_t(pixels.Width) * 4;
  size_t imageBytes = rowBytes * size_t(pixels.Height);
  size_t offset = FileHeaderSize + InfoHeaderSize;
  // The file-size field is 32 bits.
  if (offset + imageBytes > 0xFFFFFFFFu) return TvgImageResult::Fail(TvgImageError::WriteFailed, "too large for BMP");
  std::vector<uint8_t> bytes(offset + imageBytes);
  uint8_t* p = bytes.data();
  p[0] = 'B';
  p[1] = 'M';
  WriteLe32(p + 2, uint32_t(bytes.size()));
  WriteLe32(p + 10, uint32_t(offset));
  uint8_t* info = p + FileHeaderSize;
  // Compression at info + 16 stays zero from the vector's initialisation: plain 32-bit rows
  // without masks.
  WriteLe32(info, InfoHeaderSize);
  WriteLe32(info + 4, uint32_t(pixels.Width));
  WriteLe32(info + 8, uint32_t(pixels.Height));  // positive: rows bottom-up
  WriteLe16(info + 12, 1);
  WriteLe16(info + 14, 32);
  WriteLe32(info + 20, uint32_t(imageBytes));
  WriteLe32(info + 24, 3780);  // 96 dots per inch
  WriteLe32(info + 28, 3780);
  // Source row y goes to file row Height - 1 - y: with 3 rows, the top row is written last.
  for (int32_t y = 0; y < pixels.Height; ++y)
    std::memcpy(p + offset + size_t(pixels.Height - 1 - y) * rowBytes, pixels.Pixels + size_t(y) * size_t(pixels.Width),
                rowBytes);
  out = std::move(bytes);
  return TvgImageResult::Ok();
}

}  // namespace scene
