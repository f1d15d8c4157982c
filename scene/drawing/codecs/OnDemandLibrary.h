#pragma once

#include <string>
#include <utility>

// A shared library opened when a codec first needs it rather than by the loader
// at start: the picture formats few programs meet would otherwise cost every
// start their libraries' loading. The library stays open for the process's life,
// as a linked one would.
namespace scene {

class OnDemandLibrary {
 public:
  // `soname` is the library's run-time name, found the way the loader finds it.
  explicit OnDemandLibrary(const char* soname);
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // Looks up a function by name; on a miss the pointer is null and Error() tells.
  template <class Function>
  void Bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(Symbol(name));
  }

  // Empty when the library opened and every bound name was found; otherwise the
  // first failure, naming the library and the missing part.
  const std::string& Error() const { return m_error; }

 private:
  void* Symbol(const char* name);

  std::string m_soname;
  void* m_handle { nullptr };
  std::string m_error;
};

// One function of an on-demand library, looked up by name as its table is
// made and called as the function itself. `Pointer` is the function's pointer
// type, taken from its header: decltype(&::jpeg_read_header).
template <class Pointer>
class OnDemandFunction {
 public:
  OnDemandFunction(OnDemandLibrary& library, const char* name) { library.Bind(m_function, name); }

  template <class... Args>
  decltype(auto) operator()(Args&&... args) const {
    return m_function(std::forward<Args>(args)...);
  }

 private:
  Pointer m_function { nullptr };
};

}  // namespace scene
