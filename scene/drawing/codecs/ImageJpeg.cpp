/*
 * Reads JPEG dimensions, decodes JPEG to 32-bit BGRA, and encodes BGRA pixels to JPEG, using
 * libjpeg functions looked up on first use. JpegDecoder and JpegEncoder own the libjpeg state and
 * an error record whose handlers store the message before jumping. ReadJpegHeader, ReadJpegPixels
 * and WriteJpeg turn such a jump into a false return, and their callers turn false into a result
 * that carries the stored message. On one decoder the header must be read before the pixels; CMYK
 * output is converted to BGRA only after all rows are in.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// libjpeg's headers need FILE declared first, and jerror.h needs jpeglib.h.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "scene/drawing/codecs/ImageCodecs.h"
#include "scene/drawing/codecs/OnDemandLibrary.h"

// JPEG through libjpeg-turbo. The library reports errors by calling error_exit,
// which must not return: it jumps back to the setjmp of the step in progress.
// Every function that calls setjmp holds only plain C data in its frame, so the
// jump skips nothing that needs destroying.
namespace scene {

namespace {

// The functions of libjpeg, opened at the first picture of this format.
struct JpegLibrary {
  OnDemandLibrary Library { DBI_JPEG_SONAME };
  OnDemandFunction<decltype(&::jpeg_CreateCompress)> jpeg_CreateCompress { Library, "jpeg_CreateCompress" };
  OnDemandFunction<decltype(&::jpeg_CreateDecompress)> jpeg_CreateDecompress { Library, "jpeg_CreateDecompress" };
  OnDemandFunction<decltype(&::jpeg_destroy_compress)> jpeg_destroy_compress { Library, "jpeg_destroy_compress" };
  OnDemandFunction<decltype(&::jpeg_destroy_decompress)> jpeg_destroy_decompress { Library, "jpeg_destroy_decompress" };
  OnDemandFunction<decltype(&::jpeg_finish_compress)> jpeg_finish_compress { Library, "jpeg_finish_compress" };
  OnDemandFunction<decltype(&::jpeg_finish_decompress)> jpeg_finish_decompress { Library, "jpeg_finish_decompress" };
  OnDemandFunction<decltype(&::jpeg_mem_dest)> jpeg_mem_dest { Library, "jpeg_mem_dest" };
  OnDemandFunction<decltype(&::jpeg_mem_src)> jpeg_mem_src { Library, "jpeg_mem_src" };
  OnDemandFunction<decltype(&::jpeg_read_header)> jpeg_read_header { Library, "jpeg_read_header" };
  OnDemandFunction<decltype(&::jpeg_read_scanlines)> jpeg_read_scanlines { Library, "jpeg_read_scanlines" };
  OnDemandFunction<decltype(&::jpeg_set_defaults)> jpeg_set_defaults { Library, "jpeg_set_defaults" };
  OnDemandFunction<decltype(&::jpeg_set_quality)> jpeg_set_quality { Library, "jpeg_set_quality" };
  OnDemandFunction<decltype(&::jpeg_start_compress)> jpeg_start_compress { Library, "jpeg_start_compress" };
  OnDemandFunction<decltype(&::jpeg_start_decompress)> jpeg_start_decompress { Library, "jpeg_start_decompress" };
  OnDemandFunction<decltype(&::jpeg_std_error)> jpeg_std_error { Library, "jpeg_std_error" };
  OnDemandFunction<decltype(&::jpeg_write_scanlines)> jpeg_write_scanlines { Library, "jpeg_write_scanlines" };
};

// One instance per process, built on the first call.
const JpegLibrary& Jpeg() {
  static const JpegLibrary library;
  return library;
}

constexpr int MaxScans = 1000;  // a progressive file with endless scans is refused

// Manager must stay the first member: the handlers receive info->err, which points at Manager, and
// cast it back to the whole JpegError.
struct JpegError {
  jpeg_error_mgr Manager {};
  jmp_buf Jump {};
  char Message[JMSG_LENGTH_MAX] {};
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  // Formats libjpeg's message into Message before jumping, so that Failure can report it after the
  // jump.
  info->err->format_message(info, error->Message);
  std::longjmp(error->Jump, 1);
}

// Warnings are not printed, but a file that ends early is refused rather than
// padded out with grey.
void OnJpegMessage(j_common_ptr info, int level) {
  // Level −1 marks a warning; only the early-end-of-data warning is escalated, and every other
  // message is dropped.
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) OnJpegError(info);
}

void OnJpegProgress(j_common_ptr info) {
  if (info->is_decompressor) {
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(info);
    // Called by libjpeg while it decompresses; once the scan number passes MaxScans, the read
    // fails through the same jump with the text "too many scans".
    if (decompress->input_scan_number > MaxScans) {
      JpegError* error = reinterpret_cast<JpegError*>(info->err);
      std::snprintf(error->Message, sizeof error->Message, "too many scans");
      std::longjmp(error->Jump, 1);
    }
  }
}

struct JpegDecoder {
  jpeg_decompress_struct Info {};
  JpegError Error {};
  jpeg_progress_mgr Progress {};
  // Set only once jpeg_CreateDecompress has run, so the destructor never destroys an uncreated
  // struct.
  bool Created { false };

  JpegDecoder() {
    // Replaces the error and message handlers that jpeg_std_error installs, so errors return here
    // instead of ending the process.
    Info.err = Jpeg().jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = OnJpegError;
    Error.Manager.emit_message = OnJpegMessage;
    Progress.progress_monitor = OnJpegProgress;
  }
  ~JpegDecoder() {
    if (Created) Jpeg().jpeg_destroy_decompress(&Info);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  TvgImageResult Failure() const {
    return TvgImageResult::Fail(TvgImageError::Corrupt, std::string("invalid JPEG: ") + Error.Message);
  }
};

bool ReadJpegHeader(JpegDecoder& decoder, const uint8_t* data, size_t size, long maxMemory) {
  // setjmp returns nonzero when a handler jumps back here, and the function then returns false.
  if (setjmp(decoder.Error.Jump)) return false;
  Jpeg().jpeg_CreateDecompress(&decoder.Info, JPEG_LIB_VERSION, sizeof(decoder.Info));
  // Set immediately after creation, so a jump from any later step still leaves the struct to be
  // destroyed.
  decoder.Created = true;
  decoder.Info.progress = &decoder.Progress;
  decoder.Info.mem->max_memory_to_use = maxMemory;
  Jpeg().jpeg_mem_src(&decoder.Info, data, (unsigned long)size);
  // TRUE demands an image, so a stream holding only tables is treated as an error.
  Jpeg().jpeg_read_header(&decoder.Info, TRUE);
  return true;
}

bool ReadJpegPixels(JpegDecoder& decoder, uint8_t* pixels, size_t stride) {
  if (setjmp(decoder.Error.Jump)) return false;
  j_decompress_ptr info = &decoder.Info;
  // CMYK and YCCK sources come out as CMYK and are converted afterwards; every other space is
  // decoded straight to BGRA. Both are 4 bytes per pixel, so they share the same buffer.
  bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  Jpeg().jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    // Reads one scanline at a time into its own row, stride bytes apart.
    JSAMPROW row = pixels + size_t(info->output_scanline) * stride;
    Jpeg().jpeg_read_scanlines(info, &row, 1);
  }
  Jpeg().jpeg_finish_decompress(info);
  return true;
}

// CMYK rows arrive in place as C, M, Y, K bytes; Adobe's files store them inverted.
void CmykToBgra(uint8_t* pixels, size_t count, bool inverted) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + i * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    // Brings plain CMYK to the inverted form, where 255 means no ink. Adobe bytes C=255, M=0, Y=0,
    // K=255 then give B=0, G=0, R=255; the +127 rounds to the nearest value.
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    p[0] = uint8_t((y * k + 127) / 255);
    p[1] = uint8_t((m * k + 127) / 255);
    p[2] = uint8_t((c * k + 127) / 255);
    p[3] = 255;
  }
}

}  // namespace

TvgImageResult ReadJpegSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  if (const std::string& missing = Jpeg().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  JpegDecoder decoder;
  // A memory cap of 0 is passed, since only the header is read.
  if (!ReadJpegHeader(decoder, data.data(), data.size(), 0)) return decoder.Failure();
  width = int32_t(decoder.Info.image_width);
  height = int32_t(decoder.Info.image_height);
  return TvgImageResult::Ok();
}

TvgImageResult DecodeJpeg(std::span<const uint8_t> data, TvgRawImage& image, const TvgImageLimits& limits) {
  if (const std::string& missing = Jpeg().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  JpegDecoder decoder;
  // limits.MaxBytes is passed as libjpeg's memory cap.
  if (!ReadJpegHeader(decoder, data.data(), data.size(), long(limits.MaxBytes))) return decoder.Failure();
  TvgRawImage decoded;
  // The output is allocated and checked against the limits from the header's size, before any
  // pixels are decoded.
  if (TvgImageResult sized = AllocateRawImage(decoder.Info.image_width, decoder.Info.image_height, limits, decoded);
      !sized)
    return sized;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(decoded.Pixels.get());
  if (!ReadJpegPixels(decoder, bytes, size_t(decoded.Width) * 4)) return decoder.Failure();
  if (decoder.Info.out_color_space == JCS_CMYK)
    CmykToBgra(bytes, size_t(decoded.PixelCount()), decoder.Info.saw_Adobe_marker);
  image = std::move(decoded);
  return TvgImageResult::Ok();
}

namespace {

struct JpegEncoder {
  jpeg_compress_struct Info {};
  JpegError Error {};
  // jpeg_mem_dest allocates this buffer; the destructor releases it with std::free.
  unsigned char* Output { nullptr };
  unsigned long OutputSize { 0 };
  bool Created { false };

  JpegEncoder() {
    Info.err = Jpeg().jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = OnJpegError;
    Error.Manager.emit_message = OnJpegMessage;
  }
  ~JpegEncoder() {
    if (Created) Jpeg().jpeg_destroy_compress(&Info);
    std::free(Output);
  }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

bool WriteJpeg(JpegEncoder& encoder, const uint8_t* pixels, int width, int height, int quality) {
  if (setjmp(encoder.Error.Jump)) return false;
  Jpeg().jpeg_CreateCompress(&encoder.Info, JPEG_LIB_VERSION, sizeof(encoder.Info));
  encoder.Created = true;
  Jpeg().jpeg_mem_dest(&encoder.Info, &encoder.Output, &encoder.OutputSize);
  encoder.Info.image_width = JDIMENSION(width);
  encoder.Info.image_height = JDIMENSION(height);
  // The input is 4-byte BGRA, taken row by row from the top, each row width × 4 bytes apart.
  encoder.Info.input_components = 4;
  encoder.Info.in_color_space = JCS_EXT_BGRA;
  Jpeg().jpeg_set_defaults(&encoder.Info);
  // TRUE limits the quantisation tables to baseline values.
  Jpeg().jpeg_set_quality(&encoder.Info, quality, TRUE);
  Jpeg().jpeg_start_compress(&encoder.Info, TRUE);
  while (encoder.Info.next_scanline < encoder.Info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels) + size_t(encoder.Info.next_scanline) * size_t(width) * 4;
    Jpeg().jpeg_write_scanlines(&encoder.Info, &row, 1);
  }
  Jpeg().jpeg_finish_compress(&encoder.Info);
  return true;
}

}  // namespace

TvgImageResult EncodeJpeg(TvgPixelsView pixels, int quality, std::vector<uint8_t>& out) {
  if (const std::string& missing = Jpeg().Library.Error(); !missing.empty())
    return TvgImageResult::Fail(TvgImageError::Unsupported, missing);
  JpegEncoder encoder;
  // Clamps quality to 0–100: 150 becomes 100 and −5 becomes 0.
  int clamped = quality < 0 ? 0 : quality > 100 ? 100 : quality;
  if (!WriteJpeg(encoder, reinterpret_cast<const uint8_t*>(pixels.Pixels), pixels.Width, pixels.Height, clamped))
    return TvgImageResult::Fail(TvgImageError::WriteFailed,
                                std::string("JPEG encoding failed: ") + encoder.Error.Message);
  // The bytes are copied out because the encoder frees its buffer when it is destroyed.
  out.assign(encoder.Output, encoder.Output + encoder.OutputSize);
  return TvgImageResult::Ok();
}

}  // namespace scene
