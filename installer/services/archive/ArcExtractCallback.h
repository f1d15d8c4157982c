#pragma once

#include "installer/services/archive/ArcComObject.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"

namespace installer::archive {

class TArc7zDecompressArchive;

// What the library calls while it extracts: progress, a stream per entry, each
// entry's result, the password, and the packed and unpacked sizes so far.
class TArcSevenzipExtractCallback final : public TArcComObject,
                                          public IArchiveExtractCallback,
                                          public ICryptoGetTextPassword,
                                          public ICompressProgressInfo {
 public:
  explicit TArcSevenzipExtractCallback(TArc7zDecompressArchive& archive) : m_archive(&archive) {}

  // Cuts the link to the archive once the extraction is over; later calls fail.
  void Detach() { m_archive = nullptr; }

  // IUnknown
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return ReleaseReference(); }

  // IProgress
  HRESULT SetTotal(uint64_t total) override;
  HRESULT SetCompleted(const uint64_t* completed) override;

  // IArchiveExtractCallback
  HRESULT GetStream(uint32_t index, ISequentialOutStream** stream, int32_t askMode) override;
  HRESULT PrepareOperation(int32_t askMode) override;
  HRESULT SetOperationResult(int32_t result) override;

  // ICryptoGetTextPassword
  HRESULT CryptoGetTextPassword(BSTR* password) override;

  // ICompressProgressInfo
  HRESULT SetRatioInfo(const uint64_t* inSize, const uint64_t* outSize) override;

 private:
  TArc7zDecompressArchive* m_archive;
  int64_t m_currentIndex { -1 };
};

}  // namespace installer::archive
