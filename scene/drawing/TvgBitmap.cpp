/*
 * Holds a bitmap's pixels as one row-major buffer of 32-bit words and keeps that buffer in step
 * with an optional canvas, an optional bitmap resource and the image codecs. Every buffer access
 * goes through Pixels(), which first flushes the canvas into the buffer. Calls that change pixels
 * or hand out writable memory bump m_generation; ReadBits does not. Replacing the buffer fires the
 * destroy and created notifications around the swap and drops the canvas, which GetCanvas makes
 * again on demand. Each load or save uses a fresh filter from DefaultFilterClass.
 */
#include "scene/drawing/TvgBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/base/Numbers.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TFiler.h"
#include "scene/core/Utilities.h"
#include "scene/drawing/CairoPixels.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/drawing/TvgFilter.h"
#include "scene/drawing/TvgFilterImage.h"

namespace scene {

namespace {

std::filesystem::path FileNameOnDisk(const UnicodeString& fileName) { return platform::Utf16ToUtf8(fileName); }

}  // namespace

TvgBitmap::TvgBitmap(int32_t width, int32_t height, bool saveFlag)
    : m_width(width), m_height(height), m_saveFlag(saveFlag) {
  // Recreate clamps each side to at least 1, so a 0x0 request gives a clear 1x1 buffer and m_width
  // and m_height both become 1.
  Recreate();
}

TvgBitmap::TvgBitmap(platform::TStream& stream) { LoadFromStream(stream); }

TvgBitmap::~TvgBitmap() {
  m_canvas.reset();
  if (m_bits) Fire(m_onDestroyHandle);
}

void TvgBitmap::ReplaceBuffer(int32_t width, int32_t height, std::unique_ptr<uint32_t[]> bits) {
  // Listeners hear that the old buffer is ending before the canvas built on it is dropped. The
  // generation then changes, so anything keyed to the old pixels becomes stale.
  Fire(m_onBitmapDestroy);
  Fire(m_onDestroyHandle);
  m_canvas.reset();
  m_width = width;
  m_height = height;
  m_bits = std::move(bits);
  ++m_generation;
  Fire(m_onBitmapCreated);
}

void TvgBitmap::Recreate() {
  int32_t width = std::max(m_width, 1), height = std::max(m_height, 1);
  auto bits = std::make_unique<uint32_t[]>(size_t(width) * size_t(height));  // zeroed: Clear(0)
  ReplaceBuffer(width, height, std::move(bits));
}

void TvgBitmap::TakePixels(TvgRawImage&& image) {
  ReplaceBuffer(image.Width, image.Height, std::move(image.Pixels));
  // The pixels have been moved out, so the image is left reporting an empty size.
  image.Width = image.Height = 0;
}

void TvgBitmap::SetSize(int32_t width, int32_t height) {
  // Asking for the same size does nothing. Because Recreate clamps, SetSize(0, 0) stores 1x1, and
  // a later SetSize(0, 0) recreates the buffer again because 0 differs from 1.
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  Recreate();
}

void TvgBitmap::SetWidth(int32_t width) { SetSize(width, m_height); }
void TvgBitmap::SetHeight(int32_t height) { SetSize(m_width, height); }

void TvgBitmap::SyncFromCanvas() {
  if (m_canvas) m_canvas->FlushToBitmap();
}

uint32_t* TvgBitmap::Pixels() {
  SyncFromCanvas();
  return m_bits.get();
}

void TvgBitmap::Clear(TvgColor color) {
  uint32_t* bits = Pixels();
  if (!bits) return;
  // Clear stores the colour premultiplied, whereas SetPixels stores whatever word it is given.
  std::fill_n(bits, size_t(m_width) * size_t(m_height), vgPremultyAlpha(color));
  ++m_generation;
}

void TvgBitmap::ClearRect(const TvgRect& rect, TvgColor color) {
  uint32_t* bits = Pixels();
  if (!bits) return;
  // Left and top are truncated while right and bottom are rounded: a span from 1.6 to 3.4 becomes
  // 1 and 3.
  FillLongwordRect(bits, m_width, m_height, platform::Trunc(rect.Left), platform::Trunc(rect.Top),
                   platform::Round(rect.Right), platform::Round(rect.Bottom), vgPremultyAlpha(color));
  ++m_generation;
}

TvgColor TvgBitmap::GetPixels(int32_t x, int32_t y) {
  // Bounds and the buffer are checked before Pixels() is called, so an out-of-range read returns 0
  // without flushing the canvas.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_bits) return 0;
  return Pixels()[size_t(y) * size_t(m_width) + size_t(x)];
}

void TvgBitmap::SetPixels(int32_t x, int32_t y, TvgColor color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_bits) return;
  Pixels()[size_t(y) * size_t(m_width) + size_t(x)] = color;
  ++m_generation;
}

uint32_t* TvgBitmap::GetScanline(int32_t y) {
  if (y < 0 || y >= m_height || !m_bits) return nullptr;
  uint32_t* row = Pixels() + size_t(y) * size_t(m_width);
  // Handing out a writable row counts as a change, so the generation is bumped even if the caller
  // only reads; ReadBits is the read-only path.
  ++m_generation;
  return row;
}

uint32_t* TvgBitmap::GetBits() {
  uint32_t* bits = Pixels();
  ++m_generation;
  return bits;
}

const uint32_t* TvgBitmap::ReadBits() { return Pixels(); }

TvgCanvas* TvgBitmap::GetCanvas() {
  // The canvas is made lazily, and only when both a buffer and a canvas class exist; otherwise the
  // result is null.
  if (!m_canvas && m_bits && DefaultCanvasClass) m_canvas = DefaultCanvasClass->CreateOnBitmap(*this);
  return m_canvas.get();
}

void TvgBitmap::Rotate(float degrees) {
  if (degrees == 0 || !std::isfinite(degrees) || !m_bits) return;
  TvgRect bounds;
  const TvgMatrix m = vgCreateTurnMatrix(float(m_width), float(m_height), degrees, bounds);
  // The turned picture's bounding box sets the new size. The fresh buffer starts zeroed, so
  // corners the turn does not cover stay transparent.
  TvgBitmap rotated(platform::Trunc(vgRectWidth(bounds)), platform::Trunc(vgRectHeight(bounds)));
  DrawPixelsTransformed(Pixels(), m_width, m_height, rotated.m_bits.get(), rotated.m_width, rotated.m_height,
                        ToCairo(m), CAIRO_FILTER_GOOD);
  CopyPixelsFrom(rotated);
  BitmapChanged();
}

void TvgBitmap::FlipHorizontal() {
  uint32_t* bits = Pixels();
  if (!bits) return;
  std::vector<uint32_t> row(static_cast<size_t>(m_width));
  // Swaps whole rows, top with bottom, working inward; the middle row of an odd height stays where
  // it is.
  for (int32_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
    uint32_t* a = bits + size_t(top) * size_t(m_width);
    uint32_t* b = bits + size_t(bottom) * size_t(m_width);
    std::memcpy(row.data(), a, row.size() * 4);
    std::memcpy(a, b, row.size() * 4);
    std::memcpy(b, row.data(), row.size() * 4);
  }
  ++m_generation;
  BitmapChanged();
}

void TvgBitmap::FlipVertical() {
  uint32_t* bits = Pixels();
  if (!bits) return;
  for (int32_t y = 0; y < m_height; ++y) {
    uint32_t* row = bits + size_t(y) * size_t(m_width);
    std::reverse(row, row + m_width);
  }
  ++m_generation;
  BitmapChanged();
}

void TvgBitmap::InvertAlpha() {
  uint32_t* bits = Pixels();
  if (!bits) return;
  // XOR on the top byte turns alpha a into 255 - a and leaves the colour bytes unchanged.
  for (size_t i = 0, n = size_t(m_width) * size_t(m_height); i < n; ++i) bits[i] ^= 0xFF000000u;
  ++m_generation;
  BitmapChanged();
}

void TvgBitmap::FillColor(TvgColor color) {
  uint32_t* bits = Pixels();
  if (!bits) return;
  for (size_t i = 0, n = size_t(m_width) * size_t(m_height); i < n; ++i) {
    uint32_t alpha = bits[i] >> 24;
    // Each visible pixel takes the new colour at its own alpha, premultiplied; fully clear pixels
    // stay clear.
    if (alpha != 0) bits[i] = vgPremultyAlpha(vgOpacity(color, float(alpha) / 255.0f));
  }
  ++m_generation;
  BitmapChanged();
}

TvgBitmapMask TvgBitmap::CreateMask() {
  TvgBitmapMask mask;
  const uint32_t* bits = Pixels();
  if (!bits) return mask;
  mask.Width = m_width;
  mask.Height = m_height;
  mask.Alpha.resize(size_t(m_width) * size_t(m_height));
  for (size_t i = 0; i < mask.Alpha.size(); ++i) mask.Alpha[i] = uint8_t(bits[i] >> 24);
  return mask;
}

void TvgBitmap::ApplyMask(const TvgBitmapMask& mask, int32_t dx, int32_t dy) {
  uint32_t* bits = Pixels();
  if (!bits || mask.Width != m_width || mask.Height != m_height ||
      mask.Alpha.size() != size_t(m_width) * size_t(m_height))
    return;
  // Only the pixels whose shifted position falls inside the mask.
  const int64_t x0 = std::max<int64_t>(0, dx), x1 = std::min<int64_t>(m_width, int64_t(m_width) + dx);
  const int64_t y0 = std::max<int64_t>(0, dy), y1 = std::min<int64_t>(m_height, int64_t(m_height) + dy);
  // Pixel (x, y) reads mask entry (x - dx, y - dy). With width 10, dx 3 covers x 3..9 from mask
  // columns 0..6, and dx -2 covers x 0..7 from columns 2..9.
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) {
      uint8_t m = mask.Alpha[size_t((y - dy) * m_width + (x - dx))];
      uint32_t& pixel = bits[size_t(y * m_width + x)];
      // A zero mask byte leaves the pixel untouched; any other byte m passes the pixel to
      // vgOpacity with (255 - m) / 255.
      if (m != 0) pixel = vgOpacity(pixel, float(255 - m) / 255.0f);
    }
  ++m_generation;
  BitmapChanged();
}

std::unique_ptr<TvgBitmap> TvgBitmap::CreateThumbnail(int32_t width, int32_t height) {
  // With no source pixels, the thumbnail comes back blank at the requested size, clamped to at
  // least 1x1.
  auto thumbnail = std::make_unique<TvgBitmap>(width, height, true);
  if (!m_bits) return thumbnail;
  // The scale follows the width alone, so the picture keeps its aspect ratio.
  double scale = double(thumbnail->m_width) / double(m_width);
  cairo_matrix_t matrix;
  // A 200-pixel-wide source drawn into a 50-wide thumbnail gives a scale of 0.25. Any part of the
  // thumbnail the scaled height does not reach stays transparent, and anything beyond it is cut
  // off.
  cairo_matrix_init_scale(&matrix, scale, scale);
  DrawPixelsTransformed(Pixels(), m_width, m_height, thumbnail->m_bits.get(), thumbnail->m_width, thumbnail->m_height,
                        matrix, CAIRO_FILTER_GOOD);
  return thumbnail;
}

bool TvgBitmap::LoadFromFile(const UnicodeString& fileName, float rotation) {
  std::error_code error;
  if (!std::filesystem::exists(FileNameOnDisk(fileName), error)) return false;
  std::unique_ptr<TvgFilter> filter = DefaultFilterClass();
  if (!filter->LoadFromFile(fileName, rotation, *this)) return false;
  BitmapChanged();
  return true;
}

bool TvgBitmap::LoadThumbnailFromFile(const UnicodeString& fileName, float fitWidth, float fitHeight,
                                      bool useEmbedded) {
  std::unique_ptr<TvgFilter> filter = DefaultFilterClass();
  if (!filter->LoadThumbnailFromFile(fileName, fitWidth, fitHeight, useEmbedded, *this)) return false;
  BitmapChanged();
  return true;
}

bool TvgBitmap::LoadFromStream(platform::TStream& stream) {
  std::unique_ptr<TvgFilter> filter = DefaultFilterClass();
  if (!filter->LoadFromStream(stream, *this)) return false;
  BitmapChanged();
  return true;
}

bool TvgBitmap::SaveToFile(const UnicodeString& fileName, const UnicodeString& params) {
  std::unique_ptr<TvgFilter> filter = DefaultFilterClass();
  // File and stream saves pass the save flag to the codec, and SaveToStream always writes PNG.
  filter->SetSaveFlag(m_saveFlag);
  return filter->SaveToFile(fileName, *this, params);
}

bool TvgBitmap::SaveToStream(platform::TStream& stream) {
  std::unique_ptr<TvgFilter> filter = DefaultFilterClass();
  filter->SetSaveFlag(m_saveFlag);
  return filter->SaveToStream(stream, *this, u"png", {});
}

bool TvgBitmap::SaveToStreamFormat(platform::TStream& stream, const UnicodeString& format,
                                   const UnicodeString& params) {
  std::unique_ptr<TvgFilter> filter = DefaultFilterClass();
  return filter->SaveToStream(stream, *this, format, params);
}

void TvgBitmap::CopyPixelsFrom(TvgBitmap& source) {
  const uint32_t* bits = source.ReadBits();
  if (!bits) return;
  SetSize(source.m_width, source.m_height);
  std::memcpy(Pixels(), bits, size_t(m_width) * size_t(m_height) * 4);
  ++m_generation;
  BitmapChanged();
}

void TvgBitmap::Assign(const TPersistent* source) {
  // The const_cast is there because reading the source flushes its canvas and may resolve its
  // resource, and both of those are non-const.
  auto* bitmap = const_cast<TvgBitmap*>(dynamic_cast<const TvgBitmap*>(source));
  if (!bitmap) {
    TPersistent::Assign(source);
    return;
  }
  if (bitmap == this) return;
  // A source backed by a resource is copied as its link and name, not as pixels.
  if (bitmap->GetBitmap()) {
    SetResource(bitmap->GetResource());
    m_resourceName = bitmap->m_resourceName;
    BitmapChanged();
    return;
  }
  CopyPixelsFrom(*bitmap);
}

void TvgBitmap::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // PNG data is written only when the area, computed in 64 bits, is positive and a buffer exists;
  // reading it replaces the pixels through the codec.
  filer.DefineBinaryProperty(
      u"PNG",
      [this](platform::TStream& stream) {
        std::unique_ptr<TvgFilter> codec = DefaultFilterClass();
        if (codec->LoadFromStream(stream, *this)) {
          BitmapChanged();
          return;
        }
        auto* images = dynamic_cast<TvgFilterImage*>(codec.get());
        // Any load failure throws; when the codec is a TvgFilterImage, its last result message is
        // added to the error text.
        throw EPropertyError("Invalid PNG property" +
                             (images ? ": " + images->GetLastResult().Message : std::string()));
      },
      [this](platform::TStream& stream) { SaveToStream(stream); }, int64_t(m_width) * m_height > 0 && m_bits);
}

void TvgBitmap::SetResource(TvgObject* object) {
  if (object == m_resource.Get()) return;
  m_resource.Set(object);
  m_resourceName = object ? object->GetResourceName() : UnicodeString();
  BitmapChanged();
}

void TvgBitmap::SetResourceName(const UnicodeString& name) {
  if (name == m_resourceName) return;
  m_resourceName = name;
  BitmapChanged();
}

TvgBitmap* TvgBitmap::GetBitmap() {
  // A name without a link is resolved lazily and kept only if the object found is a bitmap
  // resource; the stored name is then replaced by that object's own name.
  if (!m_resource && !m_resourceName.empty()) {
    TvgObject* found = FindResource(m_resourceName);
    if (dynamic_cast<IvgBitmapResource*>(found)) {
      m_resource.Set(found);
      m_resourceName = found->GetResourceName();
    }
  }
  auto* resource = dynamic_cast<IvgBitmapResource*>(m_resource.Get());
  return resource ? resource->GetResourceBitmap() : nullptr;
}

}  // namespace scene
