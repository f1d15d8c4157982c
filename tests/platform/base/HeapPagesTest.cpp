#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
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

long ThreadFaults() {
  rusage usage {};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// A fresh mapping of the test's own, every page of it untouched.
struct TFreshMapping {
  explicit TFreshMapping(size_t bytes) : Size(bytes) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Bytes = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
  }
  ~TFreshMapping() {
    if (Bytes) munmap(Bytes, Size);
  }
  size_t Size;
  uint8_t* Bytes;
};

// The page faults taken while every byte from `offset` on is written.
long FaultsWriting(const TFreshMapping& mapping, size_t offset) {
  const long before = ThreadFaults();
  std::memset(mapping.Bytes + offset, 0x3C, mapping.Size - offset);
  return ThreadFaults() - before;
}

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

// A block readied for writing is written with few faults, where the same
// block written unreadied takes one a page; whole large pages inside it are
// advised, and what it holds stays as it was.
TEST(HeapPages, ABlockReadiedForWritingIsWrittenWithoutAFaultAPageAndKeepsItsBytes) {
  constexpr size_t kBytes = (size_t(6) << 20) + 12345;
  constexpr size_t kOffset = 100;
  const TFreshMapping plain(kBytes), readied(kBytes);
  ASSERT_NE(plain.Bytes, nullptr);
  ASSERT_NE(readied.Bytes, nullptr);
  // What the block holds before it is readied, on a page of its own and one shared with the block's start.
  readied.Bytes[0] = 0x11;
  readied.Bytes[kOffset] = 0x22;
  FaultInForWriting(readied.Bytes + kOffset, kBytes - kOffset);
  EXPECT_EQ(readied.Bytes[0], 0x11);
  EXPECT_EQ(readied.Bytes[kOffset], 0x22);
  EXPECT_EQ(readied.Bytes[kBytes - 1], 0);
  const auto firstLargePage =
      (reinterpret_cast<uintptr_t>(readied.Bytes) + (uintptr_t(2) << 20) - 1) & ~((uintptr_t(2) << 20) - 1);
  EXPECT_NE(FlagsOfMappingAt(firstLargePage).find(" hg"), std::string::npos) << FlagsOfMappingAt(firstLargePage);
  const long plainFaults = FaultsWriting(plain, kOffset);
  const long readiedFaults = FaultsWriting(readied, kOffset);
  // One a page, less what a sanitizer's shadow memory adds to both.
  EXPECT_GT(plainFaults, long(kBytes / 4096 / 2));
  EXPECT_LT(readiedFaults, plainFaults / 4) << plainFaults;
  EXPECT_EQ(std::count(readied.Bytes + kOffset, readied.Bytes + kBytes, 0x3C), ptrdiff_t(kBytes - kOffset));
}

// Below the size from which blocks are readied, and a block that is no
// mapping at all: nothing happens, and nothing is lost.
TEST(HeapPages, ASmallBlockIsLeftAsItIs) {
  std::vector<uint8_t> small(4096, 0x5A);
  FaultInForWriting(small.data(), small.size());
  EXPECT_EQ(std::count(small.begin(), small.end(), 0x5A), 4096);
  FaultInForWriting(nullptr, 0);
}

// Reserving for writing keeps what a vector or a string holds when its room
// grows (and the block moves), at sizes below and above readied ones.
TEST(HeapPages, ReservingForWritingKeepsWhatAContainerHolds) {
  const size_t kCounts[] = { 16, 100 * 1024, 300 * 1024, (size_t(3) << 20) + 7 };
  for (const size_t count : kCounts) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> bytes = { 1, 2, 3 };
    ReserveForWriting(bytes, count);
    EXPECT_GE(bytes.capacity(), count);
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 1, 2, 3 }));
    bytes.resize(count, 0x77);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[count - 1], 0x77);
    std::u16string text = u"held";
    ReserveForWriting(text, count);
    EXPECT_GE(text.capacity(), count);
    EXPECT_EQ(text, u"held");
    text.append(count - text.size(), u'x');
    EXPECT_EQ(text.substr(0, 5), u"heldx");
    EXPECT_EQ(text.size(), count);
    // Reserving less than is held changes nothing.
    ReserveForWriting(text, 2);
    EXPECT_EQ(text.size(), count);
    EXPECT_EQ(text.substr(0, 4), u"held");
  }
}

}  // namespace
