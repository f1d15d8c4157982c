#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/ExitCleanup.h"
#include "platform/machine/HostPath.h"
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
  bool Create(const platform::HostPath& folder);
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
  // Nullptr-like (an empty Folder) when no folder could be made in `parent`.
  explicit StagingFolder(const platform::HostPath& parent);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool Made() const { return !m_path.empty(); }
  platform::HostPath Folder() const { return platform::HostPath(m_path); }
  // Moves the whole folder to a free name; the object then owns nothing.
  bool MoveTo(const platform::HostPath& target);
  // Swaps the folder with the existing entry `target` in one step, so that the
  // name is never missing; the object then holds the replaced entry and
  // removes it. False (errno set) when they could not be swapped; EINVAL when
  // the file system cannot swap entries.
  bool ExchangeWith(const platform::HostPath& target);
  // Renames the folder, whose content is no longer needed, to a name that a
  // later run removes without looking inside, so that what a stopped or
  // killed run leaves of it is cleared, never taken for set-aside entries to
  // put back. One rename: cheap at any size.
  void Discard();
  // Removes the folder now, stopping at `deadline` (a later run clears what
  // is left) or once `stopWhen` gives true (the folder is then still owned);
  // it is discarded first. False (errno set) when something of it is left.
  bool Remove(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max(),
              const std::function<bool()>& stopWhen = {});

  // Moves `entry`, an entry of the folder this one lies in, into it, whence a
  // later run puts it back should this one end before its name is taken again
  // (see RemoveAbandonedStagingFoldersIn); nullopt (errno set) when it could
  // not be moved. It goes with this folder.
  std::optional<platform::HostPath> SetAside(const platform::HostPath& entry);
  // Leaves the folder and what it holds to a later run, which puts back what
  // was set aside in it.
  void Keep();

 private:
  void LetGo();

  std::filesystem::path m_path;
  std::unique_ptr<platform::LockedFolder> m_lock;
  std::unique_ptr<platform::ExitCleanup> m_exitCleanup;
};

// How long a stopped run spends deleting a staging folder (as it stops, and
// again at its exit), and how long after it saw its stop it still begins to
// (a move it had to finish may have taken the time), so that it ends within
// a second; a later run clears what is left.
inline constexpr std::chrono::milliseconds kStoppedRunDeleteTime { 300 };
inline constexpr std::chrono::milliseconds kStoppedRunDeleteUntil { 600 };

// A set-aside entry of an ended run that could not go back to its name.
struct KeptSetAside {
  platform::HostPath copy;  // where it lies in the staging folder
  platform::HostPath name;  // the name it was set aside from
  std::string reason;
};

// What clearing the staging folders of ended runs did.
struct AbandonedStaging {
  std::vector<platform::HostPath> removed;
  // Entries that a merge had set aside and whose names were missing from the
  // target, each put back there.
  std::vector<platform::HostPath> putBack;
  // Staging folders kept because an entry set aside in them could not be put back.
  std::vector<platform::HostPath> kept;
  // Each such entry, and why.
  std::vector<KeptSetAside> keptEntries;
};

// Removes the staging folders in `folder` that ended runs left (their lock is
// free). A replaced entry that such a run had set aside (see MergeFolderInto)
// goes back to its name in `folder` when that name is missing, before the
// staging folder goes; one whose name holds the same file, or the file that
// run moved there, is not needed. Any other keeps its staging folder: its
// name's folder is a link, a file or gone, a folder or another file stands at
// its name, a name alike but for case holds it, or the folder takes no new name.
AbandonedStaging RemoveAbandonedStagingFoldersIn(const platform::HostPath& folder);

// Where an ended run may have left a staging folder for a folder whose
// nearest existing folder (below) is now `nearest`: there, and in each folder
// above it up to `top`, since a run killed after it made missing folders of
// the chain had its staging folder higher up. Only `nearest` when it does not
// lie below `top`.
std::vector<platform::HostPath> PlacesOfAbandonedStaging(const platform::HostPath& nearest,
                                                         const platform::HostPath& top);

// The folder itself, or the nearest of its parents that exists, where a
// staging folder for it can be made without making any folder of the chain
// first; nullopt when a part of the chain is something other than a folder.
std::optional<platform::HostPath> NearestExistingFolder(const platform::HostPath& folder);

// Starts writing the files below `folder` out to the disk, which a file
// system that allocates blocks late does anyway when a file is renamed over
// another: done before a merge, the merge (which a stop cannot cut short)
// does not wait for it file by file. Stops early once `stopWhen` gives true.
void StartWritingOut(const platform::HostPath& folder, const std::function<bool()>& stopWhen);

// An entry of the target that an undone merge could not take back.
struct NotPutBack {
  platform::HostPath entry;
  std::string reason;
  // The replaced entry, where it was kept when it could not return to its name.
  std::optional<platform::HostPath> keptAs;
};

struct MergeOutcome {
  bool merged { false };
  // Empty unless an undo step failed: then `into` is not as it was.
  std::vector<NotPutBack> notPutBack;
};

// Moves everything in `from` into `into`: a file replaces the file (or link) of
// the same name, matched without regard to case; a folder is merged with the
// folder of its name or moved whole when there is none. Nothing is moved when
// an entry would replace a folder by a file or a file by a folder. Links are
// moved as links, never followed. A move that fails undoes the ones before it:
// the entries replaced until then come back and `into` is as it was, unless an
// undo step fails too (the outcome names each entry and why).
// A replaced entry keeps its name at every instant: it is linked aside first
// and the new one renamed over it. The replaced entries are left in a folder
// `.dbinstall-replaced-*` inside `from`, at their paths relative to `into`, so
// that when `from` is a staging folder in `into` a later run can put back one
// whose name is missing (where no link can be made, the entry is renamed aside
// and the name is missing for an instant). `eachStep`, when given, is called
// for each folder as the merge is planned and before each move (a stop is
// seen there).
MergeOutcome MergeFolderInto(const platform::HostPath& from, const platform::HostPath& into,
                             const std::function<void()>& eachStep = {});

}  // namespace installer
