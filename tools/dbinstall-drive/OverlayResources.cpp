#include "tools/dbinstall-drive/OverlayResources.h"

#include <fstream>
#include <iterator>

#include "platform/base/UnicodeText.h"

namespace dbinstall_drive {

bool OverlayResources::Add(const std::string& argument) {
  const size_t equals = argument.find('=');
  if (equals == 0 || equals == std::string::npos) return false;
  const std::u16string name = platform::AsciiUpperCase(platform::Utf8ToUtf16Lenient(argument.substr(0, equals)));
  const std::string file = argument.substr(equals + 1);
  if (file.empty()) {
    m_overrides[name] = std::nullopt;
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  m_overrides[name] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::optional<std::span<const uint8_t>> OverlayResources::Find(std::u16string_view name) const {
  const auto found = m_overrides.find(platform::AsciiUpperCase(name));
  if (found == m_overrides.end()) return m_base.Find(name);
  if (!found->second) return std::nullopt;
  return std::span<const uint8_t>(*found->second);
}

}  // namespace dbinstall_drive
