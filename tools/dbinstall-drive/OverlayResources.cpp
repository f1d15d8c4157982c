#include "tools/dbinstall-drive/OverlayResources.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"

namespace dbinstall_drive {

std::string OverlayResources::Add(const std::string& argument) {
  const size_t equals = argument.find('=');
  if (equals == 0 || equals == std::string::npos) return "--resource takes NAME=FILE";
  const std::u16string name = platform::AsciiUpperCase(platform::Utf8ToUtf16Lenient(argument.substr(0, equals)));
  const std::string file = argument.substr(equals + 1);
  // A name the program does not carry would be served to no one.
  if (!m_base.Find(name)) return "--resource " + argument.substr(0, equals) + ": the program has no such resource";
  if (file.empty()) {
    m_overrides[name] = std::nullopt;
    return {};
  }
  // A folder, a FIFO or a device is refused before anything is read from it.
  platform::TMemoryStream bytes;
  try {
    bytes.LoadFromFile(file);
  } catch (const platform::Exception& error) {
    return "--resource " + argument + ": " + error.what();
  }
  m_overrides[name] = bytes.TakeBytes();
  return {};
}

std::optional<std::span<const uint8_t>> OverlayResources::Find(std::u16string_view name) const {
  const auto found = m_overrides.find(platform::AsciiUpperCase(name));
  if (found == m_overrides.end()) return m_base.Find(name);
  if (!found->second) return std::nullopt;
  return std::span<const uint8_t>(*found->second);
}

}  // namespace dbinstall_drive
