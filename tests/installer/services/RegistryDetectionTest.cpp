/*
 * Tests how TGeneralMod, built over a FakeStartupEnvironment, finds installed products: registered
 * installations, run-from values, ranked older installations and the root path. Every case fills
 * the fake registry and folders before Detect, because the results are read straight after
 * construction from currentInstallPaths, the elder paths, rootPath and diagnosticLog. A recorded
 * folder that does not exist on the fake machine is not reported. Found folders come back with one
 * trailing backslash. ExpectFoldersTakenApart checks that the parsed WinPath kept for each line
 * matches its text.
 */
#include <gtest/gtest.h>

#include "FakeStartupEnvironment.h"
#include "installer/services/TGeneralMod.h"
#include "platform/machine/WinPath.h"

using namespace installer;
using installer::testing::FakeStartupEnvironment;
using platform::UnicodeString;

namespace {

constexpr platform::RegRoot HKLM = platform::RegRoot::LocalMachine;
constexpr platform::RegRoot HKCU = platform::RegRoot::CurrentUser;

// Records an installation the way the maker's setup does: a value named by the
// product code names a subkey whose PATH is the folder.
void RecordInstallation(FakeStartupEnvironment& machine, platform::RegRoot root, std::u16string_view code,
                        std::u16string_view subkey, std::u16string_view folder) {
  const UnicodeString key = TGeneralMod::InstallationsKey();
  // The code's value holds a subkey name, and PATH under that subkey holds the folder, so two
  // codes can name one subkey.
  machine.SetText(root, key, code, subkey).SetText(root, key + u"\\" + UnicodeString(subkey), u"PATH", folder);
}

std::unique_ptr<TGeneralMod> Detect(FakeStartupEnvironment& machine) {
  std::string table = "\xEF\xBB\xBF[LANG1]\r\n1=CAD Talvora\r\n4=CAD Brisenko\r\n5=CAD Talvora PRO\r\n\r\n";
  machine.resources["TXTTRANSL"] = { table.begin(), table.end() };
  return std::make_unique<TGeneralMod>(machine);
}

using Paths = std::map<EProductLine, UnicodeString>;

std::string ShownParsedFolder(const std::optional<platform::WinPath>& folder) {
  // An absent parse shows as "(none)", so a failure message tells it apart from a parsed folder.
  return folder ? platform::Utf16ToUtf8(folder->Text()) : "(none)";
}

// Each folder found is kept taken apart beside its text, and the two agree.
void ExpectFoldersTakenApart(const TGeneralMod& module, const char* name) {
  for (EProductLine line = 1; line <= 7; ++line) {
    const UnicodeString text = module.CurrentInstallPath(line);
    // A line with no path must have no parsed folder. Otherwise the kept folder must equal a fresh
    // parse of the kept text.
    const auto parsed = text.empty() ? std::nullopt : platform::WinPath::Parse(text);
    EXPECT_EQ(module.CurrentInstallFolder(line), parsed)
        << name << ", line " << line << ": " << ShownParsedFolder(module.CurrentInstallFolder(line)) << " for "
        << ShownParsedFolder(parsed);
  }
}

}  // namespace

TEST(RegistryDetection, NoRecordsFindsNothing) {
  FakeStartupEnvironment machine;
  auto module = Detect(machine);
  EXPECT_TRUE(module->currentInstallPaths.empty());
  EXPECT_TRUE(module->elderInstallPaths.empty());
  EXPECT_EQ(module->rootPath, u"");
  // With nothing recorded every result stays empty, and both calls still report success.
  EXPECT_TRUE(module->DetectInstalledProducts());
  EXPECT_TRUE(module->ReadMainPaths());
}

TEST(RegistryDetection, RegisteredInstallationsByLine) {
  struct Case {
    const char* name;
    std::function<void(FakeStartupEnvironment&)> records;
    Paths expected;
  } cases[] = {
    { "one folder named by TV and TVD goes to line 1",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\Cad");
        RecordInstallation(m, HKLM, u"TV", u"Main", u"C:\\Cad");
        RecordInstallation(m, HKLM, u"TVD", u"Main", u"C:\\Cad");
      },
      { { 1, u"C:\\Cad\\" } } },
    { "PRO before PRO Demo",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\Pro");
        RecordInstallation(m, HKLM, u"TVPROD", u"Demo", u"C:\\Pro");
        RecordInstallation(m, HKLM, u"TVPRO", u"Full", u"C:\\Pro");
      },
      { { 5, u"C:\\Pro\\" } } },
    { "local machine wins over the user",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\A").AddFolder(u"D:\\B");
        RecordInstallation(m, HKCU, u"BR", u"User", u"D:\\B");
        RecordInstallation(m, HKLM, u"BR", u"Machine", u"C:\\A");
      },
      { { 4, u"C:\\A\\" } } },
    { "an expandable PATH is used as stored",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\%ROOT%\\Cad");
        // PATH is stored as an expandable string. %ROOT% is kept literally, and the folder with
        // that literal name is the one that exists.
        m.SetText(HKLM, TGeneralMod::InstallationsKey(), u"TV", u"Main")
            .SetText(HKLM, TGeneralMod::InstallationsKey() + u"\\Main", u"PATH", u"C:\\%ROOT%\\Cad",
                     platform::RegType::ExpandString);
      },
      { { 1, u"C:\\%ROOT%\\Cad\\" } } },
    { "a missing folder is skipped",
      [](FakeStartupEnvironment& m) { RecordInstallation(m, HKLM, u"TV", u"Main", u"C:\\Gone"); },
      {} },
    { "a folder held under HKLM is not given to another line under HKCU",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\Cad");
        RecordInstallation(m, HKLM, u"TV", u"Main", u"C:\\Cad");
        RecordInstallation(m, HKCU, u"BR", u"Other", u"c:\\cad\\\\");
      },
      { { 1, u"C:\\Cad\\" } } },
    { "run-from folder replaces the registered one and is not handed to lines 2 and 3",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\Cad").AddFolder(u"E:\\Run");
        RecordInstallation(m, HKLM, u"TV", u"Main", u"C:\\Cad");
        m.SetText(HKCU, TGeneralMod::ProductRegistryKey(1, 0), u"runfrom", u"E:\\Run");
      },
      { { 1, u"E:\\Run\\" } } },
    { "run-from of a folder the line already holds changes nothing",
      [](FakeStartupEnvironment& m) {
        m.AddFolder(u"C:\\Cad");
        RecordInstallation(m, HKLM, u"TV", u"Main", u"C:\\Cad");
        // Blanks and case differ, but it names C:\Cad, so the registered spelling stays.
        m.SetText(HKCU, TGeneralMod::ProductRegistryKey(1, 0), u"runfrom", u" C:\\CAD\\ ");
      },
      { { 1, u"C:\\Cad\\" } } },
  };
  for (const Case& c : cases) {
    FakeStartupEnvironment machine;
    c.records(machine);
    const auto module = Detect(machine);
    EXPECT_EQ(module->currentInstallPaths, c.expected) << c.name;
    ExpectFoldersTakenApart(*module, c.name);
  }
}

TEST(RegistryDetection, SameFolderTextIgnoresCaseBlanksAndSeparators) {
  struct Case {
    std::u16string_view a, b;
    bool same;
  } cases[] = {
    { u"C:\\A\\B", u"C:\\A\\B\\\\", true },
    { u"C:\\A\\B", u"c:\\a\\b", true },
    { u" C:\\A\\B ", u"C:\\A\\B\\", true },
    { u"C:\\A\\\\B", u"C:\\A\\B", true },
    { u"C:\\Материалы", u"c:\\МАТЕРИАЛЫ\\", true },
    { u"C:\\Școală\\Έργα", u"c:\\școală\\έργα", true },
    { u"C:\\A\\B", u"C:\\A\\BC", false },
    { u"C:\\A", u"D:\\A", false },
    { u"C:\\CAD\\Λογος", u"c:\\cad\\λογος", true },
    { u"C:\\CAD\\ΛΟΓΟΣ", u"C:\\CAD\\λογος", false },
    { u"C:\\Kısa", u"C:\\KISA", false },
  };
  // Comparison trims blanks, collapses or drops separators and folds case in Latin, Cyrillic and
  // Greek. Σ folds only to σ, so ΛΟΓΟΣ differs from λογος, which ends in ς, and the dotless ı
  // keeps Kısa apart from KISA.
  for (const Case& c : cases)
    EXPECT_EQ(SameFolderText(c.a, c.b), c.same) << platform::Utf16ToUtf8(c.a) << " vs " << platform::Utf16ToUtf8(c.b);
}

TEST(RegistryDetection, ElderInstallationsByRank) {
  const UnicodeString key = TGeneralMod::ProductRegistryKey(1, 2);
  struct Case {
    const char* name;
    bool bestExists;
    UnicodeString expected;
  } cases[] = {
    { "highest rank, first of equals", true, u"D:\\B\\" },
    { "the chosen folder is missing: no elder folder", false, u"" },
  };
  for (const Case& c : cases) {
    FakeStartupEnvironment machine;
    machine.AddFolder(u"C:\\A").AddFolder(u"E:\\C");
    // Without D:\B there is no elder folder at all, even though E:\C has the same rank.
    if (c.bestExists) machine.AddFolder(u"D:\\B");
    // C:\A ranks 5.0, while D:\B and E:\C tie at 7.5. The first of the tie, D:\B, is chosen.
    machine.SetRank(HKCU, key, u"C:\\A", 5.0).SetRank(HKCU, key, u"D:\\B", 7.5).SetRank(HKCU, key, u"E:\\C", 7.5);
    auto module = Detect(machine);
    EXPECT_EQ(module->ElderInstallPath(1), c.expected) << c.name;
    EXPECT_EQ(module->elderInstallPath1, c.expected) << c.name;
  }
  FakeStartupEnvironment runFrom;
  runFrom.AddFolder(u"F:\\Old").SetText(HKCU, TGeneralMod::ProductRegistryKey(4, 1), u"runfrom", u"F:\\Old");
  EXPECT_EQ(Detect(runFrom)->elderInstallPath4, u"F:\\Old\\");
}

TEST(RegistryDetection, WrongTypedValuesAreSkippedWithADiagnosticLine) {
  FakeStartupEnvironment machine;
  machine.AddFolder(u"C:\\Cad").AddFolder(u"D:\\Brisenko").AddFolder(u"E:\\Old");
  const UnicodeString installations = TGeneralMod::InstallationsKey();
  // A DWORD PATH, a DWORD TVPRO code, a 3-byte binary rank and a DWORD RootPath are each skipped
  // with a diagnostic line. The valid BR record and the E:\Old rank are still used.
  machine.SetText(HKLM, installations, u"TV", u"Main").SetDWord(HKLM, installations + u"\\Main", u"PATH", 7);
  RecordInstallation(machine, HKLM, u"BR", u"Kitchen", u"D:\\Brisenko");
  machine.SetDWord(HKLM, installations, u"TVPRO", 1);
  const UnicodeString ranked = TGeneralMod::ProductRegistryKey(2, 2);
  machine.SetBinary(HKCU, ranked, u"C:\\Cad", { 1, 2, 3 }).SetRank(HKCU, ranked, u"E:\\Old", 1.0);
  machine.SetDWord(HKLM, TGeneralMod::MainPathsKey(), u"RootPath", 3);

  auto module = Detect(machine);
  EXPECT_EQ(module->currentInstallPaths, (Paths { { 4, u"D:\\Brisenko\\" } }));
  EXPECT_EQ(module->elderInstallPath2, u"E:\\Old\\");
  int skipped = 0;
  for (const UnicodeString& line : module->diagnosticLog)
    if (line.find(u"skipped") != UnicodeString::npos) ++skipped;
  // Each skipped value must leave exactly one line containing "skipped".
  EXPECT_EQ(skipped, 4) << "PATH, TVPRO, the 3-byte rank and RootPath";
}

TEST(RegistryDetection, AWronglySizedRankIsNoCandidateEvenWhenItIsTheOnlyOne) {
  const struct {
    const char* name;
    std::vector<uint8_t> rank;
  } cases[] = {
    { "3 bytes", { 1, 2, 3 } },
    { "12 bytes", { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 9, 9, 9, 9 } },
    { "empty", {} },
  };
  for (const auto& c : cases) {
    FakeStartupEnvironment machine;
    machine.AddFolder(u"C:\\Cad").AddFolder(u"F:\\Old");
    machine.SetBinary(HKCU, TGeneralMod::ProductRegistryKey(2, 2), u"C:\\Cad", c.rank);
    EXPECT_EQ(Detect(machine)->elderInstallPath2, u"") << c.name;
    // The older generation's record is what remains.
    machine.SetText(HKCU, TGeneralMod::ProductRegistryKey(2, 1), u"runfrom", u"F:\\Old");
    // The same machine with a generation-1 runfrom added then yields F:\Old.
    EXPECT_EQ(Detect(machine)->elderInstallPath2, u"F:\\Old\\") << c.name;
  }
}

TEST(RegistryDetection, RootPathMustBeTheStandardFolder) {
  struct Case {
    const char* name;
    std::u16string_view value;
    UnicodeString expected;
  } cases[] = {
    { "top of a drive", u"D:\\Pelvorin", u"D:\\Pelvorin\\" },
    { "other case and trailing separator", u"d:\\PELVORIN\\", u"d:\\PELVORIN\\" },
    { "deeper folder", u"D:\\Tools\\Pelvorin", u"" },
    { "network path", u"\\\\server\\Pelvorin", u"" },
  };
  for (const Case& c : cases) {
    FakeStartupEnvironment machine;
    // Only a folder directly under a drive root is accepted. It keeps its stored case and one
    // trailing separator, while a deeper folder or a network path gives an empty root.
    machine.AddFolder(c.value).SetText(HKCU, TGeneralMod::MainPathsKey(), u"RootPath", c.value);
    EXPECT_EQ(Detect(machine)->rootPath, c.expected) << c.name;
  }
}

TEST(RegistryDetection, DiagnosticLogListsInstallations) {
  FakeStartupEnvironment machine;
  machine.AddFolder(u"C:\\Pro").AddFolder(u"C:\\Cad");
  RecordInstallation(machine, HKLM, u"TVPRO", u"P", u"C:\\Pro");
  RecordInstallation(machine, HKLM, u"TV", u"T", u"C:\\Cad");
  auto module = Detect(machine);
  std::vector<UnicodeString> lines;
  for (const UnicodeString& line : module->diagnosticLog)
    if (line.starts_with(u"Current installation")) lines.push_back(line);
  // Lines follow product-line order, 1 before 5, not the order the records were written, and quote
  // the names from Detect's table.
  EXPECT_EQ(lines,
            (std::vector<UnicodeString> { u"Current installation path found for \"CAD Talvora\": C:\\Cad\\",
                                          u"Current installation path found for \"CAD Talvora PRO\": C:\\Pro\\" }));
}
