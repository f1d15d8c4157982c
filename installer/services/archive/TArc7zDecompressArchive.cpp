#include "installer/services/archive/TArc7zDecompressArchive.h"

#include <cstdio>
#include <numeric>
#include <span>

#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcExtractCallback.h"
#include "installer/services/archive/ArcInStream.h"
#include "installer/services/archive/ArcOpenCallback.h"
#include "installer/services/archive/ArcOutStream.h"
#include "installer/services/archive/ArcPaths.h"
#include "installer/services/archive/ArcTargetFiles.h"

namespace installer::archive {

namespace {

// How far into the file the library looks for the start of an archive.
constexpr uint64_t kMaxStartSearch = 4194304;

std::string RegistryForm(const GUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2,
                id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                id.Data4[6], id.Data4[7]);
  return text;
}

}  // namespace

TArc7zDecompressArchive::TArc7zDecompressArchive(const std::filesystem::path& archiveFile, TArchiveLibrary& library)
    : m_library(library), m_file(std::make_shared<TArcArchiveFile>(archiveFile)) {}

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

void TArc7zDecompressArchive::RefuseWhileExtracting() const {
  if (m_extracting)
    throw EArcCompressionError(EArcErrorCategory::Misuse, 0, "Operation is not supported while decompressing");
}

void TArc7zDecompressArchive::AcquireInArchive() {
  if (m_inArchive) return;
  if (!m_library.LoadArchiveLibrary())
    throw EArcCompressionError(EArcErrorCategory::Library, 0, "Sevenzip: Failed to load 7z.dll");
  const HRESULT result = m_library.CreateObject(kSevenZipFormatClassId, IInArchive::Id, m_inArchive.ReceiveVoid());
  if (result != S_OK || !m_inArchive) {
    m_inArchive.Reset();
    throw EArcCompressionError(EArcErrorCategory::LibraryResult, result,
                               "Sevenzip: Failed to get in archive interface for class " +
                                   RegistryForm(kSevenZipFormatClassId));
  }
}

void TArc7zDecompressArchive::EnsureOpen() {
  m_callerThread = std::this_thread::get_id();
  if (m_opened) return;
  AcquireInArchive();
  m_inStream = TComPtr<TArcSevenzipInStream>(new TArcSevenzipInStream(m_file));
  TComPtr<TArcSevenzipOpenCallback> callback(new TArcSevenzipOpenCallback(*this));
  const HRESULT result = m_inArchive->Open(m_inStream.Get(), &kMaxStartSearch, callback.Get());
  callback->Detach();
  if (result != S_OK) {
    // A failed opening starts afresh next time.
    m_inArchive->Close();
    m_inArchive.Reset();
    CheckLibraryResult(result);
  }
  m_opened = true;
}

void TArc7zDecompressArchive::ReadEntryList() {
  RefuseWhileExtracting();
  m_entries.clear();
  m_listed = false;
  EnsureOpen();
  uint32_t count = 0;
  CheckLibraryResult(m_inArchive->GetNumberOfItems(&count));
  m_entries.reserve(count);
  for (uint32_t index = 0; index < count; ++index) {
    auto entry = std::make_unique<TArcSevenzipDecompressItem>();
    entry->LoadEntryFromArchive(*m_inArchive.Get(), index);
    m_entries.push_back(std::move(entry));
  }
  m_listed = true;
}

void TArc7zDecompressArchive::ExtractEverything(const std::filesystem::path& destination, bool createFolders) {
  RefuseWhileExtracting();
  if (!m_listed) ReadEntryList();
  TArcDestination folder(destination, createFolders);
  m_callerThread = std::this_thread::get_id();
  m_extracting = true;
  try {
    RunExtraction(folder, createFolders);
  } catch (...) {
    for (auto& entry : m_entries) entry->EndExtraction();
    m_extracting = false;
    m_destination = nullptr;
    throw;
  }
  m_extracting = false;
  m_destination = nullptr;
  RaiseFirstEntryFailure();
}

void TArc7zDecompressArchive::RunExtraction(TArcDestination& destination, bool createFolders) {
  m_destination = &destination;
  m_createFolders = createFolders;
  for (auto& entry : m_entries) entry->BeginExtraction();
  std::vector<uint32_t> indices(m_entries.size());
  std::iota(indices.begin(), indices.end(), 0u);

  TComPtr<TArcSevenzipExtractCallback> callback(new TArcSevenzipExtractCallback(*this));
  const HRESULT result = m_inArchive->Extract(indices.data(), uint32_t(indices.size()), 0, callback.Get());
  callback->Detach();
  // Entries the library never finished lose their partial files here.
  for (auto& entry : m_entries) entry->EndExtraction();
  CheckLibraryResult(result);
}

void TArc7zDecompressArchive::RaiseFirstEntryFailure() const {
  for (const auto& entry : m_entries) {
    if (entry->EntryOutcome() == kOutcomeOk) continue;
    throw EArcCompressionError(EArcErrorCategory::Entry, entry->EntryOutcome(),
                               entry->FailureReason() + ": " + PrintableName(entry->StoredPath()));
  }
}

TArcSevenzipDecompressItem& TArc7zDecompressArchive::EntryForLibrary(uint32_t index) {
  if (index >= m_entries.size())
    throw EArcCompressionError(EArcErrorCategory::LibraryResult, E_INVALIDARG, "Sevenzip: entry index out of range");
  return *m_entries[index];
}

void TArc7zDecompressArchive::ReportProgress(int64_t value) {
  // A report from one of the library's worker threads is dropped: the handlers
  // drive the window, which only the calling thread may touch.
  if (m_progressHandler && OnCallerThread()) m_progressHandler(value, m_progressMaximum);
}

TComPtr<ISequentialOutStream> TArc7zDecompressArchive::PrepareEntryTarget(uint32_t index) {
  TArcSevenzipDecompressItem& entry = EntryForLibrary(index);
  if (!m_destination) throw EArcCompressionError(EArcErrorCategory::Misuse, 0, "Sevenzip: no extraction running");
  const TArcCheckedName name = CheckStoredName(entry.StoredPath());
  if (!name.IsAccepted()) {
    entry.Fail(kOutcomeRefused, name.refusal);
    return {};
  }
  if (entry.IsLink()) {
    entry.Fail(kOutcomeRefused, "symbolic link");
    return {};
  }
  std::filesystem::path target = m_destination->Folder();
  for (const std::string& part : name.parts) target /= part;
  if (!LiesStrictlyUnder(m_destination->Folder(), target)) {
    entry.Fail(kOutcomeRefused, "name leaves the destination");
    return {};
  }
  entry.SetTargetPath(target);
  if (m_entryExtractHandler && !OnCallerThread())
    throw EArcCompressionError(EArcErrorCategory::Misuse, 0, "Sevenzip: entry offered on a worker thread");
  if (m_entryExtractHandler &&
      !m_entryExtractHandler(int32_t(index), platform::Utf8ToUtf16Lenient(target.string()))) {
    entry.Fail(kOutcomeRefused, "refused by the handler");
    return {};
  }
  try {
    if (entry.IsFolder()) {
      m_destination->OpenFolder(name.parts, m_createFolders);
      return {};
    }
    const std::span<const std::string> folders(name.parts.data(), name.parts.size() - 1);
    auto file = std::make_shared<TArcTargetFile>(m_destination->OpenFolder(folders, m_createFolders),
                                                 name.parts.back());
    entry.SetPendingFile(file);
    return TComPtr<ISequentialOutStream>(new TArcSevenzipOutStream(std::move(file)));
  } catch (const EArcError& error) {
    if (error.Category() != EArcErrorCategory::File) throw;
    entry.Fail(kOutcomeFileFailed, error.what());
    return {};
  }
}

void TArc7zDecompressArchive::FinishEntry(uint32_t index, int32_t libraryResult) {
  EntryForLibrary(index).Finish(libraryResult);
}

bool TArc7zDecompressArchive::InStreamCalledFromOtherThreads() const {
  return m_inStream && m_inStream->CalledFromOtherThreads();
}

}  // namespace installer::archive
