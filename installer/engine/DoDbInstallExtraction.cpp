// The extraction step: every database's archive resource written to this run's
// extraction folder, with progress.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "installer/engine/ProgressFigures.h"
#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/HostFiles.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/Numbers.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/TestPausePoints.h"

namespace installer {

using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// Names the archive after the database's target name with its extension changed to .7z. A record
// with no target name gets a name from its position instead, so the third record becomes DB3.7z.
UnicodeString ArchiveFileName(const TDatabaseEmbedded& record, int position) {
  if (record.targetName.empty()) return u"DB" + IntToStr(position) + u".7z";
  return ChangeFileExt(record.targetName, u".7z");
}

// Gives -1 when there is no host path, when lstat fails, or when the entry is not a regular file.
// Because lstat does not follow links, a symbolic link also gives -1. No positive resource size
// ever matches -1.
int64_t FileSize(const std::optional<platform::HostPath>& path) {
  struct stat info {};
  if (!path || lstat(path->CString(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return int64_t(info.st_size);
}

}  // namespace

// Adds up the embedded resource sizes of every record, skipping missing or empty resources (size 0
// or less). The sum saturates instead of overflowing.
int64_t TDoDbInstallThings::TotalArchiveSize() {
  int64_t total = 0;
  for (const auto& [type, records] : m_databasesByType)
    for (const TDatabaseEmbedded& record : records) {
      const int64_t size = m_fileOp->GetResourceSize(record.fullResourceName);
      if (size > 0) total = platform::SaturatingAdd(total, size);
    }
  return total;
}

bool TDoDbInstallThings::ExtractArchives(ProgressBar* mainBar, ProgressBar* subBar, TextDisplay* activityText) {
  const UnicodeString folder = ExcludeTrailingPathDelimiter(m_fileOp->GetExtractionTempDir());
  const auto hostFolder = m_fileOp->ExtractionTempDirOnHost();
  m_failureReason.clear();
  // A folder that maps to no drive fails here, before any attempt to create it.
  if (!hostFolder) {
    LogFailure(u"Couldn't create the dir: " + folder + u": it is on no drive", UserText(301, { folder }));
    return false;
  }
  if (!m_fileOp->MakeExtractionTempDir()) {
    // errno is read at once, before the logging calls can overwrite it.
    const int error = errno;
    LogFailure(u"Couldn't create the dir: " + folder + u": " + ErrnoText(error),
               UserText(301, { folder }) + ErrnoSentence(error));
    return false;
  }
  platform::PauseAtTestPoint("extraction-start");

  // Sets the main bar and the shared progress to the same total, so both advance in the same
  // units.
  const int64_t total = ExtractionStepTotal(TotalArchiveSize());
  m_fileOp->SetSharedProgressTotals(total, 0, activityText ? activityText->Text() : UnicodeString());
  // The bars are set up only when both are given. A single bar is left untouched.
  const bool bars = mainBar && subBar;
  if (bars) {
    mainBar->SetMin(0);
    mainBar->SetMax(float(total));
    mainBar->SetValue(0);
    subBar->SetMin(0);
    subBar->SetMax(100);
    subBar->SetValue(0);
    // Lets the host redraw the reset bars before the long extraction starts.
    m_fileOp->Host().ProcessMessages();
  }

  int position = 1;
  for (auto& [type, records] : m_databasesByType)
    for (TDatabaseEmbedded& record : records) {
      // A stop is checked before each database. Archives already written stay in the folder.
      if (StopAsked()) return false;
      LogInstall(u"Extracting the archive for database: " + record.baza);
      // One invalid record ends the whole step rather than being skipped.
      if (!IsValidDatabaseRecord(record)) {
        LogFailure(u"The database (" + record.baza + u") is not read correctly",
                   UserText(303, { DatabaseDisplayName(record) }));
        return false;
      }
      const UnicodeString name = ArchiveFileName(record, position);
      // This may be empty. ExtractOneArchive then writes through the Windows-style path and skips
      // the size check's host form.
      const auto hostArchive = platform::DriveMap::ResolveBelow(*hostFolder, name);
      if (!ExtractOneArchive(record, folder + u"\\" + name, hostArchive, mainBar, subBar, activityText)) return false;
      LogInstall(u"The " + record.baza + u" database archive extracted");
      // Each failure returns at once, so position counts only records that got this far.
      ++position;
    }
  return true;
}

// False, with a log line, when the folder is there and cannot go.
bool TDoDbInstallThings::RemoveExtractionFolder(const UnicodeString& folder) {
  if (m_fileOp->RemoveExtractionTempDir()) return true;
  // errno is captured before LogFailure runs.
  const int error = errno;
  LogFailure(u"Couldn't delete the dir: " + folder + u": " + ErrnoText(error),
             UserText(302, { folder }) + ErrnoSentence(error));
  return false;
}

bool TDoDbInstallThings::ExtractOneArchive(TDatabaseEmbedded& record, const UnicodeString& archive,
                                           const std::optional<platform::HostPath>& hostArchive, ProgressBar* mainBar,
                                           ProgressBar* subBar, TextDisplay* activityText) {
  const UnicodeString caption = FormatText(GeneralMod->TextById(244), { DatabaseDisplayName(record) });
  m_fileOp->ReportSharedProgress(0, caption, false);
  if (activityText) activityText->SetText(caption);
  m_fileOp->Host().ProcessMessages();
  // The host path is preferred; the text path is used only when no host path resolved.
  const bool written = hostArchive
                           ? m_fileOp->ExtractResourceToFile(record.fullResourceName, *hostArchive, mainBar, subBar)
                           : m_fileOp->ExtractResourceToFile(record.fullResourceName, archive, mainBar, subBar);
  m_fileOp->Host().ProcessMessages();
  // The resource size is read again so the written file can be compared with it.
  const int64_t size = m_fileOp->GetResourceSize(record.fullResourceName);
  // An archive that is missing or shorter than its resource is never handed on.
  if (!written || size <= 0 || FileSize(hostArchive) != size) {
    // Clearing these makes the install step reject this database as not extracted.
    record.archivePath.clear();
    record.hostArchive.reset();
    record.archiveSize = 0;
    // A stop cuts the copy short on purpose; the log says that instead.
    if (!StopAsked()) {
      // The reason goes with the line: a full disk is then told from a damaged program.
      const UnicodeString reason = !written ? m_fileOp->ResourceFailureReason()
                                            : UnicodeString(u"the written archive is not the size of its resource");
      const UnicodeString name = DatabaseDisplayName(record);
      const UnicodeString folder = ExcludeTrailingPathDelimiter(ExtractFilePath(archive));
      // Only a system error is told in the system's words; a reason of the program's own is the log's.
      const int error = m_fileOp->ResourceFailureError();
      const UnicodeString cause = error != 0 ? ErrnoSentence(error) : CauseSentence(m_fileOp->ResourceFailureCause());
      // The short message (303) is used when the file was written but has the wrong size, or when
      // the resource has no size. The message naming the folder and cause (304) is used when the
      // write failed on a resource with a size, such as a 1000-byte resource that would not fit on
      // the disk.
      LogFailure(u"The " + record.baza + u" database archive could not be extracted" +
                     (reason.empty() ? UnicodeString() : u": " + reason),
                 written || size <= 0 ? UserText(303, { name }) : UserText(304, { name, folder }) + cause);
    }
    return false;
  }
  // On success the record carries both path forms and the size on to the install step.
  record.archivePath = archive;
  record.hostArchive = hostArchive;
  record.archiveSize = size;
  return true;
}

}  // namespace installer
