/*
 * Checks the facts the machine layer reads about the emulated Windows system. It covers language
 * IDs taken from POSIX locale strings and environment variables, and the Windows version, system
 * folders, user temp folder and drive types read from a registry. Most tests fill a fresh
 * in-memory MemoryRegistry, or build a test prefix with MakePrefix and load its hive text with
 * LoadRegistry. They then call one free reader function and compare its result. The last test has
 * Machine::Open gather all of these from a prefix named by WINEPREFIX.
 */
#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "platform/machine/MemoryRegistry.h"
#include "platform/machine/WindowsFacts.h"
#include "platform/machine/WindowsLanguage.h"
#include "tests/support/TestPrefix.h"

using namespace platform;
using testing_support::MakePrefix;

// The codeset (.UTF-8, .KOI8-R) and a plain modifier (@euro) do not change the result, but @latin
// does: sr_RS@latin and sr_RS give different IDs. An unknown country such as de_XX keeps its
// language's ID, 0x0407 like de_DE. C, POSIX, C.UTF-8 and bare "en" all give 0x0409. A language
// with no mapping (eo) gives nullopt rather than a default.
TEST(WindowsLanguage, LocalesMapToWindowsLanguagesAsWineMapsThem) {
  struct Case {
    const char* locale;
    std::optional<uint16_t> langId;
  };
  const Case cases[] = {
    { "pl_PL.UTF-8", 0x0415 }, { "en_US.UTF-8", 0x0409 }, { "en_GB", 0x0809 },       { "en", 0x0409 },
    { "cs_CZ.UTF-8", 0x0405 }, { "de_DE@euro", 0x0407 },  { "de_AT.UTF-8", 0x0C07 }, { "ru_RU.KOI8-R", 0x0419 },
    { "hu_HU", 0x040E },       { "es_ES.UTF-8", 0x0C0A }, { "es_MX", 0x080A },       { "sk_SK", 0x041B },
    { "it_IT", 0x0410 },       { "fr_FR", 0x040C },       { "bg_BG", 0x0402 },       { "hr_HR", 0x041A },
    { "sr_RS@latin", 0x241A }, { "sr_RS", 0x281A },       { "de_XX", 0x0407 },       { "C", 0x0409 },
    { "POSIX", 0x0409 },       { "C.UTF-8", 0x0409 },     { "eo", std::nullopt },
  };
  for (const Case& c : cases) EXPECT_EQ(LangIdFromLocale(c.locale), c.langId) << c.locale;
}

// The variables are tried in precedence order: LC_ALL beats LANG, and LC_MESSAGES beats LANG. An
// LC_ALL set to the empty string counts as unset, so LANG decides. With no variables at all the
// result is 0x0409, whereas LangIdFromLocale alone can return nullopt.
TEST(WindowsLanguage, TheFirstSetLocaleVariableDecides) {
  EXPECT_EQ(UserDefaultLangId(Environment::FromValues({ { "LC_ALL", "hu_HU.UTF-8" }, { "LANG", "pl_PL.UTF-8" } })),
            0x040E);
  EXPECT_EQ(UserDefaultLangId(Environment::FromValues({ { "LC_MESSAGES", "de_DE" }, { "LANG", "pl_PL.UTF-8" } })),
            0x0407);
  EXPECT_EQ(UserDefaultLangId(Environment::FromValues({ { "LC_ALL", "" }, { "LANG", "pl_PL.UTF-8" } })), 0x0415);
  EXPECT_EQ(UserDefaultLangId(Environment::FromValues({})), 0x0409);
}

TEST(WindowsFacts, VersionComesFromWhereWineKeepsIt) {
  const std::u16string_view nt = u"Software\\Microsoft\\Windows NT\\CurrentVersion";
  struct Case {
    const char* name;
    std::function<void(MemoryRegistry&)> fill;
    uint32_t major, minor, build;
    int platformId;
    std::string servicePack;
  };
  const Case cases[] = {
    { "nothing: Wine's default", [](MemoryRegistry&) {}, 10, 0, 19043, 2, "" },
    { "Windows 10 numbers",
      [&](MemoryRegistry& r) {
        // The DWORD major and minor numbers win over the "6.3" text, so the expected version is
        // 10.0, not 6.3.
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentVersion", RegValue::String(u"6.3"));
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentMajorVersionNumber", RegValue::Dword(10));
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentMinorVersionNumber", RegValue::Dword(0));
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentBuildNumber", RegValue::String(u"19045"));
      },
      10, 0, 19045, 2, "" },
    { "Windows 7 text",
      [&](MemoryRegistry& r) {
        // With no DWORD numbers, the text "6.1" is split into major 6 and minor 1, and CSDVersion
        // becomes the service pack.
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentVersion", RegValue::String(u"6.1"));
        r.SetValue(RegRoot::LocalMachine, nt, u"CSDVersion", RegValue::String(u"Service Pack 1"));
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentBuildNumber", RegValue::String(u"7601"));
      },
      6, 1, 7601, 2, "Service Pack 1" },
    { "Windows 98 SE",
      [](MemoryRegistry& r) {
        // The older key's "4.10.2222" gives major, minor and build all at once and switches
        // platformId from 2 to 1. SubVersionNumber is kept exactly, spaces included.
        r.SetValue(RegRoot::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion", u"VersionNumber",
                   RegValue::String(u"4.10.2222"));
        r.SetValue(RegRoot::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion", u"SubVersionNumber",
                   RegValue::String(u" A "));
      },
      4, 10, 2222, 1, " A " },
    { "Wine's own setting wins",
      [&](MemoryRegistry& r) {
        r.SetValue(RegRoot::LocalMachine, nt, u"CurrentVersion", RegValue::String(u"6.1"));
        // The per-user name "winxp" maps to a fixed 5.1.2600 with "Service Pack 3", ignoring the
        // "6.1" stored in HKLM.
        r.SetValue(RegRoot::CurrentUser, u"Software\\Wine", u"Version", RegValue::String(u"winxp"));
      },
      5, 1, 2600, 2, "Service Pack 3" },
    { "unparsable text",
      [&](MemoryRegistry& r) { r.SetValue(RegRoot::LocalMachine, nt, u"CurrentVersion", RegValue::String(u"six")); },
      10, 0, 19043, 2, "" },
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    c.fill(registry);
    const auto version = ReadWindowsVersion(registry);
    EXPECT_EQ(version.major, c.major) << c.name;
    EXPECT_EQ(version.minor, c.minor) << c.name;
    EXPECT_EQ(version.build, c.build) << c.name;
    EXPECT_EQ(version.platformId, c.platformId) << c.name;
    EXPECT_EQ(version.servicePack, c.servicePack) << c.name;
  }
}

// On a Win64 prefix the two views answer differently. ProgramView sees the Wow6432Node
// ProgramFilesDir while Native sees the plain one. An empty registry gives the fixed defaults, so
// neither reader returns an empty string.
TEST(WindowsFacts, FoldersComeFromThePrefixRegistry) {
  // Each key separator is written as two backslashes in the hive text, which is four in this C++
  // literal. A number follows each key line, as in Wine's own files.
  auto prefix = MakePrefix().Win64().WithHklm(
      "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1\n\"SystemRoot\"=\"C:\\\\windows\"\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1\n\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
      "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1\n"
      "\"ProgramFilesDir\"=\"C:\\\\Program Files (x86)\"\n");
  auto registry = prefix.LoadRegistry();
  EXPECT_EQ(ReadSystemRoot(registry->Native()), u"C:\\windows");
  EXPECT_EQ(ReadProgramFilesDir(registry->ProgramView()), u"C:\\Program Files (x86)");
  EXPECT_EQ(ReadProgramFilesDir(registry->Native()), u"C:\\Program Files");
  MemoryRegistry empty;
  EXPECT_EQ(ReadProgramFilesDir(empty), u"C:\\Program Files");
  EXPECT_EQ(ReadSystemRoot(empty), u"C:\\windows");
}

// USERPROFILE expands from the user name, SYSTEMDRIVE stays C: even though SystemRoot is on D:,
// and WINDIR comes from SystemRoot. Names match in any case. An unknown variable or an unclosed %
// discards the whole value, giving the same default as no value.
TEST(WindowsFacts, TheUsersTemporaryFolderComesFromTheUserEnvironment) {
  const struct {
    const char* name;
    const char16_t* temp;
    const char16_t* expected;
  } cases[] = {
    { "no value", nullptr, u"C:\\users\\bob\\Temp" },
    { "as Wine writes it", u"%USERPROFILE%\\AppData\\Local\\Temp", u"C:\\users\\bob\\AppData\\Local\\Temp" },
    { "names in any case", u"%systemdrive%\\T\\%WinDir%", u"C:\\T\\D:\\win" },
    { "plain text", u"E:\\scratch", u"E:\\scratch" },
    { "an unknown variable", u"%APPDATA%\\Temp", u"C:\\users\\bob\\Temp" },
    { "an unclosed reference", u"%USERPROFILE\\Temp", u"C:\\users\\bob\\Temp" },
  };
  for (const auto& c : cases) {
    MemoryRegistry registry;
    // SystemRoot is put on D: so that the WINDIR expansion can be told apart from the default
    // C:\windows.
    registry.SetValue(RegRoot::LocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion", u"SystemRoot",
                      RegValue::String(u"D:\\win"));
    if (c.temp)
      registry.SetValue(RegRoot::CurrentUser, u"Environment", u"TEMP", RegValue::String(c.temp, RegType::ExpandString));
    EXPECT_EQ(ReadUserTempFolder(registry, u"bob"), c.expected) << c.name;
  }
}

// Drive letters match in any case, so u'd' finds the "d:" setting. A drive present in the prefix
// with no setting gives 3, "cdrom" gives 5 and "network" gives 4. F, which the prefix does not
// have, gives 1.
TEST(WindowsFacts, DriveTypesFollowWinesDriveSettings) {
  auto prefix = MakePrefix().WithDrive('C').WithDrive('D').WithDrive('E').WithHklm(
      "[Software\\\\Wine\\\\Drives] 1\n\"d:\"=\"cdrom\"\n\"e:\"=\"network\"\n");
  auto registry = prefix.LoadRegistry();
  const DriveMap drives = prefix.Drives();
  EXPECT_EQ(DriveTypeOf(drives, registry->Native(), u'C'), 3u);
  EXPECT_EQ(DriveTypeOf(drives, registry->Native(), u'd'), 5u);
  EXPECT_EQ(DriveTypeOf(drives, registry->Native(), u'E'), 4u);
  EXPECT_EQ(DriveTypeOf(drives, registry->Native(), u'F'), 1u);
}

// The prefix root comes from WINEPREFIX and the language from LANG (cs_CZ gives 0x0405). The
// per-user "win7" sets the minor version to 1. Because Z is mapped to "/", the test binary's own
// Unix path becomes a Windows path under Z:\.
TEST(Machine, GathersThePrefixNamedByTheEnvironment) {
  auto prefix =
      MakePrefix().WithDrive('C').WithDriveAt('Z', "/").WithHkcu("[Software\\\\Wine] 1\n\"Version\"=\"win7\"\n");
  const auto machine =
      Machine::Open(Environment::FromValues({ { "WINEPREFIX", prefix.Root().string() }, { "LANG", "cs_CZ.UTF-8" } }));
  EXPECT_EQ(machine->Prefix().Root(), prefix.Root());
  EXPECT_TRUE(machine->Drives().DriveRoot(u'C'));
  EXPECT_EQ(machine->UserLangId(), 0x0405);
  EXPECT_EQ(machine->Version().minor, 1u);
  const auto self = machine->ExecutablePath();
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->starts_with(u"Z:\\"));
  // Passes only while the test binary is named platform_machine_tests.
  EXPECT_TRUE(self->ends_with(u"platform_machine_tests"));
}
