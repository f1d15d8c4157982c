/*
 * Builds the installer's configuration module. The constructor first makes the instance reachable
 * through the global GeneralMod. It then runs the start-up chain, resets the UI text table, picks
 * the default language and writes a diagnostic block to diagnosticLog. InitEnvironment calls each
 * start-up step in a fixed order. FillPathTable fills the fixed name table and the two maps
 * between product codes and line numbers. WriteDiagnosticBlock only reads what the earlier steps
 * set, so it comes last.
 */
#include "installer/services/TGeneralMod.h"

#include "installer/services/TextHelpers.h"

namespace installer {

using platform::UnicodeString;

TGeneralMod* GeneralMod = nullptr;

TGeneralMod::TGeneralMod(StartupEnvironment& environment) : m_environment(environment) {
  // The language choice of the chain reads the module through GeneralMod.
  GeneralMod = this;
  // setUpOk is true only when every step of the chain succeeded, but the text reset, language
  // choice and diagnostics run either way.
  setUpOk = InitEnvironment();
  ResetTexts();
  SelectDefaultLanguage();
  WriteDiagnosticBlock();
}

TGeneralMod::~TGeneralMod() {
  // Clears the global only while it still points here, so destroying an older instance leaves a
  // newer one reachable.
  if (GeneralMod == this) GeneralMod = nullptr;
}

bool TGeneralMod::InitEnvironment() {
  // Every step runs whatever the others returned.
  bool ok = FillPathTable();
  // The step is called before `&& ok` so it runs even after an earlier failure. Written as `ok &&
  // Step()`, one false result would skip every later step.
  ok = ReadCpuInfo() && ok;
  ok = DetectSystem() && ok;
  ok = ReadSetupIni() && ok;
  ok = ReadSetupIcadKeys() && ok;
  ok = DetectInstalledProducts() && ok;
  ok = ReadMainPaths() && ok;
  ok = SetManualsFolders() && ok;
  ok = ParseCommandLine() && ok;
  return ok;
}

bool TGeneralMod::FillPathTable() {
  // ExtractFilePath keeps everything up to the last backslash or colon, so exeFolder always ends
  // with a delimiter and SetupIniPath can append settingsFileName directly.
  exeFolder = IncludeTrailingPathDelimiter(ExtractFilePath(m_environment.ExeName()));
  installFilesFolder = m_environment.ShownPath(IncludeTrailingPathDelimiter(exeFolder));
  settingsFileName = u"Setup.ini";
  cadExeName = u"icad.exe";
  tilesFolderName = u"Plytki";
  interiorFolderName = u"dodatki";
  appliancesFolderName = u"AGD";
  wallsFolderName = u"WALLS";
  materialsFolderName = u"Materialy";
  separateMaterialsFolderName = u"DB_MATERIALS";
  rootFolderName = u"Pelvorin";
  materialsOverride = false;
  materialsFolderByLanguage = {
    { u"lang0", u"Materialy" },  { u"lang1", u"Materials" },  { u"lang2", u"Materiály" },  { u"lang3", u"Materialien" },
    { u"lang4", u"Materiali" },  { u"lang5", u"Материалы" },  { u"lang6", u"Materiali" },  { u"lang7", u"Anyagok" },
    { u"lang8", u"Materiali" },  { u"lang9", u"Materiales" }, { u"lang10", u"Materiali" }, { u"lang11", u"Matieres" },
    { u"lang12", u"Материали" }, { u"lang13", u"Materiale" },
  };
  static constexpr std::u16string_view kCodes[] = { u"TV", u"TVM", u"TVD", u"BR", u"TVPRO", u"TVPROD", u"LUM" };
  // Both maps are cleared first, so calling FillPathTable again rebuilds them without leftover
  // entries.
  productLineByCode.clear();
  for (int line = kFirstProductLine; line <= kLastProductLine; ++line)
    productLineByCode[UnicodeString(kCodes[line - 1])] = line;
  productCodeByLine.clear();
  // The inverse map is built from the forward one, so the two always hold the same pairs.
  for (const auto& [code, line] : productLineByCode) productCodeByLine[line] = code;
  return true;
}

void TGeneralMod::WriteDiagnosticBlock() {
  diagnosticLog.Add(u"CPU: " + cpuName + u", MHz: " + IntToStr(cpuMhz));
  // For example, "System: <name> (<code>, 64 bit)".
  diagnosticLog.Add(u"System: " + platformName + u" (" + IntToStr(osVersionCode) + u", " + (is64Bit ? u"64" : u"32") +
                    u" bit)");
  diagnosticLog.Add(UnicodeString(u"Admin rights: ") + (adminRightsPresent ? u"Present" : u"Can't determine"));
  diagnosticLog.Add(u"Product name: " + CurrentProductName());
  diagnosticLog.Add(u"Installation files path: " + installFilesFolder);
  // An empty folder prints as "[NONE]", so every product always gets a line.
  auto elderLine = [](std::u16string_view product, const UnicodeString& folder) {
    return u"Elder installation path found for " + UnicodeString(product) + u": " +
           (folder.empty() ? UnicodeString(u"[NONE]") : folder);
  };
  diagnosticLog.Add(elderLine(u"CAD Talvora", elderInstallPath1));
  diagnosticLog.Add(elderLine(u"CAD Talvora Morvane", elderInstallPath2));
  diagnosticLog.Add(elderLine(u"CAD Brisenko", elderInstallPath4));
  // Entries come out in map order, that is by ascending product line.
  for (const auto& [line, folder] : currentInstallPaths)
    diagnosticLog.Add(u"Current installation path found for \"" + ProductDisplayName(line) + u"\": " + folder);
  static constexpr std::u16string_view kModeNames[] = { u"Standard", u"Update", u"Uninstall" };
  // A mode outside 0..2 prints "Unknown" instead of indexing past kModeNames.
  const UnicodeString modeName(programMode >= 0 && programMode < 3 ? kModeNames[programMode] : u"Unknown");
  diagnosticLog.Add(u"Program mode: " + modeName);
  // Update details appear only when set; updateProduct 0 means none.
  if (!updatePath.empty()) diagnosticLog.Add(u"Update path: " + updatePath);
  if (updateProduct != 0) diagnosticLog.Add(u"Update product: " + ProductDisplayName(updateProduct));
}

}  // namespace installer
