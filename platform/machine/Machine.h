#pragma once

#include <memory>
#include <optional>

#include "platform/base/Environment.h"
#include "platform/base/Resources.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/WindowsFacts.h"
#include "platform/machine/WinePrefix.h"
#include "platform/machine/WineRegistry.h"

namespace platform {

// The machine the installer runs on, gathered once at start-up: the Wine
// prefix with its drives and registry, the resources linked into the program,
// the user's language and the Windows version the prefix reports.
class Machine {
 public:
  static std::unique_ptr<Machine> Open(const Environment& environment);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const WinePrefix& Prefix() const { return m_prefix; }
  const DriveMap& Drives() const { return m_drives; }
  WineRegistry& Registry() { return *m_registry; }
  const IResources& Resources() const { return m_resources; }
  uint16_t UserLangId() const { return m_langId; }
  WindowsVersionInfo Version() const { return ReadWindowsVersion(m_registry->Native()); }
  // The program's own executable in Windows form (Z:\... outside the prefix's
  // drives); nullopt when no drive reaches it.
  std::optional<UnicodeString> ExecutablePath() const;
  std::optional<HostPath> ExecutableHostPath() const;

 private:
  Machine(WinePrefix prefix, uint16_t langId);

  WinePrefix m_prefix;
  DriveMap m_drives;
  std::unique_ptr<WineRegistry> m_registry;
  LinkedResources m_resources;
  uint16_t m_langId;
};

}  // namespace platform
