/*
 * Implements the image codec on top of byte-level decode and encode helpers. Each load reads the
 * whole file or stream into memory, decodes it into a raw picture, and hands the pixels to the
 * bitmap in one of three ways: as they are, turned by whole quarter turns, or redrawn through a
 * matrix into a resized, cleared bitmap. Each save parses the parameter text for a quality value,
 * picks a format, encodes the bitmap into a byte buffer and only then writes it. Decode,
 * size-check and encode outcomes are kept in m_lastResult, so a false return leaves its reason
 * there.
 */
#include "scene/drawing/TvgFilterImage.h"

#include <charconv>
#include <cmath>

#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"
#include "scene/drawing/CairoPixels.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

// Bitmaps create this codec for their loads and saves unless this pointer is reassigned.
TvgFilterClass DefaultFilterClass = TvgFilterImage::Create;

namespace {

std::vector<uint8_t> ReadFileBytes(const UnicodeString& fileName) {
  // Throws EFOpenError for a missing or unreadable file.
  platform::TFileStream file(platform::Utf16ToUtf8(fileName), platform::FileMode::OpenRead);
  return file.ReadBytes();
}

// Draws a decoded picture into a cleared bitmap through a matrix.
void DrawInto(TvgBitmap& bitmap, const TvgRawImage& image, const cairo_matrix_t& matrix) {
  // The clear gives every pixel the picture does not reach a value of 0, such as the corners left
  // by a turn.
  bitmap.Clear(0);
  DrawPixelsTransformed(image.Pixels.get(), image.Width, image.Height, bitmap.GetBits(), bitmap.GetWidth(),
                        bitmap.GetHeight(), matrix, CAIRO_FILTER_GOOD);
}

// A quarter turn clockwise, times turns.
TvgRawImage TurnClockwise(TvgRawImage&& image, int turns) {
  // Zero turns, or any multiple of four, hand the image back without copying it.
  if (turns % 4 == 0) return std::move(image);
  TvgRawImage turned;
  // One or three turns swap the sides, so a 4x2 picture becomes 2x4.
  bool sideways = turns % 2 == 1;
  turned.Width = sideways ? image.Height : image.Width;
  turned.Height = sideways ? image.Width : image.Height;
  turned.Pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(image.PixelCount()));
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      int32_t tx = x, ty = y;
      // Worked example for one turn of a 4x2 picture: pixel (0,0) lands at (1,0), the top-right of
      // the 2-wide result.
      if (turns == 1) tx = image.Height - 1 - y, ty = x;
      if (turns == 2) tx = image.Width - 1 - x, ty = image.Height - 1 - y;
      if (turns == 3) tx = y, ty = image.Width - 1 - x;
      turned.Pixels[size_t(ty) * size_t(turned.Width) + size_t(tx)] =
          image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
    }
  return turned;
}

UnicodeString LowerAscii(const UnicodeString& text) { return platform::AsciiLowerCase(text); }

}  // namespace

UnicodeString TvgFilterImage::GetFileTypes() {
  return u"*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico;*.jps;*.image";
}

TvgPoint TvgFilterImage::GetImageSize(const UnicodeString& fileName) {
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  int32_t width = 0, height = 0;
  // Only the size is read from the bytes. On failure an empty point comes back and the reason
  // stays in m_lastResult.
  m_lastResult = ReadImageSize(bytes, width, height);
  if (!m_lastResult) return {};
  return { float(width), float(height) };
}

bool TvgFilterImage::Decode(std::span<const uint8_t> bytes, TvgRawImage& image) {
  m_lastResult = DecodeImage(bytes, image);
  return bool(m_lastResult);
}

bool TvgFilterImage::LoadFromStream(platform::TStream& stream, TvgBitmap& bitmap) {
  std::vector<uint8_t> bytes = stream.ReadBytes();
  TvgRawImage image;
  if (!Decode(bytes, image)) return false;
  bitmap.TakePixels(std::move(image));
  return true;
}

bool TvgFilterImage::LoadFromFile(const UnicodeString& fileName, float rotation, TvgBitmap& bitmap) {
  // A NaN or infinite rotation is refused before the file is opened.
  if (!std::isfinite(rotation)) {
    m_lastResult = TvgImageResult::Fail(TvgImageError::Unsupported, "the rotation is not a number");
    return false;
  }
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  TvgRawImage image;
  if (!Decode(bytes, image)) return false;
  // Whole multiples of 90 take the exact pixel path. For example, 270 gives three turns, and 450
  // reduces to 90, which gives one turn.
  if (std::trunc(rotation) == rotation && std::fmod(rotation, 90.0f) == 0) {
    // Right angles turn the pixels exactly; the remainder keeps the sign, so
    // negative angles leave the picture as it is.
    int angle = int(std::fmod(rotation, 360.0f));
    bitmap.TakePixels(TurnClockwise(std::move(image), angle > 0 ? angle / 90 : 0));
    return true;
  }
  TvgRect bounds;
  // Any other angle is drawn through the turn matrix. Its bounds size the bitmap, but only after
  // CheckImageSize accepts them, so a rejected size leaves the bitmap untouched.
  const TvgMatrix m = vgCreateTurnMatrix(float(image.Width), float(image.Height), rotation, bounds);
  m_lastResult = CheckImageSize(platform::Trunc64(vgRectWidth(bounds)), platform::Trunc64(vgRectHeight(bounds)),
                                TvgImageLimits {});
  if (!m_lastResult) return false;
  bitmap.SetSize(platform::Trunc(vgRectWidth(bounds)), platform::Trunc(vgRectHeight(bounds)));
  DrawInto(bitmap, image, ToCairo(m));
  return true;
}

bool TvgFilterImage::LoadThumbnailFromFile(const UnicodeString& fileName, float fitWidth, float fitHeight,
                                           bool useEmbedded, TvgBitmap& bitmap) {
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  TvgRawImage image;
  if (!Decode(bytes, image)) return false;
  TvgRect fitted { 0, 0, float(image.Width), float(image.Height) };
  float ratio = vgFitRect(fitted, TvgRect { 0, 0, fitWidth, fitHeight });
  // A zero or non-finite ratio becomes 0.001, which the next line raises to 1, so such a picture
  // keeps its own size.
  if (ratio == 0 || !std::isfinite(ratio)) ratio = 0.001f;
  if (ratio < 1) ratio = 1;  // never enlarged
  // With useEmbedded the size is the picture divided by the ratio, so ratio 4 turns 800x600 into
  // 200x150. Otherwise the rectangle that vgFitRect fitted is used.
  if (useEmbedded) bitmap.SetSize(platform::Trunc(image.Width / ratio), platform::Trunc(image.Height / ratio));
  else bitmap.SetSize(platform::Trunc(vgRectWidth(fitted)), platform::Trunc(vgRectHeight(fitted)));
  cairo_matrix_t matrix;
  // The scale maps the whole picture onto whatever size the bitmap ended with, so both branches
  // draw all of it.
  cairo_matrix_init_scale(&matrix, double(bitmap.GetWidth()) / image.Width, double(bitmap.GetHeight()) / image.Height);
  DrawInto(bitmap, image, matrix);
  return true;
}

std::vector<TvgEncoderParameter> TvgFilterImage::ParseParameters(const UnicodeString& params) {
  std::vector<TvgEncoderParameter> list;
  size_t position = 0;
  // Tokens are split at single blanks, and the empty tokens left by repeated blanks are skipped.
  // For example, "quality=85 progressive" yields a quality entry with value 85 and a second entry
  // named progressive with no value.
  while (position < params.size()) {
    size_t end = params.find(u' ', position);
    if (end == UnicodeString::npos) end = params.size();
    UnicodeString token = params.substr(position, end - position);
    position = end + 1;
    if (token.empty()) continue;
    size_t equals = token.find(u'=');
    TvgEncoderParameter parameter;
    parameter.Name = token.substr(0, equals);
    if (platform::SameText(parameter.Name, u"quality")) {
      std::string value =
          platform::Utf16ToUtf8(equals == UnicodeString::npos ? UnicodeString() : token.substr(equals + 1));
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parameter.Value);
      // A quality value must be non-empty and parse completely. A bare "quality", "quality=" or
      // "quality=8x" throws instead of returning false.
      if (error != std::errc() || end != value.data() + value.size() || value.empty())
        throw platform::EConvertError("'" + value + "' is not a valid integer value");
      parameter.IsQuality = true;
    }
    list.push_back(std::move(parameter));
  }
  return list;
}

TvgImageFormat TvgFilterImage::FormatFromText(const UnicodeString& format) {
  // Any unrecognised text, the empty string included, falls back to PNG.
  UnicodeString text = LowerAscii(format);
  if (text == u"jpeg" || text == u"jpg" || text == u"jps") return TvgImageFormat::Jpeg;
  if (text == u"bmp") return TvgImageFormat::Bmp;
  if (text == u"tif" || text == u"tiff") return TvgImageFormat::Tiff;
  if (text == u"gif") return TvgImageFormat::Gif;
  return TvgImageFormat::Png;
}

TvgImageFormat TvgFilterImage::FormatFromFileName(const UnicodeString& fileName) {
  size_t dot = fileName.rfind(u'.');
  size_t slash = fileName.find_last_of(u"/\\");
  // With no dot, or a dot only in a folder name such as "shots.v2/picture", the format is Unknown.
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && slash > dot)) return TvgImageFormat::Unknown;
  UnicodeString extension = LowerAscii(fileName.substr(dot));
  if (extension == u".jpg" || extension == u".jpeg" || extension == u".jps") return TvgImageFormat::Jpeg;
  if (extension == u".bmp") return TvgImageFormat::Bmp;
  if (extension == u".png") return TvgImageFormat::Png;
  if (extension == u".tif" || extension == u".tiff") return TvgImageFormat::Tiff;
  if (extension == u".gif") return TvgImageFormat::Gif;
  return TvgImageFormat::Unknown;
}

bool TvgFilterImage::Encode(TvgBitmap& bitmap, TvgImageFormat format, const UnicodeString& params,
                            std::vector<uint8_t>& bytes) {
  TvgEncodeOptions options;
  for (const TvgEncoderParameter& parameter : ParseParameters(params))
    if (parameter.IsQuality) options.Quality = parameter.Value;
  if (bitmap.IsEmpty()) {
    m_lastResult = TvgImageResult::Fail(TvgImageError::WriteFailed, "the bitmap has no pixels");
    return false;
  }
  TvgPixelsView view { bitmap.ReadBits(), bitmap.GetWidth(), bitmap.GetHeight() };
  m_lastResult = EncodeImage(format, view, options, bytes);
  return bool(m_lastResult);
}

bool TvgFilterImage::SaveToStream(platform::TStream& stream, TvgBitmap& bitmap, const UnicodeString& format,
                                  const UnicodeString& params) {
  std::vector<uint8_t> bytes;
  // The whole encode finishes before anything reaches the stream, so a failed encode writes
  // nothing.
  if (!Encode(bitmap, FormatFromText(format), params, bytes)) return false;
  stream.WriteBytes(bytes);
  return true;
}

bool TvgFilterImage::SaveToFile(const UnicodeString& fileName, TvgBitmap& bitmap, const UnicodeString& params) {
  TvgImageFormat format = FormatFromFileName(fileName);
  if (format == TvgImageFormat::Unknown) {
    m_lastResult = TvgImageResult::Fail(TvgImageError::Unsupported, "no image format has this file extension");
    return false;
  }
  std::vector<uint8_t> bytes;
  // The file is opened only after a successful encode, so an encode failure never touches the
  // file.
  if (!Encode(bitmap, format, params, bytes)) return false;
  platform::TFileStream file(platform::Utf16ToUtf8(fileName), platform::FileMode::Create);
  file.WriteBytes(bytes);
  return true;
}

}  // namespace scene
