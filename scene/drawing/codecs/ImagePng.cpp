#include <png.h>

#include "scene/drawing/codecs/ImageCodecs.h"

// PNG through libpng's simplified API: it reads every colour type and bit depth
// straight into 8-bit B, G, R, A without premultiplying.
namespace scene {

namespace {

struct PngImage {
  png_image Image {};
  PngImage() { Image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&Image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  TvgImageResult Failure(const char* what) const {
    return TvgImageResult::Fail(TvgImageError::Corrupt, std::string(what) + ": " + Image.message);
  }
};

}  // namespace

TvgImageResult ReadPngSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.Image, data.data(), data.size())) return png.Failure("invalid PNG");
  width = int32_t(png.Image.width);
  height = int32_t(png.Image.height);
  return TvgImageResult::Ok();
}

TvgImageResult DecodePng(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.Image, data.data(), data.size())) return png.Failure("invalid PNG");
  TvgRawImage decoded;
  if (TvgImageResult sized = AllocateRawImage(png.Image.width, png.Image.height, limits, decoded); !sized) return sized;
  png.Image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&png.Image, nullptr, decoded.Pixels.get(), png_int_32(decoded.Width * 4), nullptr))
    return png.Failure("damaged PNG");
  image = std::move(decoded);
  return TvgImageResult::Ok();
}

TvgImageResult EncodePng(TvgPixelsView pixels, std::vector<uint8_t>& out) {
  PngImage png;
  png.Image.width = png_uint_32(pixels.Width);
  png.Image.height = png_uint_32(pixels.Height);
  png.Image.format = PNG_FORMAT_BGRA;
  // One compression pass into a buffer of the worst-case size; only the pages
  // written are ever touched.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png.Image);
  out.resize(size);
  if (!png_image_write_to_memory(&png.Image, out.data(), &size, 0, pixels.Pixels, png_int_32(pixels.Width * 4),
                                 nullptr)) {
    out.clear();
    return TvgImageResult::Fail(TvgImageError::WriteFailed, std::string("PNG encoding failed: ") + png.Image.message);
  }
  out.resize(size);
  return TvgImageResult::Ok();
}

}  // namespace scene
