#include "scene/core/TObject.h"

#include <algorithm>
#include <typeinfo>

#include "scene/core/ClassRegistry.h"

namespace scene {

TObject::~TObject() { NotifyFreeListeners(); }

const TClassInfo* TObject::ClassInfo() const { return Classes().Find(typeid(*this)); }

UnicodeString TObject::ClassName() const {
  const TClassInfo* info = ClassInfo();
  return info ? info->Name() : UnicodeString();
}

bool TObject::AddFreeNotify(IFreeNotify* listener) {
  if (m_dying || !listener) return false;
  if (!m_freeNotifies) m_freeNotifies = std::make_unique<std::vector<IFreeNotify*>>();
  auto& list = *m_freeNotifies;
  if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
  return true;
}

void TObject::RemoveFreeNotify(IFreeNotify* listener) {
  if (!m_freeNotifies) return;
  auto& list = *m_freeNotifies;
  const auto it = std::find(list.begin(), list.end(), listener);
  if (it != list.end()) list.erase(it);
}

void TObject::NotifyFreeListeners() {
  m_dying = true;
  // Each listener leaves the list before it is told, so a listener that frees
  // another listener (which then removes itself) never leaves a stale entry.
  while (m_freeNotifies && !m_freeNotifies->empty()) {
    IFreeNotify* listener = m_freeNotifies->front();
    m_freeNotifies->erase(m_freeNotifies->begin());
    listener->FreeNotify(this);
  }
  m_freeNotifies.reset();
}

}  // namespace scene
