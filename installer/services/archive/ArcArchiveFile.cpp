/*
 * Opens an archive for reading with POSIX calls and rejects anything that is not a regular file.
 * It records the file's size and serves reads at explicit offsets through pread. The descriptor is
 * closed in the destructor.
 */
#include "installer/services/archive/ArcArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "installer/services/archive/ArcErrors.h"

namespace installer::archive {

TArcArchiveFile::TArcArchiveFile(const std::filesystem::path& file) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  m_fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (m_fd < 0) throw FileError(errno, "Cannot open archive " + file.string());
  struct stat info {};
  if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    const bool regular = S_ISREG(info.st_mode);
    close(m_fd);
    if (regular) throw FileError(error, "Cannot read archive " + file.string());
    throw EArcError(EArcErrorCategory::File, EINVAL,
                    "Cannot read archive " + file.string() + ": it is not a regular file");
  }
  // Blocking mode is restored once the file is known to be regular, so later reads behave
  // normally.
  fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
  m_size = uint64_t(info.st_size);
}

TArcArchiveFile::~TArcArchiveFile() { close(m_fd); }

size_t TArcArchiveFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  // An offset at or past the end, or a zero count, returns 0 without a system call.
  if (offset >= m_size || count == 0) return 0;
  for (;;) {
    const ssize_t got = pread(m_fd, buffer, count, off_t(offset));
    if (got >= 0) return size_t(got);
    // A read interrupted by a signal is retried. A short read is returned as it is, and the caller
    // decides whether to read again.
    if (errno != EINTR) throw FileError(errno, "Cannot read archive");
  }
}

}  // namespace installer::archive
