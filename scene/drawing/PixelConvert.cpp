#include "scene/drawing/PixelConvert.h"

#include <algorithm>

namespace scene {

namespace {

// Pixels looked at together: an effect's picture is mostly runs of clear
// (or of opaque) pixels, which a block passes on without a pixel's arithmetic.
constexpr size_t kBlock = 8;

}  // namespace

void PremultiplyPixels(const uint32_t* source, uint32_t* target, size_t count) {
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint32_t any = 0, all = ~0u;
    for (size_t k = 0; k < kBlock; ++k) {
      any |= source[i + k];
      all &= source[i + k];
    }
    if ((any >> 24) == 0) {
      std::fill_n(target + i, kBlock, 0u);
    } else if ((all >> 24) == 255) {
      if (target != source) std::copy_n(source + i, kBlock, target + i);
    } else {
      for (size_t k = 0; k < kBlock; ++k) target[i + k] = PremultiplyPixel(source[i + k]);
    }
  }
  for (; i < count; ++i) target[i] = PremultiplyPixel(source[i]);
}

void UnpremultiplyPixels(const uint32_t* source, uint32_t* target, size_t count) {
  for (size_t i = 0; i < count; ++i) target[i] = UnpremultiplyPixel(source[i]);
}

}  // namespace scene
