#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine/CpuInfo.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/WinePrefix.h"
#include "platform/machine/WineRegistry.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

// A small Wine prefix in a temporary folder, built in a few calls:
//   MakePrefix().WithDrive('C').Win64().WithHklm(R"([Software\\X] ...)")
// Registry lines are written into system.reg / user.reg below Wine's header.
class TestPrefix {
 public:
  TestPrefix();

  // dosdevices/<letter>: -> drive_<letter>, a folder inside the prefix.
  TestPrefix& WithDrive(char letter);
  // dosdevices/<letter>: -> any host folder.
  TestPrefix& WithDriveAt(char letter, const std::filesystem::path& target);
  TestPrefix& Win32();
  TestPrefix& Win64();
  TestPrefix& WithHklm(std::string_view regLines);
  TestPrefix& WithHkcu(std::string_view regLines);
  // A file or folder by its host path below a drive's folder ("Prog/X/a.exe").
  TestPrefix& WithFile(char drive, const std::filesystem::path& relative, std::string_view content = "");
  TestPrefix& WithFolder(char drive, const std::filesystem::path& relative);

  const std::filesystem::path& Root() const { return m_root; }
  std::filesystem::path DriveFolder(char letter) const;
  platform::WinePrefix Prefix() const { return platform::WinePrefix(m_root); }
  platform::DriveMap Drives() const { return platform::DriveMap::FromPrefix(Prefix()); }
  std::unique_ptr<platform::WineRegistry> LoadRegistry(const platform::CpuInfo& cpu = {}) const;

 private:
  void WriteRegistryFiles() const;

  std::shared_ptr<TempFolder> m_folder;
  std::filesystem::path m_root;
  std::string m_arch { "win64" };
  std::string m_hklm;
  std::string m_hkcu;
};

TestPrefix MakePrefix();

}  // namespace testing_support
