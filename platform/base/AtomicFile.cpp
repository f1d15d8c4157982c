#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/SafeFiles.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw EWriteError(what + " \"" + path.string() + "\": " + std::strerror(error));
}

// A new file beside the target, removed again unless it was renamed into place.
class TemporaryFileBeside {
 public:
  explicit TemporaryFileBeside(const std::filesystem::path& target) {
    auto file = CreateTemporaryBeside(target, 0666);
    if (!file) Fail("Cannot create a temporary file for", target, errno);
    m_file = std::move(*file);
  }
  TemporaryFileBeside(const TemporaryFileBeside&) = delete;
  TemporaryFileBeside& operator=(const TemporaryFileBeside&) = delete;
  ~TemporaryFileBeside() {
    m_file.fd.Reset();
    if (!m_renamed) ::unlink(m_file.path.c_str());
  }

  void Write(std::span<const uint8_t> bytes) {
    if (!WriteAll(m_file.fd.Get(), bytes)) Fail("Cannot write", m_file.path, errno);
  }

  void TakeModeOf(const std::filesystem::path& target) {
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(m_file.fd.Get(), old.st_mode & 07777);
  }

  void FlushAndClose() {
    if (::fsync(m_file.fd.Get()) != 0) Fail("Cannot flush", m_file.path, errno);
    if (::close(m_file.fd.Release()) != 0) Fail("Cannot close", m_file.path, errno);
  }

  void RenameOver(const std::filesystem::path& target) {
    if (!platform::RenameOver(m_file.path, target)) Fail("Cannot replace", target, errno);
    m_renamed = true;
  }

 private:
  TemporaryFile m_file;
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
  temporary.Write(bytes);
  temporary.TakeModeOf(path);
  temporary.FlushAndClose();
  temporary.RenameOver(path);
  FlushFolderOf(path);
}

void WriteOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid() || !WriteAll(fd.Get(), bytes)) Fail("Cannot write", path, errno);
    if (::close(fd.Release()) != 0) Fail("Cannot write", path, errno);
    return;
  }
  // A link, also one to a file not made yet, has the file it names written.
  ReplaceFileAtomically(EndOfLinks(path), bytes);
}

}  // namespace platform
