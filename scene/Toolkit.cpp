#include "scene/Toolkit.h"

#include <mutex>

#include "scene/TComponent.h"
#include "scene/TvgObject.h"

namespace scene {

void StartToolkit() {
  static std::once_flag started;
  std::call_once(started, [] {
    RegisterComponentClasses();
    RegisterObjectTreeClasses();
  });
}

}  // namespace scene
