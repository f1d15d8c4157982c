#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

// An absolute Windows-form path taken apart: drive letter (upper case) and the
// names below the drive root, with "." and ".." already applied.
struct WindowsPathParts {
  char16_t drive { u'C' };
  std::vector<UnicodeString> names;
  bool trailingSeparator { false };
};

// Accepts "C:\a\b", "c:/a//b\", "C:" and the "\\?\C:\..." form; "." and ".."
// are applied ("C:\..\x" is "C:\x", as on Windows). Relative paths, UNC paths,
// a drive without a separator before a name ("C:x") and names holding a NUL
// give nullopt.
std::optional<WindowsPathParts> ParseWindowsPath(std::u16string_view path);
// The names of a path relative to some folder ("Data\", "a\..\b"), taken
// apart as ParseWindowsPath takes them apart below a drive root: ".." stops at
// the folder, and an empty text is the folder itself.
std::optional<std::vector<UnicodeString>> ParseRelativeWindowsPath(std::u16string_view path);

// "C:\a\b", with a trailing backslash when trailingSeparator is set; the root is "C:\".
UnicodeString JoinWindowsPath(const WindowsPathParts& parts);

// The same path with one form: upper-case drive, backslashes, no "." or "..",
// no doubled separators, no trailing separator except at the root. Unparsable
// text comes back as it was.
UnicodeString NormalizeWindowsPath(std::u16string_view path);

bool IsWindowsDriveRoot(std::u16string_view path);

// Whether Windows lets a file or folder have this name: no control
// characters, none of < > : " | ? * \ /, no dot or blank at its end (Windows
// would open the name without it), and no device name (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, in any case, with or without an extension).
bool IsWindowsFileName(std::u16string_view name);

// Whether a Windows program could open this path: an absolute path with a
// drive and a separator after it ("C:\..."), every name of which, once "."
// and ".." are applied, IsWindowsFileName accepts.
bool IsValidWindowsPath(std::u16string_view path);
// The same for names already taken apart: IsWindowsFileName accepts each.
bool AreWindowsFileNames(const std::vector<UnicodeString>& names);

// Names (of files, folders, registry keys and values, processes) compare
// without regard to case exactly as Wine compares them: unit by unit, by the
// unit's simple upper case where lowering that gives the unit back. The one
// place that folds a name; the folded text has the name's length.
UnicodeString FoldFileName(std::u16string_view name);
bool SameFileName(std::u16string_view a, std::u16string_view b);
// Negative, zero or positive by folded name. Names equal when folded
// ("twins") compare equal: a stable sort keeps them in the folder's own
// listing order, the order in which Wine tries them.
int CompareFileNames(std::u16string_view a, std::u16string_view b);

}  // namespace platform
