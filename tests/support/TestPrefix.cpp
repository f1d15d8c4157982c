/*
 * Builds a throwaway Wine prefix in a TempFolder held through a shared_ptr. The prefix has a
 * dosdevices folder, drive folders linked from it, files and folders on those drives, and the two
 * registry files. Builder methods return *this so calls chain. Each method that changes the arch
 * or the registry lines rewrites both registry files whole, so the files reflect every line added
 * so far.
 */
#include "tests/support/TestPrefix.h"

#include <fstream>

namespace testing_support {

namespace fs = std::filesystem;

TestPrefix::TestPrefix() : m_folder(std::make_shared<TempFolder>()), m_root(m_folder->Path() / "prefix") {
  fs::create_directories(m_root / "dosdevices");
  // Both registry files exist from the start, even if no keys are ever added.
  WriteRegistryFiles();
}

TestPrefix MakePrefix() { return TestPrefix(); }

fs::path TestPrefix::DriveFolder(char letter) const {
  // The letter is lowercased, so 'C' and 'c' both give prefix/drive_c.
  return m_root / (std::string("drive_") + char(std::tolower(static_cast<unsigned char>(letter))));
}

TestPrefix& TestPrefix::WithDrive(char letter) {
  fs::create_directories(DriveFolder(letter));
  // The link target is relative, for example ../drive_c, and resolves from inside dosdevices.
  return WithDriveAt(letter, fs::path("..") / DriveFolder(letter).filename());
}

TestPrefix& TestPrefix::WithDriveAt(char letter, const fs::path& target) {
  const fs::path link =
      m_root / "dosdevices" / std::string { char(std::tolower(static_cast<unsigned char>(letter))), ':' };
  std::error_code error;
  // Any existing link for the letter is removed first so the drive can be repointed;
  // create_directory_symlink throws if the link still cannot be made.
  fs::remove(link, error);
  fs::create_directory_symlink(target, link);
  return *this;
}

TestPrefix& TestPrefix::Win32() {
  m_arch = "win32";
  WriteRegistryFiles();
  return *this;
}

TestPrefix& TestPrefix::Win64() {
  m_arch = "win64";
  WriteRegistryFiles();
  return *this;
}

TestPrefix& TestPrefix::WithHklm(std::string_view regLines) {
  // Lines accumulate in the order added, with nothing merged; each call then rewrites both files.
  m_hklm.append(regLines).append("\n");
  WriteRegistryFiles();
  return *this;
}

TestPrefix& TestPrefix::WithHkcu(std::string_view regLines) {
  m_hkcu.append(regLines).append("\n");
  WriteRegistryFiles();
  return *this;
}

TestPrefix& TestPrefix::WithFile(char drive, const fs::path& relative, std::string_view content) {
  const fs::path path = DriveFolder(drive) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
  return *this;
}

TestPrefix& TestPrefix::WithFolder(char drive, const fs::path& relative) {
  fs::create_directories(DriveFolder(drive) / relative);
  return *this;
}

std::unique_ptr<platform::WineRegistry> TestPrefix::LoadRegistry(const platform::CpuInfo& cpu) const {
  return platform::WineRegistry::Load(Prefix(), cpu);
}

void TestPrefix::WriteRegistryFiles() const {
  const auto write = [&](const char* name, const char* relativeTo, const std::string& lines) {
    std::ofstream file(m_root / name, std::ios::binary | std::ios::trunc);
    file << "WINE REGISTRY Version 2\n;; All keys relative to " << relativeTo << "\n\n#arch=" << m_arch << "\n\n"
         << lines;
  };
  write("system.reg", "\\\\Machine", m_hklm);
  // The escaped backslashes come out in the file as \\Machine and \\User\\S-1-5-21-0-0-0-1000.
  write("user.reg", "\\\\User\\\\S-1-5-21-0-0-0-1000", m_hkcu);
}

}  // namespace testing_support
