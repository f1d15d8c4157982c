#pragma once

#include "scene/design/InspectorEditWindows.h"

namespace scene {

// The toolkit's own design windows, which the inspector opens by default.
IInspectorEditWindows& DesignEditWindows();

}  // namespace scene
