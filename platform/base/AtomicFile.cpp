#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/SafeFiles.h"
#include "platform/base/SignalsHeld.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw EWriteError(what + " \"" + path.string() + "\": " + std::strerror(error));
}

// A new file beside the target. Where the file system allows, it has no name
// while it is written, so that a process ended by a signal (SIGTERM, SIGINT,
// SIGXFSZ past a file-size limit, even SIGKILL) leaves nothing behind; once
// whole it takes the target's name at once where that name is free, else a
// hidden name just before it is renamed over the target. Elsewhere it has a
// hidden name from the start. A hidden name is removed unless it was renamed.
class TemporaryFileBeside {
 public:
  explicit TemporaryFileBeside(const std::filesystem::path& target) {
    m_fd = CreateUnnamedFileBeside(target, 0666);
    if (m_fd.Valid()) return;
    if (!UnnamedFilesUnsupported(errno)) Fail("Cannot create a temporary file for", target, errno);
    auto file = CreateTemporaryBeside(target, 0666);
    if (!file) Fail("Cannot create a temporary file for", target, errno);
    m_fd = std::move(file->fd);
    m_path = std::move(file->path);
  }
  TemporaryFileBeside(const TemporaryFileBeside&) = delete;
  TemporaryFileBeside& operator=(const TemporaryFileBeside&) = delete;
  ~TemporaryFileBeside() {
    m_fd.Reset();
    if (!m_renamed && !m_path.empty()) ::unlink(m_path.c_str());
  }

  void Write(std::span<const uint8_t> bytes, const std::filesystem::path& target) {
    if (!WriteAll(m_fd.Get(), bytes)) Fail("Cannot write", m_path.empty() ? target : m_path, errno);
  }

  void TakeModeOf(const std::filesystem::path& target) {
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(m_fd.Get(), old.st_mode & 07777);
  }

  void Flush(const std::filesystem::path& target) {
    if (::fsync(m_fd.Get()) != 0) Fail("Cannot flush", m_path.empty() ? target : m_path, errno);
  }

  void PutInPlace(const std::filesystem::path& target) {
    if (m_path.empty() && LinkWhereTheNameIsFree(target)) return;
    RenameOver(target);
  }

 private:
  // Gives the unnamed file the target's name, when nothing has it, and
  // closes it; false when something has that name.
  bool LinkWhereTheNameIsFree(const std::filesystem::path& target) {
    if (!LinkOpenFile(m_fd.Get(), AT_FDCWD, target)) {
      if (errno == EEXIST) return false;
      Fail("Cannot create", target, errno);
    }
    if (::close(m_fd.Release()) != 0) {
      const int error = errno;
      ::unlink(target.c_str());
      Fail("Cannot close", target, error);
    }
    return true;
  }

  void RenameOver(const std::filesystem::path& target) {
    // Named and renamed with no signal between: no name is left behind.
    const SignalsHeld held;
    if (m_path.empty()) {
      auto name = NameUnnamedFileBeside(m_fd.Get(), target);
      if (!name) Fail("Cannot create a temporary file for", target, errno);
      m_path = std::move(*name);
    }
    if (::close(m_fd.Release()) != 0) Forget("Cannot close", m_path, errno);
    if (!platform::RenameOver(m_path, target)) Forget("Cannot replace", target, errno);
    m_renamed = true;
  }

  // Removes the name while signals are still held, then fails.
  [[noreturn]] void Forget(const std::string& what, const std::filesystem::path& path, int error) {
    ::unlink(m_path.c_str());
    m_path.clear();
    Fail(what, path, error);
  }

  UniqueFd m_fd;
  std::filesystem::path m_path;  // empty while the file has no name
  bool m_renamed { false };
};

// The file a chain of links at `path` ends at: each relative target is taken
// from the folder of its link, as the system takes it. The end may not exist
// yet; a chain longer than the system follows (a loop) is an error.
std::filesystem::path EndOfLinks(const std::filesystem::path& path) {
  constexpr int kMaxLinks = 40;
  std::filesystem::path end = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    std::error_code error;
    if (!std::filesystem::is_symlink(end, error)) return end;
    const std::filesystem::path target = std::filesystem::read_symlink(end, error);
    if (error) Fail("Cannot follow the link", path, error.value());
    end = target.is_absolute() ? target : end.parent_path() / target;
  }
  Fail("Cannot follow the link", path, ELOOP);
}

// Makes the rename itself durable; a folder that cannot be flushed is no error.
void FlushFolderOf(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  TemporaryFileBeside temporary(path);
  temporary.Write(bytes, path);
  temporary.TakeModeOf(path);
  temporary.Flush(path);
  temporary.PutInPlace(path);
  FlushFolderOf(path);
}

namespace {

// A device or a FIFO, written where it is. O_NONBLOCK: a FIFO that nothing
// reads from is refused at once rather than waited on for ever.
void WriteInPlace(const std::filesystem::path& path, bool fifo, std::span<const uint8_t> bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid() && fifo && errno == ENXIO)
    throw EWriteError("Cannot write \"" + path.string() + "\": it is a FIFO that nothing reads from");
  if (!fd.Valid()) Fail("Cannot write", path, errno);
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) Fail("Cannot write", path, errno);
  if (!WriteAll(fd.Get(), bytes)) Fail("Cannot write", path, errno);
  if (::close(fd.Release()) != 0) Fail("Cannot write", path, errno);
}

}  // namespace

void WriteOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    return WriteInPlace(path, S_ISFIFO(info.st_mode), bytes);
  // A link, also one to a file not made yet, has the file it names written.
  ReplaceFileAtomically(EndOfLinks(path), bytes);
}

}  // namespace platform
