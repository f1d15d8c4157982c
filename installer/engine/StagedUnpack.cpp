#include "installer/engine/StagedUnpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

bool CreatedFolders::Create(const platform::HostPath& folder) {
  std::vector<fs::path> missing;
  for (fs::path part = folder.Path();; part = part.parent_path()) {
    struct stat info {};
    if (stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      break;
    }
    if (errno != ENOENT || part == part.parent_path()) return false;
    missing.push_back(part);
  }
  for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
    if (!platform::MakeFolder(*part)) return false;
    m_created.push_back(*part);
  }
  return true;
}

std::optional<platform::HostPath> NearestExistingFolder(const platform::HostPath& folder) {
  for (fs::path part = folder.Path();; part = part.parent_path()) {
    struct stat info {};
    if (stat(part.c_str(), &info) == 0)
      return S_ISDIR(info.st_mode) ? std::optional(platform::HostPath(part)) : std::nullopt;
    if (errno != ENOENT || part == part.parent_path()) return std::nullopt;
  }
}

std::vector<platform::HostPath> PlacesOfAbandonedStaging(const platform::HostPath& nearest,
                                                         const platform::HostPath& top) {
  std::vector<platform::HostPath> places { nearest };
  const fs::path below = nearest.Path().lexically_relative(top.Path());
  if (below.empty() || *below.begin() == "..") return places;
  for (const fs::path& name : below)
    if (name != "." && !name.empty()) places.push_back(places.back().Parent());
  return places;
}

void CreatedFolders::RemoveUnlessKept() {
  for (auto part = m_created.rbegin(); part != m_created.rend(); ++part) platform::RemoveFolder(*part);
  m_created.clear();
}

namespace {

constexpr char kStagingTag[] = "staging";
// A staging folder whose content is no longer needed, being deleted.
constexpr char kDiscardedTag[] = "discarded";

std::string NamePrefix(const char* tag) { return std::string(".dbinstall-") + tag + "-"; }

fs::path UniqueName(const fs::path& folder, const char* tag) {
  static std::mt19937_64 random { std::random_device {}() };
  char number[24];
  std::snprintf(number, sizeof number, "%016llx", static_cast<unsigned long long>(random()));
  return folder / (NamePrefix(tag) + number);
}

// Renames an entry to a free hidden name in `folder`.
std::optional<fs::path> MoveAsideInto(const fs::path& entry, const fs::path& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path aside = UniqueName(folder, "old");
    if (platform::RenameNoReplace(entry, aside)) return aside;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

StagingFolder::StagingFolder(const platform::HostPath& parent) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = UniqueName(parent.Path(), kStagingTag);
    m_lock = platform::LockedFolder::Create(candidate, 0777);
    if (m_lock) {
      m_path = candidate;
      m_exitCleanup = std::make_unique<platform::ExitCleanup>(
          [this] { Remove(std::chrono::steady_clock::now() + kStoppedRunDeleteTime); },
          platform::ExitCleanupCost::Slow);
      return;
    }
    if (errno != EEXIST && errno != EAGAIN) return;
  }
}

StagingFolder::~StagingFolder() { Remove(); }

void StagingFolder::Discard() {
  if (!Made() || m_path.filename().string().starts_with(NamePrefix(kDiscardedTag))) return;
  const fs::path discarded = UniqueName(m_path.parent_path(), kDiscardedTag);
  if (platform::RenameNoReplace(m_path, discarded)) m_path = discarded;
}

bool StagingFolder::Remove(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stopWhen) {
  bool removed = true;
  if (Made()) {
    Discard();
    // One that something else removed meanwhile is gone all the same.
    removed = platform::DeleteTree(
                  m_path, { .maxDepth = host_files::kMaxTreeDepth, .deadline = deadline, .stopWhen = stopWhen }) ||
              errno == ENOENT;
    if (!removed && stopWhen && stopWhen()) return false;  // still owned, to be removed on the stop's terms
  }
  const int error = errno;
  m_path.clear();
  m_lock.reset();
  errno = error;
  return removed;
}

bool StagingFolder::MoveTo(const platform::HostPath& target) {
  if (!Made()) return false;
  if (!platform::RenameNoReplace(m_path, target.Path())) return false;
  LetGo();
  return true;
}

bool StagingFolder::ExchangeWith(const platform::HostPath& target) {
  if (!Made()) return false;
  return platform::ExchangeNames(m_path, target.Path());
}

namespace {

std::optional<fs::path> MakeAsideFolder(const fs::path& staging);

}  // namespace

std::optional<platform::HostPath> StagingFolder::SetAside(const platform::HostPath& entry) {
  if (!Made()) return std::nullopt;
  const std::optional<fs::path> aside = MakeAsideFolder(m_path);
  if (!aside) return std::nullopt;
  const platform::HostPath setAside(*aside / entry.Path().filename());
  if (!platform::RenameNoReplace(entry.Path(), setAside.Path())) return std::nullopt;
  return setAside;
}

void StagingFolder::Keep() { LetGo(); }

void StagingFolder::LetGo() {
  m_path.clear();
  m_lock.reset();
  m_exitCleanup.reset();
}

namespace {

struct Move {
  fs::path source;
  fs::path target;
  bool replaces { false };  // an entry stood at the target when the merge was planned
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

bool PlanMerge(const fs::path& from, const fs::path& into, int depth, std::vector<Move>& moves,
               const std::function<void()>& eachStep) {
  if (depth > host_files::kMaxTreeDepth) return false;
  if (eachStep) eachStep();
  const FolderNames names = NamesIn(into);
  for (const platform::FolderEntry& entry : platform::ListFolder(from)) {
    const fs::path source = from / entry.hostName;
    const fs::path target = TargetFor(into, entry, names);
    const EntryKind kind = host_files::KindOf(target);
    if (entry.kind == platform::FolderEntryKind::Folder) {
      if (kind == EntryKind::Missing) moves.push_back({ source, target });
      else if (kind != EntryKind::Folder || !PlanMerge(source, target, depth + 1, moves, eachStep)) return false;
    } else {
      if (kind == EntryKind::Folder) return false;
      moves.push_back({ source, target, kind != EntryKind::Missing });
    }
  }
  return true;
}

bool RenameEntry(const fs::path& from, const fs::path& to) { return platform::RenameOver(from, to); }

constexpr char kReplacedTag[] = "replaced";
constexpr char kMovedTag[] = "moved";

// What tells a file from another that took its name later.
struct EntryIdentity {
  unsigned long long device { 0 };
  unsigned long long inode { 0 };
  long long size { 0 };
  long long modifiedNs { 0 };
  bool operator==(const EntryIdentity&) const = default;
};

std::optional<EntryIdentity> IdentityOf(const fs::path& entry) {
  struct stat info {};
  if (lstat(entry.c_str(), &info) != 0) return std::nullopt;
  return EntryIdentity { info.st_dev, info.st_ino, info.st_size,
                         info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec };
}

// The entries a merge moved over replaced ones, by path relative to the target.
using MovedOver = std::map<std::string, EntryIdentity>;

// The record of a merge's moves over replaced entries, beside its aside folder.
fs::path MovedOverRecordOf(const fs::path& asideFolder) {
  const std::string name = asideFolder.filename().string();
  return asideFolder.parent_path() / (NamePrefix(kMovedTag) + name.substr(NamePrefix(kReplacedTag).size()));
}

// One record per entry: its relative path, a NUL, then its identity and a
// newline. A record cut short matches nothing.
std::string MovedOverLine(const std::string& relative, const EntryIdentity& identity) {
  return relative + '\0' + std::to_string(identity.device) + ' ' + std::to_string(identity.inode) + ' ' +
         std::to_string(identity.size) + ' ' + std::to_string(identity.modifiedNs) + '\n';
}

MovedOver ReadMovedOver(const fs::path& record) {
  MovedOver moved;
  std::ifstream in(record, std::ios::binary);
  std::string relative, numbers;
  while (std::getline(in, relative, '\0') && std::getline(in, numbers)) {
    EntryIdentity identity;
    if (in.eof()) break;  // no newline: cut short
    if (std::sscanf(numbers.c_str(), "%llu %llu %lld %lld", &identity.device, &identity.inode, &identity.size,
                    &identity.modifiedNs) == 4)
      moved[relative] = identity;
  }
  return moved;
}

// The moves of one merge as they are made. An entry that a move replaces is
// first set aside in the staging folder (linked there while it keeps its name,
// so that the new one replaces it in one rename), so that a move that fails
// (another file system mounted inside the target, a folder that takes no new
// names) can put every moved entry back and every replaced one in its place
// again.
class MergeJournal {
 public:
  MergeJournal(fs::path asideFolder, fs::path into)
      : m_aside(std::move(asideFolder)), m_movedOverRecord(MovedOverRecordOf(m_aside)), m_into(std::move(into)) {}
  MergeJournal(const MergeJournal&) = delete;
  MergeJournal& operator=(const MergeJournal&) = delete;

  bool Make(const Move& move) {
    Step step { move, {} };
    if (host_files::KindOf(move.target) != EntryKind::Missing) {
      step.replaced = SetAside(move.target);
      if (!step.replaced) return false;
      step.renamedAside = m_renamedAside;
    }
    if (!RenameEntry(move.source, move.target)) {
      // A linked copy stays in the staging folder; one renamed aside returns.
      if (step.renamedAside && !RenameEntry(*step.replaced, move.target)) NoteNotPutBack(step, errno);
      return false;
    }
    m_steps.push_back(std::move(step));
    return true;
  }

  // Names the entries planned to replace others, before any moves, so that a
  // later run knows them for this merge's own. One write for them all: a
  // line each would cost the move a write per file. An entry that takes a
  // name found free when planned is not named, and a later run keeps what
  // was set aside from that name.
  bool NoteMovesOver(const std::vector<Move>& moves) {
    std::string lines;
    for (const Move& move : moves) {
      if (!move.replaces) continue;
      const std::optional<EntryIdentity> identity = IdentityOf(move.source);
      if (!identity) return false;
      lines += MovedOverLine(move.target.lexically_relative(m_into).string(), *identity);
    }
    if (lines.empty()) return true;
    const platform::UniqueFd record = platform::CreateExclusive(m_movedOverRecord, 0600);
    return record.Valid() &&
           platform::WriteAll(record.Get(), { reinterpret_cast<const uint8_t*>(lines.data()), lines.size() });
  }

  // Takes back every move made, the last first; gives the entries that could not be taken back.
  std::vector<NotPutBack> Undo() {
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
      // A replaced entry comes back over the new one in one rename; a new one goes back to the staging folder.
      const bool undone = step->replaced ? RenameEntry(*step->replaced, step->move.target)
                                         : RenameEntry(step->move.target, step->move.source);
      if (!undone) NoteNotPutBack(*step, errno);
    }
    m_steps.clear();
    return std::move(m_notPutBack);
  }

 private:
  struct Step {
    Move move;
    std::optional<fs::path> replaced;
    bool renamedAside { false };
  };

  // The entry's place in the aside folder: its path relative to the target,
  // with the folders above it made.
  std::optional<fs::path> AsidePathFor(const fs::path& target) {
    const fs::path relative = target.lexically_relative(m_into);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    fs::path folder = m_aside;
    for (const fs::path& part : relative.parent_path()) {
      folder /= part;
      if (m_madeFolders.contains(folder)) continue;
      if (!platform::MakeFolder(folder, 0700) && errno != EEXIST) return std::nullopt;
      m_madeFolders.insert(folder);
    }
    return m_aside / relative;
  }

  std::optional<fs::path> SetAside(const fs::path& target) {
    const std::optional<fs::path> aside = AsidePathFor(target);
    if (!aside) return std::nullopt;
    m_renamedAside = false;
    if (platform::MakeLink(target, *aside)) return aside;
    if (!platform::LinksUnsupported(errno)) return std::nullopt;
    // A file system without hard links: a copy goes aside, so that the name is never missing.
    if (platform::CopyToNewFile(target, *aside)) return aside;
    // What cannot be copied is renamed aside: its name is missing until the new one comes.
    m_renamedAside = true;
    return RenameEntry(target, *aside) ? aside : std::nullopt;
  }

  void NoteNotPutBack(const Step& step, int error) {
    NotPutBack entry { platform::HostPath(step.move.target), std::strerror(error), std::nullopt };
    // A replaced entry that cannot return to its name is not left in the staging folder to go with it.
    const auto kept = step.replaced ? MoveAsideInto(*step.replaced, step.move.target.parent_path()) : std::nullopt;
    if (kept) entry.keptAs = platform::HostPath(*kept);
    m_notPutBack.push_back(std::move(entry));
  }

  fs::path m_aside;
  fs::path m_movedOverRecord;
  fs::path m_into;
  std::set<fs::path> m_madeFolders;
  bool m_renamedAside { false };
  std::vector<Step> m_steps;
  std::vector<NotPutBack> m_notPutBack;
};

// A new folder inside the staging folder, made after the merge was planned so
// that it is none of the entries moved.
std::optional<fs::path> MakeAsideFolder(const fs::path& staging) {
  return platform::MakeUniqueFolder(staging, NamePrefix(kReplacedTag));
}

// Why the folders from `top` down to `target`'s parent do not let an entry go
// back there; nullopt when each is a folder, never a link.
std::optional<std::string> WhyFoldersBar(const fs::path& top, const fs::path& target) {
  fs::path folder = top;
  for (const fs::path& part : target.lexically_relative(top).parent_path()) {
    folder /= part;
    const std::string its = "its folder " + part.string();
    switch (host_files::KindOf(folder)) {
      case EntryKind::Folder: continue;
      case EntryKind::Link: return its + " is now a link";
      case EntryKind::File: return its + " is now a file";
      case EntryKind::Missing: return its + " is gone";
      default: return its + " is no longer a folder";
    }
  }
  return std::nullopt;
}

// A set-aside folder whose name is missing below real folders goes back
// whole; any other is settled entry by entry.
bool GoesBackWhole(const fs::path& top, const fs::path& target) {
  return host_files::KindOf(target) == EntryKind::Missing && !WhyFoldersBar(top, target);
}

// Where links are refused the merge sets a copy aside, so a copy with the
// bytes of the file at its name has nothing left to put back.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

enum class SetAsideFate { PutBack, NotNeeded, Kept };

struct Settled {
  SetAsideFate fate;
  std::string reason;  // why it is kept
};

// Puts a set-aside entry back where its name is missing. It is not needed
// where its name holds the same file, or the one its merge moved there.
Settled SettleSetAside(const fs::path& copy, const platform::FolderEntry& entry, const fs::path& into,
                       const fs::path& relative, const MovedOver& movedOver) {
  const fs::path target = into / relative;
  if (std::optional<std::string> barred = WhyFoldersBar(into, target)) return { SetAsideFate::Kept, *barred };
  switch (host_files::KindOf(target)) {
    case EntryKind::Missing: {
      const fs::path holder = TargetFor(target.parent_path(), entry, NamesIn(target.parent_path()));
      if (holder != target)
        return { SetAsideFate::Kept, holder.filename().string() + ", a name alike but for case, now stands there" };
      if (platform::RenameNoReplace(copy, target)) return { SetAsideFate::PutBack, {} };
      return { SetAsideFate::Kept, std::strerror(errno) };
    }
    case EntryKind::Folder: return { SetAsideFate::Kept, "a folder now stands at its name" };
    default: {
      const std::optional<EntryIdentity> there = IdentityOf(target);
      const auto moved = movedOver.find(relative.string());
      const std::optional<EntryIdentity> copied = IdentityOf(copy);
      if (there && (there == copied || (moved != movedOver.end() && moved->second == *there)))
        return { SetAsideFate::NotNeeded, {} };
      if (there && copied && there->size == copied->size && SameBytes(copy, target))
        return { SetAsideFate::NotNeeded, {} };
      return { SetAsideFate::Kept, "another file now stands at its name" };
    }
  }
}

// One merge's set-aside entries and where they came from.
struct SetAsideOfMerge {
  const fs::path& asideTop;
  const fs::path& into;
  MovedOver movedOver;
};

// Settles the entries below `aside`, noting each put back or kept; false when one is kept.
bool PutBackSetAside(const fs::path& aside, int depth, const SetAsideOfMerge& merge, AbandonedStaging& result) {
  bool whole = true;
  for (const platform::FolderEntry& entry : platform::ListFolder(aside)) {
    // A copy cut short by a kill never took its name, so its original kept its own.
    if (entry.kind == platform::FolderEntryKind::File && platform::IsTemporaryName(entry.hostName)) continue;
    const fs::path copy = aside / entry.hostName;
    const fs::path relative = copy.lexically_relative(merge.asideTop);
    if (entry.kind == platform::FolderEntryKind::Folder && !GoesBackWhole(merge.into, merge.into / relative)) {
      if (depth < host_files::kMaxTreeDepth) {
        whole = PutBackSetAside(copy, depth + 1, merge, result) && whole;
      } else {
        result.keptEntries.push_back({ platform::HostPath(copy), platform::HostPath(merge.into / relative),
                                       "it lies deeper than folders are followed" });
        whole = false;
      }
      continue;
    }
    const Settled settled = SettleSetAside(copy, entry, merge.into, relative, merge.movedOver);
    if (settled.fate == SetAsideFate::PutBack) result.putBack.emplace_back(merge.into / relative);
    if (settled.fate != SetAsideFate::Kept) continue;
    result.keptEntries.push_back(
        { platform::HostPath(copy), platform::HostPath(merge.into / relative), settled.reason });
    whole = false;
  }
  return whole;
}

}  // namespace

AbandonedStaging RemoveAbandonedStagingFoldersIn(const platform::HostPath& hostFolder) {
  const fs::path& folder = hostFolder.Path();
  AbandonedStaging result;
  auto putBack = [&](const fs::path& staging) {
    bool whole = true;
    for (const platform::FolderEntry& entry : platform::ListFolder(staging))
      if (entry.kind == platform::FolderEntryKind::Folder && entry.hostName.starts_with(NamePrefix(kReplacedTag))) {
        const fs::path aside = staging / entry.hostName;
        const SetAsideOfMerge merge { aside, folder, ReadMovedOver(MovedOverRecordOf(aside)) };
        whole = PutBackSetAside(aside, 0, merge, result) && whole;
      }
    if (!whole) result.kept.emplace_back(staging);
    return whole;
  };
  for (fs::path& removed :
       platform::RemoveAbandonedFolders(folder, NamePrefix(kStagingTag), host_files::kMaxTreeDepth, putBack))
    result.removed.emplace_back(std::move(removed));
  // What stopped or killed runs left of staging folders they no longer needed.
  for (fs::path& discarded :
       platform::RemoveAbandonedFolders(folder, NamePrefix(kDiscardedTag), host_files::kMaxTreeDepth))
    result.removed.emplace_back(std::move(discarded));
  return result;
}

namespace {

bool WriteOutBelow(const fs::path& folder, int depth, const std::function<bool()>& stopWhen) {
  if (depth > host_files::kMaxTreeDepth || (stopWhen && stopWhen())) return false;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    const fs::path path = folder / entry.hostName;
    if (entry.kind == platform::FolderEntryKind::Folder) {
      if (!WriteOutBelow(path, depth + 1, stopWhen)) return false;
    } else if (entry.kind == platform::FolderEntryKind::File) {
      const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (file.Valid()) ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
  }
  return true;
}

}  // namespace

void StartWritingOut(const platform::HostPath& folder, const std::function<bool()>& stopWhen) {
  WriteOutBelow(folder.Path(), 0, stopWhen);
}

MergeOutcome MergeFolderInto(const platform::HostPath& from, const platform::HostPath& into,
                             const std::function<void()>& eachStep) {
  std::vector<Move> moves;
  if (!PlanMerge(from.Path(), into.Path(), 0, moves, eachStep)) return {};
  const std::optional<fs::path> aside = MakeAsideFolder(from.Path());
  if (!aside) return {};
  MergeJournal journal(*aside, into.Path());
  if (!journal.NoteMovesOver(moves)) return {};
  for (const Move& move : moves) {
    if (eachStep) eachStep();
    if (!journal.Make(move)) return { false, journal.Undo() };
  }
  return { true, {} };
}

}  // namespace installer
