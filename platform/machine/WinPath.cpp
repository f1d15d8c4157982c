/*
 * Wraps the parts that ParseWindowsPath yields. Every WinPath has its trailing separator cleared,
 * so Text gives one form per path and Below only appends names.
 */
#include "platform/machine/WinPath.h"

namespace platform {

std::optional<WinPath> WinPath::Parse(std::u16string_view text) {
  auto parts = ParseWindowsPath(text);
  if (!parts) return std::nullopt;
  return WinPath(std::move(*parts));
}

WinPath::WinPath(WindowsPathParts parts) : m_parts(std::move(parts)) { m_parts.trailingSeparator = false; }

UnicodeString WinPath::Text() const { return JoinWindowsPath(m_parts); }

WinPath WinPath::Below(const std::vector<UnicodeString>& names) const {
  WindowsPathParts parts = m_parts;
  parts.names.insert(parts.names.end(), names.begin(), names.end());
  return WinPath(std::move(parts));
}

}  // namespace platform
