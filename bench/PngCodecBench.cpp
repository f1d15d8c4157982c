// PNG decode and encode of a 660 x 516 picture through the toolkit's codec,
// against libpng's own row-by-row reading and writing of the same file.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scene/drawing/codecs/ImageCodecs.h"

namespace {

constexpr int kWidth = 660, kHeight = 516;

// A photograph-like picture: smooth shading with fine grain, opaque.
std::vector<uint32_t> MakePicture() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Linear congruential step with a fixed seed, so every run builds the same picture; the
      // unsigned product wraps modulo 2^32.
      noise = noise * 1103515245 + 12345;
      // Bits 16 to 18 of the state give a grain of 0 to 7 added to each channel.
      const int grain = int((noise >> 16) & 7);
      // The shading spans about 28 to 228 (at x = 0 it is exactly 128), so with the grain it stays
      // within a byte; the clamps below only bound it.
      const int r = int(128 + 100 * std::sin(x * 0.02) * std::cos(y * 0.015)) + grain;
      const int g = int(128 + 90 * std::sin((x + y) * 0.01)) + grain;
      const int b = int(128 + 80 * std::cos(y * 0.03)) + grain;
      // Packed as 0xAARRGGBB with alpha 0xFF; in memory on a little-endian machine the bytes run
      // B, G, R, A, which the libpng paths match with png_set_bgr.
      pixels[size_t(y) * kWidth + x] = 0xFF000000u | uint32_t(std::clamp(r, 0, 255)) << 16 |
                                       uint32_t(std::clamp(g, 0, 255)) << 8 | uint32_t(std::clamp(b, 0, 255));
    }
  return pixels;
}

const std::vector<uint32_t>& Picture() {
  // Built once on first use, so making the picture is never inside a timed loop.
  static const std::vector<uint32_t> picture = MakePicture();
  return picture;
}

const std::vector<uint8_t>& PictureFile() {
  // Encoded once by the toolkit's codec; both decode benchmarks read these same bytes.
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> bytes;
    scene::EncodePng({ Picture().data(), kWidth, kHeight }, bytes);
    return bytes;
  }();
  return file;
}

// --- libpng's own reading and writing --------------------------------------

struct MemoryReader {
  const std::vector<uint8_t>* Bytes;
  size_t Position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // A short read raises png_error, which jumps back to the setjmp in LibpngDecode and makes it
  // return false.
  if (reader->Position + count > reader->Bytes->size()) png_error(png, "truncated");
  std::memcpy(out, reader->Bytes->data() + reader->Position, count);
  reader->Position += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

bool LibpngDecode(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader { &file, 0 };
  std::vector<png_bytep> rows;
  // setjmp returns nonzero when libpng reports an error; the structs are destroyed there and
  // failure returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  // These transforms turn any bit depth or colour type into 8-bit B, G, R, A, so each decoded row
  // fills exactly width uint32 values.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  // Applies the transforms to the header info before the rows are read.
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  pixels.resize(size_t(width) * height);
  rows.resize(height);
  // Each row points into the pixel vector, so libpng decodes straight into it with no copy.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * width);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool LibpngEncode(const std::vector<uint32_t>& pixels, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(kHeight);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // The vector is reused across iterations; clearing it keeps its size that of a single file.
  out.clear();
  png_set_write_fn(png, &out, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Set after the header, it tells libpng the input bytes are ordered B, G, R, A.
  png_set_bgr(png);
  for (int y = 0; y < kHeight; ++y)
    rows[size_t(y)] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels.data() + size_t(y) * kWidth));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void BM_PngDecodeCodec(benchmark::State& state) {
  const std::vector<uint8_t>& file = PictureFile();
  for (auto _ : state) {
    // A new image in each iteration, so the codec's allocation of its pixels is timed too.
    scene::TvgRawImage image;
    if (!scene::DecodePng(file, image, scene::TvgImageLimits {})) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.Pixels.get());
  }
}

void BM_PngDecodeLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& file = PictureFile();
  // Reused across iterations, so after the first decode the resize keeps the same storage.
  std::vector<uint32_t> pixels;
  for (auto _ : state) {
    if (!LibpngDecode(file, pixels)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_PngEncodeCodec(benchmark::State& state) {
  const std::vector<uint32_t>& pixels = Picture();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!scene::EncodePng({ pixels.data(), kWidth, kHeight }, out)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Reports the size of the last encoded file, to compare compression beside speed.
  state.counters["bytes"] = double(out.size());
}

void BM_PngEncodeLibpng(benchmark::State& state) {
  const std::vector<uint32_t>& pixels = Picture();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!LibpngEncode(pixels, out)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
}

}  // namespace

BENCHMARK(BM_PngDecodeCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
