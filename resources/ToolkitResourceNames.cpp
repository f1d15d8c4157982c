// The toolkit's embedded resources travel with this library (see CMakeLists.txt).
#include "scene/styles/ToolkitResourceNames.h"
