/*
 * Serves positioned reads from one shared stream. Each read takes the lock, seeks and reads, so no
 * thread's seek lands between another thread's seek and read.
 */
#include "installer/services/archive/ArcByteSource.h"

#include <algorithm>

namespace installer::archive {

// The size is taken once, and a negative size counts as an empty source.
TArcLockedStreamSource::TArcLockedStreamSource(std::shared_ptr<platform::TStream> stream)
    : m_stream(std::move(stream)), m_size(uint64_t(std::max<int64_t>(0, m_stream->GetSize()))) {}

size_t TArcLockedStreamSource::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (offset >= m_size || count == 0) return 0;
  const auto wanted = int64_t(std::min<uint64_t>(count, m_size - offset));
  std::lock_guard lock(m_lock);
  if (m_stream->Seek(int64_t(offset), platform::SeekOrigin::Begin) != int64_t(offset)) return 0;
  return size_t(std::max<int64_t>(0, m_stream->Read(buffer, wanted)));
}

}  // namespace installer::archive
