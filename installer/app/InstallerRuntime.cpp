#include "installer/app/InstallerRuntime.h"

#include "installer/services/TextHelpers.h"
#include "platform/PrivateFolders.h"
#include "platform/WindowsFacts.h"

namespace installer {

using platform::UnicodeString;

namespace {

// A private folder in Windows form; empty when none could be made or no drive reaches it.
UnicodeString WindowsFolderOf(const platform::DriveMap& drives, const std::optional<std::filesystem::path>& folder) {
  if (!folder) return {};
  const auto windows = drives.ToWindows(*folder);
  return windows ? IncludeTrailingPathDelimiter(*windows) : UnicodeString();
}

}  // namespace

InstallerRuntime::InstallerRuntime(const platform::Environment& environment, platform::Machine& machine, Options options)
    : m_machine(machine) {
  m_startup = std::make_unique<MachineStartupEnvironment>(environment, m_machine, std::move(options.arguments));
  m_module = std::make_unique<TGeneralMod>(*m_startup);
  const platform::DriveMap& drives = m_machine.Drives();
  MachineFileOpHost::Parts parts;
  parts.drives = &drives;
  parts.resources = options.resources ? options.resources : &m_machine.Resources();
  parts.diskSpace = &m_diskSpace;
  parts.processes = &m_processes;
  parts.nativeRegistry = &m_machine.Registry().Native();
  parts.diagnosticLog = &m_module->diagnosticLog;
  parts.windowsFolder = platform::ReadSystemRoot(m_machine.Registry().Native());
  parts.systemFolder = WindowsFolderOf(drives, platform::PrivateLibraryFolder(environment));
  parts.tempFolder = WindowsFolderOf(drives, platform::PrivateTempFolder(environment));
  parts.processMessages = std::move(options.processMessages);
  m_host = std::make_unique<MachineFileOpHost>(std::move(parts));
  m_progress = std::make_unique<SharedProgressBlocks>(MachineSharedMemoryOpener());
}

InstallerRuntime::~InstallerRuntime() = default;

TDoDbInstallThings& InstallerRuntime::Engine() {
  if (!m_engine) m_engine = std::make_unique<TDoDbInstallThings>(*m_host, *m_host, m_progress.get());
  return *m_engine;
}

}  // namespace installer
