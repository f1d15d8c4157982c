/*
 * Drives one 7z archive through the library's IInArchive: opening it, listing its entries and
 * extracting them all below a destination folder. EnsureOpen gathers the bytes on the caller's
 * thread, either the single file or volumes found through numbered names and handlers, then
 * creates the library object and opens it. ReadEntryList builds one item per entry.
 * ExtractEverything asks the library to extract every index, and PrepareEntryTarget and
 * FinishEntry then handle each entry, possibly on the library's threads. Reports and handler
 * decisions that arise on other threads wait until CatchUp delivers them on the caller's thread.
 */
#include "installer/services/archive/TArc7zDecompressArchive.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <span>

#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcExtractCallback.h"
#include "installer/services/archive/ArcFileUtils.h"
#include "installer/services/archive/ArcInStream.h"
#include "installer/services/archive/ArcOpenCallback.h"
#include "installer/services/archive/ArcOutStream.h"
#include "installer/services/archive/ArcPaths.h"
#include "installer/services/archive/ArcTargetFiles.h"

namespace installer::archive {

namespace {

// How far into the file the library looks for the start of an archive.
constexpr uint64_t kMaxStartSearch = 4194304;
// More volumes than any archive has: a handler that always answers ends here.
constexpr int32_t kMaxVolumes = 100000;

std::string RegistryForm(const GUID& id) {
  char text[40];
  // 32 hex digits, four hyphens and two braces make 38 characters, which fit in 40 with the
  // terminator.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

}  // namespace

// The archive file is listed as volume 0 with no stream yet, so it is opened only when first asked
// for.
TArc7zDecompressArchive::TArc7zDecompressArchive(const std::filesystem::path& archiveFile, TArchiveLibrary& library)
    : m_library(library),
      m_file(std::make_shared<TArcArchiveFile>(archiveFile)),
      m_volumes { TArcCompressionVolume { nullptr, archiveFile, 0, false } },
      m_numberedVolumes(IsFirstNumberedVolume(archiveFile)) {}

TArc7zDecompressArchive::~TArc7zDecompressArchive() {
  // The library lets go of the in-stream on Close, before its last release.
  if (m_inArchive) m_inArchive->Close();
  m_inArchive.Reset();
}

void TArc7zDecompressArchive::SetEntryExtractHandler(TEntryExtractHandler handler) {
  RefuseWhileExtracting();
  m_entryExtractHandler = std::move(handler);
}

void TArc7zDecompressArchive::SetProgressHandler(TProgressHandler handler) {
  RefuseWhileExtracting();
  m_progressHandler = std::move(handler);
}

void TArc7zDecompressArchive::SetRatioHandler(TRatioHandler handler) {
  RefuseWhileExtracting();
  m_ratioHandler = std::move(handler);
}

void TArc7zDecompressArchive::SetPasswordQueryHandler(TPasswordQueryHandler handler) {
  RefuseWhileExtracting();
  m_passwordQueryHandler = std::move(handler);
}

void TArc7zDecompressArchive::SetVolumeQueryHandler(TVolumeQueryHandler handler) {
  RefuseWhileExtracting();
  m_volumeQueryHandler = std::move(handler);
}

void TArc7zDecompressArchive::SetVolumeSizeQueryHandler(TVolumeSizeQueryHandler handler) {
  RefuseWhileExtracting();
  m_volumeSizeQueryHandler = std::move(handler);
}

void TArc7zDecompressArchive::SetStopQuery(TStopQuery query) {
  // The library's threads ask it while an extraction runs.
  RefuseWhileExtracting();
  m_stopQuery = std::move(query);
}

void TArc7zDecompressArchive::SetThreadCount(int32_t count) {
  RefuseWhileExtracting();
  m_threadCount = count;
}

void TArc7zDecompressArchive::RefuseWhileExtracting() const {
  // Every setter calls this, so a handler is never replaced while an extraction may call it.
  if (m_extracting)
    throw EArcCompressionError(EArcErrorCategory::Misuse, 0, "Operation is not supported while decompressing");
}

// The library object is created once; a failed creation resets the pointer, so the next call tries
// again.
void TArc7zDecompressArchive::AcquireInArchive() {
  if (m_inArchive) return;
  if (!m_library.LoadArchiveLibrary())
    throw EArcCompressionError(EArcErrorCategory::Library, 0, "Sevenzip: Failed to load 7z.dll");
  const HRESULT result = m_library.CreateObject(kSevenZipFormatClassId, IInArchive::Id, m_inArchive.ReceiveVoid());
  if (result != S_OK || !m_inArchive) {
    m_inArchive.Reset();
    throw EArcCompressionError(
        EArcErrorCategory::LibraryResult, result,
        "Sevenzip: Failed to get in archive interface for class " + RegistryForm(kSevenZipFormatClassId));
  }
}

void TArc7zDecompressArchive::ApplyLibraryProperties() {
  // With one thread or none the library keeps its default, and an object without ISetProperties is
  // left as it is.
  if (m_threadCount <= 1) return;
  const TComPtr<ISetProperties> setter = m_inArchive.Query<ISetProperties>();
  if (!setter) return;
  const OLECHAR* const names[] { L"MT" };
  PROPVARIANT value {};
  value.vt = VT_UI4;
  // A count of 4, for example, is passed as the "MT" property with the value 4.
  value.ulVal = uint32_t(m_threadCount);
  CheckLibraryResult(setter->SetProperties(names, &value, 1));
}

std::shared_ptr<platform::TStream> TArc7zDecompressArchive::VolumeStreamAt(int32_t index) {
  if (index < 0) return nullptr;
  const bool listed = size_t(index) < m_volumes.size();
  // Asking again for the current volume rewinds the stream already held, without asking the
  // handler or reopening.
  if (index == m_currentVolumeIndex) {
    if (!listed || !m_volumes[size_t(index)].stream) return nullptr;
    m_volumes[size_t(index)].stream->Seek(0, platform::SeekOrigin::Begin);
    return m_volumes[size_t(index)].stream;
  }
  auto formedName = [this](size_t at) {
    // Outside a numbered set an unlisted volume has no name, so only the handler can supply it.
    return m_numberedVolumes ? NumberedVolumeName(m_volumes[0].fileName, int32_t(at)) : std::filesystem::path();
  };
  TArcCompressionVolume volume =
      listed ? m_volumes[size_t(index)] : TArcCompressionVolume { nullptr, formedName(size_t(index)), 0, false };
  if (m_volumeQueryHandler) {
    const std::shared_ptr<platform::TStream> before = volume.stream;
    m_volumeQueryHandler(index, volume.fileName, volume.stream);
    // A stream supplied by the handler is not the named file opened by the archive.
    if (volume.stream != before) volume.streamIsFile = false;
  }
  if (!volume.stream && !volume.fileName.empty()) {
    volume.stream = OpenFileForAccess(volume.fileName, EArcFileAccess::ReadOnly);
    volume.streamIsFile = volume.stream != nullptr;
  }
  if (listed) {
    m_volumes[size_t(index)] = volume;
  } else if (volume.stream) {
    while (m_volumes.size() < size_t(index)) m_volumes.push_back({ nullptr, formedName(m_volumes.size()), 0, false });
    m_volumes.push_back(volume);
  }
  // The index is recorded even when no stream was found.
  m_currentVolumeIndex = index;
  return volume.stream;
}

int64_t TArc7zDecompressArchive::VolumeLimitAt(int32_t index) {
  const bool listed = index >= 0 && size_t(index) < m_volumes.size();
  int64_t limit = listed ? m_volumes[size_t(index)].sizeLimit : 0;
  // The handler may change the limit; a listed volume keeps the new value, and an unlisted index
  // gets 0 unless the handler sets one.
  if (m_volumeSizeQueryHandler) m_volumeSizeQueryHandler(index, limit);
  if (listed) m_volumes[size_t(index)].sizeLimit = limit;
  return limit;
}

std::shared_ptr<const TArcByteSource> TArc7zDecompressArchive::ArchiveBytes() {
  // A plain archive with no volume handler is read straight from its own file.
  if (!m_numberedVolumes && !m_volumeQueryHandler) return m_file;
  // The volumes are gathered here, on the caller's thread: the library's worker
  // threads later read a list that no longer changes.
  std::vector<TArcCompressionVolume> volumes;
  for (int32_t index = 0; index < kMaxVolumes; ++index) {
    std::shared_ptr<platform::TStream> stream = VolumeStreamAt(index);
    // The set ends at the first missing or empty volume, and at kMaxVolumes at the latest.
    if (!stream || stream->GetSize() <= 0) break;
    const int64_t limit = VolumeLimitAt(index);
    // This entry exists because VolumeStreamAt lists every index for which it returns a stream.
    const TArcCompressionVolume& listed = m_volumes[size_t(index)];
    volumes.push_back({ std::move(stream), listed.fileName, limit, listed.streamIsFile });
  }
  if (volumes.empty()) throw FileError(ENOENT, "Cannot open the archive's first volume");
  return MakeVolumeSource(std::move(volumes));
}

void TArc7zDecompressArchive::EnsureOpen() {
  // The thread is recorded on every call, so OnCallerThread refers to the thread using the archive
  // now.
  m_callerThread = std::this_thread::get_id();
  if (m_opened) return;
  m_aborted = false;
  const std::shared_ptr<const TArcByteSource> bytes = ArchiveBytes();
  AcquireInArchive();
  ApplyLibraryProperties();
  m_inStream = TComPtr<TArcSevenzipInStream>(new TArcSevenzipInStream(bytes));
  TComPtr<TArcSevenzipOpenCallback> callback(new TArcSevenzipOpenCallback(*this));
  const HRESULT result = m_inArchive->Open(m_inStream.Get(), &kMaxStartSearch, callback.Get());
  // The callback is detached once Open returns, whatever the result.
  callback->Detach();
  if (result != S_OK) {
    // A failed opening starts afresh next time.
    m_inArchive->Close();
    m_inArchive.Reset();
    // m_opened stays false, so the next call opens from the start again.
    CheckOperationResult(result);
  }
  m_opened = true;
}

void TArc7zDecompressArchive::CheckOperationResult(HRESULT result) const {
  // E_ABORT counts as a cancel only after AbortOperation set the flag; otherwise it is treated as
  // a library error.
  if (result == E_ABORT && m_aborted) throw EArcCompressionCancelled();
  CheckLibraryResult(result);
}

void TArc7zDecompressArchive::ReadEntryList() {
  RefuseWhileExtracting();
  // The list is cleared before opening, so a failure leaves it empty and unlisted, and the next
  // extraction lists it again.
  m_entries.clear();
  m_listed = false;
  EnsureOpen();
  uint32_t count = 0;
  CheckLibraryResult(m_inArchive->GetNumberOfItems(&count));
  m_entries.reserve(count);
  for (uint32_t index = 0; index < count; ++index) {
    auto entry = std::make_unique<TArcSevenzipDecompressItem>(this);
    entry->LoadEntryFromArchive(*m_inArchive.Get(), index);
    m_entries.push_back(std::move(entry));
  }
  m_listed = true;
}

void TArc7zDecompressArchive::ExtractEverything(const std::filesystem::path& destination, bool createFolders) {
  RefuseWhileExtracting();
  // The entries are listed on the first extraction.
  if (!m_listed) ReadEntryList();
  // The destination is built before the running state is set, so if it throws there is nothing to
  // undo.
  TArcDestination folder(destination, createFolders);
  m_callerThread = std::this_thread::get_id();
  m_extracting = true;
  try {
    RunExtraction(folder, createFolders);
  } catch (...) {
    // On any throw every entry ends its extraction and the running state is cleared before the
    // exception goes on.
    for (auto& entry : m_entries) entry->EndExtraction();
    m_extracting = false;
    m_destination = nullptr;
    throw;
  }
  m_extracting = false;
  m_destination = nullptr;
  // Reached only when the library's own result passed; then the first failed entry, in list order,
  // is raised.
  RaiseFirstEntryFailure();
}

void TArc7zDecompressArchive::RunExtraction(TArcDestination& destination, bool createFolders) {
  m_destination = &destination;
  m_createFolders = createFolders;
  m_aborted = false;
  m_lateEntries.clear();
  for (auto& entry : m_entries) entry->BeginExtraction();
  std::vector<uint32_t> indices(m_entries.size());
  // All entries are extracted: three entries give indices {0, 1, 2}, and the 0 passed with them
  // selects extraction over testing.
  std::iota(indices.begin(), indices.end(), 0u);

  TComPtr<TArcSevenzipExtractCallback> callback(new TArcSevenzipExtractCallback(*this));
  const HRESULT result = m_inArchive->Extract(indices.data(), uint32_t(indices.size()), 0, callback.Get());
  callback->Detach();
  // Decisions and reports still queued from worker threads are delivered before the entries end.
  CatchUp();
  // Entries the library never finished lose their partial files here.
  for (auto& entry : m_entries) entry->EndExtraction();
  CheckOperationResult(result);
}

void TArc7zDecompressArchive::RaiseFirstEntryFailure() const {
  for (const auto& entry : m_entries) {
    if (entry->EntryOutcome() == kOutcomeOk) continue;
    throw EArcCompressionError(EArcErrorCategory::Entry, entry->EntryOutcome(),
                               entry->FailureReason() + ": " + PrintableName(entry->StoredPath()),
                               entry->SystemError());
  }
}

TArcSevenzipDecompressItem& TArc7zDecompressArchive::EntryForLibrary(uint32_t index) {
  // Indices come from the library and are checked against the list read by ReadEntryList.
  if (index >= m_entries.size())
    throw EArcCompressionError(EArcErrorCategory::LibraryResult, E_INVALIDARG, "Sevenzip: entry index out of range");
  return *m_entries[index];
}

// A report made on one of the library's threads waits for the caller's thread;
// a later one replaces it.
bool TArc7zDecompressArchive::ReportProgress(int64_t value) {
  // Without a handler this only polls for a cancel; returning false asks the library to stop.
  if (!m_progressHandler) return !CancelRequested();
  if (OnCallerThread()) {
    // Queued reports go out first, so the handler sees the values in order.
    CatchUp();
    m_progressPending = false;
    m_progressHandler(value, m_progressMaximum.load());
  } else {
    // Only the newest value is kept; one not yet delivered is overwritten.
    m_latestProgress = value;
    m_progressPending = true;
  }
  return !CancelRequested();
}

bool TArc7zDecompressArchive::ReportRatio(int64_t inSize, int64_t outSize) {
  if (!m_ratioHandler) return !CancelRequested();
  if (OnCallerThread()) {
    CatchUp();
    m_ratioPending = false;
    m_ratioHandler(inSize, outSize);
  } else {
    m_latestRatioIn = inSize;
    m_latestRatioOut = outSize;
    m_ratioPending = true;
  }
  return !CancelRequested();
}

void TArc7zDecompressArchive::DeliverPendingReports() {
  if (m_progressHandler && m_progressPending.exchange(false))
    m_progressHandler(m_latestProgress.load(), m_progressMaximum.load());
  if (m_ratioHandler && m_ratioPending.exchange(false)) m_ratioHandler(m_latestRatioIn.load(), m_latestRatioOut.load());
}

void TArc7zDecompressArchive::CatchUp() {
  // Works through the undecided late entries one at a time, calling the handler outside the lock
  // so worker threads can queue more meanwhile. It returns once none is left undecided. Entries
  // are queued only while a handler is set.
  DeliverPendingReports();
  for (;;) {
    uint32_t index = 0;
    {
      std::lock_guard lock(m_lateLock);
      const auto late = std::find_if(m_lateEntries.begin(), m_lateEntries.end(),
                                     [](const TLateEntry& entry) { return !entry.decided; });
      if (late == m_lateEntries.end()) return;
      index = late->index;
    }
    const bool accepted = m_entryExtractHandler(int32_t(index));
    std::optional<TLateEntry> decided;
    {
      std::lock_guard lock(m_lateLock);
      for (TLateEntry& late : m_lateEntries) {
        if (late.index != index) continue;
        late.decided = true;
        late.accepted = accepted;
        // The copy taken under the lock is used after the lock is released.
        decided = late;
      }
    }
    // Without a result the library is still at the entry; it resolves it itself.
    if (decided && decided->libraryResult) ResolveLateEntry(*decided, *decided->libraryResult);
  }
}

void TArc7zDecompressArchive::ResolveLateEntry(const TLateEntry& late, int32_t libraryResult) {
  TArcSevenzipDecompressItem& entry = EntryForLibrary(late.index);
  // Only an entry without an outcome can be refused or have its folder made; one that already
  // failed is just finished.
  if (entry.EntryOutcome() == kOutcomeNone) {
    if (!late.accepted) return entry.Fail(kOutcomeRefused, "refused by the handler");
    if (entry.IsFolder()) MakeFolder(entry, late.folderNames);
  }
  entry.Finish(libraryResult);
}

void TArc7zDecompressArchive::MakeFolder(TArcSevenzipDecompressItem& entry, std::span<const std::string> names) {
  try {
    // File errors become the entry's failure; any other error goes on to the caller.
    m_destination->OpenFolder(names, m_createFolders);
  } catch (const EArcError& error) {
    if (error.Category() != EArcErrorCategory::File) throw;
    entry.Fail(kOutcomeFileFailed, error.what(), error.SystemError());
  }
}

bool TArc7zDecompressArchive::QueryPassword() {
  if (!m_passwordQueryHandler) return true;
  // The handler can only be called on the caller's thread, and it fills m_passwordText.
  if (!OnCallerThread())
    throw EArcCompressionError(EArcErrorCategory::Misuse, 0, "Sevenzip: password asked on a worker thread");
  return m_passwordQueryHandler(m_passwordText);
}

void TArc7zDecompressArchive::AbortOperation() {
  // The flag is set before throwing, so CheckOperationResult turns the library's E_ABORT into a
  // cancel.
  m_aborted = true;
  throw EArcCompressionCancelled();
}

TComPtr<ISequentialOutStream> TArc7zDecompressArchive::PrepareEntryTarget(uint32_t index) {
  TArcSevenzipDecompressItem& entry = EntryForLibrary(index);
  if (!m_destination) throw EArcCompressionError(EArcErrorCategory::Misuse, 0, "Sevenzip: no extraction running");
  if (CancelRequested()) AbortOperation();
  if (OnCallerThread()) CatchUp();
  const TArcCheckedName name = CheckStoredName(entry.StoredPath());
  if (!name.IsAccepted()) {
    entry.Fail(kOutcomeRefused, name.refusal);
    // An empty stream tells the library to skip this entry; refused, failed and folder entries all
    // return one.
    return {};
  }
  if (entry.IsLink()) {
    entry.Fail(kOutcomeRefused, "symbolic link");
    return {};
  }
  // Each part is one name, neither "." nor "..": the target lies below the destination.
  std::filesystem::path target = m_destination->Folder();
  for (const std::string& part : name.parts) target /= part;
  entry.SetTargetPath(target);
  bool late = false;
  if (m_entryExtractHandler && OnCallerThread()) {
    // On the caller's thread the handler decides at once.
    if (!m_entryExtractHandler(int32_t(index))) {
      entry.Fail(kOutcomeRefused, "refused by the handler");
      return {};
    }
  } else if (m_entryExtractHandler) {
    // The handler drives the window: it decides on the caller's thread later.
    late = true;
    m_entryOfferedFromOtherThreads = true;
    std::lock_guard lock(m_lateLock);
    // A folder keeps its checked names for when it is made.
    m_lateEntries.push_back(
        TLateEntry { index, false, false, std::nullopt, entry.IsFolder() ? name.parts : std::vector<std::string> {} });
  }
  try {
    if (entry.IsFolder()) {
      // A folder offered late is made once the handler accepted it.
      if (!late) m_destination->OpenFolder(name.parts, m_createFolders);
      return {};
    }
    // All parts but the last are folders: "a/b/c.txt" opens folders a and b, and the file is
    // c.txt.
    const std::span<const std::string> folders(name.parts.data(), name.parts.size() - 1);
    auto file =
        std::make_shared<TArcTargetFile>(m_destination->OpenFolder(folders, m_createFolders), name.parts.back());
    // The entry keeps the file so that its own finishing and ending steps can deal with it.
    entry.SetPendingFile(file);
    return TComPtr<ISequentialOutStream>(new TArcSevenzipOutStream(std::move(file)));
  } catch (const EArcError& error) {
    if (error.Category() != EArcErrorCategory::File) throw;
    entry.Fail(kOutcomeFileFailed, error.what(), error.SystemError());
    return {};
  }
}

void TArc7zDecompressArchive::FinishEntry(uint32_t index, int32_t libraryResult) {
  TArcSevenzipDecompressItem& entry = EntryForLibrary(index);
  if (OnCallerThread()) CatchUp();
  // Nothing takes its final name once a cancel is requested.
  if (CancelRequested()) {
    entry.Fail(kOutcomeCancelled, "cancelled");
    // AbortOperation throws, so nothing below runs for this entry.
    AbortOperation();
  }
  {
    std::lock_guard lock(m_lateLock);
    for (TLateEntry& late : m_lateEntries) {
      if (late.index != index) continue;
      if (!late.decided) {
        // The handler has not decided yet: the result is stored, and CatchUp resolves the entry
        // later on the caller's thread.
        late.libraryResult = libraryResult;
        return;
      }
      // Already decided: the entry is resolved now, while m_lateLock is still held.
      return ResolveLateEntry(late, libraryResult);
    }
  }
  // Entries never offered late finish directly.
  entry.Finish(libraryResult);
}

bool TArc7zDecompressArchive::InStreamCalledFromOtherThreads() const {
  // False until a stream has been made by EnsureOpen.
  return m_inStream && m_inStream->CalledFromOtherThreads();
}

}  // namespace installer::archive
