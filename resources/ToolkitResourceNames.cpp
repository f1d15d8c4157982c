// The toolkit's embedded resources travel with this library (see CMakeLists.txt).
#include "resources/ToolkitResourceNames.h"
