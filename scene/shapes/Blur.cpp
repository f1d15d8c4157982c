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

// Divides a weighted sum by the total of the weights, a square of at most
// (kMaxBlurRadius + 1)^2, for any sum of at most 255 times that total: the
// sum times the reciprocal rounded up, then shifted. The rounding error times
// such a sum stays below 2^40, so the quotient is always the exact one; a
// division for every channel of every pixel would take several times longer.
class WeightDivision {
 public:
  explicit WeightDivision(int64_t total)
      : m_reciprocal(((uint64_t(1) << kShift) + uint64_t(total) - 1) / uint64_t(total)) {}
  uint32_t operator()(int64_t sum) const { return uint32_t((uint64_t(sum) * m_reciprocal) >> kShift); }

 private:
  static constexpr int kShift = 40;
  uint64_t m_reciprocal;
};

// One stack-blur pass over count pixels that lie stride words apart. The line
// is read from a copy, so the results can be written in place. The number of
// channels is fixed for the compiler, which then unrolls the loops over them.
template <int channels>
void BlurLine(uint32_t* first, int64_t count, int64_t stride, int32_t radius, std::vector<uint32_t>& line,
              std::vector<uint32_t>& stack) {
  for (int64_t i = 0; i < count; ++i) line[size_t(i)] = first[i * stride];
  const int64_t last = count - 1;
  const size_t ringSize = 2 * size_t(radius) + 1;
  const WeightDivision divide((int64_t(radius) + 1) * (int64_t(radius) + 1));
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
  // The ring holds the pixels within radius; the oldest leaves as the next enters.
  const auto next = [ringSize](size_t index) { return index + 1 == ringSize ? 0 : index + 1; };
  size_t centre = size_t(radius);
  size_t oldest = 0;
  for (int64_t x = 0; x < count; ++x) {
    uint32_t result = 0;
    for (int k = 0; k < channels; ++k) result |= divide(s.Sum[k]) << (8 * k);
    first[x * stride] = result;

    uint32_t& leaving = stack[oldest];
    const uint32_t entering = line[size_t(std::min(x + radius + 1, last))];
    for (int k = 0; k < channels; ++k) {
      s.Sum[k] -= s.Out[k];
      s.Out[k] -= Channel(leaving, k);
      s.In[k] += Channel(entering, k);
      s.Sum[k] += s.In[k];
    }
    leaving = entering;
    oldest = next(oldest);
    centre = next(centre);
    const uint32_t middle = stack[centre];
    for (int k = 0; k < channels; ++k) {
      s.Out[k] += Channel(middle, k);
      s.In[k] -= Channel(middle, k);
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
  const auto pass = useAlpha ? &BlurLine<4> : &BlurLine<3>;
  for (int64_t y = 0; y < height; ++y) pass(bits + y * width, width, 1, radius, line, stack);
  for (int64_t x = 0; x < width; ++x) pass(bits + x, height, width, radius, line, stack);
  if (useAlpha) UnpremultiplyPixels(bits, bits, count);
}

}  // namespace scene
