#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/base/Streams.h"

namespace installer::archive {

// The bytes of an archive read at explicit offsets. The library reads them from
// its worker threads, so every implementation is safe to call from several
// threads at once.
class TArcByteSource {
 public:
  TArcByteSource() = default;
  TArcByteSource(const TArcByteSource&) = delete;
  TArcByteSource& operator=(const TArcByteSource&) = delete;
  virtual ~TArcByteSource() = default;

  // Reads up to count bytes at offset; 0 at the end. Throws on a read error.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) const = 0;
  virtual uint64_t Size() const = 0;
};

// A stream read under a lock, one positioned read at a time. The stream and
// whatever it reads from must not change while the source lives.
class TArcLockedStreamSource final : public TArcByteSource {
 public:
  explicit TArcLockedStreamSource(std::shared_ptr<platform::TStream> stream);

  size_t ReadAt(uint64_t offset, void* buffer, size_t count) const override;
  uint64_t Size() const override { return m_size; }

 private:
  mutable std::mutex m_lock;
  std::shared_ptr<platform::TStream> m_stream;
  uint64_t m_size { 0 };
};

}  // namespace installer::archive
