#include "installer/engine/InstallerRuntime.h"

#include <cerrno>
#include <cstring>

#include "installer/services/TextHelpers.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/PrivateFolders.h"
#include "platform/machine/WindowsFacts.h"

namespace installer {

using platform::UnicodeString;

namespace {

// A private folder the run made on the host, kept in both forms: its Windows
// form for the Windows-side services and the log, its host form for the work on it. Both stay
// empty when none could be made or no drive reaches it.
void KeepPrivateFolder(const platform::DriveMap& drives, const std::optional<std::filesystem::path>& madeOnHost,
                       FolderForms& kept) {
  if (!madeOnHost) return;
  const platform::HostPath folder(*madeOnHost);
  const auto windows = drives.ToWindows(folder);
  if (!windows) return;
  kept = { IncludeTrailingPathDelimiter(windows->Text()), folder };
}

}  // namespace

InstallerRuntime::InstallerRuntime(const platform::Environment& environment, platform::Machine& machine,
                                   Options options)
    : m_environment(environment),
      m_machine(machine),
      m_processMessages(std::move(options.processMessages)),
      m_resources(options.resources ? options.resources : &machine.Resources()),
      m_placesLibraries(options.placesLibraries) {
  m_startup = std::make_unique<MachineStartupEnvironment>(environment, m_machine, std::move(options.arguments));
  m_module = std::make_unique<TGeneralMod>(*m_startup);
}

InstallerRuntime::~InstallerRuntime() = default;

TDoDbInstallThings& InstallerRuntime::Engine() {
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
  if (m_placesLibraries) KeepPrivateFolder(drives, platform::PrivateLibraryFolder(m_environment), parts.systemFolder);
  if (const auto temp = platform::PrivateTempFolder(m_environment))
    m_tempFolder = platform::SharedPrivateFolder::Open(*temp);
  if (m_tempFolder) KeepPrivateFolder(drives, m_tempFolder->Path(), parts.tempFolder);
  ReachPrivateFoldersThroughThePrefix(parts);
  parts.processMessages = m_processMessages;
  m_host = std::make_unique<MachineFileOpHost>(std::move(parts));
  m_progress = std::make_unique<SharedProgressBlocks>(MachineSharedMemoryOpener());
  m_engine = std::make_unique<TDoDbInstallThings>(*m_host, *m_host, m_progress.get());
  return *m_engine;
}

// A prefix may have no drive that reaches the user's private folders (Wine lets
// the Z: drive be removed). The run then keeps its temporary files in a private
// folder inside the prefix's own temporary folder for the user, and places the
// libraries in a folder of the run there. Without any folder for temporary
// files the run cannot start: the exception names the folder that failed.
void InstallerRuntime::ReachPrivateFoldersThroughThePrefix(MachineFileOpHost::Parts& parts) {
  const bool needsLibraryFolder = m_placesLibraries && parts.systemFolder.windows.empty();
  if (!parts.tempFolder.windows.empty() && !needsLibraryFolder) return;
  std::string why;
  m_prefixFolder = MakePrefixPrivateFolder(why);
  if (!m_prefixFolder) {
    if (parts.tempFolder.windows.empty())
      throw platform::Exception("No folder for temporary files could be used: " + why);
    return;
  }
  const platform::DriveMap& drives = m_machine.Drives();
  if (parts.tempFolder.windows.empty()) KeepPrivateFolder(drives, m_prefixFolder->Path(), parts.tempFolder);
  if (!needsLibraryFolder) return;
  m_prefixLibraryFolder = platform::RunFolder::Create(m_prefixFolder->Path());
  if (m_prefixLibraryFolder) KeepPrivateFolder(drives, m_prefixLibraryFolder->Path(), parts.systemFolder);
}

// The user's temporary folder of the prefix is made when missing, as Wine
// makes it with the profile; then the run's private folder inside it.
std::unique_ptr<platform::SharedPrivateFolder> InstallerRuntime::MakePrefixPrivateFolder(std::string& why) const {
  const UnicodeString user = platform::Utf8ToUtf16Lenient(m_environment.UserName());
  const UnicodeString temp = platform::ReadUserTempFolder(m_machine.Registry().Native(), user);
  const std::string named = platform::Utf16ToUtf8(temp);
  const auto hostTemp = m_machine.Drives().ToHost(temp);
  if (!hostTemp) {
    why = named + " (the user's temporary folder in the prefix) is on no drive of the prefix";
    return nullptr;
  }
  const std::string where = named + " (" + hostTemp->Path().string() + ")";
  if (!platform::MakeFolderChain(hostTemp->Path())) {
    why = where + ": " + (errno == ENOTDIR ? std::string("it is not a folder") : std::string(std::strerror(errno)));
    return nullptr;
  }
  errno = 0;
  auto folder = platform::SharedPrivateFolder::Open(platform::PrefixPrivateFolderPath(hostTemp->Path()));
  if (!folder)
    why = where + ": no private folder could be made in it" + (errno ? std::string(": ") + std::strerror(errno) : "");
  return folder;
}

}  // namespace installer
