#pragma once

#include <atomic>
#include <cstdint>

#include "installer/services/archive/ArcComAbi.h"
#include "installer/services/archive/ArcComPtr.h"

namespace installer::archive {

// Reference count of the objects handed to the library. The library may add and
// drop references from its worker threads, so the count is atomic; the last
// release deletes the object through this class's virtual destructor.
class TArcComObject {
 public:
  TArcComObject();
  TArcComObject(const TArcComObject&) = delete;
  TArcComObject& operator=(const TArcComObject&) = delete;

  // Objects of this kind alive in the process; lets tests see every one freed.
  static int64_t LiveObjects();

 protected:
  virtual ~TArcComObject();

  ULONG AddReference();
  ULONG ReleaseReference();

 private:
  std::atomic<uint32_t> m_references { 0 };
};

// Answers QueryInterface for an interface and the interfaces it derives from.
template <class I, class... Ids>
bool OfferInterface(const GUID& iid, void** object, I* self, const Ids&... ids) {
  if (((iid == ids) || ...) || iid == I::Id) {
    *object = self;
    self->AddRef();
    return true;
  }
  return false;
}

}  // namespace installer::archive
