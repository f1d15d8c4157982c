#include "scene/shapes/Blur.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "scene/drawing/PixelConvert.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

namespace {

inline int64_t Channel(uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFF; }

// Running sums of one pass over a line, per channel (blue, green, red, alpha).
struct StackSums {
  int64_t Sum[4] {};
  int64_t In[4] {};
  int64_t Out[4] {};
};

// One stack-blur pass over count pixels that lie stride words apart. The line
// is read from a copy, so the results can be written in place.
void BlurLine(uint32_t* first, int64_t count, int64_t stride, int32_t radius, int channels, std::vector<uint32_t>& line,
              std::vector<uint32_t>& stack) {
  for (int64_t i = 0; i < count; ++i) line[size_t(i)] = first[i * stride];
  const int64_t last = count - 1;
  const int64_t ringSize = 2 * int64_t(radius) + 1;
  const int64_t divisor = (int64_t(radius) + 1) * (int64_t(radius) + 1);
  StackSums s;
  for (int64_t i = -radius; i <= radius; ++i) {
    const uint32_t pixel = line[size_t(std::clamp<int64_t>(i, 0, last))];
    stack[size_t(i + radius)] = pixel;
    const int64_t weight = radius + 1 - std::llabs(i);
    for (int k = 0; k < channels; ++k) {
      s.Sum[k] += Channel(pixel, k) * weight;
      (i > 0 ? s.In[k] : s.Out[k]) += Channel(pixel, k);
    }
  }
  int64_t pointer = radius;
  for (int64_t x = 0; x < count; ++x) {
    uint32_t result = 0;
    for (int k = 0; k < channels; ++k) result |= uint32_t(s.Sum[k] / divisor) << (8 * k);
    first[x * stride] = result;

    uint32_t& leaving = stack[size_t((pointer - radius + ringSize) % ringSize)];
    const uint32_t entering = line[size_t(std::min(x + radius + 1, last))];
    for (int k = 0; k < channels; ++k) {
      s.Sum[k] -= s.Out[k];
      s.Out[k] -= Channel(leaving, k);
      s.In[k] += Channel(entering, k);
      s.Sum[k] += s.In[k];
    }
    leaving = entering;
    pointer = (pointer + 1) % ringSize;
    const uint32_t centre = stack[size_t(pointer)];
    for (int k = 0; k < channels; ++k) {
      s.Out[k] += Channel(centre, k);
      s.In[k] -= Channel(centre, k);
    }
  }
}

}  // namespace

void Blur(TvgCanvas* /*canvas*/, TvgBitmap& bitmap, int32_t radius, bool useAlpha) {
  if (radius < 1 || bitmap.IsEmpty()) return;
  const int64_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
  if (width < 1 || height < 1) return;
  radius = std::min(radius, kMaxBlurRadius);
  uint32_t* bits = bitmap.GetBits();
  if (!bits) return;
  const size_t count = size_t(width) * size_t(height);
  if (useAlpha) PremultiplyPixels(bits, bits, count);
  std::vector<uint32_t> line(size_t(std::max(width, height)));
  std::vector<uint32_t> stack(size_t(2 * radius + 1));
  const int channels = useAlpha ? 4 : 3;
  for (int64_t y = 0; y < height; ++y) BlurLine(bits + y * width, width, 1, radius, channels, line, stack);
  for (int64_t x = 0; x < width; ++x) BlurLine(bits + x, height, width, radius, channels, line, stack);
  if (useAlpha) UnpremultiplyPixels(bits, bits, count);
}

}  // namespace scene
