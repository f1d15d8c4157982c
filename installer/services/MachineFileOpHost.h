#pragma once

#include <functional>
#include <memory>

#include "installer/services/FileOpHost.h"
#include "installer/services/MMFile.h"
#include "installer/services/ShellOps.h"
#include "platform/base/Resources.h"
#include "platform/machine/DiskSpace.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/ProcessList.h"
#include "platform/machine/Registry.h"
#include "platform/machine/StopSignals.h"

namespace installer {

// The file and shell services of the real program, on the machine layer.
class MachineFileOpHost final : public FileOpHost, public ShellHost {
 public:
  struct Parts {
    const platform::DriveMap* drives { nullptr };
    const platform::IResources* resources { nullptr };
    const platform::IDiskSpace* diskSpace { nullptr };
    const platform::IProcessList* processes { nullptr };
    // The prefix's own registry (not a program's view), where Wine keeps its drive types.
    const platform::IRegistry* nativeRegistry { nullptr };
    platform::TStringList* diagnosticLog { nullptr };
    platform::UnicodeString windowsFolder;
    // The two folders as the runtime made them, the text with a trailing backslash.
    FolderForms systemFolder;
    FolderForms tempFolder;
    std::function<void()> processMessages;
  };
  explicit MachineFileOpHost(Parts parts) : m_parts(std::move(parts)) {}

  // FileOpHost
  const platform::DriveMap& Drives() const override { return *m_parts.drives; }
  std::span<const uint8_t> Resource(std::u16string_view name) const override;
  int DriveType(char16_t letter) const override;
  std::optional<DriveSpace> QueryDriveSpace(const std::filesystem::path& hostFolder) const override;
  // FileOpHost and ShellHost alike.
  FolderForms TempFolder() const override { return m_parts.tempFolder; }
  void ProcessMessages() override {
    if (m_parts.processMessages) m_parts.processMessages();
  }
  platform::TStringList& DiagnosticLog() override { return *m_parts.diagnosticLog; }
  bool StopRequested() const override { return platform::StopRequested(); }
  void RequestStop() override { platform::RequestStop(); }
  void ReleaseQuickWorkingFiles() override { platform::RunQuickExitCleanups(); }

  // ShellHost
  platform::UnicodeString WindowsFolder() const override { return m_parts.windowsFolder; }
  FolderForms SystemFolder() const override { return m_parts.systemFolder; }
  bool FileExists(std::u16string_view path) const override;
  std::optional<platform::UnicodeString> FileVersion(std::u16string_view path) const override;
  std::optional<platform::UnicodeString> FileVersion(const platform::HostPath& path) const override;
  std::optional<int> RunAndWait(std::u16string_view program, const std::vector<platform::UnicodeString>& arguments,
                                const std::function<void()>& whileWaiting) override;
  std::vector<platform::ProcessInfo> Processes() const override;

 private:
  Parts m_parts;
};

// Opens the progress channel's blocks as POSIX shared memory of the user.
// Throws platform::Exception when the machine's shared memory has no room.
SharedMemoryOpener MachineSharedMemoryOpener();

}  // namespace installer
