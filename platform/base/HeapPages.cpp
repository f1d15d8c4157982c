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
  const uintptr_t start = (reinterpret_cast<uintptr_t>(before) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = reinterpret_cast<uintptr_t>(after);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  // The new stretch below the first large page is used first, in small pages:
  // they are made present in one call instead of one fault each.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t head = (reinterpret_cast<uintptr_t>(before) + page - 1) & ~(page - 1);
  const uintptr_t headEnd = std::min(start, end);
  if (headEnd > head) madvise(reinterpret_cast<void*>(head), headEnd - head, MADV_POPULATE_WRITE);
}

}  // namespace platform
