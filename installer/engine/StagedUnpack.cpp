#include "installer/engine/StagedUnpack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "installer/services/HostFiles.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/FolderListing.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

namespace fs = std::filesystem;
using host_files::EntryKind;

bool CreatedFolders::Create(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path part = folder;; part = part.parent_path()) {
    struct stat info {};
    if (stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      break;
    }
    if (errno != ENOENT || part == part.parent_path()) return false;
    missing.push_back(part);
  }
  for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
    if (mkdir(part->c_str(), 0777) != 0) return false;
    m_created.push_back(*part);
  }
  return true;
}

std::optional<fs::path> NearestExistingFolder(const fs::path& folder) {
  for (fs::path part = folder;; part = part.parent_path()) {
    struct stat info {};
    if (stat(part.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? std::optional(part) : std::nullopt;
    if (errno != ENOENT || part == part.parent_path()) return std::nullopt;
  }
}

void CreatedFolders::RemoveUnlessKept() {
  for (auto part = m_created.rbegin(); part != m_created.rend(); ++part) rmdir(part->c_str());
  m_created.clear();
}

namespace {

constexpr char kStagingTag[] = "staging";

std::string NamePrefix(const char* tag) { return std::string(".dbinstall-") + tag + "-"; }

fs::path UniqueName(const fs::path& folder, const char* tag) {
  static std::mt19937_64 random { std::random_device {}() };
  char number[24];
  std::snprintf(number, sizeof number, "%016llx", static_cast<unsigned long long>(random()));
  return folder / (NamePrefix(tag) + number);
}

}  // namespace

StagingFolder::StagingFolder(const fs::path& parent) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = UniqueName(parent, kStagingTag);
    m_lock = platform::LockedFolder::Create(candidate, 0777);
    if (m_lock) {
      m_path = candidate;
      m_exitCleanup = std::make_unique<platform::ExitCleanup>([this] { Remove(); });
      return;
    }
    if (errno != EEXIST && errno != EAGAIN) return;
  }
}

std::vector<fs::path> RemoveAbandonedStagingFoldersIn(const fs::path& folder) {
  return platform::RemoveAbandonedFolders(folder, NamePrefix(kStagingTag), host_files::kMaxTreeDepth);
}

StagingFolder::~StagingFolder() { Remove(); }

void StagingFolder::Remove() {
  if (Made()) platform::DeleteTree(m_path, { .maxDepth = host_files::kMaxTreeDepth });
  m_path.clear();
  m_lock.reset();
}

bool StagingFolder::MoveTo(const fs::path& target) {
  if (!Made() || !platform::RenameNoReplace(m_path, target)) return false;
  m_path.clear();
  m_lock.reset();
  m_exitCleanup.reset();
  return true;
}

std::optional<fs::path> MoveAside(const fs::path& entry) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path aside = UniqueName(entry.parent_path(), "old");
    if (platform::RenameNoReplace(entry, aside)) return aside;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

namespace {

struct Move {
  fs::path source;
  fs::path target;
};

// The entries of a folder by host name, and by folded name the first the
// folder lists of those that fold alike: the one Wine opens.
struct FolderNames {
  std::set<std::string> exact;
  std::map<platform::UnicodeString, std::string> byFoldedName;
};

FolderNames NamesIn(const fs::path& folder) {
  FolderNames names;
  for (const platform::FolderEntry& existing : platform::ListFolder(folder)) {
    names.exact.insert(existing.hostName);
    names.byFoldedName.emplace(platform::FoldFileName(existing.name), existing.hostName);
  }
  return names;
}

// The entry of `folder` that a name means on Windows: the entry of that very
// name, else one whose name differs only in case; undecodable names match
// only as written.
fs::path TargetFor(const fs::path& folder, const platform::FolderEntry& entry, const FolderNames& names) {
  if (!names.exact.contains(entry.hostName) && entry.name.find(u'\uFFFD') == platform::UnicodeString::npos) {
    const auto found = names.byFoldedName.find(platform::FoldFileName(entry.name));
    if (found != names.byFoldedName.end()) return folder / found->second;
  }
  return folder / entry.hostName;
}

bool PlanMerge(const fs::path& from, const fs::path& into, int depth, std::vector<Move>& moves) {
  if (depth > host_files::kMaxTreeDepth) return false;
  const FolderNames names = NamesIn(into);
  for (const platform::FolderEntry& entry : platform::ListFolder(from)) {
    const fs::path source = from / entry.hostName;
    const fs::path target = TargetFor(into, entry, names);
    const EntryKind kind = host_files::KindOf(target);
    if (entry.kind == platform::FolderEntryKind::Folder) {
      if (kind == EntryKind::Missing) moves.push_back({ source, target });
      else if (kind != EntryKind::Folder || !PlanMerge(source, target, depth + 1, moves)) return false;
    } else {
      if (kind == EntryKind::Folder) return false;
      moves.push_back({ source, target });
    }
  }
  return true;
}

// The moves of one merge as they are made. An entry that a move replaces is
// first put aside in the staging folder, so that a move that fails (another
// file system mounted inside the target, a folder that takes no new names) can
// put every moved entry back and every replaced one in its place again.
class MergeJournal {
 public:
  explicit MergeJournal(fs::path asideFolder) : m_aside(std::move(asideFolder)) {}
  MergeJournal(const MergeJournal&) = delete;
  MergeJournal& operator=(const MergeJournal&) = delete;

  bool Make(const Move& move) {
    Step step { move, {} };
    if (host_files::KindOf(move.target) != EntryKind::Missing) {
      step.replaced = m_aside / std::to_string(m_steps.size());
      if (rename(move.target.c_str(), step.replaced->c_str()) != 0) return false;
    }
    if (rename(move.source.c_str(), move.target.c_str()) != 0) {
      if (step.replaced) rename(step.replaced->c_str(), move.target.c_str());
      return false;
    }
    m_steps.push_back(std::move(step));
    return true;
  }

  void Undo() {
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
      rename(step->move.target.c_str(), step->move.source.c_str());
      if (step->replaced) rename(step->replaced->c_str(), step->move.target.c_str());
    }
    m_steps.clear();
  }

 private:
  struct Step {
    Move move;
    std::optional<fs::path> replaced;
  };
  fs::path m_aside;
  std::vector<Step> m_steps;
};

// A new folder inside the staging folder, made after the merge was planned so
// that it is none of the entries moved.
std::optional<fs::path> MakeAsideFolder(const fs::path& staging) {
  std::string pattern = (staging / (NamePrefix("replaced") + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return fs::path(pattern);
}

}  // namespace

bool MergeFolderInto(const fs::path& from, const fs::path& into) {
  std::vector<Move> moves;
  if (!PlanMerge(from, into, 0, moves)) return false;
  const std::optional<fs::path> aside = MakeAsideFolder(from);
  if (!aside) return false;
  MergeJournal journal(*aside);
  for (const Move& move : moves)
    if (!journal.Make(move)) {
      journal.Undo();
      return false;
    }
  return true;
}

}  // namespace installer
