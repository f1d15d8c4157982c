/*
 * Writes and reads PNG pictures through libpng's simplified png_image interface, always using
 * 4-byte B, G, R, A pixels with straight alpha. Writing first makes a packed, straight-alpha copy
 * of the caller's pixels, encodes it in memory and hands the bytes to WriteOutputFile. Reading
 * from a file or from memory begins the decode separately, then shares one finishing step that
 * checks the size, decodes into a new buffer and turns every libpng failure into EReadError.
 */
#include "platform/window/PngFile.h"

#include <png.h>

#include <cstring>
#include <system_error>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"

namespace platform {

namespace {

// Limits each side on reading, so the buffer allocated from the header is at most 16384 * 16384 *
// 4 bytes, which is 1 GiB.
constexpr uint32_t kMaxSide = 16384;

// Rounds to the nearest value by adding half of alpha before dividing. For example, channel 64
// with alpha 128 gives (16320 + 64) / 128 = 128. A channel larger than its alpha is capped at 255,
// and a fully transparent pixel becomes black.
uint8_t Unpremultiply(uint8_t channel, uint8_t alpha) {
  if (alpha == 0) return 0;
  return uint8_t(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

// Rows are copied one at a time through Pixel(0, y), so the source may have any row layout, while
// the copy is packed at width * 4 bytes per row. The row stride of 0 passed to libpng relies on
// this.
std::vector<uint8_t> StraightCopy(const PixelView& pixels, AlphaKind alpha) {
  std::vector<uint8_t> copy(size_t(pixels.width) * pixels.height * 4);
  for (int y = 0; y < pixels.height; ++y) {
    uint8_t* row = copy.data() + size_t(y) * pixels.width * 4;
    std::memcpy(row, pixels.Pixel(0, y), size_t(pixels.width) * 4);
    if (alpha == AlphaKind::Straight) continue;
    for (int x = 0; x < pixels.width; ++x) {
      uint8_t* p = row + x * 4;
      for (int c = 0; c < 3; ++c) p[c] = Unpremultiply(p[c], p[3]);
    }
  }
  return copy;
}

}  // namespace

void WritePngFile(const std::filesystem::path& path, const PixelView& pixels, AlphaKind alpha) {
  const std::vector<uint8_t> straight = StraightCopy(pixels, alpha);
  png_image image {};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pixels.width);
  image.height = png_uint_32(pixels.height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> encoded;
  // The first call only measures the encoded size. The second call fills a buffer of that size and
  // stores the real length back in `size`, which the resize below trims to.
  bool written = png_image_write_get_memory_size(image, size, 0, straight.data(), 0, nullptr);
  if (written) {
    encoded.resize(size);
    written = png_image_write_to_memory(&image, encoded.data(), &size, 0, straight.data(), 0, nullptr);
  }
  // libpng's message is copied out before png_image_free releases the image's resources.
  if (!written) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw EWriteError("Cannot write the PNG file " + path.string() + ": " + reason);
  }
  encoded.resize(size);
  // A failed write leaves the picture that was there.
  WriteOutputFile(path, encoded);
}

namespace {

// Finishes a read begun from a file or from memory; `name` tells the error where.
BgraImage FinishPngRead(png_image& image, bool begun, const std::string& name) {
  // Frees the image and returns the exception rather than throwing it, so every failure path can
  // clean up and throw in a single expression.
  auto fail = [&](const std::string& reason) -> EReadError {
    png_image_free(&image);
    return EReadError("Not a readable PNG file " + name + ": " + reason);
  };
  if (!begun) throw fail(image.message);
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    throw fail("unsupported size");
  }
  // The format must be set before PNG_IMAGE_SIZE, because the byte count depends on it: width *
  // height * 4 for BGRA.
  image.format = PNG_FORMAT_BGRA;
  BgraImage result { int(image.width), int(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image)) };
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) throw fail(image.message);
  return result;
}

}  // namespace

BgraImage ReadPngFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload does not throw. A missing path, a directory or an unreadable status
  // all give EFOpenError here instead of a libpng error.
  if (!std::filesystem::is_regular_file(path, error)) throw EFOpenError("Cannot open file \"" + path.string() + "\"");
  png_image image {};
  image.version = PNG_IMAGE_VERSION;
  const bool begun = png_image_begin_read_from_file(&image, path.c_str());
  return FinishPngRead(image, begun, path.string());
}

BgraImage ReadPngBytes(std::span<const uint8_t> bytes) {
  png_image image {};
  image.version = PNG_IMAGE_VERSION;
  // An empty span is never handed to libpng. It counts as a failed begin and fails through the
  // same path as any other unreadable data.
  const bool begun = !bytes.empty() && png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  return FinishPngRead(image, begun, "in memory");
}

}  // namespace platform
