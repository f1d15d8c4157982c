#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of an X keysym; 0 for keys that have none.
uint16_t VirtualKeyFromKeysym(unsigned long keysym);

}  // namespace platform
