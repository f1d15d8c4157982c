/*
 * Builds a throwaway Wine prefix for the installation benchmarks. MakeInstallPrefix creates the
 * drive links, writes three PE files made by the fixture writer and minimal registry files, then
 * returns the prefix path. WriteBenchFile and PeFile serve only it.
 */
#pragma once

// The Wine prefix the installation benchmarks install into.

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/pefixture/PeFixtureWriter.h"

namespace bench {

inline void WriteBenchFile(const std::filesystem::path& path, const std::string& bytes) {
  // Parent directories are created first, so nested paths work. An existing file is truncated and
  // rewritten.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string PeFile(std::u16string_view version) {
  const auto image = pefixture::BuildPeImage(pefixture::VersionSpecFor(version));
  return { image.begin(), image.end() };
}

// A prefix in `work` holding CAD Talvora PRO in the new layout at C:\Cad, Z: at the root.
inline std::filesystem::path MakeInstallPrefix(const std::filesystem::path& work) {
  const std::filesystem::path prefix = work / "prefix";
  std::filesystem::create_directories(prefix / "dosdevices");
  // The relative target keeps C: inside the prefix wherever work lies, while Z: maps the
  // filesystem root.
  std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  std::filesystem::create_directory_symlink("/", prefix / "dosdevices/z:");
  WriteBenchFile(prefix / "drive_c/Cad/V3_I6x86/CADTalvoraPro.exe", PeFile(u"3.2.0.0"));
  WriteBenchFile(prefix / "drive_c/Cad/V3_I6x86/Quistor.dll", PeFile(u"7.0.0.0"));
  WriteBenchFile(prefix / "drive_c/Cad/V3_I6x86/mireth.dll", PeFile(u"3.0.0.0"));
  // The registered PATH points at C:\Cad, where the files above were written.
  WriteBenchFile(prefix / "system.reg",
                 "WINE REGISTRY Version 2\n\n#arch=win32\n\n"
                 "[Software\\\\PELVORIN\\\\INSTALLATIONS] 1700000000\n\"TVPRO\"=\"Pro\"\n\n"
                 "[Software\\\\PELVORIN\\\\INSTALLATIONS\\\\Pro] 1700000000\n\"PATH\"=\"C:\\\\Cad\"\n");
  WriteBenchFile(prefix / "user.reg", "WINE REGISTRY Version 2\n\n#arch=win32\n");
  return prefix;
}

}  // namespace bench
