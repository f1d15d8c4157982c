/*
 * Picks a decoder, a size reader or an encoder by format, and holds the size check and allocation
 * used by the decoders here. SniffImageFormat chooses the format from leading bytes for
 * DecodeImage and ReadImageSize, while EncodeImage takes it from the caller. CheckImageSize
 * refuses a header's size before any buffer exists, and AllocateRawImage repeats that check and
 * then allocates.
 */
#include "scene/drawing/codecs/ImageCodecs.h"

#include <bit>
#include <cstring>

namespace scene {

// The ARGB words are written and read as B, G, R, A bytes only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel words are stored as bytes B, G, R, A");

// Sides are tested first, so the product is only formed for sides within MaxSide and fits 64 bits.
// A 16384 x 16384 image needs 1 GiB and fails the default 256 MiB.
TvgImageResult CheckImageSize(int64_t width, int64_t height, const TvgImageLimits& limits) {
  if (width <= 0 || height <= 0) return TvgImageResult::Fail(TvgImageError::Corrupt, "the image has no pixels");
  if (width > limits.MaxSide || height > limits.MaxSide || width * height * 4 > limits.MaxBytes)
    return TvgImageResult::Fail(TvgImageError::TooLarge, "the image is too large (" + std::to_string(width) + " x " +
                                                             std::to_string(height) + ")");
  return TvgImageResult::Ok();
}

// The pixels are left uninitialised: the decoder must write every one.
TvgImageResult AllocateRawImage(int64_t width, int64_t height, const TvgImageLimits& limits, TvgRawImage& image) {
  if (TvgImageResult checked = CheckImageSize(width, height, limits); !checked) return checked;
  image.Width = int32_t(width);
  image.Height = int32_t(height);
  image.Pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(width * height));
  return TvgImageResult::Ok();
}

static bool StartsWith(std::span<const uint8_t> data, std::initializer_list<uint8_t> signature) {
  return data.size() >= signature.size() && std::memcmp(data.data(), signature.begin(), signature.size()) == 0;
}

// Only leading bytes are compared; BMP needs just two of them, and ICO takes both the icon and the
// cursor type.
TvgImageFormat SniffImageFormat(std::span<const uint8_t> data) {
  if (StartsWith(data, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' })) return TvgImageFormat::Png;
  if (StartsWith(data, { 0xFF, 0xD8, 0xFF })) return TvgImageFormat::Jpeg;
  if (StartsWith(data, { 'I', 'I', 42, 0 }) || StartsWith(data, { 'M', 'M', 0, 42 })) return TvgImageFormat::Tiff;
  if (StartsWith(data, { 'G', 'I', 'F', '8' })) return TvgImageFormat::Gif;
  if (StartsWith(data, { 'B', 'M' })) return TvgImageFormat::Bmp;
  if (StartsWith(data, { 0, 0, 1, 0 }) || StartsWith(data, { 0, 0, 2, 0 })) return TvgImageFormat::Ico;
  return TvgImageFormat::Unknown;
}

TvgImageResult DecodeImage(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  switch (SniffImageFormat(data)) {
    case TvgImageFormat::Png: return DecodePng(data, image, limits);
    case TvgImageFormat::Jpeg: return DecodeJpeg(data, image, limits);
    case TvgImageFormat::Tiff: return DecodeTiff(data, image, limits);
    case TvgImageFormat::Gif: return DecodeGif(data, image, limits);
    case TvgImageFormat::Bmp: return DecodeBmp(data, image, limits);
    case TvgImageFormat::Ico: return DecodeIco(data, image, limits);
    case TvgImageFormat::Unknown: break;
  }
  return TvgImageResult::Fail(TvgImageError::UnknownFormat, "not an image of a known format");
}

// Only PNG, JPEG and BMP have a header path; the other known formats are decoded in full.
TvgImageResult ReadImageSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  switch (SniffImageFormat(data)) {
    case TvgImageFormat::Png: return ReadPngSize(data, width, height);
    case TvgImageFormat::Jpeg: return ReadJpegSize(data, width, height);
    case TvgImageFormat::Bmp: return ReadBmpSize(data, width, height);
    case TvgImageFormat::Unknown:
      return TvgImageResult::Fail(TvgImageError::UnknownFormat, "not an image of a known format");
    default: break;
  }
  // The other formats have no cheap header path here: decode them whole.
  TvgRawImage image;
  // Uses the default limits, so an image over them fails here even when only its size is wanted.
  TvgImageResult result = DecodeImage(data, image);
  if (result) {
    width = image.Width;
    height = image.Height;
  }
  return result;
}

TvgImageResult EncodeImage(TvgImageFormat format, TvgPixelsView pixels, const TvgEncodeOptions& options,
                           std::vector<uint8_t>& out) {
  // Null or empty pixels are refused before dispatch, so every encoder gets at least one pixel.
  if (pixels.Pixels == nullptr || pixels.Width <= 0 || pixels.Height <= 0)
    return TvgImageResult::Fail(TvgImageError::WriteFailed, "no pixels to write");
  switch (format) {
    case TvgImageFormat::Png: return EncodePng(pixels, out);
    case TvgImageFormat::Jpeg: return EncodeJpeg(pixels, options.Quality, out);
    case TvgImageFormat::Tiff: return EncodeTiff(pixels, out);
    case TvgImageFormat::Gif: return EncodeGif(pixels, out);
    case TvgImageFormat::Bmp: return EncodeBmp(pixels, out);
    // ICO and Unknown have no encoder.
    default: break;
  }
  return TvgImageResult::Fail(TvgImageError::Unsupported, "no encoder for this format");
}

}  // namespace scene
