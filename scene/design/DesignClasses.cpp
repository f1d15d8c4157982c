#include "scene/design/DesignClasses.h"

#include <mutex>

#include "scene/design/TvgBitmapEditor.h"

namespace scene {

void RegisterDesignClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each design unit adds its registration here.
    DeclareBitmapEditor();
  });
}

}  // namespace scene
