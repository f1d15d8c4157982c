#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The image file formats behind TvgFilterImage: each decoder reads from memory
// into straight ARGB words (bytes B, G, R, A; rows top to bottom, no padding),
// each encoder writes such words. The libraries behind them are libpng's
// simplified API, libjpeg-turbo, libtiff, giflib and stb_image.
namespace scene {

enum class TvgImageFormat { Unknown, Png, Jpeg, Tiff, Gif, Bmp, Ico };

// Images whose header claims more than this are refused before any allocation.
struct TvgImageLimits {
  int32_t MaxSide { 16384 };
  int64_t MaxBytes { int64_t(256) << 20 };
};

enum class TvgImageError { None, UnknownFormat, Corrupt, TooLarge, Unsupported, WriteFailed };

struct TvgImageResult {
  TvgImageError Code { TvgImageError::None };
  std::string Message;

  explicit operator bool() const { return Code == TvgImageError::None; }
  static TvgImageResult Ok() { return {}; }
  static TvgImageResult Fail(TvgImageError code, std::string message) { return { code, std::move(message) }; }
};

// A decoded picture in the pixel layout of TvgBitmap.
struct TvgRawImage {
  int32_t Width { 0 };
  int32_t Height { 0 };
  std::unique_ptr<uint32_t[]> Pixels;

  int64_t PixelCount() const { return int64_t(Width) * Height; }
};

// Checks a size from a header against the limits (64-bit products).
TvgImageResult CheckImageSize(int64_t width, int64_t height, const TvgImageLimits& limits);
// CheckImageSize, then allocates the uninitialised pixel buffer.
TvgImageResult AllocateRawImage(int64_t width, int64_t height, const TvgImageLimits& limits, TvgRawImage& image);

TvgImageFormat SniffImageFormat(std::span<const uint8_t> data);

// Decodes any format that SniffImageFormat recognises. On failure `image` is untouched.
TvgImageResult DecodeImage(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits = {});
// Width and height from the header alone.
TvgImageResult ReadImageSize(std::span<const uint8_t> data, int32_t& width, int32_t& height);

TvgImageResult DecodePng(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits);
TvgImageResult DecodeJpeg(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits);
TvgImageResult DecodeTiff(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits);
TvgImageResult DecodeGif(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits);
TvgImageResult DecodeBmp(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits);
TvgImageResult DecodeIco(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits);

TvgImageResult ReadPngSize(std::span<const uint8_t> data, int32_t& width, int32_t& height);
TvgImageResult ReadJpegSize(std::span<const uint8_t> data, int32_t& width, int32_t& height);
TvgImageResult ReadBmpSize(std::span<const uint8_t> data, int32_t& width, int32_t& height);

// A view of pixels to encode.
struct TvgPixelsView {
  const uint32_t* Pixels { nullptr };
  int32_t Width { 0 };
  int32_t Height { 0 };
};

struct TvgEncodeOptions {
  int Quality { 75 };  // JPEG only, 0..100
};

TvgImageResult EncodeImage(TvgImageFormat format, TvgPixelsView pixels, const TvgEncodeOptions& options,
                           std::vector<uint8_t>& out);
TvgImageResult EncodePng(TvgPixelsView pixels, std::vector<uint8_t>& out);
TvgImageResult EncodeJpeg(TvgPixelsView pixels, int quality, std::vector<uint8_t>& out);
TvgImageResult EncodeTiff(TvgPixelsView pixels, std::vector<uint8_t>& out);
TvgImageResult EncodeGif(TvgPixelsView pixels, std::vector<uint8_t>& out);
TvgImageResult EncodeBmp(TvgPixelsView pixels, std::vector<uint8_t>& out);

}  // namespace scene
