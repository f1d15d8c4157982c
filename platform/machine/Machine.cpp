/*
 * Builds the Machine from the environment, then turns the running program's host path into Windows
 * form through the prefix's drives.
 */
#include "platform/machine/Machine.h"

#include "platform/machine/CpuInfo.h"
#include "platform/machine/WindowsLanguage.h"

namespace platform {

// m_drives reads m_prefix, not the moved-from parameter; m_prefix is declared first, so it is
// already set.
Machine::Machine(WinePrefix prefix, uint16_t langId)
    : m_prefix(std::move(prefix)), m_drives(DriveMap::FromPrefix(m_prefix)), m_langId(langId) {}

std::unique_ptr<Machine> Machine::Open(const Environment& environment) {
  std::unique_ptr<Machine> machine(new Machine(WinePrefix::Locate(environment), UserDefaultLangId(environment)));
  // Registry() and Version() dereference m_registry, so it must be loaded before the Machine is
  // returned.
  machine->m_registry = WineRegistry::Load(machine->m_prefix, ReadCpuInfo());
  return machine;
}

std::optional<HostPath> Machine::ExecutableHostPath() const {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return HostPath(std::move(self));
}

std::optional<UnicodeString> Machine::ExecutablePath() const {
  const auto self = ExecutableHostPath();
  // Gives nullopt when the link cannot be read or no drive maps the path.
  const auto windows = self ? m_drives.ToWindows(*self) : std::nullopt;
  return windows ? std::optional(windows->Text()) : std::nullopt;
}

}  // namespace platform
