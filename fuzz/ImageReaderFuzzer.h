#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "scene/drawing/codecs/ImageCodecs.h"

// Shared body of the image reader fuzz targets: tighter limits keep each run
// fast, and a decoded image must have the size it reports.
template <typename Decoder>
int FuzzImageReader(const uint8_t* data, size_t size, Decoder decode) {
  scene::TvgRawImage image;
  scene::TvgImageResult result =
      decode(std::span<const uint8_t>(data, size), image, scene::TvgImageLimits { 4096, 16 << 20 });
  if (result && (image.Width <= 0 || image.Height <= 0 || !image.Pixels)) __builtin_trap();
  if (result) {
    volatile uint32_t last = image.Pixels[size_t(image.PixelCount() - 1)];
    (void)last;
  }
  return 0;
}
