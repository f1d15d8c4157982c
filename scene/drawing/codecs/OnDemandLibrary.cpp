/*
 * Opens the library once, at construction, and looks names up against that handle. Both steps
 * record failures as text, and a later miss never replaces the first error kept.
 */
#include "scene/drawing/codecs/OnDemandLibrary.h"

#include <dlfcn.h>

namespace scene {

OnDemandLibrary::OnDemandLibrary(const char* soname) : m_soname(soname) {
  m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* reason = dlerror();
    m_error = "the library " + m_soname + " cannot be loaded: " + (reason ? reason : "unknown reason");
  }
}

void* OnDemandLibrary::Symbol(const char* name) {
  if (!m_handle) return nullptr;
  void* symbol = dlsym(m_handle, name);
  if (!symbol && m_error.empty()) m_error = "the library " + m_soname + " has no function " + name;
  return symbol;
}

}  // namespace scene
