#pragma once

#include "scene/core/TObject.h"

namespace scene {

// A pointer to an object that someone else owns; it becomes nullptr when that
// object is destroyed. Copies register on their own.
template <class T>
class TWeakRef final : private IFreeNotify {
 public:
  TWeakRef() = default;
  explicit TWeakRef(T* target) { Set(target); }
  TWeakRef(const TWeakRef& other) { Set(other.Get()); }
  TWeakRef& operator=(const TWeakRef& other) {
    Set(other.Get());
    return *this;
  }
  TWeakRef& operator=(T* target) {
    Set(target);
    return *this;
  }
  ~TWeakRef() { Set(nullptr); }

  T* Get() const { return m_target; }
  T* operator->() const { return m_target; }
  explicit operator bool() const { return m_target != nullptr; }

  // Refers to target; an object already being destroyed gives nullptr.
  void Set(T* target) {
    if (target == m_target) return;
    if (m_target) AsObject(m_target)->RemoveFreeNotify(this);
    m_target = nullptr;
    if (target && AsObject(target)->AddFreeNotify(this)) m_target = target;
  }

 private:
  static TObject* AsObject(T* target) { return target; }
  void FreeNotify(TObject* dying) override {
    if (m_target && AsObject(m_target) == dying) m_target = nullptr;
  }

  T* m_target { nullptr };
};

}  // namespace scene
