#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/MachineFileOpHost.h"
#include "installer/services/MachineStartupEnvironment.h"
#include "installer/services/SharedProgressBlocks.h"
#include "installer/services/TGeneralMod.h"
#include "platform/base/Environment.h"
#include "platform/machine/DiskSpace.h"
#include "platform/machine/Machine.h"
#include "platform/machine/PrivateFolders.h"
#include "platform/machine/ProcessList.h"

namespace installer {

// What the installer stands on in a real run, built in start-up order on the
// user's machine: the prefix, the configuration module, the file and shell
// services with the private folders, the progress blocks, and the engine.
class InstallerRuntime {
 public:
  struct Options {
    std::vector<platform::UnicodeString> arguments;
    // Resources served to the file operations in place of the program's own; null for its own.
    const platform::IResources* resources { nullptr };
    std::function<void()> processMessages;
    // False for a look at the machine that must leave nothing behind: no
    // library folder is made, and the engine has no system folder.
    bool placesLibraries { true };
  };

  // The configuration module's start-up errors leave as exceptions. The
  // environment and the machine must outlive the object.
  InstallerRuntime(const platform::Environment& environment, platform::Machine& machine, Options options);
  ~InstallerRuntime();
  InstallerRuntime(const InstallerRuntime&) = delete;
  InstallerRuntime& operator=(const InstallerRuntime&) = delete;

  TGeneralMod& Module() { return *m_module; }
  const platform::Environment& Environment() const { return m_environment; }
  // The file services, the progress blocks and the engine on them, made on
  // first use as the wizard makes them. Throws platform::Exception naming the
  // folder when no folder for temporary files can be used, and when the
  // machine's shared memory has no room for the progress blocks.
  TDoDbInstallThings& Engine();
  // The machine's processes are read on a thread while the windows are made:
  // the first look for a running CAD program then only reads what changed.
  void ReadProcessesInBackground() { m_processes.ReadFirstInBackground(); }

 private:
  void ReachPrivateFoldersThroughThePrefix(MachineFileOpHost::Parts& parts);
  std::unique_ptr<platform::SharedPrivateFolder> MakePrefixPrivateFolder(std::string& why) const;

  const platform::Environment& m_environment;
  platform::Machine& m_machine;
  std::function<void()> m_processMessages;
  const platform::IResources* m_resources { nullptr };
  bool m_placesLibraries { true };
  std::unique_ptr<MachineStartupEnvironment> m_startup;
  std::unique_ptr<TGeneralMod> m_module;
  platform::StatvfsDiskSpace m_diskSpace;
  platform::ProcProcessList m_processes;
  // Declared before the engine, so removed after it has removed its own folders.
  std::unique_ptr<platform::SharedPrivateFolder> m_tempFolder;
  std::unique_ptr<platform::SharedPrivateFolder> m_prefixFolder;
  std::unique_ptr<platform::RunFolder> m_prefixLibraryFolder;
  std::unique_ptr<MachineFileOpHost> m_host;
  std::unique_ptr<SharedProgressBlocks> m_progress;
  std::unique_ptr<TDoDbInstallThings> m_engine;
};

}  // namespace installer
