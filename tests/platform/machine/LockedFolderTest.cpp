/*
 * Checks LockedFolder, a folder that is created new with a given mode and stays locked while its
 * object lives. Also checks RemoveAbandonedFolders, which clears folders with a name prefix whose
 * lock nobody holds. A folder becomes abandoned when its object is destroyed or its process is
 * killed, because the lock does not outlive the process. Links, plain files and folders with other
 * names are left alone, and a callback can keep any abandoned folder it is shown.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/machine/LockedFolder.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// RemoveAbandonedFolders only considers names that start with this prefix.
constexpr char kPrefix[] = ".work-";

// A folder made and locked by a child process that is then killed, as a crash leaves it.
fs::path FolderOfAKilledProcess(const fs::path& path) {
  // The child forks so that the lock belongs to a process that dies by SIGKILL, with no
  // destructors run.
  const pid_t child = fork();
  if (child == 0) {
    const auto folder = LockedFolder::Create(path, 0700);
    if (folder) std::ofstream(path / "archive.7z") << "copy";
    ::kill(::getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return path;
}

}  // namespace

TEST(LockedFolder, IsMadeNewWithItsMode) {
  TempFolder base;
  const auto folder = LockedFolder::Create(base.Path() / ".work-a", 0700);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->StillInPlace());
  struct stat info {};
  ASSERT_EQ(::lstat(folder->Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Create refuses a name that already exists.
  EXPECT_FALSE(LockedFolder::Create(base.Path() / ".work-a", 0700)) << "the name is taken";
  fs::rename(folder->Path(), base.Path() / "moved");
  // StillInPlace notices that the folder was moved away.
  EXPECT_FALSE(folder->StillInPlace());
}

TEST(LockedFolder, OnlyAbandonedFoldersOfTheNameAreRemoved) {
  TempFolder base;
  const fs::path killed = FolderOfAKilledProcess(base.Path() / ".work-killed");
  ASSERT_TRUE(fs::exists(killed / "archive.7z"));
  const auto inUse = LockedFolder::Create(base.Path() / ".work-in-use", 0700);
  ASSERT_TRUE(inUse);
  { const auto released = LockedFolder::Create(base.Path() / ".work-released", 0700); }
  const fs::path elsewhere = base.Path() / "elsewhere";
  fs::create_directories(elsewhere / "data");
  fs::create_directory_symlink(elsewhere, base.Path() / ".work-link");
  base.WriteFile(".work-file", "a file of the name");
  fs::create_directory(base.Path() / "other-folder");

  // Only the killed folder and the released one are removed. The locked folder, the link, the file
  // and the other name all stay.
  std::vector<fs::path> removed = RemoveAbandonedFolders(base.Path(), kPrefix, 8);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<fs::path> { killed, base.Path() / ".work-released" }));
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(inUse->Path())) << "a run still going keeps its folder";
  EXPECT_TRUE(fs::is_symlink(base.Path() / ".work-link")) << "links are never taken";
  EXPECT_TRUE(fs::exists(elsewhere / "data"));
  EXPECT_TRUE(fs::is_regular_file(base.Path() / ".work-file"));
  EXPECT_TRUE(fs::exists(base.Path() / "other-folder"));
}

// The caller sees each abandoned folder, with its lock held, before it goes,
// and may keep it.
TEST(LockedFolder, AnAbandonedFolderTheCallerKeepsStays) {
  TempFolder base;
  { const auto released = LockedFolder::Create(base.Path() / ".work-kept", 0700); }
  { const auto released = LockedFolder::Create(base.Path() / ".work-gone", 0700); }
  std::vector<fs::path> seen;
  const std::vector<fs::path> removed = RemoveAbandonedFolders(base.Path(), kPrefix, 8, [&](const fs::path& folder) {
    seen.push_back(folder);
    // A second lock on the folder must fail, which shows that the remover holds the lock while it
    // calls back.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is held";
    ::close(fd);
    // Returning false keeps the folder, and returning true lets it be removed.
    return folder.filename() != ".work-kept";
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<fs::path> { base.Path() / ".work-gone", base.Path() / ".work-kept" }));
  EXPECT_EQ(removed, (std::vector<fs::path> { base.Path() / ".work-gone" }));
  EXPECT_TRUE(fs::exists(base.Path() / ".work-kept"));
}
