#pragma once

#include <vector>

#include "platform/base/UnicodeText.h"

namespace scene {

// The font families fontconfig knows, sorted, each once.
std::vector<platform::UnicodeString> FontFamilies();

}  // namespace scene
