/*
 * Treats a path as absolute Windows form only when it parses and has at least three characters.
 */
#include "installer/engine/EngineRecords.h"

#include "platform/machine/WindowsPath.h"

namespace installer {

bool IsAbsoluteWindowsPath(std::u16string_view path) {
  return path.size() >= 3 && platform::ParseWindowsPath(path).has_value();
}

}  // namespace installer
