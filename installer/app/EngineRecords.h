#pragma once

#include <string_view>

#include "installer/services/DatabaseRecords.h"

namespace installer {

// One name that may stand as a part of a path: not empty, no separator, drive,
// wildcard or control character, not "." or "..", no blanks around it.
bool IsPlainPathName(std::u16string_view name);

// Whether the steps may act on a record: its resources and description are
// known, its type is valid, the named types carry a name, and every name that
// becomes part of a path is a plain name.
bool IsValidDatabaseRecord(const TDatabaseEmbedded& record);

// An absolute Windows-form folder ("C:\..."); empty and relative paths are not.
bool IsAbsoluteWindowsPath(std::u16string_view path);

}  // namespace installer
