#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"

namespace installer {

// Removes characters up to and including blank (controls and spaces) at both ends.
platform::UnicodeString Trim(std::u16string_view text);
std::string Trim(std::string_view text);

// Decimal text with optional blanks before it and an optional sign; anything else,
// or a value outside the type, gives the default.
int32_t StrToIntDef(std::u16string_view text, int32_t fallback);
int64_t StrToInt64Def(std::u16string_view text, int64_t fallback);

// Decimal digits of an integer, for texts built by the installer.
platform::UnicodeString IntToStr(int64_t value);

// Windows path helpers on backslash paths.
platform::UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path);
platform::UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path);
// Up to and including the last backslash or colon; empty when there is none.
platform::UnicodeString ExtractFilePath(std::u16string_view path);
platform::UnicodeString ExtractFileName(std::u16string_view path);
// "C:" of "C:\x", empty for a path without a drive.
platform::UnicodeString ExtractFileDrive(std::u16string_view path);
platform::UnicodeString ChangeFileExt(std::u16string_view path, std::u16string_view extension);
// One name that may stand as a part of a path: not empty, at most 255 UTF-16
// units (as Windows counts a folder entry's name), no separator, drive,
// wildcard or control character, not "." or "..", no blanks around it.
bool IsPlainName(std::u16string_view name);

// Fills each "%s" of a table text with the next argument, in order; every other
// character, "%" included, stays as it is, so a text can never act as a format.
platform::UnicodeString FormatText(std::u16string_view pattern, std::initializer_list<std::u16string_view> arguments);

}  // namespace installer
