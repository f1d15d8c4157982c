/*
 * Provides the test host's INI lookup, file check and version read over a drive map that turns
 * Windows paths into host paths. Each path-based method first maps the path with m_drives.ToHost,
 * and returns false or nothing when the path has no host form.
 */
#include "TestFileOpHost.h"

#include "installer/services/TextHelpers.h"
#include "platform/PeVersion.h"
#include "platform/StringList.h"

namespace installer::testing {

using platform::UnicodeString;

// A small INI reading for the tests: UTF-16LE with a byte-order mark or UTF-8.
std::optional<UnicodeString> TestFileOpHost::ReadIniValue(const std::filesystem::path& hostFile, std::u16string_view section,
                                                          std::u16string_view key) const {
  std::ifstream file(hostFile, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  UnicodeString text;
  // After the FF FE mark, each byte pair is one little-endian unit; for example, 41 00 gives u"A".
  // The i + 1 < size check drops a trailing odd byte.
  if (bytes.starts_with("\xFF\xFE")) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  } else {
    text = platform::Utf8ToUtf16Lenient(bytes);
  }
  platform::TStringList lines;
  lines.SetText(text);
  bool inSection = false;
  // Every header line resets inSection, so a later header ends the section. Lines without '=' are
  // skipped, key and value are trimmed, and the first matching key wins.
  for (const UnicodeString& raw : lines) {
    const UnicodeString line = Trim(raw);
    if (line.starts_with(u"[")) {
      inSection = platform::SameText(line, u"[" + UnicodeString(section) + u"]");
      continue;
    }
    const size_t equals = line.find(u'=');
    if (inSection && equals != UnicodeString::npos && platform::SameText(Trim(line.substr(0, equals)), key))
      return Trim(line.substr(equals + 1));
  }
  return std::nullopt;
}

bool TestFileOpHost::FileExists(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  // Only a regular file counts, so a folder reads as absent.
  return host && std::filesystem::is_regular_file(*host);
}

std::optional<UnicodeString> TestFileOpHost::FileVersion(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  if (!host) return std::nullopt;
  const auto info = platform::ReadPeVersionInfoFile(*host);
  // Gives the FileVersion string of the first translation, or nothing when the file has no
  // readable version info.
  return info ? info->FirstTranslationString(u"FileVersion") : std::nullopt;
}

}  // namespace installer::testing
