/*
 * Answers the shell's file questions on a test prefix: a Windows path is mapped through the drive
 * map to a host path, and a path that maps nowhere gets false or no version. FileExists and
 * FileVersion answer only for a regular file there. The version is the FileVersion string of the
 * first translation in the file's PE version resource, or none when it cannot be read.
 */
#include "tests/installer/support/TestFileOpHost.h"

#include "installer/services/TextHelpers.h"
#include "platform/base/StringList.h"
#include "platform/machine/PeVersion.h"

namespace installer::testing {

using platform::UnicodeString;

bool TestFileOpHost::FileExists(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  return host && std::filesystem::is_regular_file(host->Path());
}

std::optional<UnicodeString> TestFileOpHost::FileVersion(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  return host ? FileVersion(*host) : std::nullopt;
}

std::optional<UnicodeString> TestFileOpHost::FileVersion(const platform::HostPath& path) const {
  if (!std::filesystem::is_regular_file(path.Path())) return std::nullopt;
  const auto info = platform::ReadPeVersionInfoFile(path.Path());
  return info ? info->FirstTranslationString(u"FileVersion") : std::nullopt;
}

}  // namespace installer::testing
