#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/machine/WindowsPath.h"

namespace platform {

// An absolute path in Windows form ("C:\Prog\X"), UTF-16, as the installer's
// texts and settings give it; taken apart once, without asking the disk. It
// leads to a host path only through DriveMap::ToHost.
class WinPath {
 public:
  // Relative, UNC and otherwise unparsable text gives nullopt (see ParseWindowsPath).
  static std::optional<WinPath> Parse(std::u16string_view text);
  explicit WinPath(WindowsPathParts parts);

  char16_t Drive() const { return m_parts.drive; }
  const std::vector<UnicodeString>& Names() const { return m_parts.names; }
  // One form: upper-case drive, backslashes, no trailing backslash except at the root.
  UnicodeString Text() const;
  // The path of names taken apart below this one (see ParseRelativeWindowsPath).
  WinPath Below(const std::vector<UnicodeString>& names) const;

  bool operator==(const WinPath& other) const {
    return m_parts.drive == other.m_parts.drive && Names() == other.Names();
  }

 private:
  WindowsPathParts m_parts;
};

}  // namespace platform
