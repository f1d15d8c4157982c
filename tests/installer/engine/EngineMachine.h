#pragma once

// A machine for the installation engine: a Wine prefix with drive C, the
// registry records of the maker's programs, their program files as PE files of
// given versions, and databases embedded as resources.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "installer/engine/HeadlessProgress.h"
#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/SharedProgressBlocks.h"
#include "installer/services/TGeneralMod.h"
#include "tests/installer/services/FakeStartupEnvironment.h"
#include "tests/installer/services/archive/ArchiveFixtures.h"
#include "tests/installer/support/TestFileOpHost.h"

namespace installer::testing {

enum class Layout { New, Old };

// FileVersion texts of the three check-up files; nullptr leaves the file out,
// "" writes it without version information.
struct ProgramVersions {
  const char16_t* exe { nullptr };
  const char16_t* quistor { nullptr };
  const char16_t* mireth { nullptr };
};
// The lowest versions a line accepts in a layout, and versions just below them.
ProgramVersions CurrentVersions(EProductLine line, Layout layout);
ProgramVersions TooOldVersions(EProductLine line, Layout layout);

// What a database's description says.
struct DatabaseDescription {
  std::string baza { "Fendrell" };
  std::string type { "TILES" };
  std::string targetName { "plytki_Fendrell" };
  int64_t targetSize { 1000 };
  bool formatFdb { false };
};
std::string DescriptionIni(const DatabaseDescription& description);

std::string PeFile(const char16_t* fileVersion);
// A database archive packed with the archive password (or another one).
std::string ArchiveOf(const archive_fixtures::TFileSet& files, const std::vector<std::string>& flags = { "-mhe=on" },
                      const std::string& password = "");

// What the installation steps reported, in the order the wizard runs them.
struct InstallationRun {
  bool legacy { false };
  bool extracted { false };
  bool installed { false };
  bool fixedUp { false };
  HeadlessProgressBar mainBar;
  HeadlessProgressBar subBar;
  HeadlessText activity;
};
platform::UnicodeString ProgramExeName(EProductLine line, Layout layout);

class EngineMachine {
 public:
  using UnicodeString = platform::UnicodeString;

  EngineMachine();
  ~EngineMachine();

  // A folder on drive C, known to the registry detection as well.
  EngineMachine& AddFolder(std::u16string_view windowsFolder);
  EngineMachine& AddFile(std::u16string_view windowsPath, std::string_view content = {});
  // The program files of a line in a folder, without a registry record.
  EngineMachine& AddProgramFiles(EProductLine line, std::u16string_view folder, Layout layout,
                                 const ProgramVersions& versions);
  // An installation recorded in HKLM with its program files.
  EngineMachine& AddInstallation(EProductLine line, std::u16string_view folder, Layout layout,
                                 const ProgramVersions& versions);
  EngineMachine& AddInstallation(EProductLine line, std::u16string_view folder, Layout layout = Layout::New) {
    return AddInstallation(line, folder, layout, CurrentVersions(line, layout));
  }
  // The tile library alone, in the installation folder or its new-layout subfolder.
  EngineMachine& AddTileLibrary(std::u16string_view folder, const char16_t* version, Layout layout = Layout::Old);
  // Database pair n: its description and its archive bytes.
  EngineMachine& AddDatabase(int n, const DatabaseDescription& description, std::string archive = "7z-bytes");
  EngineMachine& Arguments(std::vector<UnicodeString> arguments);

  // Shared progress blocks held in memory, handed to the engine; or opened
  // by `opener` (the program's own, in the machine's shared memory).
  EngineMachine& WithSharedProgress();
  EngineMachine& WithSharedProgress(const SharedMemoryOpener& opener);
  SharedProgressBlocks* SharedProgress() { return m_sharedProgress.get(); }

  // Builds the configuration module, then the engine, on first use.
  TDoDbInstallThings& Engine();
  // The wizard's installation into a folder: the Materials decision, then the
  // extract, install and fix-up steps.
  InstallationRun Install(std::u16string_view folder);
  // Every file and folder below a Windows folder, with the files' content.
  archive_fixtures::TFileSet Tree(std::u16string_view windowsFolder) const;
  TGeneralMod& Module() { return *m_module; }

  std::filesystem::path Host(std::u16string_view windowsPath) const;
  TestFileOpHost& FileHost() { return m_host; }
  FakeStartupEnvironment& Environment() { return m_environment; }

 private:
  TestFileOpHost m_host;
  FakeStartupEnvironment m_environment;
  std::unique_ptr<SharedProgressBlocks> m_sharedProgress;
  std::unique_ptr<TGeneralMod> m_module;
  std::unique_ptr<TDoDbInstallThings> m_engine;
};

// The lines of a string list, for comparisons.
std::vector<std::string> Lines(const platform::TStringList& list);

// Whether an entry of a tree (a path relative to its top) is hidden, or lies
// in a hidden folder: the installer's working entries all are.
inline bool IsHiddenEntry(const std::string& relative) {
  return relative.starts_with(".") || relative.find("/.") != std::string::npos;
}

// The entries of a tree that are not hidden.
inline archive_fixtures::TFileSet Visible(const archive_fixtures::TFileSet& tree) {
  archive_fixtures::TFileSet visible;
  for (const auto& entry : tree)
    if (!IsHiddenEntry(entry.first)) visible.insert(entry);
  return visible;
}

// What a child wrote into the pipe whose reading end is `readEnd` (read to
// its end and closed), and whether the child then exited with 0.
struct ChildOutput {
  std::string text;
  bool exitedCleanly { false };
};
inline ChildOutput CollectChild(pid_t child, int readEnd) {
  ChildOutput output;
  char buffer[4096];
  for (ssize_t got; (got = read(readEnd, buffer, sizeof buffer)) > 0;) output.text.append(buffer, size_t(got));
  close(readEnd);
  int status = 0;
  waitpid(child, &status, 0);
  output.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return output;
}

}  // namespace installer::testing
