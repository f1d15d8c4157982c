#include "platform/base/ZeroedMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// The large page size of x86-64 and arm64; with a kernel that backs no
// anonymous memory with large pages, the advice is simply not taken.
constexpr size_t kLargePage = size_t(2) << 20;
// From here on a block gets a mapping of its own rounded up to large pages:
// the most it leaves unused is less than its own size.
constexpr size_t kOwnMappingFrom = kLargePage / 2;

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

std::byte* MapAligned(size_t bytes) {
  // Map one large page more than needed and cut the mapping down to an
  // aligned start, so that every large page of the block can be backed whole.
  const size_t spare = bytes + kLargePage;
  void* mapped = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = RoundUp(start, kLargePage);
  if (aligned > start) munmap(mapped, aligned - start);
  // The start moved by less than a large page, so a tail is always left over.
  const uintptr_t end = aligned + bytes;
  munmap(reinterpret_cast<void*>(end), start + spare - end);
  auto* block = reinterpret_cast<std::byte*>(aligned);
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void ZeroedMemoryFree::operator()(void* memory) const noexcept {
  if (!memory) return;
  if (mappedBytes != 0) {
    munmap(memory, mappedBytes);
  } else {
    std::free(memory);
  }
}

std::unique_ptr<std::byte[], ZeroedMemoryFree> AllocateZeroedBytes(size_t bytes) {
  if (bytes >= kOwnMappingFrom && bytes <= SIZE_MAX - 2 * kLargePage) {
    const size_t mapped = RoundUp(bytes, kLargePage);
    if (std::byte* block = MapAligned(mapped)) {
      return std::unique_ptr<std::byte[], ZeroedMemoryFree>(block, ZeroedMemoryFree { mapped });
    }
  }
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!block) throw std::bad_alloc();
  return std::unique_ptr<std::byte[], ZeroedMemoryFree>(static_cast<std::byte*>(block), ZeroedMemoryFree {});
}

}  // namespace platform
