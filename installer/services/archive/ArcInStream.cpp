/*
 * Serves the archive's bytes to the library as a seekable stream over a shared TArcByteSource. It
 * keeps its own read position under a mutex because the library may call it from worker threads.
 * Each call notes whether it came from a thread other than the creator. Read advances the position
 * by what ReadAt returned, Seek only moves the position, and GetSize asks the source.
 */
#include "installer/services/archive/ArcInStream.h"

#include "installer/services/archive/ArcErrors.h"

namespace installer::archive {

TArcSevenzipInStream::TArcSevenzipInStream(std::shared_ptr<const TArcByteSource> file) : m_file(std::move(file)) {}

void TArcSevenzipInStream::NoteCallingThread() {
  // Only ever set to true, never cleared, so one foreign call is enough.
  if (std::this_thread::get_id() != m_creatorThread) m_calledFromOtherThreads.store(true);
}

// IUnknown

HRESULT TArcSevenzipInStream::QueryInterface(const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  if (OfferInterface<IInStream>(iid, object, this, IUnknown::Id, ISequentialInStream::Id)) return S_OK;
  if (OfferInterface<IStreamGetSize>(iid, object, this)) return S_OK;
  *object = nullptr;
  return E_NOINTERFACE;
}

// ISequentialInStream

HRESULT TArcSevenzipInStream::Read(void* data, uint32_t size, uint32_t* processedSize) {
  // Zeroed first, so a failing read reports no bytes.
  if (processedSize) *processedSize = 0;
  NoteCallingThread();
  return GuardLibraryCall([&] {
    std::lock_guard lock(m_positionLock);
    const size_t got = m_file->ReadAt(m_position, data, size);
    // The position moves by the bytes ReadAt returned, which may be fewer than size.
    m_position += got;
    if (processedSize) *processedSize = uint32_t(got);
    return S_OK;
  });
}

// IInStream

HRESULT TArcSevenzipInStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  NoteCallingThread();
  std::lock_guard lock(m_positionLock);
  int64_t base = 0;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = int64_t(m_position); break;
    case 2: base = int64_t(m_file->Size()); break;
    default: return E_INVALIDARG;
  }
  // Base 10 with offset -11 would land before the start: E_NEGATIVE_SEEK, and the position stays
  // unchanged.
  if (offset < 0 && base + offset < 0) return E_NEGATIVE_SEEK;
  // Rejects a sum past INT64_MAX before it is computed. A position beyond the end is allowed.
  if (offset > 0 && offset > INT64_MAX - base) return E_INVALIDARG;
  m_position = uint64_t(base + offset);
  if (newPosition) *newPosition = m_position;
  return S_OK;
}

// IStreamGetSize

HRESULT TArcSevenzipInStream::GetSize(uint64_t* size) {
  NoteCallingThread();
  if (!size) return E_POINTER;
  *size = m_file->Size();
  return S_OK;
}

}  // namespace installer::archive
