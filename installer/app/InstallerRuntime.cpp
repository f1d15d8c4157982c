/*
 * Owns the pieces the installer runs on. The constructor builds the startup environment and the
 * general module at once. The install engine, its file-operation host and the shared progress
 * blocks are built on the first call to Engine() and reused by every later call. The host gets the
 * machine's drives, native registry, resource source, disk-space and process helpers, the module's
 * diagnostic log, and the Windows, private library and temp folders in Windows form.
 */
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
  // A folder that maps to Windows form always ends in a path delimiter; one that does not map
  // gives an empty string.
  return windows ? IncludeTrailingPathDelimiter(*windows) : UnicodeString();
}

}  // namespace

InstallerRuntime::InstallerRuntime(const platform::Environment& environment, platform::Machine& machine, Options options)
    : m_environment(environment),
      m_machine(machine),
      m_processMessages(std::move(options.processMessages)),
      m_resources(options.resources ? options.resources : &machine.Resources()) {
  m_startup = std::make_unique<MachineStartupEnvironment>(environment, m_machine, std::move(options.arguments));
  // The module is built from *m_startup, which must stay alive as long as the module.
  m_module = std::make_unique<TGeneralMod>(*m_startup);
}

InstallerRuntime::~InstallerRuntime() = default;

TDoDbInstallThings& InstallerRuntime::Engine() {
  // Built once; later calls return the same engine.
  if (m_engine) return *m_engine;
  const platform::DriveMap& drives = m_machine.Drives();
  MachineFileOpHost::Parts parts;
  parts.drives = &drives;
  parts.resources = m_resources;
  parts.diskSpace = &m_diskSpace;
  parts.processes = &m_processes;
  parts.nativeRegistry = &m_machine.Registry().Native();
  parts.diagnosticLog = &m_module->diagnosticLog;
  parts.windowsFolder = platform::ReadSystemRoot(m_machine.Registry().Native());
  parts.systemFolder = WindowsFolderOf(drives, platform::PrivateLibraryFolder(m_environment));
  parts.tempFolder = WindowsFolderOf(drives, platform::PrivateTempFolder(m_environment));
  parts.processMessages = m_processMessages;
  m_host = std::make_unique<MachineFileOpHost>(std::move(parts));
  m_progress = std::make_unique<SharedProgressBlocks>(MachineSharedMemoryOpener());
  // The host serves as the engine's first two arguments and the progress blocks are passed by
  // pointer, so both must outlive the engine.
  m_engine = std::make_unique<TDoDbInstallThings>(*m_host, *m_host, m_progress.get());
  return *m_engine;
}

}  // namespace installer
