/*
 * Tests the reader for Wine's registry hive text, the typed registry readers, the TRegistry
 * wrapper with its exception messages, and WineRegistry loading a prefix's hives. Parsing tests
 * feed text through ReadWineRegText into a MemoryRegistry and inspect the returned counts and
 * diagnostics. Prefix tests write hive files with MakePrefix and load them with LoadRegistry. The
 * result offers a Native view, a ProgramView that redirects HKLM Software on Win64, Arch and
 * Diagnostics.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/machine/TRegistry.h"
#include "platform/machine/WineRegFile.h"
#include "platform/machine/WineRegistry.h"
#include "tests/support/TestPrefix.h"

using namespace platform;
using testing_support::MakePrefix;

namespace {

// The reader refuses any text whose first line is not exactly this one, ended by LF or CRLF.
constexpr std::string_view kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";

// Reads one key line and one value line; returns the value "V" of key "K".
std::optional<RegValue> ReadOneValue(std::string_view valueLine, int* skipped = nullptr) {
  MemoryRegistry registry;
  // The value line is placed under the header and a key line "[K] 1", so each case tests one value
  // line alone. Only a value named "V" is returned, and skippedLines reports whether the line was
  // counted as malformed.
  const auto result = ReadWineRegText(std::string(kHeader) + "[K] 1\n" + std::string(valueLine) + "\n",
                                      RegRoot::LocalMachine, registry);
  if (skipped) *skipped = result.skippedLines;
  return registry.GetValue(RegRoot::LocalMachine, u"K", u"V");
}

}  // namespace

// Quoted strings take C escapes. \x reads more than two hex digits as one UTF-16 unit (\x142y
// gives "ły"), octal \101 gives 'A', and raw UTF-8 bytes decode to UTF-16. str(N) and hex(N) set
// the type from N. Multi-string and qword data are compared as raw little-endian bytes with their
// terminating zeros. A trailing backslash continues the hex list, and the next line's leading
// spaces are ignored.
TEST(WineRegFile, ReadsEveryValueFormWineWrites) {
  struct Case {
    const char* name;
    const char* line;
    RegValue expected;
  };
  const Case cases[] = {
    { "string", R"("V"="C:\\Prog\\X")", RegValue::String(u"C:\\Prog\\X") },
    { "quote escape", R"("V"="say \"hi\"")", RegValue::String(u"say \"hi\"") },
    { "hex escapes", R"("V"="Materia\x142y")", RegValue::String(u"Materiały") },
    { "C escapes and octal", R"("V"="a\tb\nc\101")", RegValue::String(u"a\tb\ncA") },
    { "UTF-8 bytes", "\"V\"=\"Łódź\"", RegValue::String(u"Łódź") },
    { "str(2)", R"("V"=str(2):"%SystemRoot%\\x")", RegValue::String(u"%SystemRoot%\\x", RegType::ExpandString) },
    { "str(7)", R"("V"=str(7):"a\0b\0")", { RegType::MultiString, { 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0 } } },
    { "dword", R"("V"=dword:0000012c)", RegValue::Dword(300) },
    { "hex", R"("V"=hex:00,01,ff)", RegValue::Binary({ 0, 1, 0xff }) },
    { "empty hex", R"("V"=hex:)", RegValue::Binary({}) },
    { "hex(2) expand string", R"("V"=hex(2):43,00,3a,00,00,00)", RegValue::String(u"C:", RegType::ExpandString) },
    { "hex(7) multi string", R"("V"=hex(7):61,00,00,00,00,00)", { RegType::MultiString, { 'a', 0, 0, 0, 0, 0 } } },
    { "hex(b) qword", R"("V"=hex(b):01,00,00,00,00,00,00,00)", { RegType::Qword, { 1, 0, 0, 0, 0, 0, 0, 0 } } },
    { "hex(0) none", R"("V"=hex(0):)", { RegType::None, {} } },
    { "continued hex", "\"V\"=hex:01,02,\\\n  03,04", RegValue::Binary({ 1, 2, 3, 4 }) },
  };
  for (const Case& c : cases) {
    int skipped = -1;
    EXPECT_EQ(ReadOneValue(c.line, &skipped), c.expected) << c.name;
    // A good line must not also be counted as skipped.
    EXPECT_EQ(skipped, 0) << c.name;
  }
}

// Each line must yield no value and count exactly one skip rather than stop the read. The cases
// include a dword over eight hex digits, a type number over 32 bits, str(2) without its ':' and a
// continuation at the end of the file.
TEST(WineRegFile, SkipsMalformedLinesAndKeepsTheRest) {
  const char* malformed[] = {
    R"("V"="unterminated)",
    R"("V"=dword:123456789)",  // nine digits: more than 32 bits
    R"("V"=dword:xyz)",
    R"("V"=hex:0g)",
    R"("V"=hex(zz):00)",
    R"("V"=hex(100000000):00)",
    R"x("V"=str(2)"x")x",
    R"("V"=unknown)",
    R"("V" "x")",
    "\"V\"=hex:01,\\",  // continued at the end of the file
    "stray text",
  };
  for (const char* line : malformed) {
    int skipped = 0;
    EXPECT_FALSE(ReadOneValue(line, &skipped)) << line;
    EXPECT_EQ(skipped, 1) << line;
  }
}

TEST(WineRegFile, ReadsKeysDefaultValuesArchAndComments) {
  MemoryRegistry registry;
  const std::string text = std::string(kHeader) +
                           "#arch=win32\n"
                           "; a comment\n"
                           "[Software\\\\Pelvorin\\\\Installations] 1600000000\n"
                           "#time=1d6f0e5f4a8b2c0\n"
                           "@=\"default\"\n"
                           "\"TV\"=\"Main\"\n"
                           "[Broken\n"
                           "\"lost\"=\"value under a skipped key\"\n"
                           "[Key\\\\With \\] bracket]\n"
                           "\"a\"=dword:00000001\n";
  const auto result = ReadWineRegText(text, RegRoot::LocalMachine, registry);
  EXPECT_EQ(result.arch, PrefixArch::Win32);
  EXPECT_EQ(result.keys, 2);
  EXPECT_EQ(result.skippedLines, 2);
  // Only the first diagnostic's text is checked.
  ASSERT_EQ(result.diagnostics.size(), 2u);
  EXPECT_EQ(result.diagnostics[0], "line 10: key name without closing ']'");
  EXPECT_EQ(ReadRegString(registry, RegRoot::LocalMachine, u"software\\PELVORIN\\installations", u"").value,
            u"default");
  EXPECT_EQ(ReadRegString(registry, RegRoot::LocalMachine, u"\\Software\\Pelvorin\\Installations", u"tv").value,
            u"Main");
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, u"Key\\With ] bracket"));
}

// Refused text throws ERegistryFormatError before any key is stored. The refused forms are another
// format, empty text, a longer version number and a UTF-8 byte order mark in front of the header.
// A lone CR is not a line end, so that text is one long, unmatched header line, while CRLF is
// accepted.
TEST(WineRegFile, RefusesTextWithoutTheHeaderLine) {
  const char* const refused[] = {
    "REGEDIT4\n[K]\n",
    "",
    "WINE REGISTRY Version 2\r[K] 1\r\"x\"=\"1\"\r",  // CR alone ends no line: all of it is the header line
    "WINE REGISTRY Version 20\n[K] 1\n",
    "\xEF\xBB\xBFWINE REGISTRY Version 2\n[K] 1\n",
  };
  for (const char* text : refused) {
    MemoryRegistry registry;
    EXPECT_THROW(ReadWineRegText(text, RegRoot::LocalMachine, registry), ERegistryFormatError) << text;
    EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, u"K")) << text;
  }
  MemoryRegistry registry;
  ReadWineRegText("WINE REGISTRY Version 2\r\n[K] 1\r\n", RegRoot::LocalMachine, registry);
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, u"K")) << "CR LF line ends";
}

// Readers report Missing when the key or value is absent and WrongType when the stored type
// differs. ReadRegString also returns ExpandString data, unexpanded, but ReadRegExpandString
// refuses a plain String. A Dword stored with two bytes is WrongType, so the length is checked as
// well as the type. ValueNames finds "k" regardless of case and lists the names sorted.
TEST(Registry, TypedReadsTellMissingFromWrongType) {
  MemoryRegistry registry;
  registry.SetValue(RegRoot::CurrentUser, u"K", u"text", RegValue::String(u"x"));
  registry.SetValue(RegRoot::CurrentUser, u"K", u"expand", RegValue::String(u"%x%", RegType::ExpandString));
  registry.SetValue(RegRoot::CurrentUser, u"K", u"number", RegValue::Dword(7));
  registry.SetValue(RegRoot::CurrentUser, u"K", u"short", { RegType::Dword, { 1, 2 } });
  registry.SetValue(RegRoot::CurrentUser, u"K", u"bytes", RegValue::Binary({ 1, 2 }));
  const auto root = RegRoot::CurrentUser;
  EXPECT_EQ(ReadRegString(registry, root, u"K", u"expand").value, u"%x%");  // as stored, not expanded
  EXPECT_EQ(ReadRegString(registry, root, u"K", u"number").status, RegReadStatus::WrongType);
  EXPECT_EQ(ReadRegString(registry, root, u"K", u"none").status, RegReadStatus::Missing);
  EXPECT_EQ(ReadRegString(registry, root, u"Other", u"text").status, RegReadStatus::Missing);
  EXPECT_EQ(ReadRegExpandString(registry, root, u"K", u"text").status, RegReadStatus::WrongType);
  EXPECT_EQ(ReadRegDword(registry, root, u"K", u"number").value, 7u);
  EXPECT_EQ(ReadRegDword(registry, root, u"K", u"short").status, RegReadStatus::WrongType);
  EXPECT_EQ(ReadRegBinary(registry, root, u"K", u"bytes").value, (std::vector<uint8_t> { 1, 2 }));
  EXPECT_EQ(ReadRegBinary(registry, root, u"K", u"text").status, RegReadStatus::WrongType);
  EXPECT_EQ(registry.ValueNames(root, u"k"),
            (std::vector<UnicodeString> { u"bytes", u"expand", u"number", u"short", u"text" }));
}

// A leading backslash makes OpenKey absolute; without one the path is relative to the open key,
// and CurrentPath has no leading backslash. ReadBinaryData returns the byte count, or throws when
// the buffer is too small. ReadString throws on a wrong type but returns "" for a missing value,
// and TryReadString reports a status instead of throwing.
TEST(Registry, FrameworkReadsThrowTheFrameworksMessages) {
  MemoryRegistry registry;
  // A value name may contain a backslash. These eight bytes read back below as the double 5.0.
  registry.SetValue(RegRoot::CurrentUser, u"Software\\P\\Gen2", u"C:\\A",
                    RegValue::Binary({ 0, 0, 0, 0, 0, 0, 0x14, 0x40 }));
  registry.SetValue(RegRoot::CurrentUser, u"Software\\P\\Gen2", u"PATH", RegValue::Dword(1));
  TRegistry reg(registry);
  EXPECT_FALSE(reg.OpenKey(u"Software\\Missing", false));
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\P", false));
  ASSERT_TRUE(reg.OpenKey(u"Gen2", false));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), u"Software\\P\\Gen2");
  double number = 0;
  EXPECT_EQ(reg.ReadBinaryData(u"C:\\A", &number, sizeof number), 8);
  EXPECT_EQ(number, 5.0);
  uint8_t small[4];
  try {
    reg.ReadBinaryData(u"C:\\A", small, sizeof small);
    FAIL() << "longer data than the buffer";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Failed to get data for 'C:\\A'");
  }
  try {
    reg.ReadString(u"PATH");
    FAIL() << "a DWORD read as text";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Invalid data type for 'PATH'");
  }
  EXPECT_EQ(reg.ReadString(u"absent"), u"");
  EXPECT_EQ(reg.TryReadString(u"PATH").status, RegReadStatus::WrongType);
}

// A write through TRegistry changes only memory. The hive file's modification time is the same
// after the registry is destroyed, and a fresh load still reads "1".
TEST(Registry, WritesStayInMemory) {
  auto prefix = MakePrefix().WithHkcu("[Control Panel\\\\Desktop] 1\n\"ScreenSaveActive\"=\"1\"");
  const auto before = std::filesystem::last_write_time(prefix.Root() / "user.reg");
  auto registry = prefix.LoadRegistry();
  TRegistry reg(registry->ProgramView());
  reg.SetRootKey(RegRoot::CurrentUser);
  ASSERT_TRUE(reg.OpenKey(u"Control Panel\\Desktop", false));
  reg.WriteString(u"ScreenSaveActive", u"0");
  EXPECT_EQ(reg.ReadString(u"ScreenSaveActive"), u"0");
  // Destroying the registry first means any write-back on destruction would already have touched
  // the file.
  registry.reset();
  EXPECT_EQ(std::filesystem::last_write_time(prefix.Root() / "user.reg"), before);
  EXPECT_EQ(ReadRegString(prefix.LoadRegistry()->Native(), RegRoot::CurrentUser, u"Control Panel\\Desktop",
                          u"ScreenSaveActive")
                .value,
            u"1");
}

// On Win64, ProgramView sends HKLM Software paths to Software\Wow6432Node, matching the key in any
// case, while Native reads them as written. Redirect leaves a path already under Wow6432Node alone
// apart from dropping the leading backslash, and it does not change HKCU paths.
TEST(WineRegistry, AThirtyTwoBitProgramSeesWow6432NodeOnAWin64Prefix) {
  auto prefix = MakePrefix().Win64().WithHklm(
      "[Software\\\\Pelvorin\\\\Installations] 1\n\"TV\"=\"native\"\n"
      "[Software\\\\Wow6432Node\\\\Pelvorin\\\\Installations] 1\n\"TV\"=\"wow\"\n");
  auto registry = prefix.LoadRegistry();
  EXPECT_EQ(registry->Arch(), PrefixArch::Win64);
  IRegistry& view = registry->ProgramView();
  EXPECT_EQ(ReadRegString(view, RegRoot::LocalMachine, u"SOFTWARE\\Pelvorin\\Installations", u"TV").value, u"wow");
  EXPECT_EQ(ReadRegString(registry->Native(), RegRoot::LocalMachine, u"Software\\Pelvorin\\Installations", u"TV").value,
            u"native");
  EXPECT_TRUE(view.KeyExists(RegRoot::LocalMachine, u"\\SOFTWARE\\Wow6432Node"));
  EXPECT_EQ(Wow32RegistryView::Redirect(RegRoot::LocalMachine, u"\\Software\\Wow6432Node\\X"),
            u"Software\\Wow6432Node\\X");
  EXPECT_EQ(Wow32RegistryView::Redirect(RegRoot::CurrentUser, u"Software\\X"), u"Software\\X");
}

// Lookups fold Romanian and Greek case for key and value names through IRegistry, and also through
// TRegistry's relative OpenKey and ValueExists.
TEST(WineRegistry, KeysAndValuesAreFoundWithoutRegardToCaseInEveryScript) {
  // Wine writes letters beyond ASCII as \x escapes: "Școală" and "Έργα".
  auto prefix = MakePrefix().Win32().WithHklm(
      "[Software\\\\\\x0218coal\\x0103\\\\\\x0388\\x03c1\\x03b3\\x03b1] 1\n\"\\x021aar\\x0103\"=\"ro\"\n");
  auto registry = prefix.LoadRegistry();
  IRegistry& view = registry->ProgramView();
  EXPECT_TRUE(view.KeyExists(RegRoot::LocalMachine, u"SOFTWARE\\ȘCOALĂ\\έργα"));
  EXPECT_EQ(ReadRegString(view, RegRoot::LocalMachine, u"software\\școală\\ΈΡΓΑ", u"țară").value, u"ro");
  TRegistry reg(view);
  reg.SetRootKey(RegRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(u"Software\\ȘCOALĂ", false));
  ASSERT_TRUE(reg.OpenKey(u"ΈΡΓΑ", false));
  EXPECT_TRUE(reg.ValueExists(u"ȚARĂ"));
}

// On Win32, ProgramView reads the HKLM path exactly as written, with no Wow6432Node involved.
TEST(WineRegistry, AWin32PrefixHasNoRedirection) {
  auto prefix = MakePrefix().Win32().WithHklm("[Software\\\\Pelvorin] 1\n\"RootPath\"=\"C:\\\\Pelvorin\"");
  auto registry = prefix.LoadRegistry();
  EXPECT_EQ(registry->Arch(), PrefixArch::Win32);
  EXPECT_EQ(ReadRegString(registry->ProgramView(), RegRoot::LocalMachine, u"Software\\Pelvorin", u"RootPath").value,
            u"C:\\Pelvorin");
}

// Only the first processor block is used, so the second vendor_id is ignored, and "cpu MHz"
// 3191.999 rounds to 3192. LoadRegistry(cpu) adds the CentralProcessor\0 key. Its Identifier is
// built from family, model and stepping, and its first word differs between Win64 and Win32
// prefixes.
TEST(WineRegistry, ProcessorKeyComesFromCpuInfo) {
  const CpuInfo cpu = ParseCpuInfo(
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
      "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\ncpu MHz\t\t: 3191.999\n\n"
      "processor\t: 1\nvendor_id\t: Other\n");
  EXPECT_EQ(cpu.vendorId, "GenuineIntel");
  EXPECT_EQ(cpu.mhz, 3192);
  const std::u16string_view key = u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  auto win64 = MakePrefix().Win64().LoadRegistry(cpu);
  EXPECT_EQ(ReadRegString(win64->ProgramView(), RegRoot::LocalMachine, key, u"Identifier").value,
            u"Intel64 Family 6 Model 158 Stepping 10");
  EXPECT_EQ(ReadRegString(win64->ProgramView(), RegRoot::LocalMachine, key, u"ProcessorNameString").value,
            u"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
  EXPECT_EQ(ReadRegDword(win64->ProgramView(), RegRoot::LocalMachine, key, u"~MHz").value, 3192u);
  auto win32 = MakePrefix().Win32().LoadRegistry(cpu);
  EXPECT_EQ(ReadRegString(win32->Native(), RegRoot::LocalMachine, key, u"Identifier").value,
            u"x86 Family 6 Model 158 Stepping 10");
}

// Whatever stands in the place of system.reg, the other hive is read, nothing
// waits, and the diagnostics say why the machine hive is empty.
TEST(WineRegistry, ASystemRegThatCannotBeReadIsReadAsEmptyWithADiagnostic) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::function<void(const fs::path& file, const testing_support::TempFolder& scratch)> make;
    const char* diagnostic;
  } cases[] = {
    { "not a registry file",
      [](const fs::path& file, const testing_support::TempFolder& scratch) {
        fs::copy_file(scratch.WriteFile("bad.reg", "garbage\n[K]\n"), file);
      },
      "system.reg: not a Wine registry file" },
    { "a link to a missing file",
      [](const fs::path& file, const testing_support::TempFolder& scratch) {
        fs::create_symlink(scratch.Path() / "gone.reg", file);
      },
      "system.reg: cannot be read (a link to a missing file)" },
    { "a link to itself",
      [](const fs::path& file, const testing_support::TempFolder&) { fs::create_symlink(file, file); },
      "system.reg: cannot be read (Too many levels of symbolic links)" },
    { "a folder", [](const fs::path& file, const testing_support::TempFolder&) { fs::create_directory(file); },
      "system.reg: cannot be read" },
    { "a FIFO", [](const fs::path& file, const testing_support::TempFolder&) { ::mkfifo(file.c_str(), 0600); },
      "system.reg: cannot be read" },
  };
  // Each row gets a new prefix and scratch folder, and every kind of unreadable system.reg must
  // still leave exactly one diagnostic, an empty HKLM and a readable user.reg.
  for (const auto& c : cases) {
    auto prefix = MakePrefix().WithHkcu("[A] 1\n\"x\"=\"1\"");
    testing_support::TempFolder scratch;
    // The file MakePrefix wrote is removed so that c.make can put its replacement at the same
    // path.
    fs::remove(prefix.Root() / "system.reg");
    c.make(prefix.Root() / "system.reg", scratch);
    auto registry = prefix.LoadRegistry();
    ASSERT_EQ(registry->Diagnostics().size(), 1u) << c.name;
    // The diagnostic is matched as a substring, so the message may carry more text around it.
    EXPECT_NE(registry->Diagnostics()[0].find(c.diagnostic), std::string::npos)
        << c.name << ": " << registry->Diagnostics()[0];
    EXPECT_FALSE(registry->Native().KeyExists(RegRoot::LocalMachine, u"K")) << c.name;
    EXPECT_TRUE(registry->Native().KeyExists(RegRoot::CurrentUser, u"A")) << c.name;
  }
}
