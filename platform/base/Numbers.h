#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace platform {

// The one float-to-integer conversion of the system. A plain cast is undefined
// for NaN, infinities and values out of range, and streams can carry all of
// them: NaN gives 0, everything else saturates at the type's limits, and the
// rest is cut toward zero.
template <std::integral Int>
constexpr Int SaturatingCast(double value) {
  constexpr double lowest = double(std::numeric_limits<Int>::min());
  constexpr double highest = double(std::numeric_limits<Int>::max());
  if (value != value) return 0;
  if (value <= lowest) return std::numeric_limits<Int>::min();
  // highest may round up to 2^N when Int has more bits than a double's mantissa.
  if (value >= highest) return std::numeric_limits<Int>::max();
  return Int(value);
}

// Sums that would leave the 64-bit range stay at its nearer limit.
constexpr int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return sum;
}

// Trunc cuts toward zero; Round rounds to nearest with ties to even.
inline int32_t Trunc(double value) { return SaturatingCast<int32_t>(value); }
inline int64_t Trunc64(double value) { return SaturatingCast<int64_t>(value); }
inline int32_t Round(double value) { return SaturatingCast<int32_t>(std::nearbyint(value)); }
inline int64_t Round64(double value) { return SaturatingCast<int64_t>(std::nearbyint(value)); }
inline int32_t Floor(double value) { return SaturatingCast<int32_t>(std::floor(value)); }
inline int32_t Ceil(double value) { return SaturatingCast<int32_t>(std::ceil(value)); }

// Little-endian words of a file format, read from the bytes that hold them.
constexpr uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
constexpr uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace platform
