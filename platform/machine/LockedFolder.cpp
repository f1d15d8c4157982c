#include "platform/machine/LockedFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine/FolderListing.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

UniqueFd OpenFolder(const fs::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

std::unique_ptr<LockedFolder> LockedFolder::Create(const fs::path& path, unsigned mode) {
  if (!MakeFolder(path, mode)) return nullptr;
  UniqueFd folder = OpenFolder(path);
  // Between mkdir and flock another run may have found the folder unlocked and
  // removed it; then it is not ours to use.
  if (!folder.Valid() || ::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0 || !FolderIsAt(folder.Get(), path)) {
    if (folder.Valid() && FolderIsAt(folder.Get(), path)) RemoveFolder(path);
    errno = EAGAIN;
    return nullptr;
  }
  return std::unique_ptr<LockedFolder>(new LockedFolder(path, std::move(folder)));
}

bool LockedFolder::StillInPlace() const { return FolderIsAt(m_folder.Get(), m_path); }

std::vector<fs::path> RemoveAbandonedFolders(const fs::path& parent, std::string_view namePrefix, int maxDepth,
                                             const std::function<bool(const fs::path&)>& beforeRemoval) {
  std::vector<fs::path> removed;
  for (const FolderEntry& entry : ListFolder(parent)) {
    if (entry.kind != FolderEntryKind::Folder || !entry.hostName.starts_with(namePrefix)) continue;
    const fs::path path = parent / entry.hostName;
    const UniqueFd folder = OpenFolder(path);
    if (!folder.Valid() || ::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0 || !FolderIsAt(folder.Get(), path)) continue;
    // The lock is held while the folder goes, so no run can start using it meanwhile.
    if (beforeRemoval && !beforeRemoval(path)) continue;
    if (DeleteTree(path, { .maxDepth = maxDepth })) removed.push_back(path);
  }
  return removed;
}

}  // namespace platform
