/*
 * Fuzz target that runs the shared image-reader checks on the general decoder, passing the bytes,
 * output image and limits.
 */
#include "fuzz/ImageReaderFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzImageReader(
      data, size, [](std::span<const uint8_t> bytes, scene::TvgRawImage& image, const scene::TvgImageLimits& limits) {
        return scene::DecodeImage(bytes, image, limits);
      });
}
