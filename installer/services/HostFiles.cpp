#include "installer/services/HostFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/FolderListing.h"

namespace installer::host_files {

EntryKind KindOf(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return EntryKind::Missing;
  if (S_ISLNK(info.st_mode)) return EntryKind::Link;
  if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

bool RemoveContents(const std::filesystem::path& folder, int maxDepth) {
  if (maxDepth <= 0) return false;
  bool ok = true;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder))
    ok = RemoveTree(folder / entry.hostName, maxDepth - 1) && ok;
  return ok;
}

bool RemoveTree(const std::filesystem::path& path, int maxDepth) {
  switch (KindOf(path)) {
    case EntryKind::Missing: return false;
    case EntryKind::Folder: {
      const bool emptied = RemoveContents(path, maxDepth);
      return emptied && rmdir(path.c_str()) == 0;
    }
    default: return unlink(path.c_str()) == 0;
  }
}

bool SameEntry(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& created) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path candidate = target.parent_path() / ("." + target.filename().string() + ".part-" + suffix);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      created = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace installer::host_files
