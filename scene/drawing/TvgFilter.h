#pragma once

#include <memory>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/Geometry.h"

namespace scene {

using platform::UnicodeString;
class TvgBitmap;

// An image codec: turns files and streams into bitmap pixels and back. The
// bitmap is only filled, never replaced.
class TvgFilter {
 public:
  TvgFilter() = default;
  TvgFilter(const TvgFilter&) = delete;
  TvgFilter& operator=(const TvgFilter&) = delete;
  virtual ~TvgFilter() = default;

  // File masks the codec reads, separated by ";".
  virtual UnicodeString GetFileTypes() { return {}; }
  virtual TvgPoint GetImageSize(const UnicodeString& fileName) { return {}; }
  // Rotation in degrees, clockwise on screen.
  virtual bool LoadFromFile(const UnicodeString& fileName, float rotation, TvgBitmap& bitmap) = 0;
  virtual bool LoadThumbnailFromFile(const UnicodeString& fileName, float fitWidth, float fitHeight, bool useEmbedded,
                                     TvgBitmap& bitmap) = 0;
  // The format follows the file name's extension; params: "name=value" tokens separated by blanks.
  virtual bool SaveToFile(const UnicodeString& fileName, TvgBitmap& bitmap, const UnicodeString& params) = 0;
  // Reads from the stream's position to its end.
  virtual bool LoadFromStream(platform::TStream& stream, TvgBitmap& bitmap) = 0;
  virtual bool SaveToStream(platform::TStream& stream, TvgBitmap& bitmap, const UnicodeString& format,
                            const UnicodeString& params) = 0;

  bool GetSaveFlag() const { return m_saveFlag; }
  void SetSaveFlag(bool saveFlag) { m_saveFlag = saveFlag; }

 private:
  bool m_saveFlag { false };
};

// The codec every bitmap creates for a load or a save.
using TvgFilterClass = std::unique_ptr<TvgFilter> (*)();
extern TvgFilterClass DefaultFilterClass;

}  // namespace scene
