/*
 * Adapts a TArcTargetFile to the library's output stream interface. The library writes, seeks and
 * resizes one entry's data through it. Each call forwards to the shared target file inside
 * GuardLibraryCall, which turns what the file throws into an HRESULT.
 */
#include "installer/services/archive/ArcOutStream.h"

#include <unistd.h>

#include "installer/services/archive/ArcErrors.h"

namespace installer::archive {

TArcSevenzipOutStream::TArcSevenzipOutStream(std::shared_ptr<TArcTargetFile> file) : m_file(std::move(file)) {}

// IUnknown

HRESULT TArcSevenzipOutStream::QueryInterface(const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  // Requests for IUnknown and ISequentialOutStream both get the IOutStream view of this object.
  if (OfferInterface<IOutStream>(iid, object, this, IUnknown::Id, ISequentialOutStream::Id)) return S_OK;
  *object = nullptr;
  return E_NOINTERFACE;
}

// ISequentialOutStream

HRESULT TArcSevenzipOutStream::Write(const void* data, uint32_t size, uint32_t* processedSize) {
  // Zeroed first, so that a write that throws reports no bytes taken.
  if (processedSize) *processedSize = 0;
  return GuardLibraryCall([&] {
    m_file->Write(data, size);
    if (processedSize) *processedSize = size;
    return S_OK;
  });
}

// IOutStream

HRESULT TArcSevenzipOutStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  if (origin > 2) return E_INVALIDARG;
  return GuardLibraryCall([&] {
    // Maps the library's origins 0, 1 and 2 onto SEEK_SET, SEEK_CUR and SEEK_END; larger values
    // were refused above.
    const uint64_t position = m_file->Seek(offset, int(origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END));
    if (newPosition) *newPosition = position;
    return S_OK;
  });
}

HRESULT TArcSevenzipOutStream::SetSize(uint64_t newSize) {
  return GuardLibraryCall([&] {
    m_file->SetSize(newSize);
    return S_OK;
  });
}

}  // namespace installer::archive
