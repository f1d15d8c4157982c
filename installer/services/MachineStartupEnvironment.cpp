#include "installer/services/MachineStartupEnvironment.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/IniFile.h"

namespace installer {

using platform::UnicodeString;
namespace fs = std::filesystem;

MachineStartupEnvironment::MachineStartupEnvironment(const platform::Environment& environment, platform::Machine& machine,
                                                     std::vector<UnicodeString> arguments)
    : m_machine(machine),
      m_drives(machine.Drives()),
      m_exeName(machine.ExecutablePath().value_or(u"")),
      m_arguments(std::move(arguments)),
      m_debug(environment.Get("DBINSTALL_DEBUG").has_value()) {}

bool MachineStartupEnvironment::FileExists(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  std::error_code error;
  return host && fs::is_regular_file(*host, error);
}

bool MachineStartupEnvironment::DirectoryExists(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  std::error_code error;
  return host && fs::is_directory(*host, error);
}

std::optional<std::vector<uint8_t>> MachineStartupEnvironment::ReadFileBytes(std::u16string_view path) const {
  const auto host = m_drives.ToHost(path);
  std::error_code error;
  if (!host || !fs::is_regular_file(*host, error) || fs::file_size(*host, error) > platform::TIniFile::kMaxFileSize)
    return std::nullopt;
  std::ifstream file(*host, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  if (file.bad()) return std::nullopt;
  return bytes;
}

std::optional<UnicodeString> MachineStartupEnvironment::ReadIniValue(std::u16string_view path, std::u16string_view section,
                                                                     std::u16string_view key) const {
  const auto host = m_drives.ToHost(path);
  if (!host) return std::nullopt;
  return platform::TIniFile(*host).Value(section, key);
}

std::span<const uint8_t> MachineStartupEnvironment::Resource(std::u16string_view name) const {
  const auto found = m_machine.Resources().Find(name);
  return found ? *found : std::span<const uint8_t>();
}

StartupEnvironment::WindowsVersion MachineStartupEnvironment::Version() const {
  const platform::WindowsVersionInfo info = m_machine.Version();
  return {int(info.major), int(info.minor), info.platformId, info.servicePack};
}

uint16_t MachineStartupEnvironment::UserDefaultLangId() const { return m_machine.UserLangId(); }

void MachineStartupEnvironment::DebugOutput(std::string_view text) const {
  if (m_debug) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

}  // namespace installer
