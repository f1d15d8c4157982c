#include "platform/base/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
// Below the allocator's threshold for a mapping of its own, so that the
// block comes from the top of the heap.
constexpr size_t kProbeBlock = 64 * 1024;
constexpr uintptr_t kPage = 4096;
// Below this, a block is faulted in as it is written, as any other.
constexpr size_t kFaultInFrom = 256 * 1024;

uintptr_t RoundUp(uintptr_t value, uintptr_t unit) { return (value + unit - 1) & ~(unit - 1); }
uintptr_t RoundDown(uintptr_t value, uintptr_t unit) { return value & ~(unit - 1); }

}  // namespace

void GrowHeapInLargePages(size_t bytes) {
  if (mallopt(M_TOP_PAD, int(std::min<size_t>(bytes, INT_MAX))) == 0) return;
  // Blocks taken from the top until the break moves (the free top is used up
  // first): the heap then grows by the pad at once, and the whole new stretch
  // is advised in one call.
  auto* const before = static_cast<char*>(sbrk(0));
  const size_t maxProbes = mallinfo2().keepcost / kProbeBlock + 2;
  std::vector<void*> probes;
  probes.reserve(maxProbes);
  while (probes.size() < maxProbes && static_cast<char*>(sbrk(0)) == before) {
    void* probe = std::malloc(kProbeBlock);
    if (!probe) break;
    probes.push_back(probe);
  }
  auto* const after = static_cast<char*>(sbrk(0));
  for (void* probe : probes) std::free(probe);
  const uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(before), kLargePage);
  const auto end = reinterpret_cast<uintptr_t>(after);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  // The new stretch below the first large page is used first, in small pages:
  // they are made present in one call instead of one fault each.
  const uintptr_t head = RoundUp(reinterpret_cast<uintptr_t>(before), kPage);
  const uintptr_t headEnd = std::min(start, end);
  if (headEnd > head) madvise(reinterpret_cast<void*>(head), headEnd - head, MADV_POPULATE_WRITE);
}

void FaultInForWriting(void* block, size_t bytes) {
  if (bytes < kFaultInFrom) return;
  const auto first = reinterpret_cast<uintptr_t>(block);
  const uintptr_t start = RoundUp(first, kPage);
  const uintptr_t end = RoundDown(first + bytes, kPage);
  const uintptr_t largeStart = RoundUp(start, kLargePage);
  const uintptr_t largeEnd = RoundDown(end, kLargePage);
  // All of it at once: a large page faulted in as it is written falls back
  // to small pages where part of it is in use already, as in a heap.
  if (largeEnd > largeStart) madvise(reinterpret_cast<void*>(largeStart), largeEnd - largeStart, MADV_HUGEPAGE);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace platform
