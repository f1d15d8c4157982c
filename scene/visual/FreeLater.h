#pragma once

#include "scene/core/TComponent.h"

namespace scene {

// Frees component once the event handler that asked for it, and every
// handler it was called from, has returned: a handler may close the window
// or free the object it was called on. A component freed by its owner in the
// meantime is not freed twice. Without a running event loop it goes at once.
void FreeLater(TComponent* component);
// Frees component once the outermost event handler under way has returned,
// so that handlers of a nested loop's caller further down the stack still
// find it. Without a running event loop it goes at once.
void FreeAfterOutermostDispatch(TComponent* component);

}  // namespace scene
