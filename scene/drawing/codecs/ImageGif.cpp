/*
 * Decodes the first frame of a GIF into a 32-bit image the size of the logical screen, and encodes
 * a 32-bit image as a single-frame GIF. Both directions use giflib functions that are looked up on
 * first use. Decoding feeds giflib from a span through a read callback and walks the records up to
 * the first image descriptor. Along the way it remembers the transparent index from the last
 * graphics control extension it passed, then copies that frame's rows onto a zeroed screen.
 * Encoding reduces the pixels to at most 255 palette entries, keeping index 255 for transparency.
 * It then writes a screen descriptor with a 256-entry map, a control extension marking 255
 * transparent, and the rows, collecting the bytes through a write callback.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "scene/drawing/codecs/ImageCodecs.h"
#include "scene/drawing/codecs/OnDemandLibrary.h"

// GIF through giflib: the first frame, placed on the logical screen, with its
// transparent colour. Frames are read record by record (not slurped) so that
// the size of each is checked before anything is allocated for it.
namespace scene {

namespace {

// The functions of giflib, opened at the first picture of this format.
struct GifLibrary {
  // Every public entry point checks this library's Error() before calling any of the functions
  // below.
  OnDemandLibrary Library { DBI_GIF_SONAME };
  OnDemandFunction<decltype(&::DGifCloseFile)> DGifCloseFile { Library, "DGifCloseFile" };
  OnDemandFunction<decltype(&::DGifExtensionToGCB)> DGifExtensionToGCB { Library, "DGifExtensionToGCB" };
  OnDemandFunction<decltype(&::DGifGetExtension)> DGifGetExtension { Library, "DGifGetExtension" };
  OnDemandFunction<decltype(&::DGifGetExtensionNext)> DGifGetExtensionNext { Library, "DGifGetExtensionNext" };
  OnDemandFunction<decltype(&::DGifGetImageDesc)> DGifGetImageDesc { Library, "DGifGetImageDesc" };
  OnDemandFunction<decltype(&::DGifGetLine)> DGifGetLine { Library, "DGifGetLine" };
  OnDemandFunction<decltype(&::DGifGetRecordType)> DGifGetRecordType { Library, "DGifGetRecordType" };
  OnDemandFunction<decltype(&::DGifOpen)> DGifOpen { Library, "DGifOpen" };
  OnDemandFunction<decltype(&::EGifCloseFile)> EGifCloseFile { Library, "EGifCloseFile" };
  OnDemandFunction<decltype(&::EGifGCBToExtension)> EGifGCBToExtension { Library, "EGifGCBToExtension" };
  OnDemandFunction<decltype(&::EGifOpen)> EGifOpen { Library, "EGifOpen" };
  OnDemandFunction<decltype(&::EGifPutExtension)> EGifPutExtension { Library, "EGifPutExtension" };
  OnDemandFunction<decltype(&::EGifPutImageDesc)> EGifPutImageDesc { Library, "EGifPutImageDesc" };
  OnDemandFunction<decltype(&::EGifPutLine)> EGifPutLine { Library, "EGifPutLine" };
  OnDemandFunction<decltype(&::EGifPutScreenDesc)> EGifPutScreenDesc { Library, "EGifPutScreenDesc" };
  OnDemandFunction<decltype(&::EGifSetGifVersion)> EGifSetGifVersion { Library, "EGifSetGifVersion" };
  OnDemandFunction<decltype(&::GifErrorString)> GifErrorString { Library, "GifErrorString" };
  OnDemandFunction<decltype(&::GifFreeMapObject)> GifFreeMapObject { Library, "GifFreeMapObject" };
  OnDemandFunction<decltype(&::GifMakeMapObject)> GifMakeMapObject { Library, "GifMakeMapObject" };
  OnDemandFunction<decltype(&::GifQuantizeBuffer)> GifQuantizeBuffer { Library, "GifQuantizeBuffer" };
};

// One instance per process, built on the first call; a function-local static is initialised only
// once, even when several threads make the first call together.
const GifLibrary& Gif() {
  static const GifLibrary library;
  return library;
}

// The whole encoded file and how far giflib has read into it; ReadGif never advances Position past
// Data.size().
struct GifInput {
  std::span<const uint8_t> Data;
  size_t Position { 0 };
};

int ReadGif(GifFileType* gif, GifByteType* buffer, int count) {
  GifInput& input = *static_cast<GifInput*>(gif->UserData);
  // Copies at most count bytes, fewer at the end of the data, and treats a negative count as zero.
  // For example, with 10 bytes left and count 16, it copies and returns 10, which giflib sees as a
  // short read.
  size_t n = std::min(size_t(std::max(count, 0)), input.Data.size() - input.Position);
  std::memcpy(buffer, input.Data.data() + input.Position, n);
  input.Position += n;
  return int(n);
}

// Owns the giflib read handle; File stays null when opening fails, and the destructor closes it
// only if it was opened.
struct GifDecoder {
  GifFileType* File { nullptr };
  explicit GifDecoder(GifInput& input) {
    int error = 0;
    // The error code from a failed open is not kept, so DecodeGif reports that case with its own
    // header message.
    File = Gif().DGifOpen(&input, ReadGif, &error);
  }
  ~GifDecoder() {
    int error = 0;
    if (File) Gif().DGifCloseFile(File, &error);
  }
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;

  TvgImageResult Failure() const {
    // Takes the text for the handle's last error code, falling back to "unreadable" when there is
    // no handle or no text.
    const char* text = File ? Gif().GifErrorString(File->Error) : nullptr;
    return TvgImageResult::Fail(TvgImageError::Corrupt, std::string("invalid GIF: ") + (text ? text : "unreadable"));
  }
};

// Rows in the order an interlaced frame stores them.
std::vector<int> FrameRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // Four passes: every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
  // For height 5 this yields 0, 4, 2, 1, 3, and each row appears exactly once.
  const int offsets[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
  for (int pass = 0; pass < 4; ++pass)
    for (int y = offsets[pass]; y < height; y += steps[pass]) rows.push_back(y);
  return rows;
}

// Must be called right after the record loop has seen an image descriptor record; screen must
// already be allocated at the logical screen size.
TvgImageResult ReadFirstFrame(GifDecoder& decoder, int transparent, const TvgImageLimits& limits, TvgRawImage& screen) {
  GifFileType* gif = decoder.File;
  if (Gif().DGifGetImageDesc(gif) == GIF_ERROR) return decoder.Failure();
  const GifImageDesc& frame = gif->Image;
  // A frame's local colour map takes precedence over the global one.
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map) return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid GIF: no colour map");
  // The frame's own size is checked against the limits before its line buffer is allocated, since
  // the frame size is independent of the screen size.
  if (TvgImageResult sized = CheckImageSize(frame.Width, frame.Height, limits); !sized) return sized;
  // Screen pixels the frame does not cover, and pixels with the transparent index, stay 0, which
  // is fully transparent black.
  std::fill_n(screen.Pixels.get(), size_t(screen.PixelCount()), 0u);
  std::vector<GifPixelType> line(size_t(frame.Width));
  for (int y : FrameRowOrder(frame.Height, frame.Interlace)) {
    // Every stored row is read, even one that lands off screen, so that giflib stays in step with
    // the row order.
    if (Gif().DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return decoder.Failure();
    int screenY = frame.Top + y;
    if (screenY < 0 || screenY >= screen.Height) continue;
    uint32_t* target = screen.Pixels.get() + size_t(screenY) * size_t(screen.Width);
    for (int x = 0; x < frame.Width; ++x) {
      int screenX = frame.Left + x;
      int index = line[size_t(x)];
      // An index beyond the map's colour count is treated like the transparent index and leaves
      // the pixel at 0.
      if (screenX < 0 || screenX >= screen.Width || index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      // Packs an opaque 0xAARRGGBB pixel; the colour (255, 128, 0) becomes 0xFF FF8000.
      target[screenX] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
  }
  return TvgImageResult::Ok();
}

}  // namespace

// Returns Unsupported when the library cannot be opened, and Corrupt for a bad header, a missing
// frame or any giflib error; image is replaced only on success.
TvgImageResult DecodeGif(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  if (const std::string& missing = Gif().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  GifInput input;
  input.Data = data;
  GifDecoder decoder(input);
  if (!decoder.File) return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid GIF header");
  TvgRawImage decoded;
  // The output is sized from the logical screen, not the frame, and is checked against the limits
  // before any frame is read.
  if (TvgImageResult sized = AllocateRawImage(decoder.File->SWidth, decoder.File->SHeight, limits, decoded); !sized)
    return sized;
  // Without a graphics control extension no index matches, so every pixel with a mapped colour is
  // drawn.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record;
    if (Gif().DGifGetRecordType(decoder.File, &record) == GIF_ERROR) return decoder.Failure();
    if (record == TERMINATE_RECORD_TYPE) return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid GIF: no frame");
    if (record == IMAGE_DESC_RECORD_TYPE) {
      // Decoding stops after the first frame; the records after it are never read.
      if (TvgImageResult read = ReadFirstFrame(decoder, transparent, limits, decoded); !read) return read;
      image = std::move(decoded);
      return TvgImageResult::Ok();
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (Gif().DGifGetExtension(decoder.File, &code, &block) == GIF_ERROR) return decoder.Failure();
      // block[0] holds the length of the data that follows, and a graphics control block needs 4
      // bytes.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        // Each control extension replaces the previous value, so the one nearest the frame decides
        // which index is transparent.
        if (Gif().DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      // Every extension's sub-blocks, including those of unrecognised ones, are drained until
      // giflib returns null; otherwise the next record type would be read from inside the
      // extension.
      while (block) {
        if (Gif().DGifGetExtensionNext(decoder.File, &block) == GIF_ERROR) return decoder.Failure();
      }
    }
  }
}

namespace {

int WriteGif(GifFileType* gif, const GifByteType* bytes, int count) {
  // Appends every byte to the caller's vector and always reports the full count as written.
  auto& out = *static_cast<std::vector<uint8_t>*>(gif->UserData);
  out.insert(out.end(), bytes, bytes + count);
  return count;
}

// Owns the giflib write handle; closing it in the destructor emits the end of the file.
struct GifEncoder {
  GifFileType* File { nullptr };
  explicit GifEncoder(std::vector<uint8_t>& out) {
    int error = 0;
    File = Gif().EGifOpen(&out, WriteGif, &error);
  }
  ~GifEncoder() {
    int error = 0;
    if (File) Gif().EGifCloseFile(File, &error);
  }
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;
};

struct ColorMap {
  ColorMapObject* Map { nullptr };
  // The map is created with no initial colours; EncodeGif fills all 256 entries itself.
  explicit ColorMap(int count) { Map = Gif().GifMakeMapObject(count, nullptr); }
  ~ColorMap() { Gif().GifFreeMapObject(Map); }
  ColorMap(const ColorMap&) = delete;
  ColorMap& operator=(const ColorMap&) = delete;
};

// Alpha below 128 counts as transparent: 0x7F000000 is transparent, 0x80000000 is opaque.
bool IsTransparent(uint32_t pixel) { return (pixel >> 24) < 128; }

// An exact palette when the picture has at most 255 opaque colours; otherwise
// giflib's median-cut quantiser. Index 255 is kept for transparent pixels.
bool BuildIndexedPicture(TvgPixelsView pixels, std::vector<GifPixelType>& indices, std::vector<GifColorType>& palette) {
  size_t count = size_t(pixels.Width) * size_t(pixels.Height);
  indices.resize(count);
  std::unordered_map<uint32_t, int> exact;
  // The scan stops as soon as a 256th distinct colour is found, so the exact map never holds more
  // than 256 entries.
  for (size_t i = 0; i < count && exact.size() <= 255; ++i)
    if (!IsTransparent(pixels.Pixels[i])) exact.emplace(pixels.Pixels[i] & 0xFFFFFF, 0);
  palette.clear();
  if (exact.size() <= 255) {
    for (auto& [rgb, index] : exact) {
      // Indices are handed out in the map's iteration order, from 0 up to at most 254, so they
      // never collide with the transparent index 255.
      index = int(palette.size());
      palette.push_back({ GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb) });
    }
    for (size_t i = 0; i < count; ++i)
      indices[i] = IsTransparent(pixels.Pixels[i]) ? 255 : GifPixelType(exact[pixels.Pixels[i] & 0xFFFFFF]);
    return true;
  }
  // The quantiser receives every pixel, including transparent ones, whose colours may therefore
  // take palette slots.
  std::vector<GifByteType> red(count), green(count), blue(count);
  for (size_t i = 0; i < count; ++i) {
    red[i] = GifByteType(pixels.Pixels[i] >> 16);
    green[i] = GifByteType(pixels.Pixels[i] >> 8);
    blue[i] = GifByteType(pixels.Pixels[i]);
  }
  // Requests at most 255 colours, and the returned count is clipped to 255 as well, so that index
  // 255 stays free.
  int size = 255;
  palette.resize(256);
  if (Gif().GifQuantizeBuffer(unsigned(pixels.Width), unsigned(pixels.Height), &size, red.data(), green.data(),
                              blue.data(), indices.data(), palette.data()) == GIF_ERROR)
    return false;
  palette.resize(size_t(std::min(size, 255)));
  for (size_t i = 0; i < count; ++i)
    if (IsTransparent(pixels.Pixels[i])) indices[i] = 255;
  return true;
}

}  // namespace

TvgImageResult EncodeGif(TvgPixelsView pixels, std::vector<uint8_t>& out) {
  if (const std::string& missing = Gif().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  std::vector<GifPixelType> indices;
  std::vector<GifColorType> palette;
  if (!BuildIndexedPicture(pixels, indices, palette))
    return TvgImageResult::Fail(TvgImageError::WriteFailed, "GIF colour reduction failed");
  // Pads the palette with black up to 256 entries so that the copy below fills every slot of the
  // map.
  palette.resize(256, GifColorType { 0, 0, 0 });
  ColorMap map(256);
  if (!map.Map) return TvgImageResult::Fail(TvgImageError::WriteFailed, "GIF encoding failed");
  std::copy(palette.begin(), palette.end(), map.Map->Colors);

  std::vector<uint8_t> bytes;
  {
    // The encoder lives in this block so that it is closed, and the file completed, before bytes
    // is moved out.
    GifEncoder encoder(bytes);
    GifFileType* gif = encoder.File;
    if (!gif) return TvgImageResult::Fail(TvgImageError::WriteFailed, "GIF encoding failed");
    // Selects GIF89, which the graphics control extension written below requires.
    Gif().EGifSetGifVersion(gif, true);
    // No disposal, no user input, zero delay, and index 255 marked transparent.
    GraphicsControlBlock control { DISPOSAL_UNSPECIFIED, false, 0, 255 };
    GifByteType extension[4];
    size_t length = Gif().EGifGCBToExtension(&control, extension);
    // The && chain stops at the first failing call: an 8-bit colour resolution with background
    // index 0, then the extension, then one full-screen frame with no local map.
    bool ok = Gif().EGifPutScreenDesc(gif, pixels.Width, pixels.Height, 8, 0, map.Map) != GIF_ERROR &&
              Gif().EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR &&
              Gif().EGifPutImageDesc(gif, 0, 0, pixels.Width, pixels.Height, false, nullptr) != GIF_ERROR;
    // Writes one row of Width indices at a time, top to bottom, and stops at the first error.
    for (int32_t y = 0; ok && y < pixels.Height; ++y)
      ok = Gif().EGifPutLine(gif, indices.data() + size_t(y) * size_t(pixels.Width), pixels.Width) != GIF_ERROR;
    if (!ok) return TvgImageResult::Fail(TvgImageError::WriteFailed, "GIF encoding failed");
  }
  out = std::move(bytes);
  return TvgImageResult::Ok();
}

}  // namespace scene
