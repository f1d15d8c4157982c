#pragma once

// Prefixes and private folders for runs of the installer's command-line tools.

#include <filesystem>
#include <string>

#include "tests/installer/engine/EngineMachine.h"
#include "tests/support/TestPrefix.h"

namespace installer::testing {

// A prefix with CAD Talvora PRO current in the new layout at C:\Cad.
inline testing_support::TestPrefix MakePrefixWithProInstallation() {
  auto prefix = testing_support::MakePrefix().WithDrive('C').WithDriveAt('Z', "/").Win64();
  prefix.WithFile('C', "Cad/V3_I6x86/CADTalvoraPro.exe", PeFile(u"3.2.0.0"))
      .WithFile('C', "Cad/V3_I6x86/Quistor.dll", PeFile(u"7.0.0.0"))
      .WithFile('C', "Cad/V3_I6x86/mireth.dll", PeFile(u"3.0.0.0"))
      .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="Pro"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Pro] 1700000000
"PATH"="C:\\Cad"
)");
  return prefix;
}

// A prefix with CAD Talvora of the 2.0.5 series in the older layout at C:\Cad:
// its fix-ups convert object files back and drop the .mdb of the tile pair.
inline testing_support::TestPrefix MakePrefixWithOlderInstallation() {
  auto prefix = testing_support::MakePrefix().WithDrive('C').WithDriveAt('Z', "/").Win64();
  prefix.WithFile('C', "Cad/CadTalvora.exe", PeFile(u"2.0.0.0"))
      .WithFile('C', "Cad/Quistor.dll", PeFile(u"6.0.0.0"))
      .WithFile('C', "Cad/mireth.dll", PeFile(u"2.0.5.3"))
      .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TV"="Main"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Main] 1700000000
"PATH"="C:\\Cad"
)");
  return prefix;
}

// Private folders of the run in a folder of the test: temporary files and the library folder.
struct RunFolders {
  testing_support::TempFolder temp;
  testing_support::TempFolder data;
  std::string Variables() const {
    return "XDG_RUNTIME_DIR= TMPDIR='" + temp.Path().string() + "' XDG_DATA_HOME='" + data.Path().string() + "'";
  }
  bool TempIsEmpty() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
      if (!entry.is_directory()) return false;
    return true;
  }
};

}  // namespace installer::testing
