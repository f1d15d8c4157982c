#include "installer/services/archive/ArcArchiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/services/archive/ArcErrors.h"

namespace installer::archive {

TArcArchiveFile::TArcArchiveFile(const std::filesystem::path& file) {
  m_fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) throw FileError(errno, "Cannot open archive " + file.string());
  struct stat info {};
  if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
    close(m_fd);
    throw FileError(error, "Cannot read archive " + file.string());
  }
  m_size = uint64_t(info.st_size);
}

TArcArchiveFile::~TArcArchiveFile() { close(m_fd); }

size_t TArcArchiveFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (offset >= m_size || count == 0) return 0;
  for (;;) {
    const ssize_t got = pread(m_fd, buffer, count, off_t(offset));
    if (got >= 0) return size_t(got);
    if (errno != EINTR) throw FileError(errno, "Cannot read archive");
  }
}

}  // namespace installer::archive
