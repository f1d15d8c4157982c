/*
 * Replaces a file's contents by writing the bytes to a newly created temporary file in the same
 * folder. That file takes the old file's permission bits, is flushed and closed, and is then
 * renamed over the target, so the name switches from the old file to the complete new one in one
 * step. The folder is flushed last. The temporary file object owns its descriptor and removes the
 * file on any exception before the rename, so a failure leaves the target as it was. Each failure
 * throws platform::EWriteError with the path and the system error text.
 */
#include "installer/app/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace installer {

namespace {

// The message is built from what, the quoted path and strerror's text for the given errno value.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw platform::EWriteError(what + " \"" + path.string() + "\": " + std::strerror(error));
}

// Eight lowercase hex digits from one 32-bit draw of std::random_device; the 16-byte buffer holds
// them and the terminator.
std::string RandomSuffix() {
  std::random_device device;
  std::uniform_int_distribution<uint32_t> digits;
  char text[16];
  std::snprintf(text, sizeof(text), "%08x", digits(device));
  return text;
}

// A new file beside the target, removed again unless it was renamed into place.
class TemporaryFileBeside {
 public:
  explicit TemporaryFileBeside(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // Up to 64 names are tried; only a name clash (EEXIST) moves on to a new suffix, and any other
    // error throws at once.
    for (int attempt = 0; attempt < 64 && m_fd < 0; ++attempt) {
      // The name is cut so that a long file name still leaves room for the suffix.
      m_path = folder / ("." + target.filename().string().substr(0, 64) + "." + RandomSuffix() + ".tmp");
      // O_EXCL with O_NOFOLLOW makes open fail rather than reuse an existing file or follow a
      // symbolic link at that name; mode 0666 is further narrowed by the umask.
      m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (m_fd < 0 && errno != EEXIST) Fail("Cannot create a temporary file for", target, errno);
    }
    // Every one of the 64 names already existed.
    if (m_fd < 0) Fail("Cannot create a temporary file for", target, EEXIST);
  }
  TemporaryFileBeside(const TemporaryFileBeside&) = delete;
  TemporaryFileBeside& operator=(const TemporaryFileBeside&) = delete;
  ~TemporaryFileBeside() {
    if (m_fd >= 0) ::close(m_fd);
    // After a successful rename the path names the target, so it must not be unlinked.
    if (!m_renamed) ::unlink(m_path.c_str());
  }

  void Write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      // An interrupted write is retried, and a short write just advances done.
      if (written < 0 && errno == EINTR) continue;
      // A write of zero bytes sets no errno, so it is reported as ENOSPC.
      if (written <= 0) Fail("Cannot write", m_path, written < 0 ? errno : ENOSPC);
      done += size_t(written);
    }
  }

  void TakeModeOf(const std::filesystem::path& target) {
    struct stat old {};
    // Only an existing regular file lends its permission, setuid, setgid and sticky bits;
    // otherwise the temporary keeps its creation mode, and a failing fchmod is ignored.
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(m_fd, old.st_mode & 07777);
  }

  void FlushAndClose() {
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (::fsync(m_fd) != 0) Fail("Cannot flush", m_path, errno);
    const int fd = m_fd;
    // m_fd is cleared before close, so the destructor never closes the descriptor again, even when
    // close fails.
    m_fd = -1;
    if (::close(fd) != 0) Fail("Cannot close", m_path, errno);
  }

  void RenameOver(const std::filesystem::path& target) {
    if (::rename(m_path.c_str(), target.c_str()) != 0) Fail("Cannot replace", target, errno);
    // Set only after rename succeeded; after a failed rename the destructor still removes the
    // temporary file.
    m_renamed = true;
  }

 private:
  std::filesystem::path m_path;
  int m_fd { -1 };
  bool m_renamed { false };
};

// Makes the rename itself durable; a folder that cannot be flushed is no error.
void FlushFolderOf(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  TemporaryFileBeside temporary(path);
  temporary.Write(bytes);
  temporary.TakeModeOf(path);
  temporary.FlushAndClose();
  temporary.RenameOver(path);
  FlushFolderOf(path);
}

}  // namespace installer
