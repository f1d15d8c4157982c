/*
 * Exercises MyFileOp's file operations: deletes, renames, chunked copies, resource extraction,
 * searches, mask matching, empty-folder removal and digit grouping. Each test builds a
 * FileOpOnPrefix over a prefix that maps drive letters to host folders. It calls the operation
 * with Windows-style paths, then checks the host side through f.Host or DriveFolder. A refused
 * operation must leave opsLog empty, and a failed one writes a reason into textLog.
 * host.onMessages runs whenever the operation pumps messages, which lets a test set abortRequested
 * in the middle of a copy.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "tests/installer/services/archive/ArchiveFixtures.h"
#include "tests/installer/support/TestFileOpHost.h"
#include "tests/support/NamesSeenInFolder.h"

using namespace installer;
using archive_fixtures::ReadFile;
using installer::testing::FileOpOnPrefix;
using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// Drive C: with a small tree: Prog\a.txt, Prog\Sub\b.txt and an empty Prog\Empty.
testing_support::TestPrefix PrefixWithSmallTree() {
  // Returned by value so a test can chain more WithFile, WithFolder or WithDriveAt calls onto it
  // before building its FileOpOnPrefix.
  return testing_support::MakePrefix()
      .WithDrive('C')
      .WithFile('C', "Prog/a.txt", "alpha")
      .WithFile('C', "Prog/Sub/b.txt", "beta")
      .WithFolder('C', "Prog/Empty");
}

}  // namespace

// Each path here names a drive root, a folder through '.' or '..', a wildcard, a relative name or
// a folder named by a blank. Every one must fail, and opsLog staying empty shows nothing was
// attempted.
TEST(MyFileOp, DeleteRefusesPathsThatReachTooFar) {
  FileOpOnPrefix f(PrefixWithSmallTree());
  for (const char* path : { "", "C:\\", "C:", "C:\\Prog\\.", "C:\\Prog\\..", "C:\\Prog\\*", "C:\\Prog\\*.txt", "Prog",
                            "C:\\ \\", "C:\\Prog\\ \\" })
    EXPECT_FALSE(f.fileOp.DeletePath(path, true)) << path;
  EXPECT_TRUE(fs::exists(f.Host(u"C:\\Prog\\a.txt")));
  EXPECT_TRUE(f.fileOp.opsLog.empty());
}

TEST(MyFileOp, DeleteContentsOrFolder) {
  FileOpOnPrefix f(PrefixWithSmallTree());
  // A trailing separator deletes only the contents: Sub stays, now empty, and opsLog records the
  // folder with "*.*" appended. The lower-case "prog\sub" still finds Prog\Sub.
  ASSERT_TRUE(f.fileOp.DeletePath("C:\\prog\\sub\\", true));
  EXPECT_TRUE(fs::is_directory(f.Host(u"C:\\Prog\\Sub")));
  EXPECT_TRUE(fs::is_empty(f.Host(u"C:\\Prog\\Sub")));
  EXPECT_EQ(f.fileOp.opsLog.back().source, "C:\\prog\\sub\\*.*");
  EXPECT_EQ(f.fileOp.opsLog.back().kind, 3);
  // Without the trailing separator the folder itself goes. A second delete of the same path then
  // fails, and its reason becomes the first textLog line.
  ASSERT_TRUE(f.fileOp.DeletePath("C:\\Prog", true));
  EXPECT_FALSE(fs::exists(f.host.Prefix().DriveFolder('C') / "Prog"));
  EXPECT_FALSE(f.fileOp.DeletePath("C:\\Prog", true)) << "nothing left to delete";
  EXPECT_NE(f.fileOp.textLog[0].find(u"Kasowanie C:\\Prog nie powiodło się"), UnicodeString::npos);
}

TEST(MyFileOp, DeleteOfAHostPathRefusesDriveRootsAndLogsTheWindowsForm) {
  FileOpOnPrefix f(PrefixWithSmallTree());
  const fs::path c = f.host.Prefix().DriveFolder('C');
  // Each of these is the drive folder, reaches a folder only through '.' or '..', ends in a
  // separator, or is the prefix's dosdevices entry for c:. Each must be refused with nothing
  // deleted.
  for (const fs::path& path : { c, c / "Prog/..", c / "Prog/.", c / "Prog/", f.host.Prefix().Root() / "dosdevices/c:" })
    EXPECT_FALSE(f.fileOp.DeletePath(platform::HostPath(path), true)) << path;
  EXPECT_TRUE(fs::exists(c / "Prog/a.txt"));
  EXPECT_TRUE(f.fileOp.opsLog.empty());
  // A host path inside the drive is accepted, and opsLog records it in its Windows form,
  // C:\Prog\Sub.
  ASSERT_TRUE(f.fileOp.DeletePath(platform::HostPath(c / "Prog/Sub"), true));
  EXPECT_FALSE(fs::exists(c / "Prog/Sub"));
  EXPECT_TRUE(fs::exists(c / "Prog/a.txt"));
  EXPECT_EQ(f.fileOp.opsLog.back().source, "C:\\Prog\\Sub");
  EXPECT_EQ(f.fileOp.opsLog.back().kind, 3);
}

TEST(MyFileOp, DeleteRemovesLinksNotWhatTheyLeadTo) {
  FileOpOnPrefix f(PrefixWithSmallTree());
  const fs::path outside = f.host.Prefix().DriveFolder('C') / "Prog";
  // Link points at Prog, outside anything being deleted. Prog\Empty\loop points at a Loop folder
  // that never exists, so it dangles.
  fs::create_directory_symlink(outside, f.host.Prefix().DriveFolder('C') / "Link");
  fs::create_directory_symlink(f.host.Prefix().DriveFolder('C') / "Loop",
                               f.host.Prefix().DriveFolder('C') / "Prog" / "Empty" / "loop");
  // Only the link goes: symlink_status no longer sees it, while Prog's files remain.
  ASSERT_TRUE(f.fileOp.DeletePath("C:\\Link", true));
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.host.Prefix().DriveFolder('C') / "Link")));
  EXPECT_TRUE(fs::exists(outside / "a.txt"));
  ASSERT_TRUE(f.fileOp.DeletePath("C:\\Prog\\Empty", true)) << "a dangling link inside goes with its folder";
  EXPECT_TRUE(fs::exists(outside / "a.txt"));
}

TEST(MyFileOp, RenameNeverReplacesExceptForCase) {
  FileOpOnPrefix f(PrefixWithSmallTree());
  // The target resolves to Prog\SUB, which is the existing Prog\Sub apart from case. The rename
  // must fail rather than replace it, and the same holds for Empty to "sub".
  EXPECT_FALSE(f.fileOp.RenamePath("C:\\Prog\\a.txt", "C:\\Prog\\Sub\\..\\SUB"));
  EXPECT_FALSE(f.fileOp.RenamePath("C:\\Prog\\Empty", "C:\\Prog\\sub"));
  EXPECT_EQ(ReadFile(f.Host(u"C:\\Prog\\Sub\\b.txt")), "beta");
  // A target that names the source itself in other case is the one replacement allowed, and it
  // changes the name's case on the host.
  ASSERT_TRUE(f.fileOp.RenamePath("C:\\Prog\\Sub\\", "C:\\Prog\\SUB\\"));
  EXPECT_TRUE(fs::exists(f.host.Prefix().DriveFolder('C') / "Prog" / "SUB" / "b.txt"));
  ASSERT_TRUE(f.fileOp.RenamePath("C:\\Prog\\Empty", "C:\\Prog\\Full"));
  EXPECT_EQ(f.fileOp.opsLog.back().target, "C:\\Prog\\Full");
  EXPECT_FALSE(f.fileOp.RenamePath("C:\\Prog\\Missing", "C:\\Prog\\Other"));
}

TEST(MyFileOp, CopyReplacesWithTheSourceDateOrLeavesTheTarget) {
  FileOpOnPrefix f(PrefixWithSmallTree().WithFile('C', "Prog/old.txt", "old"));
  const fs::path source = f.Host(u"C:\\Prog\\a.txt");
  // Dating the source two days back lets the check below tell the copied date from the time of the
  // copy.
  fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(48));
  // old.txt is made read-only. Without overwrite the call returns true and leaves it alone. With
  // overwrite it is replaced, takes the source's write time and ends up writable.
  chmod(f.Host(u"C:\\Prog\\old.txt").c_str(), 0444);
  EXPECT_TRUE(f.fileOp.CopyFileChunked(u"C:\\Prog\\a.txt", u"C:\\Prog\\old.txt", false));
  EXPECT_EQ(ReadFile(f.Host(u"C:\\Prog\\old.txt")), "old");
  ASSERT_TRUE(f.fileOp.CopyFileChunked(u"C:\\Prog\\a.txt", u"C:\\Prog\\old.txt", true));
  EXPECT_EQ(ReadFile(f.Host(u"C:\\Prog\\old.txt")), "alpha");
  EXPECT_EQ(fs::last_write_time(f.Host(u"C:\\Prog\\old.txt")), fs::last_write_time(source));
  EXPECT_NE(fs::status(f.Host(u"C:\\Prog\\old.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
  fs::create_directories(f.host.Prefix().DriveFolder('C') / "e");
  std::ofstream(f.host.Prefix().DriveFolder('C') / "e" / "empty.bin");
  // A zero-byte source gives a zero-byte copy, and a missing source makes the copy fail.
  EXPECT_TRUE(f.fileOp.CopyFileChunked(u"C:\\e\\empty.bin", u"C:\\e\\copy.bin", true));
  EXPECT_EQ(fs::file_size(f.Host(u"C:\\e\\copy.bin")), 0u);
  EXPECT_FALSE(f.fileOp.CopyFileChunked(u"C:\\Prog\\nothing.txt", u"C:\\e\\x.bin", true));
}

TEST(MyFileOp, CopyTakesTheLongestNames) {
  // 240 letters plus ".txt" make a 244-character name, used in both source and target paths.
  const std::string name(240, 'n');
  FileOpOnPrefix f(PrefixWithSmallTree().WithFile('C', "Long/" + name + ".txt", "long"));
  const UnicodeString wide = platform::Utf8ToUtf16(name);
  ASSERT_TRUE(f.fileOp.CopyFileChunked(u"C:\\Long\\" + wide + u".txt", u"C:\\Prog\\" + wide + u".txt", true));
  EXPECT_EQ(ReadFile(f.Host(u"C:\\Prog\\" + wide + u".txt")), "long");
}

TEST(MyFileOp, CopyOntoItselfKeepsTheFile) {
  // D: leads to the same folder as C:, so the same file has two names.
  auto prefix = PrefixWithSmallTree();
  // D: is mapped onto C:'s host folder, so D:\Prog\a.txt and C:\Prog\a.txt are one file.
  prefix.WithDriveAt('D', prefix.DriveFolder('C'));
  FileOpOnPrefix f(prefix);
  // Each target is the source spelled another way: the same text, other case, the other drive, or
  // a '..' detour. All must fail, and the file keeps "alpha".
  for (std::u16string_view target :
       { u"C:\\Prog\\a.txt", u"C:\\PROG\\A.TXT", u"D:\\Prog\\a.txt", u"C:\\Prog\\Sub\\..\\a.txt" })
    EXPECT_FALSE(f.fileOp.CopyFileChunked(u"C:\\Prog\\a.txt", UnicodeString(target), true))
        << platform::Utf16ToUtf8(target);
  EXPECT_EQ(ReadFile(f.Host(u"C:\\Prog\\a.txt")), "alpha");
}

TEST(MyFileOp, AnAbortedCopyKeepsTheOldTarget) {
  auto prefix =
      PrefixWithSmallTree().WithFile('C', "big.bin", std::string(100000, 'x')).WithFile('C', "target.bin", "previous");
  FileOpOnPrefix f(prefix);
  // Every message pump sets abortRequested, so the 100000-byte copy is aborted as soon as it
  // pumps.
  f.host.onMessages = [&] { f.fileOp.abortRequested = true; };
  EXPECT_FALSE(f.fileOp.CopyFileChunked(u"C:\\big.bin", u"C:\\target.bin", true));
  EXPECT_EQ(ReadFile(f.Host(u"C:\\target.bin")), "previous");
  // C: holds Prog, big.bin and target.bin, so three entries mean no temporary file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.host.Prefix().DriveFolder('C')), {}), 3)
      << "no temporary file is left";
}

// A copy and a resource written out take the target's name in one step,
// having had no name before: no moment of the write, not one a SIGKILL ends,
// leaves a file beside the target. One that replaces a file is named beside
// it only for the rename.
TEST(MyFileOp, ANewFileTakesItsNameWithNoOtherOnTheWay) {
  struct Case {
    const char* name;
    bool resource;
    bool fileThere;
    size_t otherNames;  // hidden ".out.bin.*.tmp" names seen on the way
  } cases[] = { { "a copy to a new file", false, false, 0 },
                { "a copy over a file", false, true, 1 },
                { "a resource to a new file", true, false, 0 },
                { "a resource over a file", true, true, 1 } };
  for (const Case& c : cases) {
    auto prefix = PrefixWithSmallTree().WithFolder('C', "Out");
    if (c.fileThere) prefix.WithFile('C', "Out/out.bin", "old");
    FileOpOnPrefix f(prefix);
    f.host.AddResource("LIB", std::string(70000, 'r'));
    const fs::path out = f.host.Prefix().DriveFolder('C') / "Out";
    // The expected name counts assume files can be created without a name, so a host that cannot
    // do this skips the test.
    if (!platform::CreateUnnamedFile(AT_FDCWD, out).Valid()) GTEST_SKIP() << "no unnamed files here";
    // Collects names that appear in Out while the write runs, not only those left at the end.
    testing_support::NamesSeenInFolder seen(out);
    ASSERT_TRUE(c.resource ? f.fileOp.ExtractResourceToFile(u"LIB", u"C:\\Out\\out.bin", nullptr, nullptr)
                           : f.fileOp.CopyFileChunked(u"C:\\Prog\\a.txt", u"C:\\Out\\out.bin", true))
        << c.name;
    std::vector<std::string> names = seen.Names();
    // std::erase returns how many "out.bin" entries it removed, so exactly one must have been
    // seen. What remains are the hidden temporary names: none for a new file, one when a file is
    // replaced.
    EXPECT_EQ(std::erase(names, "out.bin"), 1u) << c.name;
    EXPECT_EQ(names.size(), c.otherNames) << c.name;
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with(".out.bin.")) << c.name << ": " << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 1) << c.name;
    EXPECT_EQ(ReadFile(out / "out.bin"), c.resource ? std::string(70000, 'r') : "alpha") << c.name;
  }
}

// dir.txt is a folder, so FindFiles must skip it while FindSubfolders lists it. B.TXT matches both
// "*.txt" and "b.*" without regard to case.
TEST(MyFileOp, SearchesListFilesAndFoldersApart) {
  FileOpOnPrefix f(PrefixWithSmallTree().WithFolder('C', "Prog/dir.txt").WithFile('C', "Prog/B.TXT", "B"));
  EXPECT_EQ(f.fileOp.FindFiles(u"C:\\Prog", u"*.txt"),
            (std::vector<UnicodeString> { u"C:\\Prog\\a.txt", u"C:\\Prog\\B.TXT" }));
  EXPECT_EQ(f.fileOp.FirstMatchingFile(u"C:\\Prog\\", u"b.*"), u"C:\\Prog\\B.TXT");
  EXPECT_EQ(f.fileOp.FindSubfolders(u"C:\\Prog"),
            (std::vector<UnicodeString> { u"C:\\Prog\\dir.txt", u"C:\\Prog\\Empty", u"C:\\Prog\\Sub" }));
  // A missing folder counts as empty, just like a folder with nothing in it.
  EXPECT_TRUE(f.fileOp.IsDirectoryEmpty(u"C:\\Missing"));
  EXPECT_TRUE(f.fileOp.IsDirectoryEmpty(u"C:\\Prog\\Empty"));
  EXPECT_FALSE(f.fileOp.IsDirectoryEmpty(u"C:\\Prog"));
}

// Masks match names as Wine matches them, in every script.
TEST(MyFileOp, MasksMatchWithoutRegardToCase) {
  struct Case {
    const char16_t* name;
    const char16_t* mask;
    bool matches;
  };
  const Case cases[] = {
    { u"noext", u"*.*", true },        { u"a.txt", u"*.ini", false },      { u"BAZA.INI", u"baza.*", true },
    { u"ŁÓDŹ.INI", u"łódź.*", true },  { u"łódź.ini", u"ŁÓDŹ.?NI", true }, { u"ΣΟΦΟΣ.INI", u"σοφος.*", false },
    { u"ΣΟΦΟΣ.INI", u"*σ.ini", true }, { u"KISA.INI", u"kısa.*", false },
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches)
        << platform::Utf16ToUtf8(c.name) << " against " << platform::Utf16ToUtf8(c.mask);
}

TEST(MyFileOp, RemoveEmptyFoldersKeepsThePathsToFiles) {
  // a/b/c leads to a file, while a/empty/deeper and z hold no file at all.
  FileOpOnPrefix f(testing_support::MakePrefix()
                       .WithDrive('C')
                       .WithFile('C', "T/a/b/c/file.txt", "x")
                       .WithFolder('C', "T/a/empty/deeper")
                       .WithFolder('C', "T/z"));
  // Empty branches are removed, the folders on the way to file.txt are kept, and the call returns
  // true.
  EXPECT_TRUE(RemoveEmptyFolders(f.fileOp, "C:\\T"));
  EXPECT_TRUE(fs::exists(f.Host(u"C:\\T\\a\\b\\c\\file.txt")));
  EXPECT_FALSE(fs::exists(f.host.Prefix().DriveFolder('C') / "T" / "a" / "empty"));
  EXPECT_FALSE(fs::exists(f.host.Prefix().DriveFolder('C') / "T" / "z"));
  FileOpOnPrefix bare(testing_support::MakePrefix().WithDrive('C').WithFolder('C', "U/v/w"));
  // With no file anywhere the call returns false and U itself is gone.
  EXPECT_FALSE(RemoveEmptyFolders(bare.fileOp, "C:\\U"));
  EXPECT_FALSE(fs::exists(bare.host.Prefix().DriveFolder('C') / "U"));
}

TEST(MyFileOp, GroupDigitsGroupsOnlyDigits) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = { { 0, "0" },   { 999, "999" },   { 1000, "1 000" },   { 1234567, "1 234 567" },
                { -1, "-1" }, { -100, "-100" }, { -1000, "-1 000" }, { INT64_MIN, "-9 223 372 036 854 775 808" } };
  for (const Case& c : cases) EXPECT_EQ(MyFileOp::GroupDigits(c.value), c.text) << c.value;
}
