#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class TPrefetchFor { Reading, Writing };

// Asks for the cache lines of the `bytes` that lie `distance` past `at`, so
// that a long stretch written long before, or about to be written, is in the
// cache when it is reached: the processor's own prefetching follows a stream
// only within a 4 KB page. Only a hint: nothing is read, and an address past
// the end of a block is harmless.
inline void PrefetchAhead(const void* at, size_t bytes, size_t distance, TPrefetchFor use) {
  constexpr uintptr_t kCacheLine = 64;
  const uintptr_t start = reinterpret_cast<uintptr_t>(at) + distance;
  for (uintptr_t line = start & ~(kCacheLine - 1); line < start + bytes; line += kCacheLine) {
    if (use == TPrefetchFor::Writing) __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
    else __builtin_prefetch(reinterpret_cast<const void*>(line), 0);
  }
}

}  // namespace platform
