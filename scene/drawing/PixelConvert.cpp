#include "scene/drawing/PixelConvert.h"

namespace scene {

void PremultiplyPixels(const uint32_t* source, uint32_t* target, size_t count) {
  for (size_t i = 0; i < count; ++i) target[i] = PremultiplyPixel(source[i]);
}

void UnpremultiplyPixels(const uint32_t* source, uint32_t* target, size_t count) {
  for (size_t i = 0; i < count; ++i) target[i] = UnpremultiplyPixel(source[i]);
}

}  // namespace scene
