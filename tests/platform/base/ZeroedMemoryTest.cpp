#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/base/ZeroedMemory.h"

using namespace platform;

namespace {

// Heap blocks, blocks around the size where a block gets a mapping of its
// own, a window's buffer and blocks over several large pages.
const size_t kSizes[] = { 0, 1, 4096, (1 << 20) - 4, 1 << 20, (1 << 20) + 4, 660 * 516 * 4, 2 << 20, (5 << 20) + 12 };

bool AllZero(const uint32_t* words, size_t count) {
  return std::all_of(words, words + count, [](uint32_t word) { return word == 0; });
}

TEST(ZeroedMemory, EveryBlockIsZeroWritableWholeAndZeroAgainAfterReuse) {
  for (const size_t bytes : kSizes) {
    SCOPED_TRACE(bytes);
    const size_t count = bytes / 4;
    for (int round = 0; round < 3; ++round) {
      auto words = AllocateZeroed<uint32_t>(count);
      ASSERT_NE(words, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(words.get()) % alignof(uint32_t), 0u);
      ASSERT_TRUE(AllZero(words.get(), count)) << "round " << round;
      // Dirty every word, so that a block handed out again unwiped shows.
      std::fill_n(words.get(), count, 0xA5A5A5A5u);
      EXPECT_EQ(std::count(words.get(), words.get() + count, 0xA5A5A5A5u), ptrdiff_t(count));
    }
  }
}

TEST(ZeroedMemory, ACountWhoseBytesOverflowIsRefused) {
  EXPECT_THROW(AllocateZeroed<uint32_t>(SIZE_MAX / 2), std::bad_alloc);
}

}  // namespace
