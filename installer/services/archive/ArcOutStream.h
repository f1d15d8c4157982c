#pragma once

#include <memory>

#include "installer/services/archive/ArcComObject.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"
#include "installer/services/archive/ArcTargetFiles.h"

namespace installer::archive {

// Where the library writes one entry: the entry's temporary file, which the entry
// renames or removes once the library reports its result.
class TArcSevenzipOutStream final : public TArcComObject, public IOutStream {
 public:
  explicit TArcSevenzipOutStream(std::shared_ptr<TArcTargetFile> file);

  // IUnknown
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return ReleaseReference(); }

  // ISequentialOutStream
  HRESULT Write(const void* data, uint32_t size, uint32_t* processedSize) override;

  // IOutStream
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;
  HRESULT SetSize(uint64_t newSize) override;

 private:
  std::shared_ptr<TArcTargetFile> m_file;
};

}  // namespace installer::archive
