#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

// Why, what it saved and when to remove it: CONTRIBUTING.md, "How the first frame is made fast".

namespace platform {

// Frees what AllocateZeroedBytes returned: a mapping of its own or a heap block.
struct ZeroedMemoryFree {
  size_t mappedBytes = 0;
  void operator()(void* memory) const noexcept;
};

// Zero-filled memory straight from the kernel. Big blocks (a window's pixel
// buffer) get a mapping of their own, so that they are not zero-filled by
// hand. They are faulted in as they are first written, in small pages: on a
// virtual machine a large page took about 6 ms to back at its first write in
// one start of the wizard in six, where the window's 333 small pages take
// about 0.4 ms. Small blocks come from the heap. Throws std::bad_alloc when
// memory is short.
std::unique_ptr<std::byte[], ZeroedMemoryFree> AllocateZeroedBytes(size_t bytes);

template <typename T>
std::unique_ptr<T[], ZeroedMemoryFree> AllocateZeroed(size_t count) {
  static_assert(std::is_trivial_v<T>, "the memory is handed out as zero bytes, not constructed");
  if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
  auto bytes = AllocateZeroedBytes(count * sizeof(T));
  const ZeroedMemoryFree free = bytes.get_deleter();
  return std::unique_ptr<T[], ZeroedMemoryFree>(reinterpret_cast<T*>(bytes.release()), free);
}

}  // namespace platform
