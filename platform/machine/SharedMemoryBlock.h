#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/machine/ExitCleanup.h"

namespace platform {

// A named block of memory that other processes of the user can map: POSIX
// shared memory (shm_open) under "/" + name.
class SharedMemoryBlock {
 public:
  // NoRoom: the machine's shared memory is full, and no block was made.
  enum class Outcome { Created, Joined, TooSmall, Foreign, NoRoom, Failed };

  // Creates the block (mode 0600, zero-filled) or joins one that exists. An
  // existing block is joined only when it is a regular object of this user at
  // least `size` bytes long (an empty one, still being sized by its creator, is
  // waited for up to a second); otherwise nothing is mapped (the outcome says why)
  // and the caller skips its reports. The creator removes the name when the
  // block goes away or the process exits through ExitProcess; a block of the
  // user that no process has open or mapped any more (its creator was killed)
  // is removed and made anew.
  static std::unique_ptr<SharedMemoryBlock> Open(const std::string& name, size_t size, Outcome& outcome);

  ~SharedMemoryBlock();
  SharedMemoryBlock(const SharedMemoryBlock&) = delete;
  SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

  std::span<uint8_t> Bytes() const { return { m_view, m_size }; }
  bool Created() const { return m_created; }
  const std::string& Name() const { return m_name; }

 private:
  SharedMemoryBlock(std::string name, uint8_t* view, size_t size, bool created);
  void Unlink();

  std::string m_name;
  uint8_t* m_view { nullptr };
  size_t m_size { 0 };
  bool m_created { false };
  std::unique_ptr<ExitCleanup> m_exitCleanup;
};

}  // namespace platform
