#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/Colors.h"
#include "scene/core/Geometry.h"
#include "scene/core/TPersistent.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgObject.h"
#include "scene/drawing/codecs/ImageCodecs.h"

namespace scene {

using platform::UnicodeString;
class TvgBitmap;
class TvgCanvas;

// What a named bitmap resource offers to the bitmaps that link to it by name.
class IvgBitmapResource {
 public:
  virtual TvgBitmap* GetResourceBitmap() = 0;

 protected:
  ~IvgBitmapResource() = default;
};

// Alpha bytes of a bitmap, row-major; the mask carries the size it was made for.
struct TvgBitmapMask {
  int32_t Width { 0 };
  int32_t Height { 0 };
  std::vector<uint8_t> Alpha;
};

// The toolkit's in-memory picture: straight (not premultiplied) ARGB words,
// bytes B, G, R, A, rows top to bottom without padding. A bitmap has a buffer
// of at least 1 x 1 from construction on, except after a failed construction
// from a stream: then it is 0 x 0 and every pixel operation does nothing.
// In component streams the pixels travel as the binary property "PNG".
class TvgBitmap : public TPersistent {
 public:
  TvgBitmap(int32_t width, int32_t height, bool saveFlag = false);
  explicit TvgBitmap(platform::TStream& stream);
  ~TvgBitmap() override;

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool IsEmpty() const { return !m_bits; }
  bool GetSaveFlag() const { return m_saveFlag; }

  // A size change discards the pixels and the canvas; values below 1 become 1.
  void SetSize(int32_t width, int32_t height);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void Recreate();
  // Takes decoded pixels as the new buffer, as a size change would.
  void TakePixels(TvgRawImage&& image);

  // Clearing stores the colour premultiplied (an opaque colour as it is).
  void Clear(TvgColor color);
  void ClearRect(const TvgRect& rect, TvgColor color);
  // Outside the bitmap: reads 0, writes nothing.
  TvgColor GetPixels(int32_t x, int32_t y);
  void SetPixels(int32_t x, int32_t y, TvgColor color);
  // Address of row y for reading and writing, or null outside the bitmap.
  uint32_t* GetScanline(int32_t y);
  // The whole buffer (width x height words), or null without one.
  uint32_t* GetBits();
  // The same for reading only.
  const uint32_t* ReadBits();
  // Grows with every change of the pixels that the bitmap can see (including
  // each GetScanline/GetBits, as the caller may write through them).
  uint64_t GetGeneration() const { return m_generation; }

  // On first use a canvas of DefaultCanvasClass; the same until the buffer is replaced.
  TvgCanvas* GetCanvas();

  void Rotate(float degrees);
  void FlipHorizontal();  // top row with bottom row
  void FlipVertical();    // left column with right column
  void InvertAlpha();
  void FillColor(TvgColor color);
  TvgBitmapMask CreateMask();
  // Scales alpha by (255 - m) / 255 where the mask, shifted by (dx, dy), is m;
  // a mask of another size does nothing.
  void ApplyMask(const TvgBitmapMask& mask, int32_t dx, int32_t dy);
  std::unique_ptr<TvgBitmap> CreateThumbnail(int32_t width, int32_t height);

  // Loads report success; a failed load leaves the bitmap as it was.
  bool LoadFromFile(const UnicodeString& fileName, float rotation = 0);
  bool LoadThumbnailFromFile(const UnicodeString& fileName, float fitWidth, float fitHeight, bool useEmbedded);
  bool LoadFromStream(platform::TStream& stream);
  bool SaveToFile(const UnicodeString& fileName, const UnicodeString& params = {});
  bool SaveToStream(platform::TStream& stream);
  bool SaveToStreamFormat(platform::TStream& stream, const UnicodeString& format, const UnicodeString& params);

  // A bitmap that finds a resource passes on the link, any other its pixels.
  void Assign(const TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;
  void BitmapChanged() { Changed(); }
  void DoLoaded() { Fire(m_onBitmapLoaded); }

  TvgObject* GetResource() const { return m_resource.Get(); }
  void SetResource(TvgObject* object);
  const UnicodeString& GetResourceName() const { return m_resourceName; }
  void SetResourceName(const UnicodeString& name);
  // The linked resource's bitmap; with no link, looks the name up first.
  TvgBitmap* GetBitmap();

  // Fired before the buffer is freed or replaced.
  void SetOnDestroyHandle(const TNotifyEvent& event) { m_onDestroyHandle = event; }
  void SetOnBitmapLoaded(const TNotifyEvent& event) { m_onBitmapLoaded = event; }
  void SetOnBitmapCreated(const TNotifyEvent& event) { m_onBitmapCreated = event; }
  void SetOnBitmapDestroy(const TNotifyEvent& event) { m_onBitmapDestroy = event; }

 private:
  void ReplaceBuffer(int32_t width, int32_t height, std::unique_ptr<uint32_t[]> bits);
  // Brings drawing that the canvas holds back into the buffer before the pixels are used.
  void SyncFromCanvas();
  uint32_t* Pixels();
  void Fire(const TNotifyEvent& event) { event(this); }
  void CopyPixelsFrom(TvgBitmap& source);

  friend class TvgCanvas;

  int32_t m_width { 0 };
  int32_t m_height { 0 };
  std::unique_ptr<uint32_t[]> m_bits;
  bool m_saveFlag { false };
  uint64_t m_generation { 0 };
  std::unique_ptr<TvgCanvas> m_canvas;
  TWeakRef<TvgObject> m_resource;
  UnicodeString m_resourceName;
  TNotifyEvent m_onDestroyHandle;
  TNotifyEvent m_onBitmapLoaded;
  TNotifyEvent m_onBitmapCreated;
  TNotifyEvent m_onBitmapDestroy;
};

}  // namespace scene
