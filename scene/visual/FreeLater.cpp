/*
 * Frees a component after event dispatch by handing the window system an owner object, which frees
 * the component when the queue destroys it. Without a window system, the component is freed at
 * once.
 */
#include "scene/visual/FreeLater.h"

#include <memory>

#include "platform/window/WindowSystem.h"
#include "scene/core/TWeakRef.h"

namespace scene {

namespace {

class DeferredFree {
 public:
  explicit DeferredFree(TComponent* component) : m_component(component) {}
  DeferredFree(const DeferredFree&) = delete;
  DeferredFree& operator=(const DeferredFree&) = delete;
  ~DeferredFree() {
    // The weak reference is null if the component was freed in the meantime, so it is not freed
    // twice.
    if (m_component) m_component->Free();
  }

 private:
  TWeakRef<TComponent> m_component;
};

}  // namespace

void FreeLater(TComponent* component) {
  if (!component) return;
  if (auto* system = platform::WindowSystem::Current()) {
    system->DeleteLater(std::make_unique<DeferredFree>(component));
    return;
  }
  component->Free();
}

void FreeAfterOutermostDispatch(TComponent* component) {
  if (!component) return;
  if (auto* system = platform::WindowSystem::Current()) {
    system->DeleteAfterOutermostDispatch(std::make_unique<DeferredFree>(component));
    return;
  }
  component->Free();
}

}  // namespace scene
