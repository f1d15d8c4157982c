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

// "C:\a\b", with a trailing backslash when trailingSeparator is set; the root is "C:\".
UnicodeString JoinWindowsPath(const WindowsPathParts& parts);

// The same path with one form: upper-case drive, backslashes, no "." or "..",
// no doubled separators, no trailing separator except at the root. Unparsable
// text comes back as it was.
UnicodeString NormalizeWindowsPath(std::u16string_view path);

bool IsWindowsDriveRoot(std::u16string_view path);

// File names compare as Windows compares them: each character folded to upper
// case. The folding covers Latin, Greek and Cyrillic letters, which is what the
// installer's languages write folder names in.
char16_t FoldFileNameChar(char16_t c);
UnicodeString FoldFileName(std::u16string_view name);
bool SameFileName(std::u16string_view a, std::u16string_view b);
// Negative, zero or positive by folded name; names equal when folded are
// ordered by their code units, so the order never depends on the listing.
int CompareFileNames(std::u16string_view a, std::u16string_view b);

}  // namespace platform
