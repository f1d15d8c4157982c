/*
 * Answers the library's calls while an archive opens and passes each one to the
 * TArc7zDecompressArchive it was built for: progress counts, cancel checks and the password
 * prompt. Each call runs inside GuardLibraryCall. After Detach, the progress and password calls
 * answer E_UNEXPECTED.
 */
#include "installer/services/archive/ArcOpenCallback.h"

#include "installer/services/archive/ArcBstr.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {

// IUnknown

HRESULT TArcSevenzipOpenCallback::QueryInterface(const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  // The extra IUnknown::Id lets an IUnknown request be answered with this object's
  // IArchiveOpenCallback pointer.
  if (OfferInterface<IArchiveOpenCallback>(iid, object, this, IUnknown::Id)) return S_OK;
  if (OfferInterface<ICryptoGetTextPassword>(iid, object, this)) return S_OK;
  *object = nullptr;
  return E_NOINTERFACE;
}

// IArchiveOpenCallback

HRESULT TArcSevenzipOpenCallback::SetTotal(const uint64_t* files, const uint64_t*) {
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    if (files) m_archive->SetProgressMaximum(int64_t(*files));
    // A cancel that was asked for before any count arrives stops the opening here, at the first
    // callback.
    if (m_archive->CancelRequested()) m_archive->AbortOperation();
    return S_OK;
  });
}

HRESULT TArcSevenzipOpenCallback::SetCompleted(const uint64_t* files, const uint64_t*) {
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    // When ReportProgress answers false, the opening ends; a null count is skipped and nothing is
    // reported.
    if (files && !m_archive->ReportProgress(int64_t(*files))) m_archive->AbortOperation();
    return S_OK;
  });
}

// ICryptoGetTextPassword

HRESULT TArcSevenzipOpenCallback::CryptoGetTextPassword(BSTR* password) {
  if (!password) return E_POINTER;
  *password = nullptr;
  // *password was cleared before this check, so every failing path leaves the library a null
  // string rather than whatever it passed in.
  if (!m_archive) return E_UNEXPECTED;
  return GuardLibraryCall([&] {
    if (!m_archive->QueryPassword()) m_archive->AbortOperation();
    *password = AllocBstr(m_archive->PasswordText());
    return S_OK;
  });
}

}  // namespace installer::archive
