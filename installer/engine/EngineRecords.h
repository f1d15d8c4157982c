#pragma once

#include <string_view>

#include "installer/services/DatabaseRecords.h"

namespace installer {

// An absolute Windows-form folder ("C:\..."); empty and relative paths are not.
bool IsAbsoluteWindowsPath(std::u16string_view path);

}  // namespace installer
