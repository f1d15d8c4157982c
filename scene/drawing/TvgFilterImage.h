#pragma once

#include <vector>

#include "scene/drawing/TvgFilter.h"
#include "scene/drawing/codecs/ImageCodecs.h"

namespace scene {

// One encoder parameter of the params text: "quality=90" sets the quality;
// other names are carried without effect.
struct TvgEncoderParameter {
  UnicodeString Name;
  bool IsQuality { false };
  int32_t Value { 0 };
};

// The image codec on libpng, libjpeg-turbo, libtiff, giflib and stb_image.
class TvgFilterImage : public TvgFilter {
 public:
  UnicodeString GetFileTypes() override;
  TvgPoint GetImageSize(const UnicodeString& fileName) override;
  bool LoadFromFile(const UnicodeString& fileName, float rotation, TvgBitmap& bitmap) override;
  bool LoadThumbnailFromFile(const UnicodeString& fileName, float fitWidth, float fitHeight, bool useEmbedded,
                             TvgBitmap& bitmap) override;
  bool SaveToFile(const UnicodeString& fileName, TvgBitmap& bitmap, const UnicodeString& params) override;
  bool LoadFromStream(platform::TStream& stream, TvgBitmap& bitmap) override;
  bool SaveToStream(platform::TStream& stream, TvgBitmap& bitmap, const UnicodeString& format,
                    const UnicodeString& params) override;

  // Why the last load or save failed; empty after a success.
  const TvgImageResult& GetLastResult() const { return m_lastResult; }

  // Throws platform::EConvertError for a quality that is not an integer.
  static std::vector<TvgEncoderParameter> ParseParameters(const UnicodeString& params);
  // Format text of a stream save ("jpg", "png", ...; anything else is PNG).
  static TvgImageFormat FormatFromText(const UnicodeString& format);
  // Extension of a file name (".jpg", ...); Unknown when none matches.
  static TvgImageFormat FormatFromFileName(const UnicodeString& fileName);

  static std::unique_ptr<TvgFilter> Create() { return std::make_unique<TvgFilterImage>(); }

 private:
  bool Decode(std::span<const uint8_t> bytes, TvgRawImage& image);
  bool Encode(TvgBitmap& bitmap, TvgImageFormat format, const UnicodeString& params, std::vector<uint8_t>& bytes);

  TvgImageResult m_lastResult;
};

}  // namespace scene
