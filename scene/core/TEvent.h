#pragma once

#include <type_traits>
#include <utility>

#include "scene/core/TObject.h"

namespace scene {

// The untyped form of a bound handler: the object and the code to run on it.
// Two methods are equal when both the object and the code are.
struct TMethod {
  using TCode = void (*)();
  TObject* Data { nullptr };
  TCode Code { nullptr };
  explicit operator bool() const { return Code != nullptr; }
  bool operator==(const TMethod&) const = default;
};

// A handler method bound to its object, as events of the toolkit hold them.
// Bind<&TForm::ButtonClick>(form) makes one; the code part is the same for
// every binding of one method, so a handler bound in code and the same one
// bound by a stream compare equal.
template <class... Args>
class TEvent {
 public:
  TEvent() = default;

  template <auto Method, class C>
  static TEvent Bind(C* object) {
    static_assert(std::is_base_of_v<TObject, C>, "handlers live on toolkit objects");
    TEvent event;
    event.m_method.Data = object;
    event.m_method.Code = reinterpret_cast<TMethod::TCode>(&Thunk<Method, C>);
    return event;
  }

  // The code part of Bind<Method>, for tables of named handlers.
  template <auto Method, class C>
  static TMethod::TCode CodeOf() {
    return reinterpret_cast<TMethod::TCode>(&Thunk<Method, C>);
  }

  static TEvent FromMethod(const TMethod& method) {
    TEvent event;
    event.m_method = method;
    return event;
  }
  const TMethod& Method() const { return m_method; }

  explicit operator bool() const { return bool(m_method); }
  bool operator==(const TEvent&) const = default;

  void operator()(Args... args) const {
    if (m_method.Code) reinterpret_cast<TThunk>(m_method.Code)(m_method.Data, std::forward<Args>(args)...);
  }

 private:
  using TThunk = void (*)(TObject*, Args...);

  template <auto Method, class C>
  static void Thunk(TObject* object, Args... args) {
    (static_cast<C*>(object)->*Method)(std::forward<Args>(args)...);
  }

  TMethod m_method;
};

// procedure(Sender) of object: the most common event.
using TNotifyEvent = TEvent<TObject*>;

}  // namespace scene
