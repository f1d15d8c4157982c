#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace platform {

// A working folder that its run holds an exclusive lock (flock) on for as long
// as it uses it. The lock ends with the process however it ends, so a folder
// whose lock can be taken was left by a run that is over, and a later run may
// remove it; one whose lock is held belongs to a run still going.
class LockedFolder {
 public:
  // Makes a new folder with the mode and locks it; nullptr (errno set) when the
  // name is taken or the folder cannot be made and locked.
  static std::unique_ptr<LockedFolder> Create(const std::filesystem::path& path, unsigned mode);
  // Releases the lock; the folder stays.
  ~LockedFolder() = default;
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // True while the locked folder is still there under its name.
  bool StillInPlace() const;

 private:
  LockedFolder(std::filesystem::path path, UniqueFd folder) : m_path(std::move(path)), m_folder(std::move(folder)) {}

  std::filesystem::path m_path;
  UniqueFd m_folder;
};

// Removes the folders directly in `parent` whose names begin with `namePrefix`
// and whose lock can be taken, each with all it holds (links inside are
// removed, never followed). Links and anything that is not a folder are left
// alone, as are folders of runs still going. `beforeRemoval`, when given, is
// called for each with its lock held and keeps it when it returns false.
// Gives the removed folders.
std::vector<std::filesystem::path> RemoveAbandonedFolders(
    const std::filesystem::path& parent, std::string_view namePrefix, int maxDepth,
    const std::function<bool(const std::filesystem::path&)>& beforeRemoval = {});

}  // namespace platform
