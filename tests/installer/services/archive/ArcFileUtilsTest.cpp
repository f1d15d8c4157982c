// Path functions on Windows-form paths, and file functions on a drive that is a
// test folder.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ArchiveFixtures.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcFileUtils.h"
#include "platform/base/Exceptions.h"
#include "tests/support/TempFolder.h"

namespace installer::archive {
namespace {

// One set of cases serves both one- and two-argument functions.
struct PathCase {
  std::u16string first;
  std::u16string second;  // unused by one-argument functions
  std::u16string expected;
};

// A ".." stops at a drive or leading-backslash root, and a UNC path keeps only its server as the
// root. A relative path keeps its surplus "..", as does a drive-relative "C:a". Slashes become
// backslashes, a trailing separator survives, and an empty or fully cancelled path gives ".".
TEST(ArcFileUtils, CanonicalPathsApplyDotsBelowTheirRoot) {
  const PathCase cases[] {
    { u"C:\\a\\.\\b\\..\\c", u"", u"C:\\a\\c" },
    { u"C:\\..\\x", u"", u"C:\\x" },
    { u"a\\..\\..\\b", u"", u"..\\b" },
    { u"C:\\db\\", u"", u"C:\\db\\" },
    { u"\\a\\..\\..\\b", u"", u"\\b" },
    { u"\\\\srv\\share\\..\\x", u"", u"\\\\srv\\x" },
    { u"C:a\\..\\..\\b", u"", u"C:..\\b" },
    { u"a/../../b", u"", u"..\\b" },
    { u"C:/x/./y/", u"", u"C:\\x\\y\\" },
    { u"a\\..", u"", u"." },
    { u"", u"", u"." },
  };
  for (const PathCase& test : cases)
    EXPECT_EQ(CanonicalPath(test.first), test.expected) << platform::Utf16ToUtf8(test.first);
}

// A relative second path is joined to the first and made canonical. An equal path, ignoring case,
// gives "." and a sibling of the first folder gives "..\x.txt". Another drive or a UNC path is
// returned as given. A rooted path without a drive takes C: from the first. With a relative first,
// "db" and "x\y" give "..\x\y".
TEST(ArcFileUtils, JoinOrRelatePathsFollowsItsRulesInOrder) {
  const PathCase cases[] {
    { u"C:\\db\\", u"dir\\file.txt", u"C:\\db\\dir\\file.txt" },
    { u"C:\\db\\", u"C:\\db\\", u"." },
    { u"C:\\DB\\", u"c:\\db\\", u"." },
    { u"C:\\db\\sub\\", u"C:\\db\\x.txt", u"..\\x.txt" },
    { u"C:\\db\\", u"D:\\x.txt", u"D:\\x.txt" },
    { u"C:\\db\\", u"\\x.txt", u"C:\\x.txt" },
    { u"C:\\db", u"", u"." },
    { u"", u"a\\b", u"a\\b" },
    { u"\\a\\b", u"C:\\x", u"C:\\x" },
    { u"C:\\db\\", u"\\\\srv\\share\\x", u"\\\\srv\\share\\x" },
    { u"db", u"x\\y", u"..\\x\\y" },
    { u"C:\\db\\", u"sub\\..\\x", u"C:\\db\\x" },
  };
  for (const PathCase& test : cases)
    EXPECT_EQ(JoinOrRelatePaths(test.first, test.second), test.expected)
        << platform::Utf16ToUtf8(test.first) << " + " << platform::Utf16ToUtf8(test.second);
}

// The trailing-separator cases show that only one separator is removed, and that an empty path
// gains one. PathDrivePart keeps the letter's case and returns server plus share for UNC. "C:x"
// and a bare "C:" count as having no root.
TEST(ArcFileUtils, SeparatorsAndRoots) {
  EXPECT_EQ(AddTrailingSeparator(u"C:\\db"), u"C:\\db\\");
  EXPECT_EQ(AddTrailingSeparator(u"C:\\db\\"), u"C:\\db\\");
  EXPECT_EQ(AddTrailingSeparator(u""), u"\\");
  EXPECT_EQ(RemoveTrailingSeparator(u"C:\\db\\\\"), u"C:\\db\\");
  EXPECT_EQ(RemoveTrailingSeparator(u"C:\\db"), u"C:\\db");
  EXPECT_EQ(PathDrivePart(u"c:\\x"), u"c:");
  EXPECT_EQ(PathDrivePart(u"\\\\srv\\share\\x"), u"\\\\srv\\share");
  EXPECT_EQ(PathDrivePart(u"\\x"), u"");
  EXPECT_TRUE(PathHasRoot(u"C:\\x"));
  EXPECT_TRUE(PathHasRoot(u"\\x"));
  EXPECT_TRUE(PathHasRoot(u"\\\\srv\\share\\x"));
  EXPECT_FALSE(PathHasRoot(u"C:x"));
  EXPECT_FALSE(PathHasRoot(u"C:"));
  EXPECT_FALSE(PathHasRoot(u"x\\y"));
}

// A machine whose drive C: is a fresh test folder.
struct TTestDrive {
  testing_support::TempFolder folder;
  // Maps drive C to the temp folder. Host gives the real path for checks on disk.
  platform::DriveMap drives { { { 'C', folder.Path() } } };
  std::filesystem::path Host(const char* relative) const { return folder.Path() / relative; }
};

// A root creates nothing, and an existing chain reached in other case still counts as success. A
// file in the way, or an unmapped drive, gives false, but an empty path throws EArcFileUtilsError
// instead of returning false.
TEST(ArcFileUtils, FolderChainsAreMadeAndOnlyFoldersCount) {
  TTestDrive drive;
  EXPECT_TRUE(CreateFolderChain(drive.drives, u"C:\\"));
  EXPECT_TRUE(std::filesystem::is_empty(drive.folder.Path()));
  EXPECT_TRUE(CreateFolderChain(drive.drives, u"C:\\a\\b\\c\\"));
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host("a/b/c")));
  EXPECT_TRUE(CreateFolderChain(drive.drives, u"C:\\A\\b"));
  EXPECT_TRUE(FolderExists(drive.drives, u"C:\\a\\B"));
  EXPECT_FALSE(FileExistsNotFolder(drive.drives, u"C:\\a\\B"));

  drive.folder.WriteFile("file", "x");
  EXPECT_FALSE(CreateFolderChain(drive.drives, u"C:\\file"));
  EXPECT_FALSE(CreateFolderChain(drive.drives, u"C:\\file\\below"));
  EXPECT_FALSE(CreateFolderChain(drive.drives, u"Q:\\x"));
  EXPECT_TRUE(FileExistsNotFolder(drive.drives, u"C:\\FILE"));
  EXPECT_FALSE(FileExistsNotFolder(drive.drives, u""));
  try {
    CreateFolderChain(drive.drives, u"");
    ADD_FAILURE() << "made a folder of an empty path";
  } catch (const EArcFileUtilsError& error) {
    EXPECT_STREQ(error.what(), "Unable to create directory");
  }
}

// With either value of the last argument, a file is removed. The link goes while its target stays,
// and a folder or a missing name gives false.
TEST(ArcFileUtils, DeletionRemovesFilesAndLinksButNeverFolders) {
  TTestDrive drive;
  const auto kept = drive.folder.WriteFile("kept.txt", "kept");
  drive.folder.WriteFile("a.txt", "a");
  drive.folder.WriteFile("b.txt", "b");
  std::filesystem::create_symlink(kept, drive.Host("link"));
  std::filesystem::create_directory(drive.Host("folder"));

  EXPECT_TRUE(DeleteFileOrRecycle(drive.drives, u"C:\\a.txt", false));
  EXPECT_TRUE(DeleteFileOrRecycle(drive.drives, u"C:\\B.TXT", true));
  EXPECT_TRUE(DeleteFileOrRecycle(drive.drives, u"C:\\link", false));
  EXPECT_FALSE(DeleteFileOrRecycle(drive.drives, u"C:\\folder", false));
  EXPECT_FALSE(DeleteFileOrRecycle(drive.drives, u"C:\\missing", false));
  EXPECT_FALSE(std::filesystem::exists(drive.Host("a.txt")));
  EXPECT_FALSE(std::filesystem::exists(drive.Host("b.txt")));
  EXPECT_FALSE(std::filesystem::is_symlink(drive.Host("link")));
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host("folder")));
}

// Rewinds first, so the stream is read from the start wherever a previous step left it.
std::string Content(platform::TStream& stream) {
  stream.SetPosition(0);
  const auto bytes = stream.ReadBytes();
  return std::string(bytes.begin(), bytes.end());
}

// Read access to a missing file, and any access on an unmapped drive, gives null, but Create
// throws EFOpenError there and in a missing folder. Write keeps existing content, ReadWrite
// creates a new file, and Create empties an existing one. The stream is reset before the file is
// read back from disk.
TEST(ArcFileUtils, EachAccessKindOpensOrCreatesAsItSays) {
  TTestDrive drive;
  drive.folder.WriteFile("old.txt", "old content");

  EXPECT_EQ(OpenFileForAccess(drive.drives, u"C:\\missing", EArcFileAccess::ReadOnly), nullptr);
  EXPECT_EQ(OpenFileForAccess(drive.drives, u"C:\\missing", EArcFileAccess::ReadOnlyShared), nullptr);
  EXPECT_EQ(OpenFileForAccess(drive.drives, u"", EArcFileAccess::Write), nullptr);
  EXPECT_EQ(OpenFileForAccess(drive.drives, u"Q:\\x", EArcFileAccess::ReadOnly), nullptr);
  EXPECT_THROW(OpenFileForAccess(drive.drives, u"Q:\\x", EArcFileAccess::Create), platform::EFOpenError);
  EXPECT_THROW(OpenFileForAccess(drive.drives, u"C:\\no\\such\\folder", EArcFileAccess::Create), platform::EFOpenError);

  auto read = OpenFileForAccess(drive.drives, u"C:\\OLD.txt", EArcFileAccess::ReadOnly);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Content(*read), "old content");

  auto written = OpenFileForAccess(drive.drives, u"C:\\old.txt", EArcFileAccess::Write);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(Content(*written), "old content");
  written = OpenFileForAccess(drive.drives, u"C:\\new.txt", EArcFileAccess::ReadWrite);
  ASSERT_NE(written, nullptr);
  written->WriteBuffer("new", 3);
  written.reset();
  EXPECT_EQ(archive_fixtures::ReadFile(drive.Host("new.txt")), "new");

  auto created = OpenFileForAccess(drive.drives, u"C:\\old.txt", EArcFileAccess::Create);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetSize(), 0);
}

}  // namespace
}  // namespace installer::archive
