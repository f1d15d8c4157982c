/*
 * Tests ShellOps over two kinds of file-operation host: a simulated prefix whose C: drive holds
 * generated PE images, some with version resources, and a machine host that reads the same prefix
 * folders from the real file system. The version readers return the version text and also write
 * numeric parts, with -1 for each part that is absent. Missing, unversioned or non-regular files
 * give empty text. Process lookup is checked against the executable link, argv[0] and the command
 * name, ignoring case in several scripts, and across a long process list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "installer/services/MachineFileOpHost.h"
#include "tests/installer/support/TestFileOpHost.h"
#include "tools/pefixture/PeFixtureWriter.h"

using namespace installer;
using installer::testing::TestFileOpHost;
using platform::UnicodeString;

namespace {

// Returns the image bytes as a string. With a version, the image carries a resource built by
// VersionSpecFor; with nullopt it has no version resource, so readers see a program without a
// version.
std::string PeWithVersion(std::optional<std::u16string_view> version) {
  const auto image =
      pefixture::BuildPeImage(version ? std::optional(pefixture::VersionSpecFor(*version)) : std::nullopt);
  return { image.begin(), image.end() };
}

}  // namespace

TEST(ShellOps, FileVersionsOfProgramFiles) {
  // The files are stored in mixed case, while the reads below use other casings, so each read is
  // expected to resolve Windows paths without regard to case.
  TestFileOpHost host(testing_support::MakePrefix()
                          .WithDrive('C')
                          .WithFile('C', "Cad/V3_I6x86/mireth.dll", PeWithVersion(u"2.0.5.12"))
                          .WithFile('C', "Cad/Quistor.dll", PeWithVersion(u"6.0 "))
                          .WithFile('C', "Cad/plain.exe", PeWithVersion(std::nullopt)));
  ShellOps shell(host);
  // The expected temp folder ends in a separator, but the system folder does not.
  EXPECT_EQ(shell.tempPath, u"C:\\temp\\");
  EXPECT_EQ(shell.systemDir, "C:\\windows\\system32");
  int a, b, c, d;
  EXPECT_EQ(shell.ReadVersion4(u"C:\\cad\\v3_i6x86\\MIRETH.DLL", a, b, c, d), u"2.0.5.12");
  EXPECT_EQ(std::vector<int>({ a, b, c, d }), std::vector<int>({ 2, 0, 5, 12 }));
  int major, minor;
  EXPECT_EQ(shell.ReadVersionMajorMinor(u"C:\\Cad\\Quistor.dll", major, minor), u"6.0") << "trimmed";
  EXPECT_EQ(std::pair(major, minor), std::pair(6, -1));
  // Even when no version is found, both outputs are overwritten with -1, so a caller never sees
  // leftover values from an earlier call.
  EXPECT_EQ(shell.ReadVersionMajorMinor(u"C:\\Cad\\plain.exe", major, minor), u"");
  EXPECT_EQ(std::pair(major, minor), std::pair(-1, -1));
  EXPECT_EQ(shell.ReadFileVersion(u"C:\\Cad\\missing.dll"), u"");
  // -1 is the expected result when the program to run does not exist.
  EXPECT_EQ(shell.RunAndWait(u"C:\\Cad\\missing.exe", {}), -1);
}

// A file the caller already holds on the host is read where it is, with the
// same text and numbers as through its Windows form; only a regular file has
// a version.
TEST(ShellOps, VersionOfAFileHeldOnTheHost) {
  TestFileOpHost prefix(testing_support::MakePrefix()
                            .WithDrive('C')
                            .WithFile('C', "Cad/V3_I6x86/mireth.dll", PeWithVersion(u" 2.1.0.26"))
                            .WithFolder('C', "Cad/folder.dll"));
  // Opening a FIFO would wait for a writer that never comes.
  const auto fifo = prefix.Drives().ToHost(u"C:\\Cad\\fifo.dll");
  ASSERT_TRUE(fifo);
  ASSERT_EQ(mkfifo(fifo->CString(), 0600), 0);
  // Only the drive map is handed over. The machine host then reaches real files under the test
  // prefix, so the cases below check the same behaviour on the real file system.
  MachineFileOpHost::Parts parts;
  parts.drives = &prefix.Drives();
  MachineFileOpHost machine(std::move(parts));
  ShellOps shell(machine);
  struct Case {
    const char16_t* windows;
    const char16_t* text;
    std::vector<int> numbers;
  } cases[] = {
    { u"C:\\cad\\v3_i6x86\\MIRETH.DLL", u"2.1.0.26", { 2, 1, 0, 26 } },
    { u"C:\\Cad\\folder.dll", u"", { -1, -1, -1, -1 } },
    { u"C:\\Cad\\missing.dll", u"", { -1, -1, -1, -1 } },
    { u"C:\\Cad\\fifo.dll", u"", { -1, -1, -1, -1 } },
  };
  // Each case is read twice, once by the host path from ToHost and once by its Windows form. A
  // folder, a missing file and a FIFO all yield empty text and four -1s.
  for (const Case& c : cases) {
    const auto host = prefix.Drives().ToHost(c.windows);
    ASSERT_TRUE(host);
    // Named c2 because c is already the loop's case.
    int a, b, c2, d;
    EXPECT_EQ(shell.ReadVersion4(*host, a, b, c2, d), c.text) << host->Path();
    EXPECT_EQ(std::vector<int>({ a, b, c2, d }), c.numbers) << host->Path();
    EXPECT_EQ(shell.ReadVersion4(c.windows, a, b, c2, d), c.text) << "the Windows form agrees";
  }
}

TEST(ShellOps, RunningProgramFoundByAnyOfItsNames) {
  struct Case {
    const char* name;
    platform::ProcessInfo process;
    bool found;
  } cases[] = {
    { "executable link", { 1, "ICAD.EXE", "", "" }, true },
    { "argv[0] when the link is unreadable", { 1, "", "icad.exe", "icad.exe" }, true },
    { "Wine loader with the program in argv[0]", { 1, "wine64-preloader", "icad.exe", "icad.exe" }, true },
    { "command name alone", { 1, "", "", "icad.exe" }, true },
    { "another program", { 1, "notepad.exe", "notepad.exe", "notepad.exe" }, false },
    { "a longer name", { 1, "icad.exe.bak", "", "" }, false },
  };
  for (const Case& c : cases) {
    TestFileOpHost host(testing_support::MakePrefix().WithDrive('C'));
    // The case's process always follows a non-matching bash entry, so the lookup has to get past a
    // non-matching entry before it can succeed.
    host.processes = { { 2, "bash", "bash", "bash" }, c.process };
    ShellOps shell(host);
    // The asked name has a trailing blank and the first case runs "ICAD.EXE", so a match requires
    // trimming and ignoring case. "icad.exe.bak" must not match, so names are compared whole.
    EXPECT_EQ(shell.FindProcessByExe("icad.exe "), c.found) << c.name;
  }
  TestFileOpHost many(testing_support::MakePrefix().WithDrive('C'));
  many.processes.assign(5000, platform::ProcessInfo { 3, "sleep", "sleep", "sleep" });
  // The wanted process comes last, after 5000 others. Its link is empty and its command name is
  // cut to 15 characters, so only argv[0] holds the full asked name, in different case.
  many.processes.push_back({ 4, "", "averyveryverylongprogram.exe", "averyveryverylo" });
  EXPECT_TRUE(ShellOps(many).FindProcessByExe("AVeryVeryVeryLongProgram.exe")) << "every process is scanned";
}

// A name is looked for whole, whatever its script, and a shorter one never
// stands in for it.
TEST(ShellOps, RunningProgramsWithNamesInAnyScript) {
  struct Case {
    const char* asked;
    const char* running;
    bool found;
  } cases[] = {
    { "λογοσ.exe", "λογοσ.exe", true },     { "λογοσ.exe", "ΛΟΓΟΣ.EXE", true }, { "λογος.exe", "ΛΟΓΟΣ.EXE", false },
    { "Ícad.exe", "ícad.exe", true },       { "Ícad.exe", "cad.exe", false },   { "cad.exe", "Ícad.exe", false },
    { " Проект.exe ", "проект.exe", true }, { "Проект.exe", "ект.exe", false }, { "ელექტრო.exe", "ელექტრო.exe", true },
    { "ელექტრო.exe", ".exe", false },       { "cadÍ", "cad", false },           { "設計.exe", "設計.exe", true },
  };
  // The same name fills all three fields of the running process. Upper-case Σ lower-cases to σ,
  // not ς, so asking with a final ς finds nothing, while asking with σ matches.
  for (const Case& c : cases) {
    TestFileOpHost host(testing_support::MakePrefix().WithDrive('C'));
    host.processes = { { 2, "bash", "bash", "bash" }, { 3, c.running, c.running, c.running } };
    EXPECT_EQ(ShellOps(host).FindProcessByExe(c.asked), c.found) << c.asked << " with " << c.running << " running";
  }
}
