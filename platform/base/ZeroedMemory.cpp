/*
 * Hands out zero-filled blocks together with a deleter that remembers how each block was obtained.
 * Blocks of 1 MiB or more try an anonymous mapping, which the kernel supplies already zeroed.
 * Smaller blocks, and large ones whose mapping fails, come from calloc.
 */
#include "platform/base/ZeroedMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

namespace {

// From here on a block gets a mapping of its own.
constexpr size_t kOwnMappingFrom = size_t(1) << 20;

}  // namespace

void ZeroedMemoryFree::operator()(void* memory) const noexcept {
  if (!memory) return;
  // Only a mapping records its size, which munmap needs; a zero size marks a heap block.
  if (mappedBytes != 0) {
    munmap(memory, mappedBytes);
  } else {
    std::free(memory);
  }
}

std::unique_ptr<std::byte[], ZeroedMemoryFree> AllocateZeroedBytes(size_t bytes) {
  if (bytes >= kOwnMappingFrom) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // If mapping fails, the request falls through to calloc, and the deleter then uses free.
    if (mapped != MAP_FAILED) {
      return std::unique_ptr<std::byte[], ZeroedMemoryFree>(static_cast<std::byte*>(mapped),
                                                            ZeroedMemoryFree { bytes });
    }
  }
  // Zero bytes asks for one, so a null result always means the allocation failed.
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!block) throw std::bad_alloc();
  return std::unique_ptr<std::byte[], ZeroedMemoryFree>(static_cast<std::byte*>(block), ZeroedMemoryFree {});
}

}  // namespace platform
