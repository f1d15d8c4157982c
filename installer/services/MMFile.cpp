/*
 * Wraps one named block for sequential access: the constructor asks the supplied opener for a
 * mapping and keeps a view of exactly the asked size, and Read and Write then move a shared
 * position through that view. Rewind resets the position, so a caller writes or reads its fields
 * in one fixed order from the start.
 */
#include "installer/services/MMFile.h"

#include <algorithm>
#include <cstring>

namespace installer {

MMFile::MMFile(int size, std::string name, const SharedMemoryOpener& opener) : m_size(size), m_name(std::move(name)) {
  // A size of zero or less, or an empty opener, leaves the view empty, and IsOpen then reports
  // false.
  if (size <= 0 || !opener) return;
  m_mapping = opener(m_name, size_t(size));
  if (!m_mapping) return;
  // A block smaller than asked (made first by another process) is not used.
  const std::span<uint8_t> bytes = m_mapping->Bytes();
  if (bytes.size() >= size_t(size)) m_view = bytes.first(size_t(size));
}

void MMFile::Read(void* buffer, size_t count) {
  // Only bytes inside the view are copied and the rest of the buffer is zero-filled, but the
  // position always moves by the full count, so later fields keep their offsets; e.g. with an
  // 8-byte view, position 6 and count 4, two bytes are copied, two are zeroed and the position
  // becomes 10.
  const size_t available = m_position < m_view.size() ? std::min(count, m_view.size() - m_position) : 0;
  if (available > 0) std::memcpy(buffer, m_view.data() + m_position, available);
  std::memset(static_cast<uint8_t*>(buffer) + available, 0, count - available);
  m_position += count;
}

void MMFile::Write(const void* buffer, size_t count) {
  const size_t available = m_position < m_view.size() ? std::min(count, m_view.size() - m_position) : 0;
  if (available > 0) std::memcpy(m_view.data() + m_position, buffer, available);
  // Bytes past the end of the view are dropped, yet still counted in the position, as in Read.
  m_position += count;
}

}  // namespace installer
