// Processor and Windows facts of the configuration module.
#include <algorithm>

#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"

namespace installer {

using platform::UnicodeString;

namespace {

constexpr std::u16string_view kProcessorKey = u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// Maps a text-table language code to the Windows language ids that select it.
struct LanguageRow {
  const char16_t* code;
  std::initializer_list<uint16_t> ids;
};

const LanguageRow kLanguageRows[] = {
  { u"lang0", { 0x0415 } },
  { u"lang1",
    { 0x0409, 0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09, 0x3009, 0x3409, 0x4009,
      0x4409, 0x4809 } },
  { u"lang2", { 0x0405 } },
  { u"lang3", { 0x0407, 0x0807, 0x0C07, 0x1007, 0x1407 } },
  { u"lang4", { 0x141A, 0x201A, 0x781A } },
  { u"lang5", { 0x0419 } },
  { u"lang6", { 0x001A, 0x041A, 0x101A } },
  { u"lang7", { 0x040E } },
  { u"lang8", { 0x0410 } },
  { u"lang9", { 0x040A, 0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A,
                0x300A, 0x340A, 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A, 0x540A } },
  { u"lang10", { 0x081A, 0x0C1A, 0x181A, 0x1C1A, 0x7C1A } },
  { u"lang11", { 0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C } },
  { u"lang12", { 0x0402 } },
  { u"lang13", { 0x0418 } },
  { u"lang14", { 0x041B } },
  { u"lang15", { 0x0416, 0x0816 } },
  { u"lang16", { 0x041D, 0x081D } },
  { u"lang17", { 0x0427 } },
  { u"lang18", { 0x0422 } },
  { u"lang19", { 0x040B } },
};

// Languages the text table carries for a Windows language.
constexpr std::u16string_view kKeptLanguages[] = { u"lang0", u"lang1", u"lang2", u"lang3",
                                                   u"lang5", u"lang7", u"lang9", u"lang14" };

// The first row containing the id wins; an unknown id gives empty text.
UnicodeString LanguageCodeOf(uint16_t id) {
  for (const LanguageRow& row : kLanguageRows)
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return row.code;
  return {};
}

// Maps an NT version to the module's code: 4 or below gives 4, 5.0 gives 6, 5.1 gives 7, 6.0 to
// 6.3 give 8 to 11, 10.0 gives 12, and the rest, 5.2 included, give 0; e.g. 6.1 gives 9.
int NtVersionCode(int major, int minor) {
  if (major <= 4) return 4;
  if (major == 5 && minor == 0) return 6;
  if (major == 5 && minor == 1) return 7;
  if (major == 6 && minor >= 0 && minor <= 3) return 8 + minor;
  if (major == 10 && minor == 0) return 12;
  return 0;
}

int Win9xVersionCode(int major, int minor, const std::string& servicePack) {
  if (major == 4 && minor == 0) return 1;
  // For 4.10, a service-pack text whose second character is 'A' gives 3, and any other gives 2.
  if (major == 4 && minor == 10) return servicePack.size() > 1 && servicePack[1] == 'A' ? 3 : 2;
  if (major == 4 && minor == 90) return 5;
  return 0;
}

}  // namespace

bool TGeneralMod::ReadCpuInfo() {
  cpuMhz = 0;
  // "Nieznany" marks an unknown name; Identifier is tried when ProcessorNameString is missing,
  // blank or still this marker.
  cpuName = u"Nieznany";
  platform::IRegistry& registry = m_environment.Registry();
  constexpr auto kMachine = platform::RegRoot::LocalMachine;
  const auto name = platform::ReadRegString(registry, kMachine, kProcessorKey, u"ProcessorNameString");
  if (name.Ok()) cpuName = name.value;
  if (Trim(cpuName).empty() || cpuName == u"Nieznany") {
    const auto identifier = platform::ReadRegString(registry, kMachine, kProcessorKey, u"Identifier");
    if (identifier.Ok()) cpuName = identifier.value;
  }
  const auto mhz = platform::ReadRegDword(registry, kMachine, kProcessorKey, u"~MHz");
  // cpuMhz stays 0 when the value cannot be read.
  if (mhz.Ok()) cpuMhz = int(mhz.value);
  // The registry object keeps writes in memory: the user's own screen-saver
  // setting in the prefix is never changed.
  constexpr std::u16string_view kDesktopKey = u"Control Panel\\Desktop";
  // The result is false when the Desktop key is missing, yet the processor fields are already
  // filled.
  if (!registry.KeyExists(platform::RegRoot::CurrentUser, kDesktopKey)) return false;
  registry.SetValue(platform::RegRoot::CurrentUser, kDesktopKey, u"ScreenSaveActive", platform::RegValue::String(u"0"));
  return true;
}

bool TGeneralMod::DetectSystem() {
  platformName.clear();
  osVersionCode = 0;
  const StartupEnvironment::WindowsVersion version = m_environment.Version();
  // Platform id 2 is NT and 1 is 9x; any other id leaves platformName empty, and the method then
  // returns false.
  if (version.platformId == 2) {
    platformName = u"WINNT";
    osVersionCode = NtVersionCode(version.major, version.minor);
  } else if (version.platformId == 1) {
    platformName = u"WIN9X";
    osVersionCode = Win9xVersionCode(version.major, version.minor, version.servicePack);
  }
  // This is true for every platform except NT, including an unknown one.
  adminRightsPresent = platformName != u"WINNT";

  platform::IRegistry& registry = m_environment.Registry();
  const bool wowKey = registry.KeyExists(platform::RegRoot::LocalMachine, u"\\SOFTWARE\\Wow6432Node");
  const auto identifier =
      platform::ReadRegString(registry, platform::RegRoot::LocalMachine, kProcessorKey, u"Identifier");
  const bool x86 = identifier.Ok() && identifier.value.starts_with(u"x86");
  // The machine counts as 64-bit only when Wow6432Node exists and the Identifier does not start
  // with "x86"; an unreadable Identifier counts as not x86.
  is64Bit = wowKey && !x86;

  const uint16_t id = m_environment.UserDefaultLangId();
  // The id is logged with its low 10 bits and the bits above them; e.g. 0x0415 gives 1045, 21 and
  // 1.
  for (const std::string& text : { std::string("id"), std::to_string(id), std::string("idPrim"),
                                   std::to_string(id & 0x3FF), std::string("idSub"), std::to_string(id >> 10) })
    m_environment.DebugOutput(text);
  osLanguageCode = LanguageCodeOf(id);
  m_environment.DebugOutput("winLangCode");
  m_environment.DebugOutput(platform::Utf16ToUtf8(osLanguageCode));
  // Languages outside kKeptLanguages, unknown ids included, become lang1; e.g. 0x041A maps to
  // lang6 and then to lang1.
  if (std::find(std::begin(kKeptLanguages), std::end(kKeptLanguages), osLanguageCode) == std::end(kKeptLanguages))
    osLanguageCode = u"lang1";
  return !platformName.empty();
}

}  // namespace installer
