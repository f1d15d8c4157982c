#pragma once

#include <vector>

#include "platform/UnicodeText.h"

namespace scene {

// The font families fontconfig knows, sorted, each once.
std::vector<platform::UnicodeString> FontFamilies();

}  // namespace scene
