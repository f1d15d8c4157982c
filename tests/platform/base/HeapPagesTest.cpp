#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/HeapPages.h"

using namespace platform;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DBI_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DBI_TEST_UNDER_ASAN 1
#endif

#ifndef DBI_TEST_UNDER_ASAN
// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
std::string FlagsOfMappingAt(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0;
    uintptr_t to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= address && address < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}
#endif

TEST(HeapPages, TheHeapGrowsByThePadAtOnceAndItsNewStretchIsAdvisedForLargePages) {
#ifdef DBI_TEST_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's allocator does not grow through the program break";
#else
  constexpr size_t kPad = size_t(8) << 20;
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  GrowHeapInLargePages(kPad);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  // The pad less what was still free at the top.
  ASSERT_GE(after - before, kPad - kLargePage);
  const uintptr_t firstLargePage = (before + kLargePage - 1) & ~(kLargePage - 1);
  EXPECT_NE(FlagsOfMappingAt(firstLargePage).find(" hg"), std::string::npos) << FlagsOfMappingAt(firstLargePage);
  // The small pages below the first large page, which the heap uses first, are present already.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t head = (before + page - 1) & ~(page - 1);
  if (firstLargePage > head) {
    std::vector<unsigned char> present((firstLargePage - head) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(head), firstLargePage - head, present.data()), 0);
    EXPECT_EQ(size_t(std::count_if(present.begin(), present.end(), [](unsigned char p) { return p & 1; })),
              present.size());
  }
  // Small blocks still come from the heap, now from its advised stretch, and hold what is written.
  char* block = static_cast<char*>(std::malloc(100 * 1024));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5A, 100 * 1024);
  EXPECT_EQ(block[100 * 1024 - 1], 0x5A);
  EXPECT_LT(reinterpret_cast<uintptr_t>(block), after);
  std::free(block);
#endif
}

}  // namespace
