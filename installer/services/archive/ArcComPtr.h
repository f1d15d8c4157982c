#pragma once

#include <utility>

#include "installer/services/archive/ArcComAbi.h"

namespace installer::archive {

// Holds one reference to an object of the library's kind and releases it.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  // Takes a new reference of its own.
  explicit TComPtr(T* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  ~TComPtr() { Reset(); }

  TComPtr(const TComPtr& other) : TComPtr(other.m_object) {}
  TComPtr(TComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  TComPtr& operator=(TComPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }

  // Takes over a reference that the caller already owns.
  static TComPtr Adopt(T* object) {
    TComPtr result;
    result.m_object = object;
    return result;
  }

  // Hands the held reference to the caller, e.g. into a library out-parameter.
  T* Detach() { return std::exchange(m_object, nullptr); }

  void Reset() {
    if (T* object = std::exchange(m_object, nullptr)) object->Release();
  }
  // Releases what is held and hands out the slot for an out-parameter.
  T** Receive() {
    Reset();
    return &m_object;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  // Asks the object for another of its interfaces; empty when it has none.
  template <class U>
  TComPtr<U> Query() const {
    TComPtr<U> result;
    if (m_object && m_object->QueryInterface(U::Id, result.ReceiveVoid()) != S_OK) result.Reset();
    return result;
  }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object { nullptr };
};

}  // namespace installer::archive
