// The embedded resources travel with this library (see CMakeLists.txt).
#include "resources/ResourceNames.h"
