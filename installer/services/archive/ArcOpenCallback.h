#pragma once

#include "installer/services/archive/ArcComObject.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"

namespace installer::archive {

class TArc7zDecompressArchive;

// What the library calls while it opens an archive: progress and the password.
class TArcSevenzipOpenCallback final : public TArcComObject,
                                       public IArchiveOpenCallback,
                                       public ICryptoGetTextPassword {
 public:
  explicit TArcSevenzipOpenCallback(TArc7zDecompressArchive& archive) : m_archive(&archive) {}

  // Cuts the link to the archive once the opening is over; later calls fail.
  void Detach() { m_archive = nullptr; }

  // IUnknown
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return ReleaseReference(); }

  // IArchiveOpenCallback
  HRESULT SetTotal(const uint64_t* files, const uint64_t* bytes) override;
  HRESULT SetCompleted(const uint64_t* files, const uint64_t* bytes) override;

  // ICryptoGetTextPassword
  HRESULT CryptoGetTextPassword(BSTR* password) override;

 private:
  TArc7zDecompressArchive* m_archive;
};

}  // namespace installer::archive
