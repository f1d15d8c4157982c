/*
 * Checks TGeneralMod's product and database tables and the free text, version and date helpers
 * next to them. ModuleOnMachine puts an English translation table under the TXTTRANSL resource of
 * a FakeStartupEnvironment and runs an optional prepare step. Only then does it construct the
 * module, so the language id, INI values and folders must be set in prepare. The remaining tests
 * call free functions with table-driven cases and label each failure with its input.
 */
#include <gtest/gtest.h>

#include "FakeStartupEnvironment.h"
#include "installer/services/DatabaseRecords.h"
#include "installer/services/DatabaseTypes.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/services/VersionText.h"

using namespace installer;
using installer::testing::FakeStartupEnvironment;
using platform::UnicodeString;

namespace {

// Numbered [LANG1] entries. The display names and database type texts checked below come from
// these lines, so changing a line changes those expectations.
std::vector<uint8_t> EnglishTable() {
  std::string text =
      "\xEF\xBB\xBF[LANG1]\r\n1=CAD Talvora\r\n2=CAD Talvora Morvane\r\n4=CAD Brisenko\r\n6=CAD Talvora PRO Demo\r\n"
      "144=The Tiles database\r\n148=The Wall elements database\r\n149=The Materials and textures database\r\n"
      "150=Another database\r\n284=Lumitra\r\n\r\n";
  return { text.begin(), text.end() };
}

struct ModuleOnMachine {
  FakeStartupEnvironment machine;
  std::unique_ptr<TGeneralMod> module;
  // prepare runs after the default table is set and before TGeneralMod is built, so it can add
  // files, folders, INI values or a language id that the constructor reads.
  explicit ModuleOnMachine(std::function<void(FakeStartupEnvironment&)> prepare = {}) {
    machine.resources["TXTTRANSL"] = EnglishTable();
    if (prepare) prepare(machine);
    module = std::make_unique<TGeneralMod>(machine);
  }
};

}  // namespace

TEST(ProductLines, CodesNamesAndKeys) {
  ModuleOnMachine m;
  TGeneralMod& g = *m.module;
  EXPECT_EQ(g.ProductLineFromCode(u" tvpro "), 5);
  EXPECT_EQ(g.ProductLineFromCode(u"TV PRO"), 0);
  EXPECT_EQ(g.ProductLineFromCode(u""), 0);
  EXPECT_EQ(g.ProductLineFromCode(u"XYZ"), 0);
  EXPECT_EQ(g.ProductCode(7), u"LUM");
  EXPECT_EQ(g.ProductCode(0), u"");
  EXPECT_EQ(g.ProductCode(8), u"");
  // Seven lines. The loop checks that every code maps back to the line that gave it, so the two
  // maps never disagree.
  ASSERT_EQ(g.productCodeByLine.size(), 7u);
  for (const auto& [line, code] : g.productCodeByLine) EXPECT_EQ(g.productLineByCode.at(code), line);

  EXPECT_EQ(g.ProductExeName(3, 1), u"CadTalvora.exe");
  EXPECT_EQ(g.ProductExeName(6, 0), u"CADTalvoraPro.exe");
  EXPECT_EQ(g.ProductExeName(7, 0), u"CadNothing.exe");
  EXPECT_EQ(TGeneralMod::ProductRegistryKey(1, 2), u"SOFTWARE\\PELVORIN\\CADTALVORA\\INSTALLATIONS");
  EXPECT_EQ(TGeneralMod::ProductRegistryKey(5, 2), u"SOFTWARE\\PELVORIN\\PLEASEDONTFINDME");
  EXPECT_EQ(TGeneralMod::ProductRegistryKey(7, 1), u"SOFTWARE\\PELVORIN\\CADNOTHING");
  EXPECT_EQ(TGeneralMod::ProductRegistryKey(1, 3), u"SOFTWARE\\PELVORIN\\CADNOTHING");
  EXPECT_EQ(g.ProductDisplayName(0), u"CAD Talvora");
  EXPECT_EQ(g.ProductDisplayName(-1), u"CAD Talvora");
  EXPECT_EQ(g.ProductDisplayName(7), u"Lumitra");
  EXPECT_FALSE(ProductShowsVersion(6, 1));
  EXPECT_TRUE(ProductShowsVersion(6, 0));
  EXPECT_TRUE(ProductShowsVersion(4, 1));
}

TEST(ProductLines, SetupIniExePathForcesTheCapitalisedName) {
  const UnicodeString ini = u"C:\\Setup\\Setup.ini";
  ModuleOnMachine upper([&](FakeStartupEnvironment& machine) {
    machine.AddFile(ini, "[INFOPROD]\r\nEXEPATH=V3_I6x86\r\n").SetIni(ini, u"INFOPROD", u"EXEPATH", u"V3_I6x86");
  });
  EXPECT_EQ(upper.module->ProductExeName(4, 1), u"CADBrisenko.exe");
  ModuleOnMachine lower([&](FakeStartupEnvironment& machine) {
    machine.AddFile(ini, "[INFOPROD]\r\nEXEPATH=v3_i6x86\r\n").SetIni(ini, u"INFOPROD", u"EXEPATH", u"v3_i6x86");
  });
  EXPECT_EQ(lower.module->ProductExeName(4, 1), u"CadBrisenko.exe");
}

TEST(ProductLines, CheckupFilesPerLineAndLayout) {
  ModuleOnMachine m;
  using Files = std::vector<TProgramFileForCheckup>;
  EXPECT_EQ(m.module->GetFilesForCheckup(4, 0),
            (Files { { u"CADBrisenko.exe", 7, 0 }, { u"Quistor.dll", 7, 0 }, { u"mireth.dll", 3, 0 } }));
  EXPECT_EQ(m.module->GetFilesForCheckup(1, 1),
            (Files { { u"CadTalvora.exe", 2, 0 }, { u"Quistor.dll", 6, 0 }, { u"mireth.dll", 2, 0 } }));
  EXPECT_EQ(m.module->GetFilesForCheckup(7, 1).front(), TProgramFileForCheckup(u"CadNothing.exe", 2, 0));
}

TEST(DatabaseTypes, TextsAndGroups) {
  // Type texts must match exactly: lower case, a trailing blank or an empty text gives -1.
  EXPECT_EQ(DatabaseTypeFromText(u"TILES"), 0);
  EXPECT_EQ(DatabaseTypeFromText(u"tiles"), -1);
  EXPECT_EQ(DatabaseTypeFromText(u"TILES "), -1);
  EXPECT_EQ(DatabaseTypeFromText(u""), -1);
  EXPECT_EQ(DatabaseTypeFromText(u"DB_MATERIALS"), 6);
  // Groups are listed in descending order. Types 2 and 3 share one list, and an invalid type has
  // none.
  EXPECT_EQ(ProductGroupsForDatabaseType(1), (EProductGroupVec { 3, 2, 1 }));
  EXPECT_EQ(ProductGroupsForDatabaseType(2), (EProductGroupVec { 3, 2 }));
  EXPECT_EQ(ProductGroupsForDatabaseType(3), (EProductGroupVec { 3, 2 }));
  EXPECT_TRUE(ProductGroupsForDatabaseType(-1).empty());
  ModuleOnMachine m;
  // Types 5 and 6 share one text. 7 and -1, outside the named types, fall back to table entry 150.
  EXPECT_EQ(m.module->DatabaseTypeText(5), m.module->DatabaseTypeText(6));
  EXPECT_EQ(m.module->DatabaseTypeText(6), u"The Materials and textures database");
  EXPECT_EQ(m.module->DatabaseTypeText(7), u"Another database");
  EXPECT_EQ(m.module->DatabaseTypeText(-1), u"Another database");
}

TEST(DatabaseTypes, TargetFolderOfEveryType) {
  struct Case {
    const char* name;
    uint16_t langId;
    bool languageFolderExists;
    bool overridden;
    EDatabaseType type;
    std::u16string_view expected;
  } cases[] = {
    { "tiles", 0x0409, false, false, 0, u"D:\\Cad\\Plytki\\" },
    { "interior", 0x0409, false, false, 1, u"D:\\Cad\\dodatki\\" },
    { "cabinets: the folder itself", 0x0409, false, false, 2, u"D:\\Cad\\" },
    { "appliances", 0x0409, false, false, 3, u"D:\\Cad\\AGD\\" },
    { "walls", 0x0409, false, false, 4, u"D:\\Cad\\WALLS\\" },
    { "materials, English folder present", 0x0409, true, false, 5, u"D:\\Cad\\Materials\\" },
    { "materials, English folder absent", 0x0409, false, false, 5, u"D:\\Cad\\Materialy\\" },
    { "materials, Slovak has no row", 0x041B, true, false, 5, u"D:\\Cad\\Materialy\\" },
    { "materials after the override", 0x0409, true, true, 5, u"D:\\Cad\\DB_MATERIALS\\" },
    { "separate materials", 0x0409, false, false, 6, u"D:\\Cad\\DB_MATERIALS\\" },
    { "invalid", 0x0409, false, false, -1, u"" },
    { "beyond the table", 0x0409, false, false, 7, u"" },
  };
  for (const Case& c : cases) {
    // Each case builds its own machine so the language id and both materials folders exist before
    // the constructor runs. That decides type 5: Materials when the English folder is there,
    // Materialy when it is absent or the language has no row.
    ModuleOnMachine m([&](FakeStartupEnvironment& machine) {
      machine.langId = c.langId;
      if (c.languageFolderExists) machine.AddFolder(u"D:\\Cad\\Materials").AddFolder(u"D:\\Cad\\Materialy");
    });
    // OverrideMaterialsDir, applied after construction, sends type 5 to the same folder as type 6.
    if (c.overridden) m.module->OverrideMaterialsDir(u"DB_MATERIALS");
    EXPECT_EQ(m.module->DatabaseTargetDir(u"D:\\Cad", c.type), c.expected) << c.name;
  }
}

// Decimals use '.' and thousands use ','. A decimal appears only when it is nonzero: 10485760000
// bytes is exactly 10000 MB, while 943718/1048576 adds 0.9 to 1234567.
TEST(DatabaseTypes, MegabytesUseFixedSeparators) {
  EXPECT_EQ(FormatMegabytes(1572864), u"1.5");
  EXPECT_EQ(FormatMegabytes(10485760000), u"10,000");
  EXPECT_EQ(FormatMegabytes(0), u"0");
  EXPECT_EQ(FormatMegabytes(1048576LL * 1234567 + 943718), u"1,234,567.9");
}

TEST(VersionText, SplitsAtDotsOnly) {
  struct Case {
    std::u16string_view text;
    int major, minor;
    int a, b, c, d;
  } cases[] = {
    { u"2.1.0.26", 2, 1, 2, 1, 0, 26 },
    { u"2.1.0.26.9", 2, 1, 2, 1, 0, 26 },
    { u"2.1.0", 2, 1, 2, 1, -1, 0 },
    { u"2.1", 2, -1, 2, -1, -1, 1 },
    { u"6.0", 6, -1, 6, -1, -1, 0 },
    { u"2, 1, 0, 26", -1, -1, -1, -1, -1, -1 },
    { u"", -1, -1, -1, -1, -1, -1 },
    { u".5.1", -1, -1, -1, -1, -1, -1 },
    { u"99999999999.1.2.3", -1, 1, -1, 1, 2, 3 },
  };
  // Only dots separate parts. Commas, an empty text or a leading dot give -1 everywhere, and parts
  // after the fourth are ignored. An overflowing first part becomes -1 on its own while the parts
  // after it still parse.
  for (const Case& c : cases) {
    int major, minor, a, b, cc, d;
    SplitVersionMajorMinor(c.text, major, minor);
    SplitVersion4(c.text, a, b, cc, d);
    EXPECT_EQ(std::vector<int>({ major, minor, a, b, cc, d }),
              std::vector<int>({ c.major, c.minor, c.a, c.b, c.c, c.d }))
        << platform::Utf16ToUtf8(c.text);
  }
}

TEST(DatabaseDates, ScanAsFarAsTheTextMatches) {
  struct Case {
    std::u16string_view text;
    TDatabaseDate expected;
  } cases[] = {
    { u"2018-11-27", { 2018, 11, 27 } },
    { u"2019-3-7", { 2019, 3, 7 } },
    { u"2019/03/07", { 2019, 0, 0 } },
    { u"2018-123-4", { 2018, 12, 0 } },
    { u"", { 0, 0, 0 } },
    { u" 2018-01-02", { 2018, 1, 2 } },
    { u"abc", { 0, 0, 0 } },
    { u"99999999999-1-1", { 0, 0, 0 } },
    { u"2018-1", { 2018, 1, 0 } },
  };
  // Parsing keeps what it read before the text stops fitting: "/" ends after the year, "123" gives
  // month 12, a leading blank is skipped, and an overflowing year gives all zeros.
  for (const Case& c : cases) EXPECT_EQ(ParseDatabaseDate(c.text), c.expected) << platform::Utf16ToUtf8(c.text);
  // A zero month and day make the date invalid, while 2019-1-1 is valid.
  EXPECT_FALSE(TDatabaseDate(2019, 0, 0).IsValid());
  EXPECT_TRUE(TDatabaseDate(2019, 1, 1).IsValid());
}

// Letters of any script at either end stay, in UTF-16 and in UTF-8 alike;
// blanks and control characters go.
TEST(TextHelpers, TrimKeepsLettersOfEveryScriptAtBothEnds) {
  // Blanks, tabs, line ends and control characters are trimmed, but the non-breaking space stays.
  // The Deseret case puts a surrogate pair at each end, which must survive whole.
  const std::u16string_view cases[][2] = {
    { u" \tλογοσ.exe\r\n", u"λογοσ.exe" },
    { u"Ícad.exe", u"Ícad.exe" },
    { u"cadÍ", u"cadÍ" },
    { u"\x01Școală ȘCOALĂ\x1F", u"Școală ȘCOALĂ" },
    { u"Русский", u"Русский" },
    { u"日本語", u"日本語" },
    { u"ელექტრო", u"ელექტრო" },
    { u"\xA0non-breaking\xA0", u"\xA0non-breaking\xA0" },
    { u"𐐀deseret𐐨", u"𐐀deseret𐐨" },
    { u" \t ", u"" },
  };
  // Each case goes through both overloads. The UTF-8 one must not cut a multi-byte letter such as
  // Í at either end.
  for (const auto& [text, trimmed] : cases) {
    const std::string utf8 = platform::Utf16ToUtf8(text);
    EXPECT_EQ(Trim(text), trimmed) << utf8;
    EXPECT_EQ(Trim(std::string_view(utf8)), platform::Utf16ToUtf8(trimmed)) << utf8;
  }
}

TEST(TextHelpers, FormatFillsOnlyPercentS) {
  // Only %s is filled, in order. Other sequences, %% included, stay as written, and a %s with no
  // argument left becomes empty.
  EXPECT_EQ(FormatText(u"%s (%s)", { u"A", u"B" }), u"A (B)");
  EXPECT_EQ(FormatText(u"100%d %n %s%%", { u"x" }), u"100%d %n x%%");
  EXPECT_EQ(FormatText(u"%s %s", { u"only" }), u"only ");
  // The exact limits parse. One past a limit or trailing junk gives the default.
  EXPECT_EQ(StrToInt64Def(u"9223372036854775807", 0), INT64_MAX);
  EXPECT_EQ(StrToInt64Def(u"9223372036854775808", -7), -7);
  EXPECT_EQ(StrToInt64Def(u"-9223372036854775808", 0), INT64_MIN);
  EXPECT_EQ(StrToIntDef(u"2147483648", -1), -1);
  EXPECT_EQ(StrToIntDef(u"12x", -1), -1);
}
