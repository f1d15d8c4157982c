#include "platform/machine/FileUsers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/SafeFiles.h"

namespace platform {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

bool IsNumber(const char* name) {
  return *name && std::string(name).find_first_not_of("0123456789") == std::string::npos;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// An open descriptor of the process on the file, other than `skip`.
bool HasOpen(int process, const struct stat& file, const char* skip) {
  const int fds = ::openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fds < 0) return false;
  UniqueDir dir(::fdopendir(fds));
  if (!dir) {
    ::close(fds);
    return false;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsNumber(entry->d_name) || (skip && std::string(entry->d_name) == skip)) continue;
    struct stat target {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) == 0 && SameInode(target, file)) return true;
  }
  return false;
}

// A mapping of the file in the process: /proc/PID/maps gives each mapping's
// device (major:minor, hexadecimal) and inode.
bool HasMapped(int process, const struct stat& file) {
  const int maps = ::openat(process, "maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return false;
  std::unique_ptr<FILE, FileCloser> text(::fdopen(maps, "r"));
  if (!text) {
    ::close(maps);
    return false;
  }
  char line[4096];
  while (std::fgets(line, sizeof line, text.get())) {
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*s %*s %*s %x:%x %llu", &major, &minor, &inode) != 3) continue;
    if (inode == file.st_ino && ::makedev(major, minor) == file.st_dev) return true;
  }
  return false;
}

}  // namespace

bool FileUsedElsewhere(int fd) {
  const std::optional<bool> open = FileOpenElsewhere(fd);
  return open ? *open : FileSeenInProc(fd);
}

std::optional<bool> FileOpenElsewhere(int fd) {
  // Someone opening the file during the moment the lease is held is told to
  // the holder by a signal: SIGURG, which is ignored unless handled, instead
  // of SIGIO, which would end the process.
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return std::nullopt;
  std::optional<bool> answer;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    answer = false;
  } else if (errno == EAGAIN) {
    answer = true;
  }
  ::fcntl(fd, F_SETSIG, 0);
  return answer;
}

bool FileSeenInProc(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return false;
  const std::string self = std::to_string(::getpid());
  const std::string ownFd = std::to_string(fd);
  UniqueDir proc(::opendir("/proc"));
  if (!proc) return false;
  while (const dirent* entry = ::readdir(proc.get())) {
    if (!IsNumber(entry->d_name)) continue;
    const UniqueFd process(::openat(::dirfd(proc.get()), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!process.Valid()) continue;  // it ended meanwhile
    const char* skip = self == entry->d_name ? ownFd.c_str() : nullptr;
    if (HasOpen(process.Get(), file, skip) || HasMapped(process.Get(), file)) return true;
  }
  return false;
}

}  // namespace platform
