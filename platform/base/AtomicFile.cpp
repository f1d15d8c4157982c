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

std::string FailureText(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " \"" + path.string() + "\": " + std::strerror(error);
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw EWriteError(FailureText(what, path, error));
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target, unsigned mode) : m_target(std::move(target)) {
  // What a run killed while it put a file here in place left is of no use.
  RemoveTemporariesLeftBeside(m_target);
  m_fd = CreateUnnamedFileBeside(m_target, mode);
  if (m_fd.Valid() || !UnnamedFilesUnsupported(errno)) return;
  if (auto file = CreateTemporaryBeside(m_target, mode)) {
    m_fd = std::move(file->fd);
    m_path = std::move(file->path);
  }
}

PendingFile::~PendingFile() {
  m_fd.Reset();
  if (!m_path.empty()) RemoveFile(m_path);
}

void PendingFile::TakeModeOfTarget() {
  struct stat old {};
  if (::lstat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(m_fd.Get(), old.st_mode & 07777);
}

std::string PendingFile::PutInPlace() {
  if (!m_fd.Valid()) return Forget("Cannot create", m_target, EBADF);
  if (!m_path.empty()) return RenameOver();
  // Where nothing has the target's name, the file takes it at once.
  if (LinkOpenFile(m_fd.Get(), AT_FDCWD, m_target)) {
    if (::close(m_fd.Release()) == 0) return {};
    const int error = errno;
    RemoveFile(m_target);
    return Forget("Cannot close", m_target, error);
  }
  if (errno != EEXIST) return Forget("Cannot create", m_target, errno);
  return RenameOver();
}

std::string PendingFile::RenameOver() {
  // Named and renamed with no signal between: no name is left behind.
  const SignalsHeld held;
  if (m_path.empty()) {
    auto name = NameUnnamedFileBeside(m_fd.Get(), m_target);
    if (!name) return Forget("Cannot create a temporary file for", m_target, errno);
    m_path = std::move(*name);
  }
  if (::close(m_fd.Release()) != 0) return Forget("Cannot close", m_path, errno);
  if (!platform::RenameOver(m_path, m_target)) return Forget("Cannot replace", m_target, errno);
  m_path.clear();
  return {};
}

// Lets the file go (its hidden name too, while signals are still held in
// RenameOver) and tells why, with errno set to `error`.
std::string PendingFile::Forget(const std::string& what, const std::filesystem::path& path, int error) {
  const std::string failure = FailureText(what, path, error);
  m_fd.Reset();
  if (!m_path.empty()) RemoveFile(m_path);
  m_path.clear();
  errno = error;
  return failure;
}

namespace {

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
  PendingFile file(path);
  if (!file.Valid()) Fail("Cannot create a temporary file for", path, errno);
  if (!WriteAll(file.Fd(), bytes)) Fail("Cannot write", file.ShownPath(), errno);
  file.TakeModeOfTarget();
  if (::fsync(file.Fd()) != 0) Fail("Cannot flush", file.ShownPath(), errno);
  if (const std::string failure = file.PutInPlace(); !failure.empty()) throw EWriteError(failure);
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
