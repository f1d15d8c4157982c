/*
 * Keeps an atomic reference count per object and a process-wide count of live objects; the last
 * release deletes the object.
 */
#include "installer/services/archive/ArcComObject.h"

namespace installer::archive {

namespace {
std::atomic<int64_t> g_liveObjects { 0 };
}

TArcComObject::TArcComObject() { ++g_liveObjects; }

TArcComObject::~TArcComObject() { --g_liveObjects; }

int64_t TArcComObject::LiveObjects() { return g_liveObjects.load(); }

ULONG TArcComObject::AddReference() { return ++m_references; }

ULONG TArcComObject::ReleaseReference() {
  const ULONG left = --m_references;
  // The result comes from the decrement, not the member, which no longer exists after delete.
  if (left == 0) delete this;
  return left;
}

}  // namespace installer::archive
