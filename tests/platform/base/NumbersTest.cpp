/*
 * Checks the saturating conversions from double to integers. NaN gives zero, values beyond the
 * target's range clamp to its nearest limit, and values in range either truncate toward zero or
 * round with ties to even. Each table row holds an input and the results Trunc and Round must give
 * for it, and runs under a trace bearing its name.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/base/Numbers.h"

using namespace platform;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ConversionCase {
  const char* name;
  double value;
  int32_t trunc;
  int32_t round;
};

// Ties round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding 2147483647.5 would go
// past INT32_MAX, so it clamps to INT32_MAX.
const ConversionCase kConversions[] = {
  { "nan is zero", kNaN, 0, 0 },
  { "plus infinity saturates", kInf, INT32_MAX, INT32_MAX },
  { "minus infinity saturates", -kInf, INT32_MIN, INT32_MIN },
  { "far above range saturates", 1e20, INT32_MAX, INT32_MAX },
  { "far below range saturates", -1e20, INT32_MIN, INT32_MIN },
  { "just above the limit", 2147483647.5, INT32_MAX, INT32_MAX },
  { "the limit itself", 2147483647.0, INT32_MAX, INT32_MAX },
  { "ties go to even upward", 2.5, 2, 2 },
  { "ties go to even downward", 3.5, 3, 4 },
  { "negative ties go to even", -2.5, -2, -2 },
  { "trunc cuts toward zero", -1.9, -1, -2 },
  { "plain values", 41.4, 41, 41 },
};

}  // namespace

TEST(Numbers, SaturatingConversions) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Trunc(c.value), c.trunc);
    EXPECT_EQ(Round(c.value), c.round);
  }
}

TEST(Numbers, SumsSaturate) {
  EXPECT_EQ(SaturatingAdd(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(SaturatingAdd(INT64_MIN, -1), INT64_MIN);
  // The two extremes add up without overflow, because INT64_MIN lies one further from zero than
  // INT64_MAX, so the result is simply -1.
  EXPECT_EQ(SaturatingAdd(INT64_MAX, INT64_MIN), -1);
  EXPECT_EQ(SaturatingAdd(-5, 3), -2);
}

TEST(Numbers, SixtyFourBitAndNarrowTargetsSaturate) {
  EXPECT_EQ(Round64(1e19), INT64_MAX);
  EXPECT_EQ(Round64(-1e19), INT64_MIN);
  // A double cannot hold 2^53 + 1, so this literal already equals 2^53, and the truncation keeps
  // that value.
  EXPECT_EQ(Trunc64(9007199254740993.0), 9007199254740992);
  EXPECT_EQ(SaturatingCast<uint8_t>(300.0), 255);
  EXPECT_EQ(SaturatingCast<uint8_t>(-4.0), 0);
  EXPECT_EQ(SaturatingCast<uint64_t>(kNaN), 0u);
  EXPECT_EQ(Floor(-0.5), -1);
  EXPECT_EQ(Ceil(kInf), INT32_MAX);
}
