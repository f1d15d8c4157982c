#pragma once

#include "scene/core/TComponent.h"

namespace scene {

// Frees component once the event handler that asked for it, and every
// handler it was called from, has returned: a handler may close the window
// or free the object it was called on. A component freed by its owner in the
// meantime is not freed twice. Without a running event loop it goes at once.
void FreeLater(TComponent* component);

}  // namespace scene
