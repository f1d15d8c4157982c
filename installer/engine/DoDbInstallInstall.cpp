// The install step: every database's archive unpacked into the folder its type
// prescribes inside the target, with progress.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "installer/engine/ProgressFigures.h"
#include "installer/engine/StagedUnpack.h"
#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/FailureCause.h"
#include "installer/services/HostFiles.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/Numbers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/TestPausePoints.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// The legacy layout of types 4 to 6 replaces a folder named after the resource wholesale.
bool ReplacesWholeFolder(const TDatabaseEmbedded& record, bool legacy) {
  return legacy && record.type >= 4 && record.type <= 6 && record.baza.empty();
}

}  // namespace

int64_t TDoDbInstallThings::TotalTargetSize() const {
  int64_t total = 0;
  for (const auto& [type, records] : m_databasesByType)
    for (const TDatabaseEmbedded& record : records)
      if (IsValidDatabaseRecord(record)) total = platform::SaturatingAdd(total, record.targetSize);
  return total;
}

UnicodeString TDoDbInstallThings::InstallFolderOf(const TDatabaseEmbedded& record, const UnicodeString& targetDir,
                                                  bool legacy) const {
  const UnicodeString folder = GeneralMod->DatabaseTargetDir(targetDir, record.type);
  if (folder.empty()) return {};
  switch (record.type) {
    case 0: return folder;
    case 1:
    case 2:
    case 3: return folder + record.targetName + u"\\";
    case 4:
    case 5:
    case 6:
      if (!legacy) return folder;
      return folder + (record.baza.empty() ? record.fullResourceName : record.baza);
    default: return {};
  }
}

bool TDoDbInstallThings::InstallDatabases(const UnicodeString& targetDir, ProgressBar* mainBar, ProgressBar* subBar,
                                          TextDisplay* activityText, bool legacy) {
  const TCadAppInstalled target(0, targetDir);
  return InstallDatabases(target, m_fileOp->OnHost(target.path), mainBar, subBar, activityText, legacy);
}

bool TDoDbInstallThings::InstallDatabases(const TCadAppInstalled& target,
                                          const std::optional<platform::HostPath>& hostTarget, ProgressBar* mainBar,
                                          ProgressBar* subBar, TextDisplay* activityText, bool legacy) {
  const UnicodeString& targetDir = target.folder;
  if (!target.HasValidFolder()) {
    LogFailure(u"The target folder is not valid: " + targetDir, UserText(300, { targetDir }));
    return false;
  }
  const UnicodeString temp = ExcludeTrailingPathDelimiter(m_fileOp->GetExtractionTempDir());
  const int64_t max = InstallStepMax(TotalTargetSize());
  const int64_t start = InstallStepStart(max);
  const bool bars = mainBar && subBar;
  if (bars) {
    mainBar->SetMin(0);
    mainBar->SetMax(float(max));
    mainBar->SetValue(float(start));
    subBar->SetMin(0);
    subBar->SetMax(100);
    subBar->SetValue(0);
    m_fileOp->Host().ProcessMessages();
  }
  m_fileOp->SetSharedProgressTotals(max, start, u"");

  bool everyDatabaseInstalled = true;
  for (auto& [type, records] : m_databasesByType)
    for (TDatabaseEmbedded& record : records) {
      if (StopAsked()) {
        RemoveExtractionFolder(temp);
        return false;
      }
      LogInstall(u"Installing the database: " + record.baza);
      if (!IsValidDatabaseRecord(record) || record.archivePath.empty() || !record.hostArchive) {
        LogFailure(u"The database (" + record.baza + u") is not extracted correctly",
                   UserText(303, { DatabaseDisplayName(record) }));
        return false;
      }
      const UnicodeString folder = InstallFolderOf(record, targetDir, legacy);
      const std::optional<DatabaseFolders> folders = FoldersOf(record, folder, target, hostTarget, legacy);
      if (!folders) {
        LogFailure(u"Couldn't create the dir: " + ExcludeTrailingPathDelimiter(folder),
                   UserText(301, { ExcludeTrailingPathDelimiter(folder) }));
        return false;
      }
      const UnicodeString caption = FormatText(GeneralMod->TextById(152), { DatabaseDisplayName(record) });
      if (activityText) activityText->SetText(caption);
      m_fileOp->ReportSharedProgress(0, caption, false);
      m_fileOp->Host().ProcessMessages();
      const float before = mainBar ? mainBar->Value() : 0;
      const bool materials = record.type == kMaterialsDatabase && !legacy;
      const std::vector<platform::HostPath> inisBefore =
          materials ? m_fileOp->FindFiles(folders->host, u"*.ini") : std::vector<platform::HostPath>();
      const UnpackEnd unpacked = UnpackIntoPlace(record, *folders, legacy, mainBar, subBar);
      // Stopped before its files moved: this database and the rest stay out.
      if (unpacked.stopped) break;
      if (const std::optional<Failure>& failure = unpacked.failure) {
        if (StopAsked()) break;
        LogFailure(u"The database (" + record.baza + u") was not installed: " + failure->log, failure->reason);
        everyDatabaseInstalled = false;
        continue;
      }
      record.targetFolder = folder;
      record.parsedTargetFolder = folders->parsed;
      record.hostTargetFolder = folders->host;
      if (bars) {
        mainBar->SetValue(float(double(record.targetSize) + double(before)));
        subBar->SetValue(subBar->Max());
        m_fileOp->Host().ProcessMessages();
      }
      m_fileOp->ReportSharedProgress(record.targetSize, u"", true);
      LogInstall(u"The " + record.baza + u" database installed");
      TidyMaterials(record, *folders, legacy, inisBefore);
    }
  if (StopAsked()) everyDatabaseInstalled = false;

  return RemoveExtractionFolder(temp) && everyDatabaseInstalled;
}

// Where the staging folder of a database goes: the folder it goes into (for a
// folder replaced wholesale, the folder that holds it) or its nearest existing
// parent. Missing folders are made only once the whole archive came out, so
// that a run killed before leaves nothing visible behind.
auto TDoDbInstallThings::FoldersOf(const TDatabaseEmbedded& record, const UnicodeString& folder,
                                   const TCadAppInstalled& target, const std::optional<platform::HostPath>& hostTarget,
                                   bool legacy) -> std::optional<DatabaseFolders> {
  // Every database folder lies below the target (the configuration names it
  // there): only the names the configuration adds are taken apart, once, for
  // both forms.
  const UnicodeString targetText = IncludeTrailingPathDelimiter(target.folder);
  if (folder.empty() || !target.path || !hostTarget || !folder.starts_with(targetText)) return std::nullopt;
  const auto names = platform::ParseRelativeWindowsPath(std::u16string_view(folder).substr(targetText.size()));
  if (!names) return std::nullopt;
  const platform::HostPath host = platform::DriveMap::ResolveNamesBelow(*hostTarget, *names);
  const auto stagingParent = NearestExistingFolder(ReplacesWholeFolder(record, legacy) ? host.Parent() : host);
  if (!stagingParent) return std::nullopt;
  return DatabaseFolders { folder, target.path->Below(*names), host, *stagingParent,
                           PlacesOfAbandonedStaging(*stagingParent, *hostTarget) };
}

// Unpacks one archive through a staging folder and moves its files into place
// only when all of it came out. Nothing on success, else why not; a failure
// leaves the target as it was.
auto TDoDbInstallThings::UnpackIntoPlace(const TDatabaseEmbedded& record, const DatabaseFolders& folders, bool legacy,
                                         ProgressBar* mainBar, ProgressBar* subBar) -> UnpackEnd {
  for (const platform::HostPath& place : folders.abandonedStagingPlaces) RemoveAbandonedStagingFolders(place);
  StagingFolder staging(folders.stagingParent);
  if (!staging.Made()) {
    const int error = errno;
    const UnicodeString shortFolder = ExcludeTrailingPathDelimiter(folders.windows);
    // The staging folder lies beside the target's files, so whatever keeps it
    // from being made (a full, read-only or denied disk, or any other error)
    // keeps the files from their place; the user never asked for a temporary folder.
    return Failure { u"no staging folder could be made in " + shortFolder + u": " + ErrnoText(error),
                     UserText(308, { DatabaseDisplayName(record), shortFolder }) + ErrnoSentence(error) };
  }
  UnpackEnd unpacked = UnpackThrough(staging, record, folders, legacy, mainBar, subBar);
  // A stopped run ends within a second, and a kill at any moment leaves no
  // more than a later run clears: the staging folder takes a discarded name
  // (one rename), the quick removals follow, and what the folder holds goes
  // last, while time allows. A stop that comes while the folder is deleted
  // is met there alike.
  RemoveStagingNow(staging);
  if (m_fileOp->Host().StopRequested()) {
    staging.Discard();  // again, where the first rename was refused
    StopSeen();
    platform::PauseAtTestPoint("discarding");
    staging.Remove(
        std::min(std::chrono::steady_clock::now() + kStoppedRunDeleteTime, m_stopSeenAt + kStoppedRunDeleteUntil));
  }
  return unpacked;
}

// The unpacking into the staging folder and the move into place.
auto TDoDbInstallThings::UnpackThrough(StagingFolder& staging, const TDatabaseEmbedded& record,
                                       const DatabaseFolders& folders, bool legacy, ProgressBar* mainBar,
                                       ProgressBar* subBar) -> UnpackEnd {
  const UnicodeString shortFolder = ExcludeTrailingPathDelimiter(folders.windows);
  const UnicodeString name = DatabaseDisplayName(record);
  // Built where the step failed, so that they name the system's cause.
  const auto notMade = [&] {
    const int error = errno;
    return Failure { u"its folder could not be made: " + ErrnoText(error),
                     UserText(301, { shortFolder }) + ErrnoSentence(error) };
  };
  const auto notMoved = [&] {
    const int error = errno;
    return Failure { u"its files could not be moved into " + shortFolder + u": " + ErrnoText(error),
                     UserText(308, { name, shortFolder }) + ErrnoSentence(error) };
  };
  const platform::HostPath& hostFolder = folders.host;
  const bool replaceWhole = ReplacesWholeFolder(record, legacy);
  const UnicodeString notUnpacked = UserText(305, { name, shortFolder });
  try {
    switch (m_fileOp->Extract7zArchive(record.archivePath, *record.hostArchive, staging.Folder(), mainBar, subBar)) {
      case ExtractOutcome::Done: break;
      case ExtractOutcome::Stopped: return UnpackEnd::Stopped();
      case ExtractOutcome::Failed:
        return Failure { u"its archive could not be unpacked: " + m_fileOp->ArchiveFailureReason(),
                         notUnpacked + CauseSentence(m_fileOp->ArchiveFailureCause()) };
    }
  } catch (const std::exception& error) {
    return Failure { platform::Utf8ToUtf16Lenient(error.what()), notUnpacked };
  }
  // A database whose folder is new takes the staging folder as it is, in one rename.
  const bool newFolder = !replaceWhole && host_files::KindOf(hostFolder.Path()) == host_files::EntryKind::Missing;
  // Files that will be renamed over others are written out while a stop still ends the step.
  if (!newFolder && !replaceWhole) StartWritingOut(staging.Folder(), [this] { return StopSeen(); });
  platform::PauseAtTestPoint("rename");
  // A stop is honoured up to here; once the files move, the move and the
  // fix-ups finish first, so the target is never left half done (a stop seen
  // during the move takes the run's quick working files away at once).
  if (StopAsked()) return UnpackEnd::Stopped();
  CreatedFolders created;
  if (!created.Create(hostFolder.Parent())) return notMade();
  if (newFolder) {
    if (!staging.MoveTo(hostFolder)) return notMoved();
  } else if (replaceWhole) {
    if (std::optional<Failure> failure = ReplaceFolder(staging, hostFolder, shortFolder)) return std::move(*failure);
  } else if (const MergeOutcome merge = MergeFolderInto(staging.Folder(), hostFolder, [this] { StopSeen(); });
             !merge.merged) {
    const Failure failure = notMoved();
    LogNotPutBack(merge.notPutBack);
    return failure;
  }
  created.Keep();
  platform::PauseAtTestPoint("moved");
  return {};
}

// The new folder takes the old one's place in one step where the file system
// can swap them, so that its name is never missing; elsewhere the old folder
// goes aside first, into a staging folder of its own from which a later run
// puts it back should this one be killed, and comes back at once if the new
// one cannot take its place.
auto TDoDbInstallThings::ReplaceFolder(StagingFolder& staging, const platform::HostPath& hostFolder,
                                       const UnicodeString& shortFolder) -> std::optional<Failure> {
  const auto notReplaced = [&](int error) {
    return Failure { u"its folder could not be replaced: " + ErrnoText(error),
                     UserText(309, { shortFolder }) + ErrnoSentence(error) };
  };
  const bool exists = host_files::KindOf(hostFolder.Path()) != host_files::EntryKind::Missing;
  if (exists && staging.ExchangeWith(hostFolder)) return std::nullopt;  // the old folder goes with the staging folder
  if (exists && errno != EINVAL) return notReplaced(errno);
  StagingFolder holder(hostFolder.Parent());
  std::optional<platform::HostPath> aside;
  if (exists && !(aside = holder.SetAside(hostFolder))) return notReplaced(errno);
  if (!staging.MoveTo(hostFolder)) {
    const int error = errno;
    if (aside && !platform::RenameNoReplace(aside->Path(), hostFolder.Path())) {
      holder.Keep();
      const UnicodeString kept = m_fileOp->Host().Drives().TextOf(*aside);
      return Failure { u"its folder could not be replaced; the old one is kept as " + kept,
                       UserText(310, { shortFolder, kept }) + ErrnoSentence(error) };
    }
    return notReplaced(error);
  }
  // The old folder goes with its holder, at once: the holder's name is hidden,
  // so what of it cannot be removed is named here.
  RemoveStagingNow(holder);
  return std::nullopt;
}

void TDoDbInstallThings::RemoveStagingNow(StagingFolder& staging) {
  const FileOpHost& host = m_fileOp->Host();
  staging.Discard();  // first, so that what is left is named as it stays
  const platform::HostPath folder = staging.Folder();
  if (host.StopRequested() ||
      staging.Remove(std::chrono::steady_clock::time_point::max(), [&host] { return host.StopRequested(); }) ||
      host.StopRequested())
    return;
  LogInstall(u"Couldn't remove the staging folder " + host.Drives().TextOf(folder) + u" whole: " + ErrnoText(errno) +
             u"; a later run removes what is left");
}

void TDoDbInstallThings::LogNotPutBack(const std::vector<NotPutBack>& entries) {
  const platform::DriveMap& drives = m_fileOp->Host().Drives();
  for (const NotPutBack& entry : entries) {
    UnicodeString line =
        u"Couldn't undo the move of " + drives.TextOf(entry.entry) + u": " + platform::Utf8ToUtf16Lenient(entry.reason);
    if (entry.keptAs) line += u"; the replaced one is kept as " + drives.TextOf(*entry.keptAs);
    LogInstall(line);
  }
}

void TDoDbInstallThings::RemoveAbandonedStagingFolders(const platform::HostPath& folder) {
  const AbandonedStaging abandoned = RemoveAbandonedStagingFoldersIn(folder);
  const platform::DriveMap& drives = m_fileOp->Host().Drives();
  for (const platform::HostPath& entry : abandoned.putBack)
    LogInstall(u"Put back " + drives.TextOf(entry) + u", which an ended run had set aside");
  for (const KeptSetAside& entry : abandoned.keptEntries)
    LogInstall(u"Kept " + drives.TextOf(entry.copy) + u", which an ended run had set aside from " +
               drives.TextOf(entry.name) + u": " + platform::Utf8ToUtf16Lenient(entry.reason));
  for (const platform::HostPath& kept : abandoned.kept)
    LogInstall(u"Kept the staging folder of an ended run, whose replaced files could not all be put back: " +
               drives.TextOf(kept));
  for (const platform::HostPath& removed : abandoned.removed)
    LogInstall(u"Removed the staging folder of an ended run: " + drives.TextOf(removed));
}

void TDoDbInstallThings::TidyMaterials(const TDatabaseEmbedded& record, const DatabaseFolders& folders, bool legacy,
                                       const std::vector<platform::HostPath>& inisBefore) {
  if (record.type != kMaterialsDatabase) return;
  const UnicodeString notWhole = u"The database (" + record.baza + u") was not tidied up whole: ";
  try {
    if (!legacy) {
      KeepOnlyOldMaterialsInis(folders.host, inisBefore, notWhole);
      return;
    }
    // The database is in place; its pictures that did not move stay in their subfolders.
    if (const int notMoved = m_fileOp->NormalizeDatabaseFolder(folders.windows))
      LogInstall(notWhole + IntToStr(notMoved) +
                 u" of its pictures could not be moved into its folder and stay in their subfolders (the first, " +
                 m_fileOp->NormalizeFailureReason() + u")");
    for (const UnicodeString& problem : m_fileOp->NormalizeProblems()) LogInstall(notWhole + problem);
  } catch (const std::exception& error) {
    LogInstall(u"The database (" + record.baza + u") could not be tidied up: " +
               platform::Utf8ToUtf16Lenient(error.what()));
  }
}

// Description files that a Materials archive adds beside the ones already there go again.
void TDoDbInstallThings::KeepOnlyOldMaterialsInis(const platform::HostPath& folder,
                                                  const std::vector<platform::HostPath>& before,
                                                  const UnicodeString& notWhole) {
  const std::vector<platform::HostPath> after = m_fileOp->FindFiles(folder, u"*.ini");
  if (after.size() == before.size()) return;
  for (const platform::HostPath& path : after)
    if (std::find(before.begin(), before.end(), path) == before.end() && !platform::RemoveFile(path.Path()))
      LogInstall(notWhole + u"Couldn't delete " + m_fileOp->Host().Drives().TextOf(path) +
                 u", a description file its archive added: " + ErrnoText(errno));
}

}  // namespace installer
