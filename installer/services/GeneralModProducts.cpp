// Product lines, database types and check-up files of the configuration module.
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"

namespace installer {

using platform::UnicodeString;

namespace {

// The fixed data of one product line: the text number of its display name, two spellings of its
// executable, its folder name, and one registry subkey for each generation 0 to 2.
struct ProductRow {
  int textNumber;
  const char16_t* exeFormA;
  const char16_t* exeFormB;
  const char16_t* folderName;
  const char16_t* registryKeys[3];
};

// Row 0 serves line 0 and every value outside 1..7.
const ProductRow kProducts[] = {
  { 1,
    u"CadNothing.exe",
    u"CadNothing.exe",
    u"CadNothing",
    { u"\\CADNOTHING", u"\\CADNOTHING", u"\\CADNOTHING\\INSTALLATIONS" } },
  { 1,
    u"CADTalvora.exe",
    u"CadTalvora.exe",
    u"CadTalvora",
    { u"\\CADTALVORA3", u"\\CADTALVORA2", u"\\CADTALVORA\\INSTALLATIONS" } },
  { 2,
    u"CADTalvora_Morvane.exe",
    u"CadTalvora_Morvane.exe",
    u"CadTalvoraMorvane",
    { u"\\CADTALVORA3", u"\\CADTALVORA2", u"\\CADTALVORA_MORVANE\\INSTALLATIONS" } },
  { 3,
    u"CADTalvora.exe",
    u"CadTalvora.exe",
    u"CadTalvoraDemo",
    { u"\\CADTALVORA3", u"\\CADTALVORA2", u"\\CADTALVORA\\INSTALLATIONS" } },
  { 4,
    u"CADBrisenko.exe",
    u"CadBrisenko.exe",
    u"CadBrisenko",
    { u"\\CADBRISENKO7", u"\\CADBRISENKO6", u"\\CADBRISENKO\\INSTALLATIONS" } },
  { 5,
    u"CADTalvoraPro.exe",
    u"CadTalvoraPro.exe",
    u"CadTalvoraPro",
    { u"\\CADTALVORAPRO3", u"\\CADTALVORAPRO", u"\\PLEASEDONTFINDME" } },
  { 6,
    u"CADTalvoraPro.exe",
    u"CadTalvoraPro.exe",
    u"CadTalvoraProDemo",
    { u"\\CADTALVORAPRO3", u"\\CADTALVORAPRO", u"\\PLEASEDONTFINDME" } },
  { 284,
    u"CadNothing.exe",
    u"CadNothing.exe",
    u"CadNothing",
    { u"\\LUMITRA", u"\\CADNOTHING", u"\\CADNOTHING\\INSTALLATIONS" } },
};

// The line value is used directly as the row index, so row positions must match line numbers.
const ProductRow& RowOf(EProductLine line) { return kProducts[IsKnownProductLine(line) ? line : 0]; }

}  // namespace

bool ProductShowsVersion(EProductLine line, int flag) { return flag == 0 || (line != 5 && line != 6); }

EProductLine TGeneralMod::ProductLineFromCode(std::u16string_view code) const {
  // The code is trimmed and uppercased before the lookup, and an unknown code gives 0, which
  // callers treat as no product line.
  const auto found = productLineByCode.find(platform::AsciiUpperCase(Trim(code)));
  return found == productLineByCode.end() ? 0 : found->second;
}

UnicodeString TGeneralMod::ProductCode(EProductLine line) const {
  const auto found = productCodeByLine.find(line);
  return found == productCodeByLine.end() ? UnicodeString() : found->second;
}

UnicodeString TGeneralMod::ProductDisplayName(EProductLine line) const { return TextById(RowOf(line).textNumber); }

UnicodeString TGeneralMod::ProductExeName(EProductLine line, int layoutFlag) const {
  const ProductRow& row = RowOf(line);
  return SetupExePath() == u"V3_I6x86" || layoutFlag == 0 ? row.exeFormA : row.exeFormB;
}

// This uses productLineSetting, which ReadSetupIcadKeys sets from the INFOPROD LINE key.
UnicodeString TGeneralMod::ProductFolderName() const { return RowOf(productLineSetting).folderName; }

UnicodeString TGeneralMod::ProductRegistryKey(EProductLine line, int generation) {
  // A generation outside 0..2 falls back to the base key plus "\CADNOTHING", e.g. generation 3.
  if (generation < 0 || generation > 2) return RegistryBaseKey() + u"\\CADNOTHING";
  return RegistryBaseKey() + RowOf(line).registryKeys[generation];
}

UnicodeString TGeneralMod::DatabaseTypeText(EDatabaseType type) const {
  // Types 0..4 map to text numbers 144..148, types 5 and 6 share 149, and every other value gets
  // 150.
  if (type >= 0 && type <= 4) return TextById(144 + type);
  if (type == 5 || type == 6) return TextById(149);
  return TextById(150);
}

UnicodeString TGeneralMod::DatabaseTargetDir(std::u16string_view installationFolder, EDatabaseType type) const {
  const UnicodeString folder = IncludeTrailingPathDelimiter(installationFolder);
  switch (type) {
    // Each subfolder case appends a folder name held by the module and adds a trailing delimiter;
    // type 2 is the installation folder itself.
    case 0: return IncludeTrailingPathDelimiter(folder + tilesFolderName);
    case 1: return IncludeTrailingPathDelimiter(folder + interiorFolderName);
    case 2: return folder;
    case 3: return IncludeTrailingPathDelimiter(folder + appliancesFolderName);
    case 4: return IncludeTrailingPathDelimiter(folder + wallsFolderName);
    case 5: {
      // Unless OverrideMaterialsDir was called, a language-specific materials folder is preferred
      // when the map has one for the current language and it exists under the installation folder.
      if (!materialsOverride) {
        const auto row = materialsFolderByLanguage.find(CurrentLanguageCode());
        if (row != materialsFolderByLanguage.end() && m_environment.DirectoryExists(folder + row->second))
          return IncludeTrailingPathDelimiter(folder + row->second);
      }
      return IncludeTrailingPathDelimiter(folder + materialsFolderName);
    }
    case 6: return IncludeTrailingPathDelimiter(folder + separateMaterialsFolderName);
    // Unknown types give empty text.
    default: return {};
  }
}

// Setting materialsOverride makes DatabaseTargetDir use this name for type 5 and skip the language
// lookup.
void TGeneralMod::OverrideMaterialsDir(std::u16string_view name) {
  materialsFolderName = UnicodeString(name);
  materialsOverride = true;
}

std::vector<TProgramFileForCheckup> TGeneralMod::GetFilesForCheckup(EProductLine line, int layoutFlag) const {
  const bool newerLayout = layoutFlag == 0;
  const int exeMajor = (line == 4 ? 7 : 3) - (newerLayout ? 0 : 1);
  // The two libraries follow the same layout rule, with majors 7 or 6 and 3 or 2.
  return {
    { ProductExeName(line, layoutFlag), exeMajor, 0 },
    { u"Quistor.dll", newerLayout ? 7 : 6, 0 },
    { u"mireth.dll", newerLayout ? 3 : 2, 0 },
  };
}

}  // namespace installer
