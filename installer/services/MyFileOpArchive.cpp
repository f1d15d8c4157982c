// Unpacking one database archive with progress on two bars and in the shared
// progress channel.

#include <cmath>

#include "installer/services/MyFileOp.h"
#include "installer/services/TextHelpers.h"
#include "installer/services/archive/ArcEntry.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcProgress.h"
#include "installer/services/archive/ArchiveLibrary.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/TestPausePoints.h"

namespace installer {

namespace {

namespace fs = std::filesystem;

// What the user is told of an archive error: the system's error behind it
// (a full disk, a refused write), however the library passed it on; else a
// missing library, or a damaged archive for the archive's own data.
FailureCause CauseOfArchiveError(const archive::EArcError& error) {
  if (const int systemError = error.SystemError()) return CauseOfErrno(systemError);
  switch (error.Category()) {
    case archive::EArcErrorCategory::Library: return FailureCause::ArchiveLibrary;
    case archive::EArcErrorCategory::LibraryResult:
      return error.Code() == archive::E_OUTOFMEMORY ? FailureCause::Other : FailureCause::DamagedArchive;
    case archive::EArcErrorCategory::Entry:
      return error.Code() == archive::kOutcomeFileFailed || error.Code() == archive::kOutcomeCancelled
                 ? FailureCause::Other
                 : FailureCause::DamagedArchive;
    default: return FailureCause::Other;
  }
}

bool IsRegularFile(const std::optional<platform::HostPath>& path) {
  std::error_code error;
  return path && fs::is_regular_file(path->Path(), error);
}

}  // namespace

platform::UnicodeString MyFileOp::ArchiveLibraryPath() const {
  const UnicodeString folder = shellOps ? Trim(platform::Utf8ToUtf16Lenient(shellOps->systemDir)) : UnicodeString();
  return folder.empty() ? UnicodeString() : IncludeTrailingPathDelimiter(folder) + u"7z.dll";
}

std::optional<platform::HostPath> MyFileOp::ArchiveLibraryOnHost() const {
  if (ArchiveLibraryPath().empty()) return std::nullopt;
  const auto& folder = shellOps->systemFolder.host;
  return folder ? platform::DriveMap::ResolveBelow(*folder, u"7z.dll") : std::nullopt;
}

std::optional<platform::HostPath> MyFileOp::LoadablePrivateArchiveLibrary() const {
  const auto library = ArchiveLibraryOnHost();
  if (!library) return std::nullopt;
  const fs::path& file = library->Path();
  // Comparing the whole library is worth doing once per file.
  const int64_t readFrom = platform::FileSystemClockNow();
  const std::optional<platform::FileStamp> stamp = platform::StampOf(file);
  if (stamp && m_judgedLibrary && m_judgedLibrary->file == file && m_judgedLibrary->stamp == *stamp)
    return m_judgedLibrary->loadable ? library : std::nullopt;
  const std::span<const uint8_t> carried = m_host.Resource(u"LIB7Z");
  const bool carriedCopy = carried.empty() || platform::FileHoldsBytes(file, carried);
  const bool loadable = carriedCopy && archive::TArchiveLibrary::IsUsableFile(file);
  // A file changed while, or in the same tick of the clock as, it was read
  // could change again without a new stamp: its answer is not kept.
  const bool settled = stamp && stamp->changed < readFrom && platform::StampOf(file) == stamp;
  if (settled) m_judgedLibrary = JudgedLibrary { file, *stamp, loadable };
  else m_judgedLibrary.reset();
  return loadable ? library : std::nullopt;
}

bool MyFileOp::Extract7zArchive(const UnicodeString& archive, const UnicodeString& targetFolder, ProgressBar* overall,
                                ProgressBar* item) {
  return ExtractArchiveInto(archive, OnHost(ParsedWindowsPath(archive)), OnHost(ParsedWindowsPath(targetFolder)),
                            overall, item) == ExtractOutcome::Done;
}

ExtractOutcome MyFileOp::Extract7zArchive(const UnicodeString& archive, const platform::HostPath& hostArchive,
                                          const platform::HostPath& targetFolder, ProgressBar* overall,
                                          ProgressBar* item) {
  return ExtractArchiveInto(archive, hostArchive, targetFolder, overall, item);
}

ExtractOutcome MyFileOp::ExtractArchiveInto(const UnicodeString& archive,
                                            const std::optional<platform::HostPath>& hostArchive,
                                            const std::optional<platform::HostPath>& hostTarget, ProgressBar* overall,
                                            ProgressBar* item) {
  m_archiveFailure.clear();
  m_archiveFailureCause = FailureCause::None;
  if (!IsRegularFile(hostArchive)) {
    m_host.DiagnosticLog().Add(u"Archiwum nie istnieje: " + archive);
    m_archiveFailure = u"the archive is missing";
    m_archiveFailureCause = FailureCause::Other;
    return ExtractOutcome::Failed;
  }
  ExtractOutcome outcome = ExtractOutcome::Failed;
  try {
    if (!hostTarget) throw platform::Exception("the target folder has no place on this machine");
    // The private copy is looked at only while no library is loaded: once one is, it stays.
    if (!archive::ArchiveLibrary().IsArchiveLibraryLoaded())
      if (const auto libraryFile = LoadablePrivateArchiveLibrary())
        archive::ArchiveLibrary().PreferFile(libraryFile->Path());
    archive::TArc7zDecompressArchive unpacker(hostArchive->Path());
    // The run's stop cancels the unpacking at the library's next call back,
    // from any of its threads. Without it a Cancel answered Yes, or a signal,
    // would wait for the whole archive to come out (minutes for a large
    // catalogue) before the program could end.
    unpacker.SetStopQuery([this] { return m_host.StopRequested(); });
    m_host.ProcessMessages();
    unpacker.SetPasswordText(ArchivePassword());
    unpacker.ReadEntryList();
    m_host.ProcessMessages();
    BeginExtractProgress(unpacker, overall, item);
    unpacker.SetEntryExtractHandler([this](int32_t index) { return OnArchiveExtract(index); });
    unpacker.SetProgressHandler([this](int64_t value, int64_t maxValue) { OnArchiveProgress(value, maxValue); });
    unpacker.ExtractEverything(hostTarget->Path(), true);
    UpdateExtractProgress(true);
    outcome = ExtractOutcome::Done;
  } catch (const archive::EArcCompressionCancelled& error) {
    // A cancel the run's stop asked for is no failure: the archive is not to blame.
    if (m_host.StopRequested()) {
      m_host.DiagnosticLog().Add(u"Archive extraction stopped: " + archive);
      outcome = ExtractOutcome::Stopped;
    } else {
      NoteArchiveFailure(archive, error);
    }
  } catch (const std::exception& error) {
    NoteArchiveFailure(archive, error);
  }
  m_host.ProcessMessages();
  EndExtractProgress();
  return outcome;
}

void MyFileOp::NoteArchiveFailure(const UnicodeString& archive, const std::exception& error) {
  // Messages of the bridge name entries and codes, never the password.
  m_archiveFailure = platform::Utf8ToUtf16Lenient(error.what());
  const auto* archiveError = dynamic_cast<const archive::EArcError*>(&error);
  m_archiveFailureCause = archiveError ? CauseOfArchiveError(*archiveError) : FailureCause::Other;
  m_host.DiagnosticLog().Add(u"Archive extraction failed: " + archive + u": " + m_archiveFailure);
}

void MyFileOp::BeginExtractProgress(const archive::TArc7zDecompressArchive& unpacker, ProgressBar* overall,
                                    ProgressBar* item) {
  itemBar = item;
  overallBar = overall;
  if (itemBar) {
    itemBar->SetMin(0);
    itemBar->SetMax(1.0f);
    itemBar->SetValue(0);
  }
  overallStart = overallBar ? int64_t(std::trunc(double(overallBar->Value()))) : 0;
  itemCount = unpacker.EntryCount();
  totalBytes = 0;
  for (int32_t i = 0; i < itemCount; ++i) totalBytes += std::max<int64_t>(0, unpacker.EntryAt(i).UnpackedSize());
  currentItem = 0;
  doneBytes = 0;
  extractCallCounter = 0;
  progressCallCounter = 0;
}

void MyFileOp::EndExtractProgress() {
  itemBar = nullptr;
  overallBar = nullptr;
  itemCount = 0;
  totalBytes = 0;
  overallStart = 0;
  currentItem = 0;
  doneBytes = 0;
}

bool MyFileOp::OnArchiveExtract(int32_t entryIndex) {
  currentItem = entryIndex;
  extractCallCounter = extractCallCounter < 6 ? extractCallCounter + 1 : 0;
  if (extractCallCounter == 0) UpdateExtractProgress();
  platform::PauseAtTestPoint("install");
  // An existing file is replaced only once its entry was written whole.
  return true;
}

void MyFileOp::OnArchiveProgress(int64_t value, int64_t) {
  doneBytes = value;
  progressCallCounter = progressCallCounter < 2 ? progressCallCounter + 1 : 0;
  if (progressCallCounter == 0) UpdateExtractProgress();
}

void MyFileOp::UpdateExtractProgress(bool complete) {
  const double fraction = archive::ExtractedFraction(currentItem, itemCount, doneBytes, totalBytes, complete);
  if (itemBar) {
    itemBar->SetValue(float(fraction));
    if (overallBar) overallBar->SetValue(float(double(totalBytes) * double(itemBar->Value()) + double(overallStart)));
  }
  ReportSharedProgress(int64_t(std::floor(double(totalBytes) * fraction)), u"", false);
  m_host.ProcessMessages();
}

}  // namespace installer
