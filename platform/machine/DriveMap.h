#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/machine/HostPath.h"
#include "platform/machine/WinPath.h"

namespace platform {

class WinePrefix;

// The one place where Windows-form paths ("C:\Prog\X\") become host paths and
// back. Names resolve without regard to case, as on Windows.
class DriveMap {
 public:
  // Upper-case letter -> host folder of the drive root (resolved, absolute).
  explicit DriveMap(std::map<char, std::filesystem::path> drives);
  static DriveMap FromPrefix(const WinePrefix& prefix);

  const std::map<char, std::filesystem::path>& Drives() const { return m_drives; }
  std::optional<std::filesystem::path> DriveRoot(char16_t letter) const;

  // The one conversion from Windows form to the host. Each name that does not
  // exist as written matches an entry of the folder that differs only in case
  // (the first the folder lists, as Wine takes it); names below the first one
  // missing are kept as written. An unknown drive gives nullopt.
  std::optional<HostPath> ToHost(const WinPath& windowsPath) const;
  // The same for text; relative and UNC paths give nullopt.
  std::optional<HostPath> ToHost(std::u16string_view windowsPath) const;

  // A path relative to a host folder, in Windows form ("Lang\\Setup.ini"),
  // resolved as ToHost resolves names below a drive root; ".." stops at the folder.
  static std::optional<HostPath> ResolveBelow(const HostPath& folder, std::u16string_view relativePath);
  // The same for a relative path already taken apart (ParseRelativeWindowsPath).
  static HostPath ResolveNamesBelow(const HostPath& folder, const std::vector<UnicodeString>& names);
  // The same for a relative path given in host form (names found by walking
  // another host folder, say). A name with no Windows form (not UTF-8, or
  // holding a backslash), "." and ".." give nullopt.
  static std::optional<HostPath> MatchBelow(const HostPath& folder, const std::filesystem::path& relativePath);

  // The Windows form of a host path under the drive whose folder covers it
  // most closely (the lowest letter among equals), for text shown or logged.
  // Paths no drive covers, and names that cannot be written in Windows form,
  // give nullopt.
  std::optional<WinPath> ToWindows(const HostPath& hostPath) const;
  // The Windows form of a host path for a message or a log line, else the host path as text.
  UnicodeString TextOf(const HostPath& hostPath) const;

  // True when the host path names the root folder of some drive, by whatever
  // path (a link, "..", a second drive letter): such a folder is never deleted.
  bool IsDriveRootOnHost(const std::filesystem::path& hostPath) const;

 private:
  std::map<char, std::filesystem::path> m_drives;
};

}  // namespace platform
