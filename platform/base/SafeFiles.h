#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// An open file descriptor, closed when the object goes away.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release();
  void Reset();

 private:
  int m_fd { -1 };
};

// An open folder stream (opendir, fdopendir), closed when the pointer goes away.
struct FolderStreamCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using UniqueDir = std::unique_ptr<DIR, FolderStreamCloser>;

// Creates a new file for writing; fails (invalid descriptor, errno set) when
// anything, a link included, already has that name.
UniqueFd CreateExclusive(const std::filesystem::path& path, unsigned mode = 0644);

struct TemporaryFile {
  UniqueFd fd;
  std::filesystem::path path;
};

// A new file with a unique name "<prefix><random>.tmp" in the folder, made
// with an exclusive create; nullopt (errno set) when the folder does not take it.
std::optional<TemporaryFile> CreateUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                              unsigned mode = 0600);

// A unique hidden file ".<name>.<random>.tmp" beside `target`, where a new
// version of it is written before it replaces the target. Long names are cut,
// so that any target leaves room for the rest of the name.
std::optional<TemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target, unsigned mode = 0600);

// Removes the files that CreateTemporaryBeside or NameUnnamedFileBeside named
// beside `target` and a killed process left there (a kill between naming a
// file and renaming it over its target cannot be held off). Only names of
// exactly that form go; false when one could not be removed.
bool RemoveTemporariesLeftBeside(const std::filesystem::path& target);
// Whether a name is of the form those files are given: ".<name>.<random>.tmp".
bool IsTemporaryName(std::string_view name);

// A new file with no name in the folder at `path` (relative to the open
// `folder`, or AT_FDCWD), made with O_TMPFILE: it goes away with its last
// descriptor, also when the process is killed, unless it is linked to a name.
// Invalid (errno set) on failure; UnnamedFilesUnsupported(errno) tells a file
// system that has no such files.
UniqueFd CreateUnnamedFile(int folder, const std::filesystem::path& path, unsigned mode = 0600);
bool UnnamedFilesUnsupported(int error);
// The same, in the folder of `target`.
UniqueFd CreateUnnamedFileBeside(const std::filesystem::path& target, unsigned mode = 0600);

// Gives the open file fd (one from CreateUnnamedFile) the name `name` in the
// open `folder` (or AT_FDCWD); false (errno set, EEXIST when the name is
// taken) when it cannot.
bool LinkOpenFile(int fd, int folder, const std::filesystem::path& name);

// Gives a file from CreateUnnamedFileBeside a unique hidden name beside
// `target`, chosen as CreateTemporaryBeside chooses it; nullopt (errno set)
// when no name could be made.
std::optional<std::filesystem::path> NameUnnamedFileBeside(int fd, const std::filesystem::path& target);

// Opens a regular file for reading. A FIFO, a device or a folder is refused
// without waiting for a writer at the other end: `why` then says so (or gives
// the system's reason when nothing opens) and the descriptor is invalid.
UniqueFd OpenRegularFile(const std::filesystem::path& path, std::string& why);

// Whether the regular file at path holds exactly `bytes`: its size first,
// then its content, read a piece at a time. False when it cannot be read.
bool FileHoldsBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// What tells one state of a file from another without reading it: which file
// it is (device and inode), its size, and when it was last modified and changed
// (nanoseconds since 1970).
struct FileStamp {
  uint64_t device { 0 };
  uint64_t inode { 0 };
  int64_t size { 0 };
  int64_t modified { 0 };
  int64_t changed { 0 };
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path, links followed; nullopt when it cannot be had.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);
// The clock the file systems take their times from, in nanoseconds since 1970:
// a file changed after the clock read T has a change time of T or later.
int64_t FileSystemClockNow();

// Writes every byte, retrying short writes; false (errno set) on any error.
bool WriteAll(int fd, std::span<const uint8_t> bytes);

// Copies count bytes of `in` from inOffset to `out` at outOffset in the
// kernel (copy_file_range), else through a small buffer where the file
// systems do not allow that; no page of either file is mapped into the
// process. False (errno set) on an error or a source that ends early.
bool CopyFileRange(int in, int64_t inOffset, int out, int64_t outOffset, size_t count);

// Copies the regular file at `from` to the new name `to` with its
// permissions and modification time; `to` names the copy only once it is
// whole, and never replaces anything (EEXIST). False (errno set, and nothing
// left at `to`) when it could not, EINVAL for anything but a regular file.
bool CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames, replacing what the target names (a file, or an empty folder).
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames only when nothing has the target's name (false, errno EEXIST, when
// something has). Where the file system refuses RENAME_NOREPLACE (vfat,
// exFAT), the file gets its new name as a second link and loses the old one;
// where it has no links either, the name is checked free and taken by a plain
// rename under a lock on the target's folder, which every rename of this kind
// takes, so no two runs claim one name.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Swaps two names in one step (RENAME_EXCHANGE); false, errno EINVAL, where
// the file system cannot.
bool ExchangeNames(const std::filesystem::path& a, const std::filesystem::path& b);
// Gives the file at `from` the further name `to` (a hard link; a link at
// `from` is linked itself); false (errno EEXIST) when the name is taken, and
// EPERM or EOPNOTSUPP on a file system without links.
bool MakeLink(const std::filesystem::path& from, const std::filesystem::path& to);
bool LinksUnsupported(int error);

// Every change this program makes to a file system goes through the calls
// below, or the functions above, which use them: each is the system call it
// is named after, with its result and errno, so that the test seam
// (FileSystemSeam) sees every change, also one added later. What changes no
// name and no byte (fsync, times, permission bits) is not counted.
bool MakeFolder(const std::filesystem::path& path, unsigned mode = 0777);                // mkdir
bool MakeFolderAt(int folder, const std::filesystem::path& name, unsigned mode = 0777);  // mkdirat
// The folder and its missing parents (mkdir -p); true when a folder is there at the end.
bool MakeFolderChain(const std::filesystem::path& path, unsigned mode = 0777);
// A new folder "<prefix><random>.tmp" in `folder` (as mkdtemp); nullopt (errno set) when none could be made.
std::optional<std::filesystem::path> MakeUniqueFolder(const std::filesystem::path& folder, std::string_view prefix,
                                                      unsigned mode = 0700);
bool RemoveFile(const std::filesystem::path& path);                           // unlink
bool RemoveFolder(const std::filesystem::path& path);                         // rmdir
bool RemoveAt(int folder, const std::filesystem::path& name, int flags = 0);  // unlinkat
bool RenameAt(int fromFolder, const std::filesystem::path& from, int toFolder,
              const std::filesystem::path& to);  // renameat
// openat; a change (counted) when the flags may create or empty a file
// (O_CREAT, O_TRUNC, O_TMPFILE).
UniqueFd OpenAt(int folder, const std::filesystem::path& name, int flags, unsigned mode = 0);
ssize_t WriteSome(int fd, const void* bytes, size_t count);  // write
bool ResizeFile(int fd, int64_t size);                       // ftruncate

// What the wrappers make of a file system in a test: where a setting refuses
// a call, the wrapper fails as a file system without that call fails,
// whatever the real one can do; and the changes made through them are
// counted from the moment the seam is set, so that the run can be killed, or
// one change failed with an error, at any change in turn. Set once at
// start-up, by platform::ReadTestPoints.
struct FileSystemSeam {
  bool refuseRenameFlags { false };  // RENAME_NOREPLACE and RENAME_EXCHANGE give EINVAL
  bool refuseLinks { false };        // a hard link gives EPERM
  int64_t killAtChange { 0 };        // the process kills itself (SIGKILL) in place of its Nth change; 0: never
  int64_t failAtChange { 0 };        // the Nth change fails with failError and changes nothing; 0: never
  int failError { 0 };
};
void SetFileSystemSeam(const FileSystemSeam& seam);
// The changes counted since the seam was set (none while it kills and fails nothing).
int64_t FileSystemChangesCounted();

// True when the open folder is the one the path names now (not removed,
// moved or swapped for another).
bool FolderIsAt(int folder, const std::filesystem::path& path);

// True when both paths name the same file or folder (same device and inode,
// links followed), whatever the paths look like.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Deletes a file, a link (never what it points to) or a folder tree. The walk
// never follows links, deletes names literally, and stops at maxDepth levels
// below the top (what lies deeper is left, and the result is false). The
// empty path, "/", paths ending in "." or "..", and any path that resolves to
// "/" are refused. With keepTop, a folder's content goes and the folder stays.
// At the deadline, or once stopWhen gives true (asked before each entry), the
// walk stops where it is (the result is false). False always sets errno: the
// first error, ENOTEMPTY for what lay too deep, ECANCELED at the deadline or
// the stop, EINVAL for a refused path, ENOTDIR for a file kept as top.
struct DeleteTreeOptions {
  bool keepTop { false };
  int maxDepth { 64 };
  std::chrono::steady_clock::time_point deadline { std::chrono::steady_clock::time_point::max() };
  std::function<bool()> stopWhen;
};
bool DeleteTree(const std::filesystem::path& path, DeleteTreeOptions options = {});

}  // namespace platform
