/*
 * Tests the file helpers and the private-folder functions on real files under a fresh TempFolder
 * per test. The helpers cover exclusive and unique creation, hidden temporary files beside a
 * target, renames with and without replacing, same-file checks, ranged copies, and tree deletion.
 * Folder lookups get their variables through Environment::FromValues, so the process environment
 * is left alone. Links are planted in several tests to show that neither creation, deletion nor
 * folder lookup goes through them.
 */
#include "platform/SafeFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/PrivateFolders.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;
namespace fs = std::filesystem;

TEST(SafeFiles, ExclusiveCreateRefusesExistingNamesAndLinks) {
  TempFolder folder;
  const auto target = folder.WriteFile("target.txt", "keep");
  fs::create_symlink(target, folder.Path() / "link.txt");
  // The link's target exists, yet the call fails on the link itself, and the target keeps its four
  // bytes.
  EXPECT_FALSE(CreateExclusive(folder.Path() / "link.txt").Valid());
  EXPECT_FALSE(CreateExclusive(target).Valid());
  // errno is read straight after the refusal of the plain existing file.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(CreateExclusive(folder.Path() / "new.txt").Valid());
  EXPECT_EQ(fs::file_size(target), 4u);
  // The same prefix twice must give two different names, and a parent folder that does not exist
  // gives an empty result instead of being made.
  const auto first = CreateUniqueFile(folder.Path(), "probe_");
  const auto second = CreateUniqueFile(folder.Path(), "probe_");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path, second->path);
  EXPECT_TRUE(first->path.filename().string().starts_with("probe_"));
  EXPECT_FALSE(CreateUniqueFile(folder.Path() / "missing", "x"));
}

TEST(SafeFiles, ATemporaryFileBesideAnyTargetIsHiddenAndWrittenWhole) {
  TempFolder folder;
  // The 255-byte name is the longest a single name may be on common file systems, so the hidden
  // name can keep at most the first 64 bytes of it between a leading and a trailing dot.
  for (const std::string& name : {std::string("db.7z"), std::string(255, 'n')}) {
    auto file = CreateTemporaryBeside(folder.Path() / name, 0640);
    ASSERT_TRUE(file) << name.size() << "-byte name";
    EXPECT_EQ(file->path.parent_path(), folder.Path());
    EXPECT_TRUE(file->path.filename().string().starts_with("." + name.substr(0, 64) + "."));
    const std::vector<uint8_t> bytes(100000, 0x5A);
    ASSERT_TRUE(WriteAll(file->fd.Get(), bytes));
    EXPECT_EQ(fs::file_size(file->path), bytes.size());
    // Mode 0640 was asked for, and the group must never get write permission.
    EXPECT_EQ(fs::status(file->path).permissions() & fs::perms::group_write, fs::perms::none);
  }
  EXPECT_FALSE(CreateTemporaryBeside(folder.Path() / "missing" / "x"));
}

TEST(SafeFiles, RenamesAndRecognisesTheSameFileThroughAliases) {
  TempFolder folder;
  const auto a = folder.WriteFile("a.txt", "a");
  const auto b = folder.WriteFile("b.txt", "b");
  // b exists, so the no-replace rename fails and leaves both files. RenameOver then puts a over b,
  // and a's name is free again for the rename back.
  EXPECT_FALSE(RenameNoReplace(a, b));
  EXPECT_TRUE(RenameOver(a, b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(RenameNoReplace(b, a));
  // The alias is a directory link to the folder itself, so alias/a.txt and ./a.txt are other
  // spellings of a.txt. SameFile must compare the files, not the paths.
  fs::create_directory_symlink(folder.Path(), folder.Path() / "alias");
  EXPECT_TRUE(SameFile(a, folder.Path() / "alias" / "a.txt"));
  EXPECT_TRUE(SameFile(a, folder.Path() / "." / "a.txt"));
  EXPECT_FALSE(SameFile(a, folder.Path()));
  EXPECT_FALSE(SameFile(a, folder.Path() / "missing"));
}

TEST(SafeFiles, CopyFileRangeCopiesFromOffsetToOffset) {
  TempFolder folder;
  const auto source = folder.WriteFile("source.bin", "0123456789abcdef");
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  const auto out = CreateUniqueFile(folder.Path(), "copy_");
  ASSERT_TRUE(in.Valid() && out);
  ASSERT_TRUE(WriteAll(out->fd.Get(), std::vector<uint8_t>(4, '-')));
  // The source holds "0123456789abcdef", and offset 10 starts at "abcdef" (6 bytes). Those land at
  // offset 2 of "----", giving "--abcdef".
  ASSERT_TRUE(CopyFileRange(in.Get(), 10, out->fd.Get(), 2, 6));
  std::ifstream copy(out->path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "--abcdef");
  // From offset 12 only 4 of the 16 bytes remain, fewer than the 10 asked for, so the copy fails
  // with ENODATA.
  EXPECT_FALSE(CopyFileRange(in.Get(), 12, out->fd.Get(), 0, 10)) << "the source ends early";
  EXPECT_EQ(errno, ENODATA);
}

TEST(SafeFiles, DeleteTreeNeverFollowsLinksAndRefusesRoots) {
  TempFolder outside;
  const auto precious = outside.WriteFile("precious.txt", "x");
  TempFolder folder;
  folder.WriteFile("tree/a/b/file.txt", "x");
  fs::create_directory_symlink(outside.Path(), folder.Path() / "tree/a/link-to-outside");
  fs::create_directory_symlink(folder.Path() / "tree", folder.Path() / "tree/loop");
  fs::create_symlink(outside.Path(), folder.Path() / "top-link");
  // Deleting a link removes only the link, and the folder it points to keeps its file.
  EXPECT_TRUE(DeleteTree(folder.Path() / "top-link"));  // removes the link itself
  EXPECT_TRUE(fs::exists(precious));
  // The tree holds a link to the outside folder and a loop link back to itself. Emptying it with
  // keepTop must remove both links without entering them, and the trailing slash must not change
  // that.
  EXPECT_TRUE(DeleteTree(folder.Path() / "tree/", {.keepTop = true}));
  EXPECT_TRUE(fs::is_directory(folder.Path() / "tree"));
  EXPECT_TRUE(fs::is_empty(folder.Path() / "tree"));
  EXPECT_TRUE(fs::exists(precious));
  folder.WriteFile("named*.txt", "literal");
  folder.WriteFile("namedX.txt", "other");
  // The '*' is taken literally, with no pattern matching, so namedX.txt survives.
  EXPECT_TRUE(DeleteTree(folder.Path() / "named*.txt"));
  EXPECT_TRUE(fs::exists(folder.Path() / "namedX.txt"));
  // Empty paths, spellings of the root, a parent of the root and the current folder are all
  // refused.
  for (const char* refused : {"", "/", "//", "/.", "/tmp/..", "."})
    EXPECT_FALSE(DeleteTree(refused)) << refused;
  // Here "sub" does not exist, and a path ending in ".." is refused even though it would name the
  // test folder.
  EXPECT_FALSE(DeleteTree(folder.Path() / "sub" / ".."));
  EXPECT_TRUE(fs::exists(folder.Path()));
}

TEST(SafeFiles, DeleteTreeStopsAtTheDepthCap) {
  TempFolder folder;
  fs::path deep = folder.Path() / "top";
  for (int level = 0; level < 10; ++level) deep /= "d";
  fs::create_directories(deep);
  // The chain is top plus ten levels of "d". With a cap of 5 the call fails, and the folder five
  // levels down is still there. A cap of 20 takes all eleven folders.
  EXPECT_FALSE(DeleteTree(folder.Path() / "top", {.maxDepth = 5}));
  EXPECT_TRUE(fs::exists(folder.Path() / "top/d/d/d/d/d"));
  EXPECT_TRUE(DeleteTree(folder.Path() / "top", {.maxDepth = 20}));
  EXPECT_FALSE(fs::exists(folder.Path() / "top"));
}

TEST(PrivateFolders, TheTemporaryFolderIsTheUsersAlone) {
  TempFolder base;
  // With TMPDIR alone, the folder is named after the effective user id and made with mode 0700.
  const auto env = Environment::FromValues({{"TMPDIR", base.Path().string()}});
  const auto folder = PrivateTempFolder(env);
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, base.Path() / ("dbinstall-" + std::to_string(::geteuid())));
  struct stat info {};
  ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::chmod(folder->c_str(), 0755);  // widened by someone: tightened again
  EXPECT_EQ(PrivateTempFolder(env), folder);
  ::lstat(folder->c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  TempFolder trap;
  const auto planted = Environment::FromValues({{"TMPDIR", trap.Path().string()}});
  // A directory link sits under the expected name in another TMPDIR, and the lookup gives nothing
  // rather than following it.
  fs::create_directory_symlink(base.Path(), trap.Path() / ("dbinstall-" + std::to_string(::geteuid())));
  EXPECT_FALSE(PrivateTempFolder(planted));  // a link planted under the name is never used

  // XDG_RUNTIME_DIR gives a plain "dbinstall" name with no user id.
  const auto runtime = Environment::FromValues({{"XDG_RUNTIME_DIR", base.Path().string()}});
  EXPECT_EQ(PrivateTempFolder(runtime), base.Path() / "dbinstall");
}

TEST(PrivateFolders, EachRunHasItsOwnFolderRemovedAtTheEnd) {
  TempFolder base;
  fs::path firstPath;
  {
    // Two runs in one base get different folders. Dropping the second leaves the first's file, and
    // ending the first leaves the base empty.
    auto first = RunFolder::Create(base.Path());
    auto second = RunFolder::Create(base.Path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Path(), second->Path());
    firstPath = first->Path();
    std::ofstream(first->Path() / "DbIni01.ini") << "x";
    second.reset();
    EXPECT_TRUE(fs::exists(first->Path() / "DbIni01.ini"));  // a second run does not touch the first's files
  }
  EXPECT_FALSE(fs::exists(firstPath));
  EXPECT_TRUE(fs::is_empty(base.Path()));
}

TEST(PrivateFolders, TheFolderInThePrefixIsTheUsersAndGoesWhenEmpty) {
  TempFolder prefixTemp;
  const fs::path expected = prefixTemp.Path() / ("dbinstall-" + std::to_string(::geteuid()));
  {
    // PrefixPrivateFolderPath adds "dbinstall-" and the effective user id to the prefix. The
    // folder is made with mode 0700 and is removed when its holder ends while it is empty.
    auto folder = SharedPrivateFolder::Open(PrefixPrivateFolderPath(prefixTemp.Path()));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Path(), expected);
    struct stat info {};
    ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(fs::exists(expected)) << "removed at the end";
  {
    auto folder = SharedPrivateFolder::Open(PrefixPrivateFolderPath(prefixTemp.Path()));
    ASSERT_TRUE(folder);
    std::ofstream(expected / "of-another-run") << "x";
  }
  EXPECT_TRUE(fs::exists(expected / "of-another-run")) << "a folder still in use stays";
  fs::remove_all(expected);

  TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.Path(), expected);
  EXPECT_FALSE(SharedPrivateFolder::Open(PrefixPrivateFolderPath(prefixTemp.Path()))) << "a link planted under the name is never used";
}

TEST(PrivateFolders, TheLastRunToEndRemovesTheSharedFolder) {
  TempFolder base;
  const fs::path path = base.Path() / "shared";
  // Each Open holds the folder, and it stays until every holder is released.
  auto first = SharedPrivateFolder::Open(path);
  auto second = SharedPrivateFolder::Open(path);
  ASSERT_TRUE(first && second);
  first.reset();
  EXPECT_TRUE(fs::is_directory(path)) << "another run still holds it";
  second.reset();
  EXPECT_FALSE(fs::exists(path)) << "the last run took it";

  // Ended by ExitProcess, as every run ends.
  const pid_t child = ::fork();
  // The child exits with 9 if it cannot open the folder. Otherwise ExitProcess must release the
  // folder, which the parent checks through a zero status and the folder's absence.
  if (child == 0) {
    auto held = SharedPrivateFolder::Open(path);
    if (!held) ::_exit(9);
    ExitProcess(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(path));
}

TEST(PrivateFolders, TheLibraryFolderLivesInTheUsersDataFolder) {
  TempFolder home;
  // With only HOME set, the folder goes under .local/share and is made. XDG_DATA_HOME replaces
  // that base.
  const auto folder = PrivateLibraryFolder(Environment::FromValues({{"HOME", home.Path().string()}}));
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, home.Path() / ".local/share/dbinstall/system");
  EXPECT_TRUE(fs::is_directory(*folder));
  const auto xdg = PrivateLibraryFolder(Environment::FromValues({{"XDG_DATA_HOME", (home.Path() / "data").string()}}));
  EXPECT_EQ(xdg, home.Path() / "data/dbinstall/system");
}
