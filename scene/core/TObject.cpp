#include "scene/core/TObject.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "scene/core/ClassRegistry.h"

namespace scene {

// The listeners in the order added, a removed one leaving a hole that is
// swept out once holes are many. A long list also keeps each listener's slot,
// so that finding one does not walk the list.
class TObject::FreeNotifyList {
 public:
  void Add(IFreeNotify* listener) {
    if (Find(listener) != kNone) return;
    m_order.push_back(listener);
    if (!m_slots.empty()) m_slots.emplace(listener, m_order.size() - 1);
    else if (m_order.size() > kLinearSize) Index();
  }

  // Whether no listener is left.
  bool Remove(IFreeNotify* listener) {
    const size_t slot = Find(listener);
    if (slot == kNone) return false;
    m_order[slot] = nullptr;
    m_slots.erase(listener);
    if (++m_holes > kLinearSize && 2 * m_holes > m_order.size()) Sweep();
    return m_holes == m_order.size();
  }

  // The first listener not yet told, taken off the list; nullptr when none is left.
  IFreeNotify* TakeNext() {
    while (m_told < m_order.size()) {
      IFreeNotify* listener = m_order[m_told++];
      if (!listener) continue;
      m_order[m_told - 1] = nullptr;
      m_slots.erase(listener);
      ++m_holes;
      return listener;
    }
    return nullptr;
  }

 private:
  static constexpr size_t kNone = size_t(-1);
  // Up to this many, a walk is as quick as a look-up.
  static constexpr size_t kLinearSize = 16;

  size_t Find(IFreeNotify* listener) const {
    if (!m_slots.empty()) {
      const auto found = m_slots.find(listener);
      return found == m_slots.end() ? kNone : found->second;
    }
    const auto found = std::find(m_order.begin() + ptrdiff_t(m_told), m_order.end(), listener);
    return found == m_order.end() ? kNone : size_t(found - m_order.begin());
  }

  void Index() {
    m_slots.clear();
    for (size_t slot = m_told; slot < m_order.size(); ++slot)
      if (m_order[slot]) m_slots.emplace(m_order[slot], slot);
  }

  // Closes the holes, keeping the order; those already told go too.
  void Sweep() {
    std::erase(m_order, nullptr);
    m_told = 0;
    m_holes = 0;
    if (m_order.size() > kLinearSize) Index();
    else m_slots.clear();
  }

  std::vector<IFreeNotify*> m_order;
  std::unordered_map<IFreeNotify*, size_t> m_slots;
  size_t m_holes { 0 };
  size_t m_told { 0 };  // slots before this one hold no listener
};

TObject::TObject() = default;

TObject::~TObject() { NotifyFreeListeners(); }

const TClassInfo* TObject::ClassInfo() const { return Classes().Find(typeid(*this)); }

UnicodeString TObject::ClassName() const {
  const TClassInfo* info = ClassInfo();
  return info ? info->Name() : UnicodeString();
}

bool TObject::AddFreeNotify(IFreeNotify* listener) {
  if (m_dying || !listener) return false;
  if (!m_freeNotifies) m_freeNotifies = std::make_unique<FreeNotifyList>();
  m_freeNotifies->Add(listener);
  return true;
}

// A list left empty goes: most listeners are guards of a moment (a handler
// that may free the object), and a list of rows would keep one for each row.
void TObject::RemoveFreeNotify(IFreeNotify* listener) {
  if (m_freeNotifies && m_freeNotifies->Remove(listener) && !m_dying) m_freeNotifies.reset();
}

void TObject::NotifyFreeListeners() {
  m_dying = true;
  // Each listener leaves the list before it is told, so a listener that frees
  // another listener (which then removes itself) never leaves a stale entry.
  while (m_freeNotifies) {
    IFreeNotify* listener = m_freeNotifies->TakeNext();
    if (!listener) break;
    listener->FreeNotify(this);
  }
  m_freeNotifies.reset();
}

}  // namespace scene
