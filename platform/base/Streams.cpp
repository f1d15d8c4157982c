/*
 * Implements a stream base class whose helpers (size, remaining, exact reads and writes, copying)
 * are built only on Read, Write and Seek, plus two streams: one over a byte vector with its own
 * position, one over a file descriptor. The memory stream's position may lie past its bytes; a
 * write there grows the vector, zero-filling the gap. Loading a memory stream reads everything
 * into a separate stream first and only then takes its bytes. The file stream opens through OpenAt
 * and writes through WriteSome. It throws on open, write, seek, resize and sync errors, while its
 * Read returns a short count at end of file or on an error.
 */
#include "platform/base/Streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/base/HeapPages.h"
#include "platform/base/SafeFiles.h"

namespace platform {

int64_t TStream::GetSize() {
  // Finds the size by seeking to the end and back; e.g. at position 10 of a 100-byte stream it
  // returns 100 and leaves the position at 10.
  const int64_t position = Seek(0, SeekOrigin::Current);
  const int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Begin);
  return size;
}

// Clamped at zero because a memory stream's position may lie past its end.
int64_t TStream::Remaining() { return std::max<int64_t>(0, GetSize() - GetPosition()); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A zero count never reaches Read; a negative count or any short read throws, so callers get
  // every byte or an exception.
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

std::vector<uint8_t> TStream::ReadBytes(int64_t count) {
  const int64_t left = Remaining();
  // A negative count means everything left; asking for more than remains throws before anything is
  // allocated or read.
  if (count < 0) count = left;
  if (count > left) throw EReadError("Stream read error");
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  ReadBuffer(bytes.data(), count);
  return bytes;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Zero or less means the rest of the source. The buffer is at most 64 KiB, so a count of 100000
  // copies 65536 bytes, then 34464.
  if (count <= 0) count = source.Remaining();
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
  int64_t copied = 0;
  while (copied < count) {
    const int64_t step = std::min<int64_t>(count - copied, int64_t(chunk.size()));
    source.ReadBuffer(chunk.data(), step);
    WriteBuffer(chunk.data(), step);
    copied += step;
  }
  return copied;
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t available = std::max<int64_t>(0, int64_t(m_bytes.size()) - m_position);
  // From a position past the end, available is 0, so nothing is read and the position stays.
  const int64_t n = std::clamp<int64_t>(count, 0, available);
  if (n > 0) std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(n));
  m_position += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  // Returns 0, changing nothing, for a non-positive count or one whose end would not fit in 64
  // bits.
  if (count <= 0 || count > std::numeric_limits<int64_t>::max() - m_position) return 0;
  const int64_t end = m_position + count;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (m_position == int64_t(m_bytes.size())) {
    // Appended: the new bytes are written once, not zeroed first.
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
  } else {
    // After a seek past the end, resize zero-fills the gap: 4 bytes, position 10, writing 2 gives
    // 12 bytes with bytes 4 to 9 zero.
    if (end > int64_t(m_bytes.size())) m_bytes.resize(static_cast<size_t>(end));
    std::memcpy(m_bytes.data() + m_position, bytes, static_cast<size_t>(count));
  }
  m_position = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Begin     ? 0
                       : origin == SeekOrigin::Current ? m_position
                                                       : int64_t(m_bytes.size());
  // A position before the start, or beyond what 64 bits count, is no position.
  if (offset < -base || offset > std::numeric_limits<int64_t>::max() - base) throw EStreamError("Stream seek error");
  m_position = base + offset;
  return m_position;
}

void TMemoryStream::SetSize(int64_t size) {
  // A negative size empties the stream; the position is pulled back to the new end when it lay
  // beyond it.
  m_bytes.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  m_position = std::min<int64_t>(m_position, int64_t(m_bytes.size()));
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
  m_position = 0;
  // Leaves the stream empty at position 0.
  return std::exchange(m_bytes, {});
}

void TMemoryStream::Adopt(std::vector<uint8_t> bytes) {
  m_bytes = std::move(bytes);
  m_position = 0;
}

void TMemoryStream::Clear() {
  m_bytes.clear();
  m_position = 0;
}

// The bytes are appended to room reserved for them, not zeroed first: a long
// file's pages are written once. A short read leaves the stream as it was.
void TMemoryStream::LoadFromStream(TStream& source) {
  // Always reads the whole source from its start, whatever its position was.
  source.SetPosition(0);
  TMemoryStream loaded;
  const int64_t size = source.Remaining();
  ReserveForWriting(loaded.m_bytes, static_cast<size_t>(size));
  loaded.CopyFrom(source, size);
  // Reached only when CopyFrom did not throw, so a short read leaves the current bytes untouched.
  Adopt(std::move(loaded.m_bytes));
}

void TMemoryStream::SaveToStream(TStream& target) const { target.WriteBuffer(m_bytes.data(), int64_t(m_bytes.size())); }

void TMemoryStream::LoadFromFile(const std::filesystem::path& hostPath) {
  // A path that exists but is not a regular file is refused here; a missing path passes, and the
  // open reports it.
  CheckReadableAsFile(hostPath);
  TFileStream file(hostPath, FileMode::OpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::filesystem::path& hostPath) const {
  // Create mode makes the file or truncates it, with mode 0644 for a new one.
  TFileStream file(hostPath, FileMode::Create);
  SaveToStream(file);
}

void CheckReadableAsFile(const std::filesystem::path& hostPath) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(hostPath, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw EFOpenError("Cannot open file \"" + hostPath.string() + "\". It is not a regular file");
}

TFileStream::TFileStream(const std::filesystem::path& hostPath, FileMode mode) : m_name(hostPath.string()) {
  const int flags = mode == FileMode::OpenRead        ? O_RDONLY
                    : mode == FileMode::OpenReadWrite ? O_RDWR
                                                      : O_RDWR | O_CREAT | O_TRUNC;
  // The descriptor is taken out of the UniqueFd; from here the stream owns it and its destructor
  // closes it.
  m_fd = OpenAt(AT_FDCWD, hostPath, flags | O_CLOEXEC, 0644).Release();
  if (m_fd < 0) throw EFOpenError("Cannot open file \"" + m_name + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (m_fd >= 0) ::close(m_fd);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    // Interrupted reads are retried; end of file or another error ends the loop with the bytes
    // read so far.
    const ssize_t n = ::read(m_fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = WriteSome(m_fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // The cause goes with the file's name: a bare short count would lose both.
    if (n < 0) throw EWriteError("Cannot write \"" + m_name + "\": " + std::strerror(errno));
    // A write of zero bytes ends the loop with a short count, which WriteBuffer turns into an
    // exception.
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  // A failing lseek, such as one to a negative offset, throws rather than leaving the position
  // unknown.
  const off_t position = ::lseek(m_fd, offset, whence);
  if (position < 0) throw EStreamError("Stream seek error on \"" + m_name + "\"");
  return position;
}

void TFileStream::SetSize(int64_t size) {
  if (!ResizeFile(m_fd, size)) throw EWriteError("Cannot resize \"" + m_name + "\": " + std::strerror(errno));
}

void TFileStream::Sync() {
  if (::fsync(m_fd) != 0) throw EWriteError("Cannot flush \"" + m_name + "\"");
}

}  // namespace platform
