/*
 * Classifies a host path with lstat, which does not follow a symbolic link at the last name, so
 * the file operations can tell a link apart from the entry it leads to.
 */
#include "installer/services/HostFiles.h"

#include <sys/stat.h>

namespace installer::host_files {

EntryKind KindOf(const std::filesystem::path& path) {
  struct stat info {};
  // Any lstat failure, not only an absent entry, is reported as Missing.
  if (lstat(path.c_str(), &info) != 0) return EntryKind::Missing;
  if (S_ISLNK(info.st_mode)) return EntryKind::Link;
  if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

}  // namespace installer::host_files
