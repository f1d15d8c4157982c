#pragma once

#include <cstddef>
#include <cstdint>

// Conversions between straight ARGB words (TvgBitmap) and premultiplied ones
// (Cairo surfaces, the window buffer), each rounded to the nearest level so that
// premultiplied -> straight -> premultiplied gives back the same words.
namespace scene {

inline uint32_t PremultiplyPixel(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto scale = [a](uint32_t v) {
    uint32_t t = v * a + 128;
    return (t + (t >> 8)) >> 8;
  };
  return (a << 24) | (scale((c >> 16) & 0xFF) << 16) | (scale((c >> 8) & 0xFF) << 8) | scale(c & 0xFF);
}

inline uint32_t UnpremultiplyPixel(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto scale = [a](uint32_t v) {
    uint32_t s = (v * 255 + a / 2) / a;
    return s > 255 ? 255u : s;
  };
  return (a << 24) | (scale((c >> 16) & 0xFF) << 16) | (scale((c >> 8) & 0xFF) << 8) | scale(c & 0xFF);
}

// Source and target may be the same buffer.
void PremultiplyPixels(const uint32_t* source, uint32_t* target, size_t count);
void UnpremultiplyPixels(const uint32_t* source, uint32_t* target, size_t count);

}  // namespace scene
