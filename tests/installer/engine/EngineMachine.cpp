/*
 * Builds a simulated Windows machine for the database installation engine and runs the wizard's
 * installation steps on it. Each added folder or file goes both into the host's prefix on drive C
 * and into the fake startup environment's folder list, so file access and folder detection see the
 * same tree. Installations also write HKLM records, and databases become named resources on the
 * host. Engine() builds the module and then the engine once, handing over the shared-progress
 * pointer at that moment, so WithSharedProgress must come before it.
 */
#include "tests/installer/engine/EngineMachine.h"

#include "installer/services/TextHelpers.h"
#include "tools/pefixture/PeFixtureWriter.h"

namespace installer::testing {

using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// The part of a Windows path on drive C below its root, with forward slashes.
fs::path BelowDriveC(std::u16string_view windowsPath) {
  // Drops the first three characters, the drive letter, colon and separator, so the path must be
  // at least that long: u"C:\\Prog\\X\\" becomes "Prog/X".
  std::string text = platform::Utf16ToUtf8(windowsPath.substr(3));
  for (char& c : text)
    if (c == '\\') c = '/';
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// code is the value name written under the installations key; the two exe names are the program's
// file name in each layout.
struct LineNames {
  const char16_t* code;
  const char16_t* newLayoutExe;
  const char16_t* oldLayoutExe;
};

// The maker's names of lines 1 to 6.
const LineNames kLines[] = {
  { u"TV", u"CADTalvora.exe", u"CadTalvora.exe" },
  { u"TVM", u"CADTalvora_Morvane.exe", u"CadTalvora_Morvane.exe" },
  { u"TVD", u"CADTalvora.exe", u"CadTalvora.exe" },
  { u"BR", u"CADBrisenko.exe", u"CadBrisenko.exe" },
  { u"TVPRO", u"CADTalvoraPro.exe", u"CadTalvoraPro.exe" },
  { u"TVPROD", u"CADTalvoraPro.exe", u"CadTalvoraPro.exe" },
};

// A shared-memory block held by the test.
class MemoryBlock final : public SharedMemoryView {
 public:
  // The block starts zero-filled at the requested size and lives as long as the
  // SharedProgressBlocks that opened it.
  explicit MemoryBlock(size_t size) : m_bytes(size) {}
  std::span<uint8_t> Bytes() override { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace

UnicodeString ProgramExeName(EProductLine line, Layout layout) {
  // line must be 1 to 6, the rows of kLines in order.
  const LineNames& names = kLines[line - 1];
  return layout == Layout::New ? names.newLayoutExe : names.oldLayoutExe;
}

ProgramVersions CurrentVersions(EProductLine line, Layout layout) {
  if (layout == Layout::New) return { line == 4 ? u"7.0.0.0" : u"3.0.0.0", u"7.0.0.0", u"3.0.0.0" };
  return { line == 4 ? u"6.0.0.0" : u"2.0.0.0", u"6.0.0.0", u"2.0.0.0" };
}

ProgramVersions TooOldVersions(EProductLine line, Layout layout) {
  ProgramVersions versions = CurrentVersions(line, layout);
  versions.quistor = layout == Layout::New ? u"6.9.0.0" : u"5.9.0.0";
  return versions;
}

std::string PeFile(const char16_t* fileVersion) {
  // An empty text builds an image without version information; callers must not pass nullptr,
  // which AddProgramFiles filters out.
  const auto image =
      pefixture::BuildPeImage(*fileVersion ? std::optional(pefixture::VersionSpecFor(fileVersion)) : std::nullopt);
  return { image.begin(), image.end() };
}

std::string ArchiveOf(const archive_fixtures::TFileSet& files, const std::vector<std::string>& flags,
                      const std::string& password) {
  const testing_support::TempFolder work;
  // An empty password selects the program's own archive password, so this helper cannot pack with
  // an empty one.
  const std::string key = password.empty() ? platform::Utf16ToUtf8(MyFileOp::ArchivePassword()) : password;
  return archive_fixtures::ReadFile(archive_fixtures::MakeArchive(work.Path(), "db.7z", files, key, flags));
}

std::string DescriptionIni(const DatabaseDescription& d) {
  // With the defaults this yields BAZA=Fendrell, TYPE=TILES, TARGETNAME=plytki_Fendrell,
  // TARGETSIZE=1000, FORMATFDB=0, with a fixed DATA line.
  return TestFileOpHost::Utf16Ini("[info]\r\nBAZA=" + d.baza + "\r\nDATA=2018-11-27\r\n[INSTALL]\r\nTYPE=" + d.type +
                                  "\r\nTARGETNAME=" + d.targetName + "\r\nTARGETSIZE=" + std::to_string(d.targetSize) +
                                  "\r\nFORMATFDB=" + (d.formatFdb ? "1" : "0") + "\r\n");
}

EngineMachine::EngineMachine() : m_host(testing_support::MakePrefix().WithDrive('C')) {
  const std::string table = archive_fixtures::ReadFile(DBI_TEXT_TABLE);
  // The text table is handed to the environment as the TXTTRANSL resource.
  m_environment.resources["TXTTRANSL"] = { table.begin(), table.end() };
  m_environment.langId = 0x0409;
}

EngineMachine::~EngineMachine() = default;

EngineMachine& EngineMachine::AddFolder(std::u16string_view windowsFolder) {
  m_host.Prefix().WithFolder('C', BelowDriveC(windowsFolder));
  // The folder list takes paths without a trailing delimiter.
  m_environment.AddFolder(ExcludeTrailingPathDelimiter(windowsFolder));
  return *this;
}

EngineMachine& EngineMachine::AddFile(std::u16string_view windowsPath, std::string_view content) {
  m_host.Prefix().WithFile('C', BelowDriveC(windowsPath), content);
  // Registers the file's parent folder too, after stripping the delimiter ExtractFilePath leaves
  // on it.
  m_environment.AddFolder(ExcludeTrailingPathDelimiter(ExtractFilePath(windowsPath)));
  return *this;
}

EngineMachine& EngineMachine::AddProgramFiles(EProductLine line, std::u16string_view folder, Layout layout,
                                              const ProgramVersions& versions) {
  AddFolder(folder);
  // In the new layout the files sit in the V3_I6x86 subfolder, which AddFile registers as a
  // folder.
  const UnicodeString programFolder =
      IncludeTrailingPathDelimiter(folder) + (layout == Layout::New ? UnicodeString(u"V3_I6x86\\") : UnicodeString());
  const std::pair<UnicodeString, const char16_t*> files[] = {
    { ProgramExeName(line, layout), versions.exe },
    { u"Quistor.dll", versions.quistor },
    { u"mireth.dll", versions.mireth },
  };
  for (const auto& [name, version] : files)
    if (version) AddFile(programFolder + name, PeFile(version));
  return *this;
}

EngineMachine& EngineMachine::AddInstallation(EProductLine line, std::u16string_view folder, Layout layout,
                                              const ProgramVersions& versions) {
  AddProgramFiles(line, folder, layout, versions);
  const UnicodeString key = TGeneralMod::InstallationsKey();
  const UnicodeString subkey = u"Install" + IntToStr(line);
  m_environment.SetText(platform::RegRoot::LocalMachine, key, kLines[line - 1].code, subkey)
      .SetText(platform::RegRoot::LocalMachine, key + u"\\" + subkey, u"PATH", folder);
  return *this;
}

EngineMachine& EngineMachine::AddTileLibrary(std::u16string_view folder, const char16_t* version, Layout layout) {
  AddFolder(folder);
  const UnicodeString libraryFolder =
      IncludeTrailingPathDelimiter(folder) + (layout == Layout::New ? UnicodeString(u"V3_I6x86\\") : UnicodeString());
  return AddFile(libraryFolder + u"mireth.dll", PeFile(version));
}

EngineMachine& EngineMachine::AddDatabase(int n, const DatabaseDescription& description, std::string archive) {
  char number[8];
  // Two-digit number, so n=3 gives the resources DB03INI and DB03FULL.
  std::snprintf(number, sizeof number, "%02d", n);
  m_host.AddResource(std::string("DB") + number + "INI", DescriptionIni(description));
  m_host.AddResource(std::string("DB") + number + "FULL", archive);
  return *this;
}

EngineMachine& EngineMachine::Arguments(std::vector<UnicodeString> arguments) {
  m_environment.arguments = std::move(arguments);
  return *this;
}

EngineMachine& EngineMachine::WithSharedProgress() {
  // The default opener ignores the block name and returns a test-held block of the requested size.
  return WithSharedProgress([](const std::string&, size_t size) { return std::make_unique<MemoryBlock>(size); });
}

EngineMachine& EngineMachine::WithSharedProgress(const SharedMemoryOpener& opener) {
  m_sharedProgress = std::make_unique<SharedProgressBlocks>(opener);
  return *this;
}

TDoDbInstallThings& EngineMachine::Engine() {
  // Module() only has a module after this first call has built it.
  if (m_engine) return *m_engine;
  m_module = std::make_unique<TGeneralMod>(m_environment);
  m_engine = std::make_unique<TDoDbInstallThings>(m_host, m_host, m_sharedProgress.get());
  return *m_engine;
}

InstallationRun EngineMachine::Install(std::u16string_view folder) {
  TDoDbInstallThings& engine = Engine();
  InstallationRun run;
  const UnicodeString target(folder);
  // A database-materials target switches to the separate materials folder and leaves legacy false;
  // otherwise legacy is decided here and passed to the install step.
  if (engine.IsDbMaterialsTarget(target)) m_module->OverrideMaterialsDir(m_module->separateMaterialsFolderName);
  else run.legacy = engine.IsLegacyMaterialsTarget(target);
  // Each step runs even when the one before reported false, and each result is recorded
  // separately.
  run.extracted = engine.ExtractArchives(&run.mainBar, &run.subBar, &run.activity);
  run.installed = engine.InstallDatabases(target, &run.mainBar, &run.subBar, &run.activity, run.legacy);
  run.fixedUp = engine.PostInstallFixups(target);
  return run;
}

archive_fixtures::TFileSet EngineMachine::Tree(std::u16string_view windowsFolder) const {
  return archive_fixtures::ReadTree(Host(windowsFolder));
}

fs::path EngineMachine::Host(std::u16string_view windowsPath) const {
  return m_host.Drives().ToHost(windowsPath)->Path();
}

std::vector<std::string> Lines(const platform::TStringList& list) {
  std::vector<std::string> lines;
  // Each entry is converted to UTF-8, in list order.
  for (int i = 0; i < list.Count(); ++i) lines.push_back(platform::Utf16ToUtf8(list[i]));
  return lines;
}

}  // namespace installer::testing
