/*
 * Exercises the installer engine, TDoDbInstallThings, through EngineMachine, a test machine on
 * which each case first sets up files, folders, embedded databases, recorded installations and
 * command-line arguments, and then asks the engine one question. Most tests are tables. Each case
 * builds a fresh EngineMachine, fills it through a lambda and checks a single engine call, so no
 * state passes between cases. The calls covered are folder and version validation of an
 * installation, the program version text, the ordered list of candidate targets, the catalogue
 * summary and the installed counterparts of embedded databases. A TCadAppInstalled folder's
 * validity is also held to platform::IsValidWindowsPath.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/machine/WindowsPath.h"
#include "tests/installer/engine/EngineMachine.h"

using namespace installer;
using namespace installer::testing;
using platform::UnicodeString;

namespace {

// A single TILES database description. Passing true sets its last field, which the candidate cases
// below treat as "a tile database needs the format".
DatabaseDescription Tiles(bool formatFdb = false) {
  return { "Fendrell", "TILES", "plytki_Fendrell", 1000, formatFdb };
}
// A database of any type whose name is also used as its third field, laid out the same way as
// Tiles but with the name given.
DatabaseDescription OfType(std::string type, std::string name) { return { name, type, name, 1000, false }; }

}  // namespace

// Each case gives the expected return of CheckInstallationDir and the two flags it reports. The
// flags start true, so the cases with a missing, empty or unnamed folder expect them to stay true
// while the call returns false.
TEST(TargetValidation, FoldersAndLayouts) {
  struct Case {
    const char* name;
    std::function<void(EngineMachine&)> files;
    const char16_t* folder;
    bool result, filesOk, versionOk;
  } cases[] = {
    { "new layout complete and current",
      [](EngineMachine& m) { m.AddProgramFiles(1, u"C:\\App", Layout::New, CurrentVersions(1, Layout::New)); },
      u"C:\\App", true, true, true },
    { "the new-layout folder named is examined as its installation",
      [](EngineMachine& m) { m.AddProgramFiles(1, u"C:\\App", Layout::New, CurrentVersions(1, Layout::New)); },
      u"C:\\App\\V3_I6x86", true, true, true },
    { "the same with a trailing delimiter",
      [](EngineMachine& m) { m.AddProgramFiles(1, u"C:\\App", Layout::New, CurrentVersions(1, Layout::New)); },
      u"C:\\App\\V3_I6x86\\", true, true, true },
    { "a name ending in the new-layout folder's is cut to the installation's",
      [](EngineMachine& m) {
        // The text C:\AppV3_I6x86 ends in the new-layout folder's name with no delimiter before
        // it. The extra folder makes that text an existing, non-empty folder, and the full pass
        // expected shows that the files judged are the ones set up under C:\App.
        m.AddProgramFiles(1, u"C:\\App", Layout::New, CurrentVersions(1, Layout::New));
        m.AddFolder(u"C:\\AppV3_I6x86\\sub");
      },
      u"C:\\AppV3_I6x86", true, true, true },
    // Not cut, the folder is judged as an old-layout installation, whose minimums its files meet.
    { "the cut is decided on the text as written, before \".\" is applied",
      [](EngineMachine& m) { m.AddProgramFiles(1, u"C:\\App", Layout::New, TooOldVersions(1, Layout::New)); },
      u"C:\\App\\V3_I6x86\\.", true, true, true },
    { "old layout complete and current",
      [](EngineMachine& m) { m.AddProgramFiles(1, u"C:\\App", Layout::Old, CurrentVersions(1, Layout::Old)); },
      u"C:\\App\\", true, true, true },
    { "a folder holding only an empty subfolder is not empty", [](EngineMachine& m) { m.AddFolder(u"C:\\App\\sub"); },
      u"C:\\App", true, false, false },
    { "a missing folder", [](EngineMachine&) {}, u"C:\\Gone", false, true, true },
    { "an empty folder", [](EngineMachine& m) { m.AddFolder(u"C:\\App"); }, u"C:\\App", false, true, true },
    { "an empty path", [](EngineMachine&) {}, u"", false, true, true },
    { "new layout complete but too old decides alone",
      [](EngineMachine& m) {
        // Both layouts are complete here. The expected versionOk false with filesOk true shows
        // that the complete new layout is judged alone and the current old-layout files beside it
        // are not consulted.
        m.AddProgramFiles(1, u"C:\\App", Layout::New, TooOldVersions(1, Layout::New));
        m.AddProgramFiles(1, u"C:\\App", Layout::Old, CurrentVersions(1, Layout::Old));
      },
      u"C:\\App", true, true, false },
    { "new layout without its tile library falls back to the old layout",
      [](EngineMachine& m) {
        // A nullptr in the version list leaves that file out, so this new layout lacks its third
        // file and the current old layout decides.
        m.AddProgramFiles(1, u"C:\\App", Layout::New, { u"3.0.0.0", u"7.0.0.0", nullptr });
        m.AddProgramFiles(1, u"C:\\App", Layout::Old, CurrentVersions(1, Layout::Old));
      },
      u"C:\\App", true, true, true },
    { "3.0.0.1 meets a minimum of 3.0",
      [](EngineMachine& m) {
        m.AddProgramFiles(1, u"C:\\App", Layout::New, { u"3.0.0.1", u"7.0.0.0", u"3.0.0.0" });
      },
      u"C:\\App", true, true, true },
    { "2.9.9.9 does not meet 3.0",
      [](EngineMachine& m) {
        m.AddProgramFiles(1, u"C:\\App", Layout::New, { u"2.9.9.9", u"7.0.0.0", u"3.0.0.0" });
      },
      u"C:\\App", true, true, false },
    { "a file without version information fails any minimum",
      [](EngineMachine& m) {
        m.AddProgramFiles(1, u"C:\\App", Layout::New, { u"3.0.0.0", u"", u"3.0.0.0" });
      },
      u"C:\\App", true, true, false },
    { "a missing file stops the check",
      [](EngineMachine& m) {
        // The first file is absent, so filesOk turns false and versionOk is also reported false
        // without any version being compared.
        m.AddProgramFiles(1, u"C:\\App", Layout::Old, { nullptr, u"6.0.0.0", u"2.0.0.0" });
      },
      u"C:\\App", true, false, false },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    c.files(machine);
    TDoDbInstallThings& engine = machine.Engine();
    // Preset to true so a case can tell whether the call cleared a flag or left it alone.
    bool filesOk = true, versionOk = true;
    EXPECT_EQ(engine.CheckInstallationDir(c.folder, 1, filesOk, versionOk), c.result) << c.name;
    // Both flags are compared as one pair, so a failure message shows them together under the case
    // name.
    EXPECT_EQ(std::pair(filesOk, versionOk), std::pair(c.filesOk, c.versionOk)) << c.name;
  }
}

TEST(TargetValidation, ProgramVersionComesFromTheJudgedFiles) {
  struct Case {
    const char* name;
    std::function<void(EngineMachine&)> files;
    const char16_t* folder;
    bool found;
    const char16_t* text;
  } cases[] = {
    { "new-layout folder named",
      [](EngineMachine& m) {
        m.AddProgramFiles(5, u"C:\\App", Layout::New, { u"3.4.0.0", u"7.0.0.0", u"3.0.0.0" });
      },
      u"C:\\App\\V3_I6x86\\", true, u"3.4" },
    { "installation folder of a new-layout program",
      [](EngineMachine& m) {
        m.AddProgramFiles(5, u"C:\\App", Layout::New, { u"3.4.0.0", u"7.0.0.0", u"3.0.0.0" });
      },
      u"C:\\App\\", true, u"3.4" },
    { "old layout beside an incomplete new one",
      [](EngineMachine& m) {
        m.AddProgramFiles(5, u"C:\\App", Layout::New, { u"3.4.0.0", nullptr, nullptr });
        m.AddProgramFiles(5, u"C:\\App", Layout::Old, { u"2.7.1.0", u"6.0.0.0", u"2.0.0.0" });
      },
      u"C:\\App", true, u"2.7" },
    { "executable without version information",
      [](EngineMachine& m) {
        m.AddProgramFiles(5, u"C:\\App", Layout::Old, { u"", u"6.0.0.0", u"2.0.0.0" });
      },
      u"C:\\App", true, u"-1.-1" },
    { "no executable", [](EngineMachine& m) { m.AddFolder(u"C:\\App\\x"); }, u"C:\\App", false, u"untouched" },
    { "empty folder text", [](EngineMachine&) {}, u"", false, u"untouched" },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    c.files(machine);
    // A sentinel that shows whether the call wrote the text in the cases where it returns false.
    UnicodeString text = u"untouched";
    EXPECT_EQ(machine.Engine().GetProgramVersionText(c.folder, 5, text), c.found) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

// A target's folder is parsed once, as the target is made; what the steps
// decide from the parse is what they decided from the text.
TEST(TargetFolder, ParsedOnceAndJudgedAsItsText) {
  // The texts mix a trailing delimiter, forward slashes with a doubled one, a bare drive, a drive
  // root, leading and trailing spaces, a reserved device name, a ".." step, a relative path and
  // the empty string. For each, the validity of the folder the target parsed must equal the
  // platform's verdict on the raw text.
  const char16_t* texts[] = { u"C:\\Cad\\",  u"c:/Cad//Pro/",   u"C:",          u"C:\\",  u" C:\\Cad\\",
                              u"C:\\Cad \\", u"C:\\Cad\\CON\\", u"C:\\a\\..\\", u"Cad\\", u"" };
  for (const char16_t* text : texts)
    EXPECT_EQ(TCadAppInstalled(5, text).HasValidFolder(), platform::IsValidWindowsPath(text))
        << platform::Utf16ToUtf8(text);
}

// Each expected entry pairs a product line with the folder as the engine reports it, ending in a
// delimiter. Order matters, since the vectors are compared whole.
TEST(TargetDetection, CandidateLists) {
  using Targets = TCadAppInstalledVec;
  struct Case {
    const char* name;
    std::function<void(EngineMachine&)> machine;
    Targets expected;
  } cases[] = {
    { "nothing recorded", [](EngineMachine& m) { m.AddDatabase(1, Tiles()); }, {} },
    { "command-line target alone, too old",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles(true)).AddProgramFiles(1, u"C:\\Upd", Layout::New, TooOldVersions(1, Layout::New));
        m.Arguments({ u"/path:C:\\Upd", u"/product:TV" });
      },
      { { 1, u"C:\\Upd\\" } } },
    { "no command-line target in update mode",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddProgramFiles(1, u"C:\\Upd", Layout::New, CurrentVersions(1, Layout::New));
        // With /update present, the same /path and /product give no candidate; the next case shows
        // that /path alone gives none either.
        m.Arguments({ u"/update", u"/path:C:\\Upd", u"/product:TV" });
      },
      {} },
    { "no command-line target without a product",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddProgramFiles(1, u"C:\\Upd", Layout::New, CurrentVersions(1, Layout::New));
        m.Arguments({ u"/path:C:\\Upd" });
      },
      {} },
    { "command-line target recorded under another spelling is listed once, first",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(5, u"C:\\Pro").AddInstallation(4, u"C:\\Br");
        m.AddProgramFiles(1, u"C:\\Br", Layout::New, CurrentVersions(1, Layout::New));
        m.Arguments({ u"/path:c:\\BR", u"/product:TV" });
      },
      { { 1, u"c:\\BR\\" }, { 5, u"C:\\Pro\\" } } },
    { "command-line target naming the new-layout folder is the same installation",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(5, u"C:\\Pro");
        m.Arguments({ u"/path:C:\\Pro\\V3_I6x86", u"/product:TVPRO" });
      },
      { { 5, u"C:\\Pro\\V3_I6x86\\" } } },
    { "a current line 1 hides a too-old line 3",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(1, u"C:\\One");
        m.AddInstallation(3, u"C:\\Three", Layout::New, TooOldVersions(3, Layout::New));
      },
      { { 1, u"C:\\One\\" } } },
    { "too-old group 1 offered after group 3 when no tile database needs the format",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(1, u"C:\\One", Layout::Old, TooOldVersions(1, Layout::Old));
        m.AddInstallation(4, u"C:\\Br");
      },
      { { 1, u"C:\\One\\" }, { 4, u"C:\\Br\\" } } },
    { "too-old installations dropped when a tile database needs the format",
      [](EngineMachine& m) {
        // With the format flag set, every too-old installation here is dropped whatever its line,
        // leaving no candidate.
        m.AddDatabase(1, Tiles(true)).AddInstallation(1, u"C:\\One", Layout::Old, TooOldVersions(1, Layout::Old));
        m.AddInstallation(4, u"C:\\Br", Layout::New, TooOldVersions(4, Layout::New));
      },
      {} },
    { "a current group 3 hides too-old groups 1 and 2, not current ones",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(6, u"C:\\Demo").AddInstallation(2, u"C:\\Morvane");
        m.AddInstallation(4, u"C:\\Br", Layout::New, TooOldVersions(4, Layout::New));
      },
      { { 6, u"C:\\Demo\\" }, { 2, u"C:\\Morvane\\" } } },
    { "a too-old line 5 is never offered",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(5, u"C:\\Pro", Layout::New, TooOldVersions(5, Layout::New));
      },
      {} },
    { "cabinets alone: no group 1, order 3 then 2",
      [](EngineMachine& m) {
        m.AddDatabase(1, OfType("CABINETS", "Kitchen")).AddInstallation(1, u"C:\\One");
        m.AddInstallation(4, u"C:\\Br").AddInstallation(5, u"C:\\Pro");
      },
      { { 5, u"C:\\Pro\\" }, { 4, u"C:\\Br\\" } } },
    { "tiles and cabinets: order from tiles, group 1 emptied",
      [](EngineMachine& m) {
        m.AddDatabase(1, OfType("CABINETS", "Kitchen")).AddDatabase(2, Tiles()).AddInstallation(1, u"C:\\One");
        m.AddInstallation(4, u"C:\\Br").AddInstallation(5, u"C:\\Pro");
      },
      { { 5, u"C:\\Pro\\" }, { 4, u"C:\\Br\\" } } },
    { "interior design alone: order 3, 2, 1",
      [](EngineMachine& m) {
        // With only an INTERIOR database, all three lines are listed, in the order 5, 4, 1.
        m.AddDatabase(1, OfType("INTERIOR", "Sofas")).AddInstallation(1, u"C:\\One");
        m.AddInstallation(4, u"C:\\Br").AddInstallation(5, u"C:\\Pro");
      },
      { { 5, u"C:\\Pro\\" }, { 4, u"C:\\Br\\" }, { 1, u"C:\\One\\" } } },
    { "lines 1 and 2 keep their order inside group 1",
      [](EngineMachine& m) {
        m.AddDatabase(1, Tiles()).AddInstallation(2, u"C:\\Morvane").AddInstallation(1, u"C:\\One");
      },
      { { 1, u"C:\\One\\" }, { 2, u"C:\\Morvane\\" } } },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    c.machine(machine);
    EXPECT_EQ(machine.Engine().GetCandidateTargets(), c.expected) << c.name;
  }
}

// Three embedded databases, two of them declared TILES. Only those two can share a key, so they
// are the pair expected under key 0 of GetDatabasesByType. The third database's flag alone makes
// HasFormatFdbDatabase true.
TEST(EngineCatalogue, CountsTypesAndFormatFlag) {
  EngineMachine machine;
  machine.AddDatabase(1, Tiles())
      .AddDatabase(2, OfType("MATERIALS", "Oak"))
      .AddDatabase(3, { "Stone", "TILES", "stone", 5, true });
  TDoDbInstallThings& engine = machine.Engine();
  EXPECT_EQ(engine.EmbeddedDatabaseCount(), 3);
  EXPECT_EQ(engine.GetDatabaseTypes(), EDatabaseTypeVec({ 0, 5 }));
  EXPECT_TRUE(engine.HasFormatFdbDatabase());
  EXPECT_EQ(engine.GetDatabasesByType().at(0).size(), 2u);

  EngineMachine plain;
  // An entry with an empty name and a WALLS type still counts toward the types, and with no flag
  // set the format check is false.
  plain.AddDatabase(1, Tiles()).AddDatabase(2, { "", "WALLS", "", 5, false });
  EXPECT_FALSE(plain.Engine().HasFormatFdbDatabase());
  EXPECT_EQ(plain.Engine().GetDatabaseTypes(), EDatabaseTypeVec({ 0, 4 }));
  // A machine with no database gives a count of zero and an empty type list.
  EngineMachine none;
  EXPECT_EQ(none.Engine().EmbeddedDatabaseCount(), 0);
  EXPECT_TRUE(none.Engine().GetDatabaseTypes().empty());
}

// All four catalogue entries have .ini files placed, yet only three counterparts are reported and
// Oak is not among them. Each reported line joins the catalogue name with the MDATE from the
// installed .ini, so Fendrell shows 2017-3-9 although its file says BAZA=Old. The tile databases
// also come before Sofas, even though Stone was added last.
TEST(ExistingDatabases, OnlyCounterpartsOfTypesZeroToThreeInCatalogueOrder) {
  EngineMachine machine;
  machine.AddDatabase(1, Tiles())
      .AddDatabase(2, OfType("INTERIOR", "Sofas"))
      .AddDatabase(3, OfType("MATERIALS", "Oak"))
      .AddDatabase(4, { "Stone", "TILES", "stone", 5, false });
  const std::string installed = "[info]\r\nBAZA=Old\r\nMDATE=2017-3-9\r\n";
  machine.AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.ini", TestFileOpHost::Utf16Ini(installed))
      .AddFile(u"C:\\Cad\\Plytki\\stone.ini", TestFileOpHost::Utf16Ini("[info]\r\nBAZA=S\r\nMDATE=2016-1-2\r\n"))
      .AddFile(u"C:\\Cad\\dodatki\\Sofas\\a.ini", TestFileOpHost::Utf16Ini(installed))
      .AddFile(u"C:\\Cad\\Materialy\\Oak\\oak.ini", TestFileOpHost::Utf16Ini(installed));
  TDoDbInstallThings& engine = machine.Engine();
  auto describe = [](const TDatabaseAndTargetDatePairVec& pairs) {
    std::vector<std::string> lines;
    for (const auto& [record, date] : pairs)
      lines.push_back(platform::Utf16ToUtf8(record.baza) + " " + std::to_string(date.year) + "-" +
                      std::to_string(date.month) + "-" + std::to_string(date.day));
    return lines;
  };
  const std::vector<std::string> expected = { "Fendrell 2017-3-9", "Stone 2016-1-2", "Sofas 2017-3-9" };
  EXPECT_EQ(describe(engine.GetExistingDatabases(u"C:\\Cad")), expected);
  EXPECT_EQ(describe(engine.GetExistingDatabases(u"C:\\Cad\\")), expected) << "asking again changes nothing";
  // A folder holding none of these .ini files yields an empty list.
  EXPECT_TRUE(engine.GetExistingDatabases(u"C:\\Elsewhere").empty());
}
