/*
 * Answers the library's extraction callbacks by forwarding each one to the owning
 * TArc7zDecompressArchive. Every method fails with E_UNEXPECTED once Detach has cleared m_archive.
 * Each call into the archive runs inside GuardLibraryCall, so exceptions become result codes
 * instead of crossing into the library. GetStream records the entry index and SetOperationResult
 * consumes it, so a result is paired with its entry only by the library calling GetStream and then
 * SetOperationResult for that entry. A cancel or a refused progress report leads to
 * AbortOperation, while the method itself still returns S_OK.
 */
#include "installer/services/archive/ArcExtractCallback.h"

#include "installer/services/archive/ArcBstr.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {

// IUnknown

HRESULT TArcSevenzipExtractCallback::QueryInterface(const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  // The extract interface also answers for the IUnknown and IProgress ids, which are its bases.
  if (OfferInterface<IArchiveExtractCallback>(iid, object, this, IUnknown::Id, IProgress::Id)) return S_OK;
  if (OfferInterface<ICryptoGetTextPassword>(iid, object, this)) return S_OK;
  if (OfferInterface<ICompressProgressInfo>(iid, object, this)) return S_OK;
  *object = nullptr;
  return E_NOINTERFACE;
}

// IProgress

HRESULT TArcSevenzipExtractCallback::SetTotal(uint64_t total) {
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    m_archive->SetProgressMaximum(int64_t(total));
    // The cancel check here lets a request made before any data flows take effect at the very
    // first report.
    if (m_archive->CancelRequested()) m_archive->AbortOperation();
    return S_OK;
  });
}

HRESULT TArcSevenzipExtractCallback::SetCompleted(const uint64_t* completed) {
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    // A null completed pointer reports nothing; a false answer from ReportProgress aborts.
    if (completed && !m_archive->ReportProgress(int64_t(*completed))) m_archive->AbortOperation();
    return S_OK;
  });
}

// IArchiveExtractCallback

HRESULT TArcSevenzipExtractCallback::GetStream(uint32_t index, ISequentialOutStream** stream, int32_t askMode) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (!m_archive) return E_UNEXPECTED;
  // Recorded before the mode check, so the entry that was tested or skipped also gets its result
  // passed to FinishEntry.
  m_currentIndex = index;
  // Test and skip need no stream: the null set above goes back with S_OK.
  if (askMode == kAskTest || askMode == kAskSkip) return S_OK;
  if (askMode != kAskExtract) return E_INVALIDARG;
  return GuardLibraryCall([&] {
    // A refused entry gets no stream and S_OK: the library then skips its data
    // without breaking the rest of a solid block.
    *stream = m_archive->PrepareEntryTarget(index).Detach();
    return S_OK;
  });
}

// No work per operation; this only reports whether the archive link is still there.
HRESULT TArcSevenzipExtractCallback::PrepareOperation(int32_t) { return m_archive ? S_OK : E_UNEXPECTED; }

HRESULT TArcSevenzipExtractCallback::SetOperationResult(int32_t result) {
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    // -1 marks "no entry pending": a result without a preceding GetStream, or a second result for
    // the same entry, reaches FinishEntry not at all.
    if (m_currentIndex >= 0) m_archive->FinishEntry(uint32_t(m_currentIndex), result);
    m_currentIndex = -1;
    return S_OK;
  });
}

// ICryptoGetTextPassword

HRESULT TArcSevenzipExtractCallback::CryptoGetTextPassword(BSTR* password) {
  if (!password) return E_POINTER;
  *password = nullptr;
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    *password = AllocBstr(m_archive->PasswordText());
    return S_OK;
  });
}

// ICompressProgressInfo

HRESULT TArcSevenzipExtractCallback::SetRatioInfo(const uint64_t* inSize, const uint64_t* outSize) {
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    // -1 stands for a size the library did not pass (a null pointer).
    if (!m_archive->ReportRatio(inSize ? int64_t(*inSize) : -1, outSize ? int64_t(*outSize) : -1))
      m_archive->AbortOperation();
    return S_OK;
  });
}

}  // namespace installer::archive
