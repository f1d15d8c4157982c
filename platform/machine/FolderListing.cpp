/*
 * Lists a host folder through a directory descriptor and stats each entry without following links.
 * It returns the entries sorted by case-folded name, as Windows lists a folder.
 */
#include "platform/machine/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/base/SafeFiles.h"
#include "platform/machine/WindowsPath.h"

namespace platform {
namespace {

// Anything that is not a regular file, a folder or a link, such as a socket, device or pipe, is
// Other.
FolderEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FolderEntryKind::File;
  if (S_ISDIR(mode)) return FolderEntryKind::Folder;
  if (S_ISLNK(mode)) return FolderEntryKind::Link;
  return FolderEntryKind::Other;
}

}  // namespace

std::vector<FolderEntry> ListFolder(const std::filesystem::path& hostFolder) {
  const int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened gives an empty list.
  if (fd < 0) return {};
  UniqueDir dir(::fdopendir(fd));
  // fdopendir did not take ownership of the descriptor when it failed, so the descriptor is closed
  // here.
  if (!dir) {
    ::close(fd);
    return {};
  }
  std::vector<FolderEntry> entries;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // An entry that disappears between readdir and the stat is skipped.
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    FolderEntry entry;
    entry.hostName = name;
    entry.name = Utf8ToUtf16Lenient(name);
    entry.kind = KindOf(info.st_mode);
    // Only the owner's write bit is checked; group and other bits are ignored.
    entry.readOnly = (info.st_mode & S_IWUSR) == 0;
    entry.size = int64_t(info.st_size);
    entry.modifiedSeconds = int64_t(info.st_mtim.tv_sec);
    if (entry.kind == FolderEntryKind::Link) {
      struct stat target {};
      // A second stat follows the link. A dangling link, or one that points to a file, leaves
      // linkToFolder false.
      entry.linkToFolder = ::fstatat(::dirfd(dir.get()), name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  // Names that fold alike keep the folder's own order: of such twins, Wine
  // opens the first the folder lists.
  std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    // The names are folded again on every comparison.
    return FoldFileName(a.name) < FoldFileName(b.name);
  });
  return entries;
}

}  // namespace platform
