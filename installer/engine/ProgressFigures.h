#pragma once

#include <cstdint>
#include <limits>

namespace installer {

// The main bar's figures of the two installation steps, in whole numbers. The
// extraction step's range makes the archives' bytes fill just over 40 % of it;
// the install step's range makes the unpacked bytes fill the last 60 %, starting
// at 40 %.

constexpr int64_t SaturatingInt64(__int128 value) {
  if (value > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (value < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return int64_t(value);
}

// The greatest whole number below 2.5 × archiveBytes; 0 for none.
constexpr int64_t ExtractionStepTotal(int64_t archiveBytes) {
  if (archiveBytes <= 0) return 0;
  return SaturatingInt64((__int128(archiveBytes) * 5 + 1) / 2 - 1);
}

constexpr __int128 FloorDivide(__int128 a, __int128 b) {
  const __int128 quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// ⌊5 × targetBytes / 3⌋: the install step's range.
constexpr int64_t InstallStepMax(int64_t targetBytes) {
  return SaturatingInt64(FloorDivide(__int128(targetBytes) * 5, 3));
}

// ⌊2 × max / 5⌋: where the install step starts, 40 % of its range.
constexpr int64_t InstallStepStart(int64_t max) { return SaturatingInt64(FloorDivide(__int128(max) * 2, 5)); }

}  // namespace installer
