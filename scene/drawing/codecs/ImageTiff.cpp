/*
 * Decodes the first page of a TIFF into 32-bit straight-alpha ARGB, and encodes 32-bit ARGB as
 * TIFF, using libtiff functions looked up on first use and working only in memory. TiffMemory is
 * the state they share: the callbacks read, write, seek and report sizes against either an input
 * span or a growing output vector. The error handler stores libtiff's first message there, to be
 * used as the failure text. Decoding reads rows directly for 8-bit contiguous RGB, with or without
 * unassociated alpha, and goes through the RGBA interface otherwise, followed by a byte swap and
 * unpremultiplication.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "scene/drawing/PixelConvert.h"
#include "scene/drawing/codecs/ImageCodecs.h"
#include "scene/drawing/codecs/OnDemandLibrary.h"

// TIFF through libtiff over memory. The first page is read through the RGBA
// interface (every photometric, depth and layout), written as 8-bit RGBA with
// LZW compression.
namespace scene {

namespace {

// The functions of libtiff, opened at the first picture of this format.
struct TiffLibrary {
  OnDemandLibrary Library { DBI_TIFF_SONAME };
  OnDemandFunction<decltype(&::TIFFClientOpenExt)> TIFFClientOpenExt { Library, "TIFFClientOpenExt" };
  OnDemandFunction<decltype(&::TIFFClose)> TIFFClose { Library, "TIFFClose" };
  OnDemandFunction<decltype(&::TIFFDefaultStripSize)> TIFFDefaultStripSize { Library, "TIFFDefaultStripSize" };
  OnDemandFunction<decltype(&::TIFFFlush)> TIFFFlush { Library, "TIFFFlush" };
  OnDemandFunction<decltype(&::TIFFGetField)> TIFFGetField { Library, "TIFFGetField" };
  OnDemandFunction<decltype(&::TIFFGetFieldDefaulted)> TIFFGetFieldDefaulted { Library, "TIFFGetFieldDefaulted" };
  OnDemandFunction<decltype(&::TIFFIsTiled)> TIFFIsTiled { Library, "TIFFIsTiled" };
  OnDemandFunction<decltype(&::TIFFOpenOptionsAlloc)> TIFFOpenOptionsAlloc { Library, "TIFFOpenOptionsAlloc" };
  OnDemandFunction<decltype(&::TIFFOpenOptionsFree)> TIFFOpenOptionsFree { Library, "TIFFOpenOptionsFree" };
  OnDemandFunction<decltype(&::TIFFOpenOptionsSetErrorHandlerExtR)> TIFFOpenOptionsSetErrorHandlerExtR {
    Library, "TIFFOpenOptionsSetErrorHandlerExtR"
  };
  OnDemandFunction<decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc)> TIFFOpenOptionsSetMaxSingleMemAlloc {
    Library, "TIFFOpenOptionsSetMaxSingleMemAlloc"
  };
  OnDemandFunction<decltype(&::TIFFOpenOptionsSetWarningHandlerExtR)> TIFFOpenOptionsSetWarningHandlerExtR {
    Library, "TIFFOpenOptionsSetWarningHandlerExtR"
  };
  OnDemandFunction<decltype(&::TIFFReadRGBAImageOriented)> TIFFReadRGBAImageOriented { Library,
                                                                                       "TIFFReadRGBAImageOriented" };
  OnDemandFunction<decltype(&::TIFFReadScanline)> TIFFReadScanline { Library, "TIFFReadScanline" };
  OnDemandFunction<decltype(&::TIFFScanlineSize64)> TIFFScanlineSize64 { Library, "TIFFScanlineSize64" };
  OnDemandFunction<decltype(&::TIFFSetField)> TIFFSetField { Library, "TIFFSetField" };
  OnDemandFunction<decltype(&::TIFFWriteScanline)> TIFFWriteScanline { Library, "TIFFWriteScanline" };
};

// One instance per process, built on the first call.
const TiffLibrary& Tiff() {
  static const TiffLibrary library;
  return library;
}

// The byte buffer libtiff reads from or writes into, and the first error it reported.
struct TiffMemory {
  std::span<const uint8_t> Input;
  // A non-null Output selects writing, and reads and sizes then use the output vector too, so
  // libtiff can read back what it has written.
  std::vector<uint8_t>* Output { nullptr };
  // Seeks may move this past the end: reads there return 0 bytes, and writes grow the vector.
  uint64_t Position { 0 };
  std::string Error;

  uint64_t Size() const { return Output ? Output->size() : Input.size(); }
};

TiffMemory& MemoryOf(thandle_t handle) { return *static_cast<TiffMemory*>(handle); }

tmsize_t ReadTiff(thandle_t handle, void* buffer, tmsize_t count) {
  TiffMemory& memory = MemoryOf(handle);
  const uint8_t* bytes = memory.Output ? memory.Output->data() : memory.Input.data();
  uint64_t size = memory.Size();
  // A zero or negative count, or a position at or past the end, reads nothing.
  if (count <= 0 || memory.Position >= size) return 0;
  uint64_t n = std::min<uint64_t>(uint64_t(count), size - memory.Position);
  std::memcpy(buffer, bytes + memory.Position, n);
  memory.Position += n;
  return tmsize_t(n);
}

tmsize_t WriteTiff(thandle_t handle, void* buffer, tmsize_t count) {
  TiffMemory& memory = MemoryOf(handle);
  // Writing is refused with −1 when only an input span is attached.
  if (!memory.Output || count < 0) return -1;
  uint64_t end = memory.Position + uint64_t(count);
  // The vector grows as needed, and any gap is zero-filled: with size 100, position 120 and count
  // 8 it becomes 128 bytes, with bytes 100–119 zero.
  if (end > memory.Output->size()) memory.Output->resize(end);
  std::memcpy(memory.Output->data() + memory.Position, buffer, size_t(count));
  memory.Position = end;
  return count;
}

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
  TiffMemory& memory = MemoryOf(handle);
  // SEEK_SET, and any other whence value, counts from 0.
  uint64_t base = whence == SEEK_CUR ? memory.Position : whence == SEEK_END ? memory.Size() : 0;
  memory.Position = base + offset;
  return memory.Position;
}

// Closing does nothing, because the buffer belongs to the caller.
int CloseTiff(thandle_t) { return 0; }
toff_t SizeTiff(thandle_t handle) { return MemoryOf(handle).Size(); }
// Returns 0, so no memory mapping is offered.
int MapTiff(thandle_t, void**, toff_t*) { return 0; }
void UnmapTiff(thandle_t, void*, toff_t) {}

// Keeps only the first message, formatted into at most 255 characters; later errors and the module
// name are ignored.
int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  TiffMemory& memory = *static_cast<TiffMemory*>(user);
  if (memory.Error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    memory.Error = text;
  }
  return 1;
}

// Warnings are discarded.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffFile {
  TIFF* Handle { nullptr };
  // The options carry the single-allocation cap and the handlers bound to memory, and are freed as
  // soon as the open call returns; Handle is null if the open fails.
  TiffFile(TiffMemory& memory, const char* mode, int64_t maxAllocation) {
    TIFFOpenOptions* options = Tiff().TIFFOpenOptionsAlloc();
    Tiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxAllocation));
    Tiff().TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &memory);
    Tiff().TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &memory);
    Handle = Tiff().TIFFClientOpenExt("memory", mode, &memory, ReadTiff, WriteTiff, SeekTiff, CloseTiff, SizeTiff,
                                      MapTiff, UnmapTiff, options);
    Tiff().TIFFOpenOptionsFree(options);
  }
  ~TiffFile() {
    if (Handle) Tiff().TIFFClose(Handle);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;
};

// The RGBA interface delivers R, G, B, A bytes, premultiplied by alpha.
void RgbaToStraightArgb(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = pixels[i];
    // The RGBA interface packs pixels as 0xAABBGGRR; swapping bytes 0 and 2 gives ARGB. For
    // R=0x10, G=0x20, B=0x30, A=0xFF, 0xFF302010 becomes 0xFF102030.
    uint32_t argb = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    pixels[i] = UnpremultiplyPixel(argb);
  }
}

// The layout this codec writes, read row by row so that partial alpha stays exact.
bool IsPlainRgba8(TIFF* tiff) {
  uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, extraCount = 0;
  uint16_t* extra = nullptr;
  Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  // The extra-samples tag fills in both a count and a pointer to the sample types.
  Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  // Photometric has no default value, so a file without the tag takes the RGBA interface.
  if (!Tiff().TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  return !Tiff().TIFFIsTiled(tiff) && bits == 8 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG &&
         ((samples == 3 && extraCount == 0) ||
          (samples == 4 && extraCount == 1 && extra && extra[0] == EXTRASAMPLE_UNASSALPHA));
}

bool ReadPlainRgba8(TIFF* tiff, TvgRawImage& image) {
  uint16_t samples = 0;
  Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // The scanline must hold width × samples bytes before it is indexed: width 100 with 4 samples
  // needs at least 400.
  if (Tiff().TIFFScanlineSize64(tiff) < uint64_t(image.Width) * samples) return false;
  std::vector<uint8_t> row(size_t(Tiff().TIFFScanlineSize64(tiff)));
  for (int32_t y = 0; y < image.Height; ++y) {
    if (Tiff().TIFFReadScanline(tiff, row.data(), uint32_t(y), 0) < 0) return false;
    uint32_t* target = image.Pixels.get() + size_t(y) * size_t(image.Width);
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint8_t* p = row.data() + size_t(x) * samples;
      // Three-sample files come out fully opaque.
      uint32_t alpha = samples == 4 ? p[3] : 255;
      // A pixel with alpha 0 is stored as 0 whatever its colour; all others keep their straight,
      // unpremultiplied colour.
      target[x] = alpha == 0 ? 0 : alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  return true;
}

}  // namespace

TvgImageResult DecodeTiff(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  if (const std::string& missing = Tiff().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  TiffMemory memory;
  memory.Input = data;
  // "m" in the mode turns off memory mapping, and limits.MaxBytes caps each single allocation
  // libtiff makes.
  TiffFile tiff(memory, "rm", limits.MaxBytes);
  uint32_t width = 0, height = 0;
  if (!tiff.Handle || !Tiff().TIFFGetField(tiff.Handle, TIFFTAG_IMAGEWIDTH, &width) ||
      !Tiff().TIFFGetField(tiff.Handle, TIFFTAG_IMAGELENGTH, &height))
    return TvgImageResult::Fail(TvgImageError::Corrupt, "invalid TIFF: " + memory.Error);
  TvgRawImage decoded;
  // The output is allocated and checked against the limits before any pixel data is read.
  if (TvgImageResult sized = AllocateRawImage(width, height, limits, decoded); !sized) return sized;
  if (IsPlainRgba8(tiff.Handle)) {
    if (!ReadPlainRgba8(tiff.Handle, decoded))
      return TvgImageResult::Fail(TvgImageError::Corrupt, "damaged TIFF: " + memory.Error);
  } else {
    // Asks for rows starting at the top left; the final 1 makes any read error fail the whole
    // page.
    if (!Tiff().TIFFReadRGBAImageOriented(tiff.Handle, width, height, decoded.Pixels.get(), ORIENTATION_TOPLEFT, 1))
      return TvgImageResult::Fail(TvgImageError::Corrupt, "damaged TIFF: " + memory.Error);
    // Converts in place across the whole image.
    RgbaToStraightArgb(decoded.Pixels.get(), size_t(decoded.PixelCount()));
  }
  image = std::move(decoded);
  return TvgImageResult::Ok();
}

TvgImageResult EncodeTiff(TvgPixelsView pixels, std::vector<uint8_t>& out) {
  if (const std::string& missing = Tiff().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  std::vector<uint8_t> bytes;
  TiffMemory memory;
  memory.Output = &bytes;
  {
    // Caps each single allocation made while writing at 1 << 30 bytes.
    TiffFile tiff(memory, "w", int64_t(1) << 30);
    if (!tiff.Handle) return TvgImageResult::Fail(TvgImageError::WriteFailed, "TIFF encoding failed: " + memory.Error);
    TIFF* t = tiff.Handle;
    // Unassociated alpha matches the straight input, and lets IsPlainRgba8 accept the file so that
    // it is read back through the row path.
    uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
    Tiff().TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(pixels.Width));
    Tiff().TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(pixels.Height));
    Tiff().TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    Tiff().TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    Tiff().TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    Tiff().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    Tiff().TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    Tiff().TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    Tiff().TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Rows per strip come from libtiff's default for this layout.
    Tiff().TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, Tiff().TIFFDefaultStripSize(t, 0));
    std::vector<uint8_t> row(size_t(pixels.Width) * 4);
    for (int32_t y = 0; y < pixels.Height; ++y) {
      const uint32_t* source = pixels.Pixels + size_t(y) * size_t(pixels.Width);
      for (int32_t x = 0; x < pixels.Width; ++x) {
        uint32_t p = source[x];
        // Splits ARGB into R, G, B, A bytes: 0x80FF0000 becomes FF, 00, 00, 80.
        row[size_t(x) * 4 + 0] = uint8_t(p >> 16);
        row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
        row[size_t(x) * 4 + 2] = uint8_t(p);
        row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
      }
      if (Tiff().TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
        return TvgImageResult::Fail(TvgImageError::WriteFailed, "TIFF encoding failed: " + memory.Error);
    }
    // Flushing writes the pending strips and the directory; the enclosing block then closes the
    // file before bytes is moved out.
    if (!Tiff().TIFFFlush(t))
      return TvgImageResult::Fail(TvgImageError::WriteFailed, "TIFF encoding failed: " + memory.Error);
  }
  out = std::move(bytes);
  return TvgImageResult::Ok();
}

}  // namespace scene
