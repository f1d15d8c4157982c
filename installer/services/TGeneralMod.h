#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "installer/services/DatabaseTypes.h"
#include "installer/services/ProductLines.h"
#include "installer/services/StartupEnvironment.h"
#include "installer/services/TProgramFileForCheckup.h"
#include "platform/base/StringList.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/HostPath.h"
#include "platform/machine/WinPath.h"

namespace installer {

// The installer's configuration module: what it knows of its environment, the UI
// texts of the chosen language, the product tables and the installations found in
// the registry. One instance exists, reached through GeneralMod; its constructor
// runs the whole start-up chain.
class TGeneralMod {
 public:
  using UnicodeString = platform::UnicodeString;
  using AnsiString = platform::AnsiString;

  // One language listed in Setup.ini.
  struct jezyki {
    AnsiString name;
    AnsiString file;
    AnsiString folder;
    AnsiString code;
    bool selected { false };
  };

  // One [ICAD] record of Setup.ini; kept, read by nothing.
  struct dozwolone_icady {
    AnsiString first;
    AnsiString second;
    AnsiString prototypeFolder;
  };

  explicit TGeneralMod(StartupEnvironment& environment);
  ~TGeneralMod();
  TGeneralMod(const TGeneralMod&) = delete;
  TGeneralMod& operator=(const TGeneralMod&) = delete;

  bool InitEnvironment();

  // UI texts and language.
  UnicodeString TextById(int number) const;
  void LoadTexts(std::u16string_view code);
  void ResetTexts();
  bool SelectLanguage(std::u16string_view name);
  bool SelectDefaultLanguage() { return SelectLanguage(u""); }
  UnicodeString CurrentLanguageCode() const;

  // Start-up steps.
  bool FillPathTable();
  bool ReadCpuInfo();
  bool DetectSystem();
  bool ReadSetupIni();
  bool ReadSetupIcadKeys();
  bool DetectInstalledProducts();
  bool ReadMainPaths();
  bool SetManualsFolders();
  bool ParseCommandLine();
  UnicodeString SetupIniPath() const { return exeFolder + settingsFileName; }
  // The debug output of the environment the module started in.
  void DebugOutput(std::string_view text) const { m_environment.DebugOutput(text); }

  // Product lines.
  EProductLine ProductLineFromCode(std::u16string_view code) const;
  UnicodeString ProductCode(EProductLine line) const;
  UnicodeString ProductDisplayName(EProductLine line) const;
  UnicodeString CurrentProductName() const { return ProductDisplayName(productLineSetting); }
  UnicodeString ProductExeName(EProductLine line, int layoutFlag) const;
  UnicodeString SetupExePath() const { return exePathSetting; }
  UnicodeString ProductFolderName() const;
  static UnicodeString RegistryBaseKey() { return u"SOFTWARE\\PELVORIN"; }
  static UnicodeString InstallationsKey() { return RegistryBaseKey() + u"\\INSTALLATIONS"; }
  static UnicodeString MainPathsKey() { return RegistryBaseKey() + u"\\MAINPATHS"; }
  static UnicodeString ProductRegistryKey(EProductLine line, int generation);

  // Database types.
  UnicodeString DatabaseTypeText(EDatabaseType type) const;
  UnicodeString DatabaseTargetDir(std::u16string_view installationFolder, EDatabaseType type) const;
  void OverrideMaterialsDir(std::u16string_view name);
  static UnicodeString ExtractionTempDirName() { return u"cad_db_extraction_temp"; }

  // Installations found in the registry.
  UnicodeString CurrentInstallPath(EProductLine line) const;
  // The same folder as it was taken apart when it was read; nullopt when the line has none.
  std::optional<platform::WinPath> CurrentInstallFolder(EProductLine line) const;
  UnicodeString ElderInstallPath(EProductLine line) const;
  bool IsStandardRootPath(std::u16string_view path) const;

  std::vector<TProgramFileForCheckup> GetFilesForCheckup(EProductLine line, int layoutFlag) const;

  // Members that other parts of the installer read directly.
  std::map<UnicodeString, EProductLine> productLineByCode;
  std::map<EProductLine, UnicodeString> productCodeByLine;
  std::map<EProductLine, UnicodeString> currentInstallPaths;
  std::map<EProductLine, UnicodeString> elderInstallPaths;
  platform::TStringList texts;
  std::vector<jezyki> languages;
  int osVersionCode { 0 };
  bool is64Bit { false };
  UnicodeString platformName;
  bool adminRightsPresent { false };
  UnicodeString osLanguageCode;
  int cpuMhz { 0 };
  UnicodeString cpuName;

  // Path and name table.
  UnicodeString settingsFileName;
  UnicodeString cadExeName;
  UnicodeString tilesFolderName;
  UnicodeString interiorFolderName;
  UnicodeString appliancesFolderName;
  UnicodeString wallsFolderName;
  UnicodeString materialsFolderName;
  UnicodeString separateMaterialsFolderName;
  UnicodeString rootFolderName;
  std::map<UnicodeString, UnicodeString> materialsFolderByLanguage;

  UnicodeString rootPath;
  UnicodeString manualsFolder;
  UnicodeString manualsProductFolder;
  UnicodeString exeFolder;
  UnicodeString installFilesFolder;
  UnicodeString elderInstallPath1;
  UnicodeString elderInstallPath2;
  UnicodeString elderInstallPath4;
  UnicodeString exePathSetting;
  bool sSwitch { false };
  EProductLine productLineSetting { 0 };
  UnicodeString setupDir;
  UnicodeString dot4Version;
  int programMode { 0 };
  UnicodeString updatePath;
  EProductLine updateProduct { 0 };
  UnicodeString langCodeOption;
  bool setUpOk { false };
  int cdsNumber { 0 };
  bool materialsOverride { false };
  platform::TStringList diagnosticLog;
  platform::TStringList installLog;

  // Setup.ini values that nothing reads.
  std::vector<dozwolone_icady> allowedPrograms;
  std::map<UnicodeString, UnicodeString> versionTexts;
  UnicodeString setupName;
  UnicodeString pricingFile;
  UnicodeString pricingText;

 private:
  void WriteDiagnosticBlock();
  std::optional<UnicodeString> ReadRegistryText(platform::RegRoot root, std::u16string_view key,
                                                std::u16string_view name);
  UnicodeString ElderFolderOf(EProductLine line);
  void DetectRegisteredInstallations(platform::RegRoot root);
  void DetectRunFromFolders();
  std::optional<platform::WinPath> NewInstallFolder(std::u16string_view folder) const;
  bool HoldsFolder(std::u16string_view folder, const platform::WinPath& parsed) const;
  void SetCurrentInstallFolder(EProductLine line, std::u16string_view folder, platform::WinPath parsed);
  void ReadSetupIniLines(const platform::TStringList& lines);
  void ReadLanguageLines(const std::vector<UnicodeString>& section);
  jezyki LanguageOfLine(std::u16string_view line) const;
  void ForceLanguage(std::u16string_view line);

  StartupEnvironment& m_environment;
  // The folders of currentInstallPaths taken apart, set with them.
  std::map<EProductLine, platform::WinPath> m_currentInstallFolders;
  // Where the folders of currentInstallPaths lead on the host, each found the first time it is compared.
  mutable std::map<UnicodeString, std::optional<platform::HostPath>> m_heldFoldersOnHost;
};

// The one configuration module; set while it exists.
extern TGeneralMod* GeneralMod;

// The UI text numbered `number` in the chosen language; empty while no module exists.
inline platform::UnicodeString UiText(int number) {
  return GeneralMod ? GeneralMod->TextById(number) : platform::UnicodeString();
}

// True when two folder texts name the same place: blanks around them, case as
// Wine matches names, doubled separators and the trailing separator make no
// difference.
bool SameFolderText(std::u16string_view a, std::u16string_view b);

// True when two folder texts name one folder. Where both lead to folders on
// the host (`hostA`, `hostB`: where Wine opens them), those decide, so that
// names that differ only in case are two folders when both exist, as Wine
// opens each by its own name; otherwise SameFolderText decides.
bool SameFolder(std::u16string_view a, std::u16string_view b, const std::optional<platform::HostPath>& hostA,
                const std::optional<platform::HostPath>& hostB);

}  // namespace installer
