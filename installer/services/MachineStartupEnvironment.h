#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "installer/services/StartupEnvironment.h"
#include "platform/base/Environment.h"
#include "platform/machine/Machine.h"

namespace installer {

// The start-up environment of the real program: the Wine prefix of the user
// (its drives and registry), the resources linked into the program and the
// user's locale. The program's own folder is read by its host path; on a
// prefix whose drives do not reach it, its Windows form is Wine's "\\?\unix\..."
// and the logs show the host path instead.
class MachineStartupEnvironment final : public StartupEnvironment {
 public:
  MachineStartupEnvironment(const platform::Environment& environment, platform::Machine& machine,
                            std::vector<platform::UnicodeString> arguments);

  platform::UnicodeString ExeName() const override { return m_exeName; }
  platform::UnicodeString ShownPath(std::u16string_view path) const override;
  std::vector<platform::UnicodeString> Arguments() const override { return m_arguments; }
  std::optional<platform::HostPath> PathOnHost(std::u16string_view path) const override;
  bool FileExists(std::u16string_view path) const override;
  bool DirectoryExists(std::u16string_view path) const override;
  std::optional<platform::HostPath> OnHost(const platform::WinPath& path) const override;
  bool FolderExists(const platform::WinPath& path) const override;
  std::optional<std::vector<uint8_t>> ReadFileBytes(std::u16string_view path) const override;
  std::optional<platform::UnicodeString> ReadIniValue(std::u16string_view path, std::u16string_view section,
                                                      std::u16string_view key) const override;
  std::span<const uint8_t> Resource(std::u16string_view name) const override;
  platform::IRegistry& Registry() override { return m_machine.Registry().ProgramView(); }
  WindowsVersion Version() const override;
  uint16_t UserDefaultLangId() const override;
  void DebugOutput(std::string_view text) const override;

 private:
  // Paths below the program's own folder are resolved there, others through the drives.
  std::optional<platform::HostPath> ResolvedOnHost(std::u16string_view path) const;

  platform::Machine& m_machine;
  const platform::DriveMap& m_drives;
  platform::UnicodeString m_exeName;
  platform::UnicodeString m_exeFolder;  // Windows form, with a trailing backslash
  platform::HostPath m_exeHostFolder { std::filesystem::path() };
  bool m_exeFolderHasDrive { false };
  std::vector<platform::UnicodeString> m_arguments;
  bool m_debug { false };
};

}  // namespace installer
