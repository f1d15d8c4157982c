#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "installer/services/archive/ArcByteSource.h"
#include "installer/services/archive/ArcComObject.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"

namespace installer::archive {

// The archive as the library reads it. The library calls it from its worker
// threads, so it touches nothing but its own position and the bytes it shares.
class TArcSevenzipInStream final : public TArcComObject, public IInStream, public IStreamGetSize {
 public:
  explicit TArcSevenzipInStream(std::shared_ptr<const TArcByteSource> file);

  // True once the library called it from a thread other than the one that made it.
  bool CalledFromOtherThreads() const { return m_calledFromOtherThreads.load(); }

  // IUnknown
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return ReleaseReference(); }

  // ISequentialInStream
  HRESULT Read(void* data, uint32_t size, uint32_t* processedSize) override;

  // IInStream
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;

  // IStreamGetSize
  HRESULT GetSize(uint64_t* size) override;

 private:
  void NoteCallingThread();

  std::shared_ptr<const TArcByteSource> m_file;
  std::mutex m_positionLock;
  uint64_t m_position { 0 };
  std::thread::id m_creatorThread { std::this_thread::get_id() };
  std::atomic<bool> m_calledFromOtherThreads { false };
};

}  // namespace installer::archive
