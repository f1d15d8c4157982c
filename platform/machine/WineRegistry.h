#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/machine/CpuInfo.h"
#include "platform/machine/MemoryRegistry.h"
#include "platform/machine/WineRegFile.h"

namespace platform {

class WinePrefix;

// The registry of a Wine prefix: HKLM from system.reg, HKCU from user.reg and
// the processor key from /proc/cpuinfo, read once. Writes stay in memory; the
// prefix belongs to Wine and its files are never written.
class WineRegistry {
 public:
  // A missing file reads as an empty hive. A file that cannot be read or is not
  // a registry file reads as empty too, with a diagnostic saying why.
  static std::unique_ptr<WineRegistry> Load(const WinePrefix& prefix, const CpuInfo& cpu);

  explicit WineRegistry(PrefixArch arch) : m_arch(arch) {}
  WineRegistry(const WineRegistry&) = delete;
  WineRegistry& operator=(const WineRegistry&) = delete;

  PrefixArch Arch() const { return m_arch; }
  // The registry as the machine holds it (the 64-bit view of a 64-bit prefix).
  IRegistry& Native() { return m_native; }
  // The registry as the installer, a 32-bit program, sees it.
  IRegistry& ProgramView();
  const std::vector<std::string>& Diagnostics() const { return m_diagnostics; }

 private:
  PrefixArch m_arch;
  MemoryRegistry m_native;
  std::unique_ptr<Wow32RegistryView> m_wow32;
  std::vector<std::string> m_diagnostics;
};

}  // namespace platform
