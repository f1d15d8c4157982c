#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace installer {

// A mapped view of a named shared-memory block, as the machine layer opens it.
class SharedMemoryView {
 public:
  virtual ~SharedMemoryView() = default;
  // The whole block; empty when it could not be opened or is smaller than asked.
  virtual std::span<uint8_t> Bytes() = 0;
};

// Opens (creating with mode 0600, or joining) the block of that name and size.
using SharedMemoryOpener = std::function<std::unique_ptr<SharedMemoryView>(const std::string& name, size_t size)>;

// One named shared-memory block of the progress channel. Reads and writes go
// field by field from the start; a block that could not be opened at the full
// size reads as zeros and takes no writes.
class MMFile {
 public:
  MMFile(int size, std::string name, const SharedMemoryOpener& opener);
  MMFile(const MMFile&) = delete;
  MMFile& operator=(const MMFile&) = delete;

  const std::string& Name() const { return m_name; }
  bool IsOpen() const { return !m_view.empty(); }
  int32_t Size() const { return m_size; }
  void Rewind() { m_position = 0; }
  // Copies count bytes at the position (zeros past a closed block) and moves on.
  void Read(void* buffer, size_t count);
  void Write(const void* buffer, size_t count);

 private:
  int32_t m_size { 0 };
  size_t m_position { 0 };
  std::string m_name;
  std::unique_ptr<SharedMemoryView> m_mapping;
  std::span<uint8_t> m_view;
};

}  // namespace installer
