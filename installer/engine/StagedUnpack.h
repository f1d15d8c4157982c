#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/machine/ExitCleanup.h"
#include "platform/machine/LockedFolder.h"

namespace installer {

// A database is unpacked into a staging folder beside its files (or in the
// nearest folder above them that exists) and moved into place only when the
// whole archive came out, so that a damaged archive, a wrong password, a full
// disk or a killed run leaves the target as it was.

// The missing folders of a chain, made on request and removed again (when
// still empty) unless kept.
class CreatedFolders {
 public:
  CreatedFolders() = default;
  ~CreatedFolders() { RemoveUnlessKept(); }
  CreatedFolders(const CreatedFolders&) = delete;
  CreatedFolders& operator=(const CreatedFolders&) = delete;

  // Makes the folder and its missing parents; false when a part of the chain
  // is something other than a folder or cannot be made.
  bool Create(const std::filesystem::path& folder);
  void Keep() { m_created.clear(); }
  void RemoveUnlessKept();

 private:
  std::vector<std::filesystem::path> m_created;  // outermost first
};

// A uniquely named hidden folder, removed with everything in it unless moved
// into place, also when the process ends in the middle of an unpacking. It is
// locked while it exists, so that a run killed before it could remove it
// leaves a folder that the next run recognises as abandoned.
class StagingFolder {
 public:
  // Nullptr-like (empty Path) when no folder could be made in `parent`.
  explicit StagingFolder(const std::filesystem::path& parent);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool Made() const { return !m_path.empty(); }
  const std::filesystem::path& Path() const { return m_path; }
  // Moves the whole folder to a free name; the object then owns nothing.
  bool MoveTo(const std::filesystem::path& target);

 private:
  void Remove();

  std::filesystem::path m_path;
  std::unique_ptr<platform::LockedFolder> m_lock;
  std::unique_ptr<platform::ExitCleanup> m_exitCleanup;
};

// Removes the staging folders in `folder` that ended runs left (their lock is
// free); gives the removed ones.
std::vector<std::filesystem::path> RemoveAbandonedStagingFoldersIn(const std::filesystem::path& folder);

// The folder itself, or the nearest of its parents that exists, where a
// staging folder for it can be made without making any folder of the chain
// first; nullopt when a part of the chain is something other than a folder.
std::optional<std::filesystem::path> NearestExistingFolder(const std::filesystem::path& folder);

// Renames an entry to a unique hidden name in its own folder; nullopt when it
// could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& entry);

// Moves everything in `from` into `into`: a file replaces the file (or link) of
// the same name, matched without regard to case; a folder is merged with the
// folder of its name or moved whole when there is none. Nothing is moved when
// an entry would replace a folder by a file or a file by a folder. Links are
// moved as links, never followed. A move that fails undoes the ones before it:
// the entries replaced until then come back and `into` is as it was. The
// replaced entries are left in a folder inside `from`.
bool MergeFolderInto(const std::filesystem::path& from, const std::filesystem::path& into);

}  // namespace installer
