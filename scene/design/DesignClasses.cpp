#include "scene/design/DesignClasses.h"

namespace scene {

void RegisterDesignClasses() {
  // Each design unit adds its registration here.
}

}  // namespace scene
