/*
 * Tests the start-up work that TGeneralMod does when it is constructed on a
 * FakeStartupEnvironment: the diagnostic log, system facts, the choice of language from the
 * Windows language id, the command line and Setup.ini, and the product settings read from
 * Setup.ini. Startup builds each machine with a small translation resource and a Control
 * Panel\\Desktop key, lets a test lambda change it, and only then constructs the module. The
 * assertions therefore read state computed once, at construction. Most tests are tables of cases
 * with a fresh Startup for each row, so no case sees state left by another.
 */
#include <gtest/gtest.h>

#include "FakeStartupEnvironment.h"
#include "installer/services/TGeneralMod.h"

using namespace installer;
using installer::testing::FakeStartupEnvironment;
using platform::UnicodeString;

namespace {

// The folder of the default exeName with Setup.ini appended; the first test checks that
// SetupIniPath gives this path.
constexpr std::u16string_view kSetupIni = u"C:\\Setup\\Setup.ini";

std::vector<uint8_t> TableWithSections(std::string sections) {
  // Puts three fixed bytes in front of the section text before handing it over as the translation
  // resource.
  std::string text = "\xEF\xBB\xBF" + sections;
  return { text.begin(), text.end() };
}

// Polish, English and Czech sections: enough to see which one was chosen.
std::vector<uint8_t> SmallTable() {
  // LANG0, LANG1, LANG2 and LANG8 only. Text 22 differs in each, so it shows which section was
  // chosen. LANG2 has no text 1, and LANG8's text 0 is a single blank, which the Setup.ini cases
  // rely on.
  return TableWithSections(
      "[LANG0]\r\n0=Kreator %s\r\n1=CAD Talvora\r\n22=Anuluj\r\n285=Dziekujemy\r\n\r\n"
      "[LANG1]\r\n0=%s Wizard\r\n1=CAD Talvora\r\n22=Cancel\r\n\r\n"
      "[LANG2]\r\n0=Pruvodce %s\r\n22=Storno\r\n\r\n"
      "[LANG8]\r\n0= \r\n22=Annulla\r\n\r\n");
}

struct Startup {
  FakeStartupEnvironment machine;
  std::unique_ptr<TGeneralMod> module;
  // withDesktopKey false leaves out the HKCU Desktop key, so a test can see start-up on a machine
  // without it.
  explicit Startup(std::function<void(FakeStartupEnvironment&)> prepare = {}, bool withDesktopKey = true) {
    // Written in capitals because Resource upper-cases the requested name before the lookup.
    machine.resources["TXTTRANSL"] = SmallTable();
    if (withDesktopKey) machine.AddKey(platform::RegRoot::CurrentUser, u"Control Panel\\Desktop");
    if (prepare) prepare(machine);
    // Constructed last, so the module sees every value that the prepare lambda added.
    module = std::make_unique<TGeneralMod>(machine);
  }
  // Copies the diagnostic log into a vector, so it can be compared with a literal list.
  std::vector<UnicodeString> Log() const { return { module->diagnosticLog.begin(), module->diagnosticLog.end() }; }
};

Startup WithArguments(std::vector<UnicodeString> arguments) {
  // The lambda captures arguments by reference; that is valid because Startup runs it inside its
  // own constructor, while the parameter still exists.
  return Startup([&](FakeStartupEnvironment& machine) { machine.arguments = arguments; });
}

Startup WithSetupIni(std::string contents) {
  // /update selects update mode, in which, with no usable language from Setup.ini, start-up falls
  // back to lang0.
  return Startup(
      [&](FakeStartupEnvironment& machine) { machine.AddFile(kSetupIni, contents).arguments = { u"/update" }; });
}

}  // namespace

TEST(GeneralModStartup, PlainStartWritesTheFixedDiagnosticBlock) {
  Startup s([](FakeStartupEnvironment& machine) {
    machine
        .SetText(platform::RegRoot::LocalMachine, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                 u"ProcessorNameString", u"Test CPU")
        .SetDWord(platform::RegRoot::LocalMachine, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", u"~MHz", 2400)
        .SetText(platform::RegRoot::LocalMachine, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", u"Identifier",
                 u"Intel64 Family 6")
        .AddKey(platform::RegRoot::LocalMachine, u"SOFTWARE\\Wow6432Node");
  });
  // setUpOk is false here even though every other fact is present.
  EXPECT_FALSE(s.module->setUpOk) << "without Setup.ini two steps fail";
  // Mode 4 without /update; the CommandLineOptions cases show /update gives 5.
  EXPECT_EQ(s.module->programMode, 4);
  // The log order is fixed: CPU, system, admin rights, product, setup path, three elder paths,
  // mode. The system line matches code 12 and 64 bit that SystemFacts expects for version 10.0
  // with the Wow6432Node key.
  EXPECT_EQ(s.Log(), (std::vector<UnicodeString> {
                         u"CPU: Test CPU, MHz: 2400",
                         u"System: WINNT (12, 64 bit)",
                         u"Admin rights: Can't determine",
                         u"Product name: CAD Talvora",
                         u"Installation files path: C:\\Setup\\",
                         u"Elder installation path found for CAD Talvora: [NONE]",
                         u"Elder installation path found for CAD Talvora Morvane: [NONE]",
                         u"Elder installation path found for CAD Brisenko: [NONE]",
                         u"Program mode: Unknown",
                     }));
  // The default language id picks the LANG1 text. Ids 999, 1000 and -1 have no text and give an
  // empty string rather than an error.
  EXPECT_EQ(s.module->TextById(22), u"Cancel");
  EXPECT_EQ(s.module->TextById(999), u"");
  EXPECT_EQ(s.module->TextById(1000), u"");
  EXPECT_EQ(s.module->TextById(-1), u"");
  EXPECT_EQ(s.module->SetupIniPath(), u"C:\\Setup\\Setup.ini");
}

TEST(GeneralModStartup, ScreenSaverSwitchStaysInMemory) {
  Startup s;
  // Constructing the module writes "0" to ScreenSaveActive, and the write shows up only in the
  // in-memory registry.
  EXPECT_EQ(s.machine.WrittenText(platform::RegRoot::CurrentUser, u"Control Panel\\Desktop", u"ScreenSaveActive"),
            u"0");
  Startup noDesktopKey({}, false);
  // With neither the Desktop key nor any CPU key, ReadCpuInfo returns false and leaves the
  // fallback name and 0 MHz.
  EXPECT_FALSE(noDesktopKey.module->ReadCpuInfo());
  EXPECT_EQ(noDesktopKey.module->cpuName, u"Nieznany");
  EXPECT_EQ(noDesktopKey.module->cpuMhz, 0);
}

TEST(GeneralModStartup, SystemFacts) {
  struct Case {
    const char* name;
    StartupEnvironment::WindowsVersion version;
    const char16_t* identifier;
    bool wowKey;
    UnicodeString platform;
    int code;
    bool is64;
  } cases[] = {
    { "Windows 10 64-bit", { 10, 0, 2, "" }, u"Intel64 Family 6", true, u"WINNT", 12, true },
    { "Windows 8.1", { 6, 3, 2, "" }, u"x86 Family 6", true, u"WINNT", 11, false },
    { "5.2 is unknown", { 5, 2, 2, "" }, nullptr, true, u"WINNT", 0, true },
    { "10.1 is unknown", { 10, 1, 2, "" }, nullptr, false, u"WINNT", 0, false },
    { "no version: NT 4", { 0, 0, 2, "" }, nullptr, false, u"WINNT", 4, false },
    { "98 SE", { 4, 10, 1, " A" }, nullptr, false, u"WIN9X", 3, false },
    { "Me", { 4, 90, 1, "" }, nullptr, false, u"WIN9X", 5, false },
    { "unknown platform", { 10, 0, 0, "" }, nullptr, false, u"", 0, false },
  };
  // Each row builds a new machine and module, so the key or identifier of one row never leaks into
  // the next.
  for (const Case& c : cases) {
    Startup s([&](FakeStartupEnvironment& machine) {
      machine.version = c.version;
      if (c.identifier)
        machine.SetText(platform::RegRoot::LocalMachine, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                        u"Identifier", c.identifier);
      // The 8.1 row has this key yet expects 32-bit with an x86 identifier, while the 5.2 row has
      // the key and no identifier and expects 64-bit, so the key alone does not decide is64Bit.
      if (c.wowKey) machine.AddKey(platform::RegRoot::LocalMachine, u"SOFTWARE\\Wow6432Node");
    });
    EXPECT_EQ(s.module->platformName, c.platform) << c.name;
    EXPECT_EQ(s.module->osVersionCode, c.code) << c.name;
    EXPECT_EQ(s.module->is64Bit, c.is64) << c.name;
    // Across these rows adminRightsPresent is expected to be true exactly when the platform is not
    // WINNT.
    EXPECT_EQ(s.module->adminRightsPresent, c.platform != u"WINNT") << c.name;
  }
}

TEST(GeneralModStartup, WindowsLanguageChoosesTheSection) {
  struct Case {
    uint16_t id;
    std::u16string_view code;
    std::u16string_view cancel;
  } cases[] = {
    { 0x0415, u"lang0", u"Anuluj" }, { 0x0809, u"lang1", u"Cancel" }, { 0x0405, u"lang2", u"Storno" },
    { 0x0410, u"lang1", u"Cancel" }, { 0x1234, u"lang1", u"Cancel" }, { 0x041B, u"lang14", u"" },
  };
  // 0x0410 and 0x1234 fall back to lang1. 0x041B maps to lang14, which SmallTable lacks, so text
  // 22 comes back empty.
  for (const Case& c : cases) {
    Startup s([&](FakeStartupEnvironment& machine) { machine.langId = c.id; });
    EXPECT_EQ(s.module->CurrentLanguageCode(), c.code) << std::hex << c.id;
    EXPECT_EQ(s.module->TextById(22), c.cancel) << std::hex << c.id;
  }
  Startup polish([](FakeStartupEnvironment& machine) { machine.langId = 0x0415; });
  // The logged numbers are 0x0415 in decimal (1045), its low ten bits (1045 & 1023 = 21) and the
  // bits above them (1045 >> 10 = 1), followed by the code chosen.
  EXPECT_EQ(polish.machine.debugLines,
            (std::vector<std::string> { "id", "1045", "idPrim", "21", "idSub", "1", "winLangCode", "lang0" }));
}

TEST(GeneralModStartup, CommandLineOptions) {
  struct Case {
    const char* name;
    std::vector<UnicodeString> arguments;
    int mode;
    UnicodeString updatePath;
    EProductLine updateProduct;
  } cases[] = {
    { "none", {}, 4, u"", 0 },
    { "path in mixed case with blanks", { u"  /Path:  D:\\Cad X  " }, 4, u"D:\\Cad X\\", 0 },
    { "empty path", { u"/path:" }, 4, u"", 0 },
    { "lower-case product code", { u"/product:tvpro" }, 4, u"", 5 },
    { "unknown product code keeps the earlier one", { u"/product:BR", u"/product:XX" }, 4, u"", 4 },
    { "update and silent", { u"/update", u"/SILENT" }, 5, u"", 0 },
    { "longer word still matches", { u"/updatefoo" }, 5, u"", 0 },
  };
  // The rows show that the option names and product codes ignore case. A path is trimmed and given
  // a trailing backslash, an unknown product code leaves the last known one, and /update matches
  // as a prefix.
  for (const Case& c : cases) {
    Startup s = WithArguments(c.arguments);
    EXPECT_EQ(s.module->programMode, c.mode) << c.name;
    EXPECT_EQ(s.module->updatePath, c.updatePath) << c.name;
    EXPECT_EQ(s.module->updateProduct, c.updateProduct) << c.name;
  }
  Startup logged = WithArguments({ u"  /Path: D:\\X ", u"/product:br", u"-sx", u"/langcode:lang3" });
  const auto log = logged.Log();
  // Parameters are logged trimmed and numbered from 1, in argument order.
  EXPECT_EQ(log.front(), u"Parameter 1: /Path: D:\\X");
  EXPECT_EQ(log[1], u"Parameter 2: /product:br");
  EXPECT_EQ(log[log.size() - 2], u"Update path: D:\\X\\");
  // The last two lines hold the update path and product. For /product:br the product name part of
  // the line is expected to be empty.
  EXPECT_EQ(log.back(), u"Update product: ");
  // -sx sets sSwitch, and /langcode: stores the text after the colon.
  EXPECT_TRUE(logged.module->sSwitch);
  EXPECT_EQ(logged.module->langCodeOption, u"lang3");
}

TEST(GeneralModStartup, UpdateModeWithoutSetupIniIsPolish) {
  // In update mode with no Setup.ini the Polish section is used, whatever the default Windows
  // language id.
  Startup s = WithArguments({ u"/update" });
  EXPECT_EQ(s.module->CurrentLanguageCode(), u"lang0");
  EXPECT_EQ(s.module->TextById(22), u"Anuluj");
}

TEST(GeneralModStartup, SetupIniLanguages) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> codes;
    std::string selected;
  } cases[] = {
    { "empty file: Polish, selected", "", { "lang0" }, "lang0" },
    { "section with an end line",
      "[JEZYKI]\r\nCZESKI%cz.txt%lang2\r\nANGIELSKI%en%lang1\r\n[END]\r\n",
      { "lang2", "lang1" },
      "lang2" },
    { "last section is never read", "[JEZYKI]\r\nANGIELSKI%en%lang1\r\n", {}, "" },
    { "FORCELANG keeps the named language",
      "[JEZYKI]\r\nCZESKI%cz%lang2\r\nANGIELSKI%en%lang1\r\nFORCELANG = lang1\r\nPOLSKI%pl%lang0\r\n[X]\r\n",
      { "lang1" },
      "lang1" },
    { "one percent: file part and code alike", "[JEZYKI]\r\nANGIELSKI%lang1\r\n[X]\r\n", { "lang1" }, "lang1" },
    { "nothing after the second percent: the name", "[JEZYKI]\r\nlang2%x%\r\n[X]\r\n", { "lang2" }, "lang2" },
    { "blank text 0 is not accepted",
      "[JEZYKI]\r\nWLOSKI%it%lang8\r\nCZESKI%cz%lang2\r\n[X]\r\n",
      { "lang8", "lang2" },
      "lang2" },
    { "no header: the lines above the first one", "POLSKI%pl%lang0\r\n[OTHER]\r\n", { "lang0" }, "lang0" },
  };
  // Each row reads Setup.ini lines of the form name%file%code. Only lines before a following
  // section header are read, which is why the last section gives nothing. FORCELANG keeps only the
  // named code. With one percent sign the part after it serves as the code. With nothing after the
  // second percent sign the name is the code. A language whose text 0 is blank is listed but not
  // selected. Without any header, the lines above the first header are read.
  for (const Case& c : cases) {
    Startup s = WithSetupIni(c.contents);
    std::vector<std::string> codes;
    std::string selected;
    for (const auto& language : s.module->languages) {
      codes.push_back(language.code);
      if (language.selected) selected = language.code;
    }
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(selected, c.selected) << c.name;
    // The current code is the selected language, or lang0 when none is selected.
    EXPECT_EQ(s.module->CurrentLanguageCode(), platform::Utf8ToUtf16(selected.empty() ? "lang0" : selected)) << c.name;
  }
}

TEST(GeneralModStartup, SetupIniLanguageFillsTextsTheCurrentOneLacks) {
  // The marked Czech section is loaded first; the English one of the Windows
  // language goes over it in the ordinary mode.
  Startup s(
      [](FakeStartupEnvironment& machine) { machine.AddFile(kSetupIni, "[JEZYKI]\r\nCZESKI%cz%lang2\r\n[X]\r\n"); });
  // Outside update mode the Windows language id decides, so lang1 wins over the Czech entry in
  // Setup.ini.
  EXPECT_EQ(s.module->CurrentLanguageCode(), u"lang1");
  EXPECT_EQ(s.module->TextById(22), u"Cancel");
  // Text 0 comes from the LANG1 section, whose texts replace those already loaded.
  EXPECT_EQ(s.module->TextById(0), u"%s Wizard");
  // The name is matched after trimming and without regard to ASCII case. A name not in the list
  // returns false.
  EXPECT_TRUE(s.module->SelectLanguage(u" czeski "));
  EXPECT_FALSE(s.module->SelectLanguage(u"NIEMIECKI"));
}

TEST(GeneralModStartup, SetupIniLanguageNamesInAnyScriptAreChosenByTheirWholeName) {
  Startup s([](FakeStartupEnvironment& machine) {
    machine.AddFile(kSetupIni, "[JEZYKI]\r\nČeština%cz%lang2\r\nΕλληνικά%el%lang1\r\nРусский%ru%lang0\r\n[X]\r\n");
  });
  struct Case {
    std::u16string_view asked;
    const char* selected;
  } cases[] = {
    { u"Čeština", "lang2" },
    { u" Ελληνικά ", "lang1" },
    { u"Русский", "lang0" },
    { u"eština", "" },
  };
  for (const Case& c : cases) {
    // true only for a whole-name match after trimming; a partial name such as u"eština" fails.
    EXPECT_EQ(s.module->SelectLanguage(c.asked), *c.selected != 0) << platform::Utf16ToUtf8(c.asked);
    std::string selected;
    for (const auto& language : s.module->languages)
      if (language.selected) selected = language.code;
    // After the failed partial match no language is left selected, even though the row before
    // selected lang0.
    EXPECT_EQ(selected, c.selected) << platform::Utf16ToUtf8(c.asked);
  }
}

TEST(GeneralModStartup, UnreadableSetupIniCountsAsAbsent) {
  // A file that cannot be read and a file with undecodable bytes must both behave as if there were
  // no Setup.ini.
  for (bool unreadable : { true, false }) {
    Startup s([&](FakeStartupEnvironment& machine) {
      if (unreadable) machine.AddUnreadableFile(kSetupIni);
      else machine.AddFile(kSetupIni, "[JEZYKI]\r\n\xFF\xFE\xFD bad bytes\r\n[X]\r\n");
      machine.arguments = { u"/update" };
    });
    EXPECT_TRUE(s.module->languages.empty());
    EXPECT_EQ(s.module->TextById(22), u"Anuluj") << "the start-up goes on with the defaults";
    // With no Setup.ini settings, setupDir keeps its default value.
    EXPECT_EQ(s.module->setupDir, u"Setup_icad");
  }
}

TEST(GeneralModStartup, SetupIniInUtf16IsReadAndAnOddLengthCountsAsAbsent) {
  const std::string text = "[JEZYKI]\r\nCZESKI%cz%lang2\r\n[X]\r\n";
  std::string littleEndian = "\xFF\xFE", bigEndian = "\xFE\xFF";
  // Builds a two-byte-per-character copy of the ASCII text: the zero byte follows each character
  // in one copy and comes before it in the other, each after its own two-byte header.
  for (char c : text) littleEndian += { c, '\0' }, bigEndian += { '\0', c };
  for (const std::string& bytes : { littleEndian, bigEndian }) {
    const Startup s = WithSetupIni(bytes);
    ASSERT_EQ(s.module->languages.size(), 1u);
    EXPECT_EQ(s.module->languages[0].code, "lang2");
  }
  // One extra byte makes the length odd, so the file is treated as absent and no languages are
  // listed.
  EXPECT_TRUE(WithSetupIni(littleEndian + "x").module->languages.empty());
}

TEST(GeneralModStartup, SetupIniProductKeys) {
  Startup s([](FakeStartupEnvironment& machine) {
    // AddFile makes Setup.ini exist; its bytes matter here only for existing, since the product
    // keys are served through SetIni.
    machine.AddFile(kSetupIni, "x")
        .SetIni(kSetupIni, u"INFOPROD", u"LINE", u" br ")
        .SetIni(kSetupIni, u"ICADINST", u"SETUPDIR", u" Inst ");
  });
  // The trimmed, case-insensitive line code br gives 4, the same number as /product:BR on the
  // command line.
  EXPECT_EQ(s.module->productLineSetting, 4);
  EXPECT_EQ(s.module->setupDir, u"Inst");
  // dot4Version and manualsProductFolder follow from the product line that Setup.ini chose.
  EXPECT_EQ(s.module->dot4Version, u"6.6");
  EXPECT_EQ(s.module->manualsProductFolder, u"Pelvorin Manuals\\CadBrisenko");
  Startup unknown([](FakeStartupEnvironment& machine) {
    machine.AddFile(kSetupIni, "x").SetIni(kSetupIni, u"INFOPROD", u"LINE", u"NOPE");
  });
  // An unknown line code leaves productLineSetting at 0.
  EXPECT_EQ(unknown.module->productLineSetting, 0);
}
