#include <gtest/gtest.h>

#include "TestFileOpHost.h"
#include "tools/pefixture/PeFixtureWriter.h"

using namespace installer;
using installer::testing::TestFileOpHost;
using platform::UnicodeString;

namespace {

std::string PeWithVersion(std::optional<std::u16string_view> version) {
  const auto image = pefixture::BuildPeImage(version ? std::optional(pefixture::VersionSpecFor(*version)) : std::nullopt);
  return {image.begin(), image.end()};
}

}  // namespace

TEST(ShellOps, FileVersionsOfProgramFiles) {
  TestFileOpHost host(testing_support::MakePrefix()
                          .WithDrive('C')
                          .WithFile('C', "Cad/V3_I6x86/mireth.dll", PeWithVersion(u"2.0.5.12"))
                          .WithFile('C', "Cad/Quistor.dll", PeWithVersion(u"6.0 "))
                          .WithFile('C', "Cad/plain.exe", PeWithVersion(std::nullopt)));
  ShellOps shell(host);
  EXPECT_EQ(shell.tempPath, u"C:\\temp\\");
  EXPECT_EQ(shell.systemDir, "C:\\windows\\system32");
  int a, b, c, d;
  EXPECT_EQ(shell.ReadVersion4(u"C:\\cad\\v3_i6x86\\MIRETH.DLL", a, b, c, d), u"2.0.5.12");
  EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({2, 0, 5, 12}));
  int major, minor;
  EXPECT_EQ(shell.ReadVersionMajorMinor(u"C:\\Cad\\Quistor.dll", major, minor), u"6.0") << "trimmed";
  EXPECT_EQ(std::pair(major, minor), std::pair(6, -1));
  EXPECT_EQ(shell.ReadVersionMajorMinor(u"C:\\Cad\\plain.exe", major, minor), u"");
  EXPECT_EQ(std::pair(major, minor), std::pair(-1, -1));
  EXPECT_EQ(shell.ReadFileVersion(u"C:\\Cad\\missing.dll"), u"");
  EXPECT_EQ(shell.RunAndWait(u"C:\\Cad\\missing.exe", {}), -1);
}

TEST(ShellOps, RunningProgramFoundByAnyOfItsNames) {
  struct Case {
    const char* name;
    RunningProcess process;
    bool found;
  } cases[] = {
      {"executable link", {u"ICAD.EXE", u"", u""}, true},
      {"argv[0] when the link is unreadable", {u"", u"icad.exe", u"icad.exe"}, true},
      {"Wine loader with the program in argv[0]", {u"wine64-preloader", u"icad.exe", u"icad.exe"}, true},
      {"command name alone", {u"", u"", u"icad.exe"}, true},
      {"another program", {u"notepad.exe", u"notepad.exe", u"notepad.exe"}, false},
      {"a longer name", {u"icad.exe.bak", u"", u""}, false},
  };
  for (const Case& c : cases) {
    TestFileOpHost host(testing_support::MakePrefix().WithDrive('C'));
    host.processes = {{u"bash", u"bash", u"bash"}, c.process};
    ShellOps shell(host);
    EXPECT_EQ(shell.FindProcessByExe("icad.exe "), c.found) << c.name;
  }
  TestFileOpHost many(testing_support::MakePrefix().WithDrive('C'));
  many.processes.assign(5000, RunningProcess{u"sleep", u"sleep", u"sleep"});
  many.processes.push_back({u"", u"averyveryverylongprogram.exe", u"averyveryverylo"});
  EXPECT_TRUE(ShellOps(many).FindProcessByExe("AVeryVeryVeryLongProgram.exe")) << "every process is scanned";
}
