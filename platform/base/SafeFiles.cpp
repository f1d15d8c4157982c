/*
 * POSIX file-system wrappers for Linux. Each call that changes the disk first passes
 * ChangeGoesAhead, so a test seam can count changes, fail the Nth one with a chosen errno, or kill
 * the process there. On top of these sit unique temporary names, unnamed O_TMPFILE files named
 * later by a link, and copying through copy_file_range with a pread/pwrite fallback. Renaming
 * without replacing tries renameat2, then link plus unlink, then a check-and-rename under a folder
 * lock. Tree deletion works by descriptors relative to each folder and never follows links.
 */
#include "platform/base/SafeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

FileSystemSeam& Seam() {
  static FileSystemSeam seam;
  return seam;
}

std::atomic<int64_t>& ChangesMade() {
  static std::atomic<int64_t> changes { 0 };
  return changes;
}

// Counts one change about to be made; false (errno set, nothing changed) where
// the seam fails it. Where the seam kills the run there, it never returns.
bool ChangeGoesAhead() {
  const FileSystemSeam& seam = Seam();
  // With neither trap set, nothing is counted, so FileSystemChangesCounted stays at 0.
  if (seam.killAtChange == 0 && seam.failAtChange == 0) return true;
  // Example: with failAtChange 3, the third counted change fails with failError and every other
  // change goes ahead.
  const int64_t change = ++ChangesMade();
  if (change == seam.killAtChange) ::raise(SIGKILL);
  if (change != seam.failAtChange) return true;
  errno = seam.failError;
  return false;
}

// O_TMPFILE includes the O_DIRECTORY bit, so it is tested as a whole mask; a plain O_DIRECTORY
// open is not a change.
bool MayCreate(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

void SetFileSystemSeam(const FileSystemSeam& seam) {
  Seam() = seam;
  // The counter restarts, so the new seam's numbers count from this call.
  ChangesMade() = 0;
}

int64_t FileSystemChangesCounted() { return ChangesMade(); }

bool MakeFolder(const fs::path& path, unsigned mode) { return ChangeGoesAhead() && ::mkdir(path.c_str(), mode) == 0; }

bool MakeFolderAt(int folder, const fs::path& name, unsigned mode) {
  return ChangeGoesAhead() && ::mkdirat(folder, name.c_str(), mode) == 0;
}

bool MakeFolderChain(const fs::path& path, unsigned mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  // Errors other than a missing name, such as EACCES, stop the chain.
  if (errno != ENOENT) return false;
  const fs::path parent = path.parent_path();
  // For "a/b/c" with only "a" present, this makes "a/b" first and then "a/b/c". The parent of "/"
  // is "/", which the parent != path test stops on.
  if (!parent.empty() && parent != path && !MakeFolderChain(parent, mode)) return false;
  // Something of that name may have appeared meanwhile; only a folder will do.
  if (MakeFolder(path, mode)) return true;
  const int error = errno;
  if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = error;
  return false;
}

bool RemoveFile(const fs::path& path) { return ChangeGoesAhead() && ::unlink(path.c_str()) == 0; }

bool RemoveFolder(const fs::path& path) { return ChangeGoesAhead() && ::rmdir(path.c_str()) == 0; }

bool RemoveAt(int folder, const fs::path& name, int flags) {
  return ChangeGoesAhead() && ::unlinkat(folder, name.c_str(), flags) == 0;
}

bool RenameAt(int fromFolder, const fs::path& from, int toFolder, const fs::path& to) {
  return ChangeGoesAhead() && ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

UniqueFd OpenAt(int folder, const fs::path& name, int flags, unsigned mode) {
  // Only opens that may create or truncate are counted; a plain open changes nothing.
  if (MayCreate(flags) && !ChangeGoesAhead()) return {};
  return UniqueFd(::openat(folder, name.c_str(), flags, mode));
}

ssize_t WriteSome(int fd, const void* bytes, size_t count) {
  if (!ChangeGoesAhead()) return -1;
  return ::write(fd, bytes, count);
}

bool ResizeFile(int fd, int64_t size) { return ChangeGoesAhead() && ::ftruncate(fd, off_t(size)) == 0; }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    m_fd = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

void UniqueFd::Reset() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

UniqueFd CreateExclusive(const fs::path& path, unsigned mode) {
  // With O_CREAT and O_EXCL, any existing entry of that name, a link included, fails with EEXIST,
  // which ClaimUniqueName takes as a cue to try another name.
  return OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

namespace {

// 36 characters; the string's terminating NUL is left out by the sizeof - 1 below.
constexpr char kUniqueLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kUniqueLength = 12;
constexpr std::string_view kUniqueSuffix = ".tmp";

// The names in an open folder, read before anything in it is changed.
std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor and closedir closes it, so it works on a copy and the
  // caller's folder stays open.
  const int copy = ::dup(folder);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Whether a name is one that ClaimUniqueName makes with this prefix.
bool IsUniqueName(std::string_view name, std::string_view prefix) {
  // With prefix ".a.txt.", a match is ".a.txt." followed by 12 table characters and ".tmp", 16
  // bytes past the prefix.
  if (name.size() != prefix.size() + kUniqueLength + kUniqueSuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kUniqueSuffix))
    return false;
  return name.substr(prefix.size(), kUniqueLength).find_first_not_of(kUniqueLetters) == std::string_view::npos;
}

// Tries names "<prefix><random>.tmp" in the folder until `take` claims one; a
// name that is taken (EEXIST) is passed over, any other error ends the search.
std::optional<fs::path> ClaimUniqueName(const fs::path& folder, std::string_view prefix,
                                        const std::function<bool(const fs::path&)>& take) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (size_t i = 0; i < kUniqueLength; ++i) name.push_back(kUniqueLetters[random() % (sizeof kUniqueLetters - 1)]);
    name += kUniqueSuffix;
    if (take(folder / name)) return folder / name;
    // `take` must leave errno set when it fails: only EEXIST moves on to a new name, and after 100
    // taken names the search gives up.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::string TemporaryPrefixFor(const fs::path& target) {
  constexpr size_t kKeptNameBytes = 64;
  // Only the first 64 bytes of the file name are kept, and the leading dot hides the file:
  // "report.txt" gives ".report.txt.".
  return "." + target.filename().string().substr(0, kKeptNameBytes) + ".";
}

// A bare name has no parent path, so the current folder stands in.
fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

}  // namespace

bool LinkOpenFile(int fd, int folder, const fs::path& name) {
  // Through /proc, which any user may; else by the descriptor itself, which
  // asks for a privilege.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // Counted once before either linkat, so a seam failure stops both.
  if (!ChangeGoesAhead()) return false;
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // EEXIST returns at once with errno kept, since the second form would meet the same name.
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

std::optional<TemporaryFile> CreateUniqueFile(const fs::path& folder, std::string_view prefix, unsigned mode) {
  UniqueFd fd;
  const std::optional<fs::path> path = ClaimUniqueName(folder, prefix, [&](const fs::path& name) {
    // Each try overwrites fd, so only the descriptor of the name that was claimed is moved out.
    fd = CreateExclusive(name, mode);
    return fd.Valid();
  });
  if (!path) return std::nullopt;
  return TemporaryFile { std::move(fd), *path };
}

std::optional<TemporaryFile> CreateTemporaryBeside(const fs::path& target, unsigned mode) {
  return CreateUniqueFile(FolderOf(target), TemporaryPrefixFor(target), mode);
}

bool IsTemporaryName(std::string_view name) {
  // kEnd is 17. The shortest match, ".a." plus 12 characters plus ".tmp", is 19 bytes, which the
  // size test allows.
  constexpr size_t kEnd = 1 + kUniqueLength + kUniqueSuffix.size();  // ".<letters>.tmp"
  // Matches a temporary for any target; only the tail is checked, with "." as its prefix.
  return name.size() > kEnd + 1 && name.front() == '.' && IsUniqueName(name.substr(name.size() - kEnd), ".");
}

bool RemoveTemporariesLeftBeside(const fs::path& target) {
  const std::string prefix = TemporaryPrefixFor(target);
  const UniqueFd folder = OpenAt(AT_FDCWD, FolderOf(target), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that does not exist holds nothing to remove, so that counts as success.
  if (!folder.Valid()) return errno == ENOENT;
  bool removed = true;
  for (const std::string& name : NamesIn(folder.Get()))
    if (IsUniqueName(name, prefix)) removed = RemoveAt(folder.Get(), name) && removed;
  return removed;
}

std::optional<fs::path> MakeUniqueFolder(const fs::path& folder, std::string_view prefix, unsigned mode) {
  return ClaimUniqueName(folder, prefix, [mode](const fs::path& name) { return MakeFolder(name, mode); });
}

namespace {

// Without /proc (a bare chroot) an unnamed file could not be named later.
// Whether it is there is asked once: it does not come and go while a program runs.
bool OpenFilesCanBeNamed() {
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  return procFds;
}

}  // namespace

UniqueFd CreateUnnamedFile(int folder, const fs::path& path, unsigned mode) {
  if (!OpenFilesCanBeNamed()) {
    // EOPNOTSUPP sends callers to the same fallback as a file system without O_TMPFILE.
    errno = EOPNOTSUPP;
    return {};
  }
  // The file has no name in the folder given by path and is discarded when its last descriptor
  // closes, unless LinkOpenFile names it.
  return OpenAt(folder, path, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

UniqueFd CreateUnnamedFileBeside(const fs::path& target, unsigned mode) {
  return CreateUnnamedFile(AT_FDCWD, FolderOf(target), mode);
}

bool UnnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

std::optional<fs::path> NameUnnamedFileBeside(int fd, const fs::path& target) {
  return ClaimUniqueName(FolderOf(target), TemporaryPrefixFor(target),
                         [fd](const fs::path& name) { return LinkOpenFile(fd, AT_FDCWD, name); });
}

std::optional<FileStamp> StampOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Example: 2 s and 5 ns give 2000000005.
  auto nanoseconds = [](const timespec& time) { return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; };
  return FileStamp { uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size), nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim) };
}

int64_t FileSystemClockNow() {
  // The kernel stamps files from its coarse clock, which may lag the precise one.
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  // Same nanosecond scale as FileStamp, so the two can be compared.
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = WriteSome(fd, bytes.data(), bytes.size());
    // Each retry after EINTR counts as another change in WriteSome.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes would loop forever, so it is reported as a full disk.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes = bytes.subspan(size_t(written));
  }
  return true;
}

namespace {

bool KernelCopyUnsupported(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

bool PwriteAll(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t written = ChangeGoesAhead() ? ::pwrite(fd, bytes, count, offset) : -1;
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes += written;
    count -= size_t(written);
    offset += written;
  }
  return true;
}

}  // namespace

bool CopyFileRange(int in, int64_t inOffset, int out, int64_t outOffset, size_t count) {
  // copy_file_range moves these offsets through the pointers, so the fallback starts where the
  // kernel copy stopped; the descriptors' own positions are untouched.
  off_t from = off_t(inOffset);
  off_t to = off_t(outOffset);
  std::vector<uint8_t> buffer;
  while (count > 0) {
    // Once the fallback buffer exists, the kernel copy is not tried again.
    if (buffer.empty()) {
      const ssize_t copied = ChangeGoesAhead() ? ::copy_file_range(in, &from, out, &to, count, 0) : -1;
      if (copied < 0 && errno == EINTR) continue;
      if (copied > 0) {
        count -= size_t(copied);
        continue;
      }
      // A source that ends before count bytes yields ENODATA instead of an endless loop.
      if (copied == 0) errno = ENODATA;
      if (copied == 0 || !KernelCopyUnsupported(errno)) return false;
      buffer.resize(size_t(1) << 16);
    }
    // Reading is not counted as a change, unlike the pwrite that follows.
    const ssize_t read = ::pread(in, buffer.data(), std::min(count, buffer.size()), from);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) {
      if (read == 0) errno = ENODATA;
      return false;
    }
    if (!PwriteAll(out, buffer.data(), size_t(read), to)) return false;
    from += read;
    to += read;
    count -= size_t(read);
  }
  return true;
}

namespace {

// Linux's RENAME_NOREPLACE and RENAME_EXCHANGE flag values for renameat2.
constexpr unsigned kRenameNoReplace = 1;
constexpr unsigned kRenameExchange = 2;

bool RenameWithFlags(const fs::path& from, const fs::path& to, unsigned flags) {
  // Lets tests take the fallback as on a kernel without the flags; EINVAL is one of
  // RenameFlagsUnsupported's errors.
  if (Seam().refuseRenameFlags) {
    errno = EINVAL;
    return false;
  }
  return ChangeGoesAhead() && ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0;
}

bool RenameFlagsUnsupported(int error) { return error == EINVAL || error == ENOSYS; }

// Holds an exclusive lock on an open folder while it lives; waits a while for
// another holder, then gives up (errno EBUSY) rather than hang on a folder that
// a run keeps locked for as long as it lives.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder) : m_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // 500 tries, 10 ms apart, wait about 5 s before EBUSY.
    constexpr int kTries = 500;
    for (int attempt = 0; m_folder.Valid() && attempt < kTries; ++attempt) {
      if (::flock(m_folder.Get(), LOCK_EX | LOCK_NB) == 0) {
        m_held = true;
        return;
      }
      // Any other flock error ends at once with that errno, and a folder that could not be opened
      // keeps open's errno.
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      ::usleep(10000);
    }
    if (m_folder.Valid()) errno = EBUSY;
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return m_held; }
  int Folder() const { return m_folder.Get(); }

 private:
  UniqueFd m_folder;
  bool m_held { false };
};

// For a file system with neither RENAME_NOREPLACE nor links: the name is
// looked up and taken by a plain rename while the lock keeps every other
// caller of this function from doing the same.
bool RenameIntoFreeName(const fs::path& from, const fs::path& to) {
  const FolderLock lock(FolderOf(to));
  if (!lock.Held()) return false;
  const std::string name = to.filename().string();
  struct stat info {};
  // A dangling link also takes the name, since links are not followed.
  if (::fstatat(lock.Folder(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  // The name is taken relative to the locked folder's descriptor, the same folder just checked.
  return RenameAt(AT_FDCWD, from, lock.Folder(), name);
}

}  // namespace

bool RenameOver(const fs::path& from, const fs::path& to) {
  // A plain rename replaces whatever holds the name `to`.
  return ChangeGoesAhead() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeLink(const fs::path& from, const fs::path& to) {
  if (Seam().refuseLinks) {
    errno = EPERM;
    return false;
  }
  return ChangeGoesAhead() && ::link(from.c_str(), to.c_str()) == 0;
}

bool LinksUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK; }

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  // First choice: a single step that fails with EEXIST when the name is taken.
  if (RenameWithFlags(from, to, kRenameNoReplace)) return true;
  if (!RenameFlagsUnsupported(errno)) return false;
  // A link cannot take a name that is there; a folder cannot be linked.
  if (MakeLink(from, to)) {
    if (RemoveFile(from)) return true;
    const int error = errno;
    // The new link is removed so only `from` names the file again, and the removal's errno is what
    // the caller sees.
    RemoveFile(to);
    errno = error;
    return false;
  }
  if (!LinksUnsupported(errno)) return false;
  return RenameIntoFreeName(from, to);
}

bool CopyToNewFile(const fs::path& from, const fs::path& to) {
  // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOFOLLOW refuses a link at `from`.
  const UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!in.Valid() || ::fstat(in.Get(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return false;
  }
  // The copy takes its name only when whole, so that a process killed while
  // it copies leaves no part of a file under that name: it has no name
  // meanwhile, or else a hidden one beside it.
  UniqueFd out = CreateUnnamedFileBeside(to, info.st_mode & 07777);
  std::optional<TemporaryFile> named;
  if (!out.Valid()) {
    // A named temporary is used only when unnamed files are unsupported; any other error fails
    // here.
    if (!UnnamedFilesUnsupported(errno) || !(named = CreateTemporaryBeside(to, info.st_mode & 07777))) return false;
    out = std::move(named->fd);
  }
  // Times are set after the copy, since the writes would change the modification time.
  const timespec times[2] = { info.st_atim, info.st_mtim };
  // Exactly st_size bytes are copied, so a source that shrank meanwhile fails with ENODATA.
  // Neither naming path replaces an existing `to`.
  if (CopyFileRange(in.Get(), 0, out.Get(), 0, size_t(info.st_size)) && ::futimens(out.Get(), times) == 0 &&
      (named ? RenameNoReplace(named->path, to) : LinkOpenFile(out.Get(), AT_FDCWD, to)))
    return true;
  const int error = errno;
  // Closing an unnamed file discards it; a named temporary is removed by name.
  out.Reset();
  if (named) RemoveFile(named->path);
  errno = error;
  return false;
}

// Swaps the two names in one step. There is no fallback, so this fails with EINVAL or ENOSYS where
// renameat2 is missing.
bool ExchangeNames(const fs::path& a, const fs::path& b) { return RenameWithFlags(a, b, kRenameExchange); }

UniqueFd OpenRegularFile(const fs::path& path, std::string& why) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0) {
    why = std::strerror(errno);
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? "it is a folder, not a regular file" : "it is not a regular file";
    return {};
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  // Blocking mode is restored for later reads; if fcntl fails, the descriptor stays non-blocking.
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  why.clear();
  return fd;
}

bool FileHoldsBytes(const fs::path& path, std::span<const uint8_t> bytes) {
  constexpr size_t kPiece = size_t(256) << 10;
  std::string why;
  const UniqueFd fd = OpenRegularFile(path, why);
  struct stat info {};
  // A size that differs answers false without reading.
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || uint64_t(info.st_size) != bytes.size()) return false;
  std::vector<uint8_t> piece(std::min(kPiece, bytes.size()));
  for (size_t done = 0; done < bytes.size();) {
    const size_t count = std::min(piece.size(), bytes.size() - done);
    const ssize_t got = ::pread(fd.Get(), piece.data(), count, off_t(done));
    // A file that shrank while being read, or a read error, counts as not holding the bytes.
    if (got <= 0) return false;
    if (std::memcmp(piece.data(), bytes.data() + done, size_t(got)) != 0) return false;
    done += size_t(got);
  }
  return true;
}

bool FolderIsAt(int folder, const fs::path& path) {
  struct stat open {
  }, named {};
  // st_nlink > 0 means the open folder has not been removed; lstat keeps a link at `path` from
  // matching.
  return ::fstat(folder, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         S_ISDIR(named.st_mode) && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat first {
  }, second {};
  // Both stat calls follow links, so a link and its target count as the same file.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

UniqueFd OpenFolderNoFollow(int parent, const char* name) {
  // O_NOFOLLOW refuses a link at the name, so the walk never leaves the tree through one.
  return UniqueFd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Deletes the content of an open folder; depth counts the levels left. On
// failure errno tells the first error.
bool DeleteContent(int folder, int depth, const DeleteTreeOptions& options) {
  bool complete = true;
  int firstError = 0;
  auto fail = [&] {
    if (complete) firstError = errno;
    complete = false;
  };
  for (const std::string& name : NamesIn(folder)) {
    // Checked before each entry; cancellation returns at once with ECANCELED, whatever errors came
    // before.
    if (std::chrono::steady_clock::now() >= options.deadline || (options.stopWhen && options.stopWhen())) {
      errno = ECANCELED;
      return false;
    }
    struct stat info {};
    // An entry that vanished since NamesIn is skipped.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // Example: maxDepth 1 gives the top's content depth 0, so any subfolder there fails with
      // ENOTEMPTY and stays.
      UniqueFd child = depth > 0 ? OpenFolderNoFollow(folder, name.c_str()) : UniqueFd();
      // Below the last level nothing goes, so the folder keeps its content.
      if (depth <= 0) errno = ENOTEMPTY;
      if (!child.Valid() || !DeleteContent(child.Get(), depth - 1, options)) {
        fail();
        continue;
      }
      // A subfolder is removed only after its content was emptied.
      if (!RemoveAt(folder, name, AT_REMOVEDIR)) fail();
    } else if (!RemoveAt(folder, name)) {
      fail();
    }
  }
  // Later calls may have overwritten errno, so the first error is put back.
  if (!complete) errno = firstError;
  return complete;
}

// Trailing separators would make the last name follow a link: they are dropped.
fs::path WithoutTrailingSeparators(fs::path path) {
  while (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

bool IsRefusedPath(const fs::path& target) {
  // Empty paths and root-only paths such as "/" are refused.
  if (target.empty() || !target.has_relative_path()) return true;
  const std::string last = target.filename().string();
  if (last == "." || last == "..") return true;
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(target, error);
  // A path that resolves to "/", through a link for example, is refused, as is one that cannot be
  // resolved.
  return error || resolved == "/";
}

}  // namespace

bool DeleteTree(const fs::path& path, DeleteTreeOptions options) {
  const fs::path target = WithoutTrailingSeparators(path);
  if (IsRefusedPath(target)) {
    errno = EINVAL;
    return false;
  }
  const fs::path parentPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Every later step names the target relative to this descriptor.
  const UniqueFd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.Valid()) return false;
  const std::string name = target.filename().string();
  struct stat info {};
  // A link at the target is not followed: it is treated as a file and removed itself.
  if (::fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    // With keepTop, a target that is not a folder fails with ENOTDIR.
    if (!options.keepTop) return RemoveAt(parent.Get(), name);
    errno = ENOTDIR;
    return false;
  }
  const UniqueFd folder = OpenFolderNoFollow(parent.Get(), name.c_str());
  // maxDepth counts the top folder as one level, so its content gets maxDepth - 1.
  if (!folder.Valid() || !DeleteContent(folder.Get(), options.maxDepth - 1, options)) return false;
  return options.keepTop || RemoveAt(parent.Get(), name, AT_REMOVEDIR);
}

}  // namespace platform
