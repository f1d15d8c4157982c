/*
 * Checks that the per-user temporary folder, per-run folders, the folder under an install prefix
 * and the library folder are placed where the environment points and created with mode 0700. It
 * also checks that a symlink planted under the expected name makes the lookup fail, and that
 * shared folders go once their last holder is released or the process ends through ExitProcess.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/machine/PrivateFolders.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;
namespace fs = std::filesystem;

TEST(PrivateFolders, TheTemporaryFolderIsTheUsersAlone) {
  TempFolder base;
  const auto env = Environment::FromValues({ { "TMPDIR", base.Path().string() } });
  const auto folder = PrivateTempFolder(env);
  ASSERT_TRUE(folder);
  // The name carries the effective uid, so with uid 1000 the folder is base/dbinstall-1000.
  EXPECT_EQ(*folder, base.Path() / ("dbinstall-" + std::to_string(::geteuid())));
  struct stat info {};
  ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::chmod(folder->c_str(), 0755);  // widened by someone: tightened again
  EXPECT_EQ(PrivateTempFolder(env), folder);
  ::lstat(folder->c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  TempFolder trap;
  const auto planted = Environment::FromValues({ { "TMPDIR", trap.Path().string() } });
  fs::create_directory_symlink(base.Path(), trap.Path() / ("dbinstall-" + std::to_string(::geteuid())));
  EXPECT_FALSE(PrivateTempFolder(planted));  // a link planted under the name is never used

  const auto runtime = Environment::FromValues({ { "XDG_RUNTIME_DIR", base.Path().string() } });
  // Under XDG_RUNTIME_DIR the folder needs no uid suffix, since that folder already belongs to one
  // user.
  EXPECT_EQ(PrivateTempFolder(runtime), base.Path() / "dbinstall");
}

TEST(PrivateFolders, EachRunHasItsOwnFolderRemovedAtTheEnd) {
  TempFolder base;
  fs::path firstPath;
  {
    auto first = RunFolder::Create(base.Path());
    auto second = RunFolder::Create(base.Path());
    ASSERT_TRUE(first && second);
    // Two runs opened at once under one base must not share a folder.
    EXPECT_NE(first->Path(), second->Path());
    firstPath = first->Path();
    std::ofstream(first->Path() / "DbIni01.ini") << "x";
    second.reset();
    EXPECT_TRUE(fs::exists(first->Path() / "DbIni01.ini"));  // a second run does not touch the first's files
  }
  // Leaving the scope destroys the first RunFolder, and its file goes with the folder.
  EXPECT_FALSE(fs::exists(firstPath));
  EXPECT_TRUE(fs::is_empty(base.Path()));
}

TEST(PrivateFolders, TheFolderInThePrefixIsTheUsersAndGoesWhenEmpty) {
  TempFolder prefixTemp;
  const fs::path expected = prefixTemp.Path() / ("dbinstall-" + std::to_string(::geteuid()));
  {
    // PrefixPrivateFolderPath adds the same dbinstall-<euid> name as the temporary folder.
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
    // A file left inside stands for another run's use, so release must keep the folder.
    std::ofstream(expected / "of-another-run") << "x";
  }
  EXPECT_TRUE(fs::exists(expected / "of-another-run")) << "a folder still in use stays";
  // The folder must be gone before the symlink is created, because create_directory_symlink fails
  // when the path exists.
  fs::remove_all(expected);

  TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.Path(), expected);
  EXPECT_FALSE(SharedPrivateFolder::Open(PrefixPrivateFolderPath(prefixTemp.Path())))
      << "a link planted under the name is never used";
}

TEST(PrivateFolders, TheLastRunToEndRemovesTheSharedFolder) {
  TempFolder base;
  const fs::path path = base.Path() / "shared";
  auto first = SharedPrivateFolder::Open(path);
  auto second = SharedPrivateFolder::Open(path);
  ASSERT_TRUE(first && second);
  first.reset();
  EXPECT_TRUE(fs::is_directory(path)) << "another run still holds it";
  second.reset();
  EXPECT_FALSE(fs::exists(path)) << "the last run took it";

  // Ended by ExitProcess, as every run ends.
  const pid_t child = ::fork();
  if (child == 0) {
    // Exit code 9 marks a failed Open, so it is told apart from the code 0 that ExitProcess
    // reports.
    auto held = SharedPrivateFolder::Open(path);
    if (!held) ::_exit(9);
    ExitProcess(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The folder is gone even though `held` was never destroyed, so ExitProcess itself releases it.
  EXPECT_FALSE(fs::exists(path));
}

TEST(PrivateFolders, TheLibraryFolderLivesInTheUsersDataFolder) {
  TempFolder home;
  const auto folder = PrivateLibraryFolder(Environment::FromValues({ { "HOME", home.Path().string() } }));
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, home.Path() / ".local/share/dbinstall/system");
  EXPECT_TRUE(fs::is_directory(*folder));
  const auto xdg =
      PrivateLibraryFolder(Environment::FromValues({ { "XDG_DATA_HOME", (home.Path() / "data").string() } }));
  // XDG_DATA_HOME replaces the HOME/.local/share part of the path.
  EXPECT_EQ(xdg, home.Path() / "data/dbinstall/system");
}
