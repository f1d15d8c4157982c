/*
 * Exercises the file-system wrappers on real temporary folders: exclusive and unique creation,
 * byte comparison, hidden temporary files, renames with and without replacing, tree deletion and
 * copies. SetFileSystemSeam sets process-wide state that can do three things. It can make the
 * wrappers act as if the system lacked a feature. It can fail the Nth change with a chosen errno.
 * It can kill the process at the Nth change. Tests restore the default seam once done, or set it
 * only inside a forked child. TreeText snapshots a folder, so a test can show that a failed call
 * changed nothing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/SafeFiles.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Every name below a folder with its content, in one text.
std::string TreeText(const fs::path& folder) {
  std::string text;
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string line = entry.path().lexically_relative(folder).string();
    if (entry.is_regular_file()) {
      std::ifstream file(entry.path());
      line += "=" + std::string(std::istreambuf_iterator<char>(file), {});
    }
    lines.push_back(line);
  }
  // Sorting gives a fixed order, which the directory iterator does not promise. Each regular
  // file's line carries its whole content, so any change to names, kinds or bytes changes the
  // text.
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TEST(SafeFiles, ExclusiveCreateRefusesExistingNamesAndLinks) {
  TempFolder folder;
  const auto target = folder.WriteFile("target.txt", "keep");
  fs::create_symlink(target, folder.Path() / "link.txt");
  // A symlink is refused even though it points to an existing file. An existing name fails with
  // EEXIST. The target still has its four bytes afterwards, so neither attempt truncated it.
  EXPECT_FALSE(CreateExclusive(folder.Path() / "link.txt").Valid());
  EXPECT_FALSE(CreateExclusive(target).Valid());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(CreateExclusive(folder.Path() / "new.txt").Valid());
  EXPECT_EQ(fs::file_size(target), 4u);
  // Each call picks a fresh name that starts with the prefix, and the call fails when the folder
  // does not exist.
  const auto first = CreateUniqueFile(folder.Path(), "probe_");
  const auto second = CreateUniqueFile(folder.Path(), "probe_");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path, second->path);
  EXPECT_TRUE(first->path.filename().string().starts_with("probe_"));
  EXPECT_FALSE(CreateUniqueFile(folder.Path() / "missing", "x"));
}

TEST(SafeFiles, FileHoldsBytesOnlyForTheSameBytes) {
  TempFolder folder;
  // Larger than one piece of the comparison, so that a difference late in the file counts too.
  std::string bytes(600000, 'b');
  bytes[1] = 'x';
  std::string lateChange = bytes;
  lateChange[590000] = 'y';
  struct Case {
    const char* name;
    std::string content;
    bool holds;
  } cases[] = {
    { "the same bytes", bytes, true },
    { "one byte late in the file differs", lateChange, false },
    { "one byte shorter", bytes.substr(0, bytes.size() - 1), false },
    { "one byte longer", bytes + "b", false },
  };
  const std::span<const uint8_t> expected(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (const Case& c : cases)
    EXPECT_EQ(FileHoldsBytes(folder.WriteFile("file.bin", c.content), expected), c.holds) << c.name;
  // A folder or a missing file never matches, even an empty span. Only an actual empty file does.
  EXPECT_FALSE(FileHoldsBytes(folder.Path(), {})) << "a folder";
  EXPECT_FALSE(FileHoldsBytes(folder.Path() / "missing", {})) << "a missing file";
  EXPECT_TRUE(FileHoldsBytes(folder.WriteFile("empty.bin", ""), {}));
}

TEST(SafeFiles, ATemporaryFileBesideAnyTargetIsHiddenAndWrittenWhole) {
  TempFolder folder;
  // 255 bytes is the usual longest file name, so the temporary name cannot hold a dot, the whole
  // target name and a suffix. Only the first 64 bytes of the target name are kept, between dots.
  for (const std::string& name : { std::string("db.7z"), std::string(255, 'n') }) {
    auto file = CreateTemporaryBeside(folder.Path() / name, 0640);
    ASSERT_TRUE(file) << name.size() << "-byte name";
    EXPECT_EQ(file->path.parent_path(), folder.Path());
    EXPECT_TRUE(file->path.filename().string().starts_with("." + name.substr(0, 64) + "."));
    const std::vector<uint8_t> bytes(100000, 0x5A);
    ASSERT_TRUE(WriteAll(file->fd.Get(), bytes));
    EXPECT_EQ(fs::file_size(file->path), bytes.size());
    // Mode 0640 gives the group read access only, and the umask can only take bits away.
    EXPECT_EQ(fs::status(file->path).permissions() & fs::perms::group_write, fs::perms::none);
  }
  // Creation fails when the target's folder is missing.
  EXPECT_FALSE(CreateTemporaryBeside(folder.Path() / "missing" / "x"));
}

TEST(SafeFiles, RenamesAndRecognisesTheSameFileThroughAliases) {
  TempFolder folder;
  const auto a = folder.WriteFile("a.txt", "a");
  const auto b = folder.WriteFile("b.txt", "b");
  // The no-replace rename refuses the existing b. RenameOver then replaces b with a, and the name
  // a becomes free for b to move back.
  EXPECT_FALSE(RenameNoReplace(a, b));
  EXPECT_TRUE(RenameOver(a, b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(RenameNoReplace(b, a));
  fs::create_directory_symlink(folder.Path(), folder.Path() / "alias");
  // A symlinked alias of the folder and a "." component change the text of the path but still name
  // one file. A folder and a missing path do not match it.
  EXPECT_TRUE(SameFile(a, folder.Path() / "alias" / "a.txt"));
  EXPECT_TRUE(SameFile(a, folder.Path() / "." / "a.txt"));
  EXPECT_FALSE(SameFile(a, folder.Path()));
  EXPECT_FALSE(SameFile(a, folder.Path() / "missing"));
}

// Where the file system refuses RENAME_NOREPLACE (and links), a rename to a
// free name still succeeds, and one to a taken name still leaves both alone.
TEST(SafeFiles, RenameNoReplaceNeverReplacesOnAnyFileSystem) {
  // Each row sets seam fields that refuse some features to the wrappers. The empty seam leaves the
  // real system as it is.
  struct FileSystem {
    const char* name;
    FileSystemSeam seam;
  } fileSystems[] = {
    { "this one", {} },
    { "without RENAME_NOREPLACE", { .refuseRenameFlags = true } },
    { "without RENAME_NOREPLACE or links", { .refuseRenameFlags = true, .refuseLinks = true } },
  };
  enum class Kind { File, Folder, Missing };
  struct Case {
    const char* name;
    Kind source;
    Kind target;
    bool renamed;
  } cases[] = {
    { "a file to a free name", Kind::File, Kind::Missing, true },
    { "a folder to a free name", Kind::Folder, Kind::Missing, true },
    { "a file onto a file", Kind::File, Kind::File, false },
    { "a file onto a folder", Kind::File, Kind::Folder, false },
    { "a folder onto an empty folder", Kind::Folder, Kind::Folder, false },
    { "a folder onto a file", Kind::Folder, Kind::File, false },
  };
  // A folder gets a file named inside.txt holding the content. A file holds the content itself.
  // Missing leaves the name free.
  auto make = [](const fs::path& path, Kind kind, const std::string& content) {
    if (kind == Kind::Folder) fs::create_directory(path);
    if (kind != Kind::Missing) std::ofstream(kind == Kind::Folder ? path / "inside.txt" : path) << content;
  };
  // A missing file reads as an empty string, because the stream fails to open.
  auto content = [](const fs::path& path) {
    std::ifstream file(fs::is_directory(path) ? path / "inside.txt" : path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  for (const FileSystem& fileSystem : fileSystems) {
    SetFileSystemSeam(fileSystem.seam);
    for (const Case& c : cases) {
      const std::string where = std::string(c.name) + ", " + fileSystem.name;
      TempFolder folder;
      const fs::path from = folder.Path() / "from", to = folder.Path() / "to";
      make(from, c.source, "source");
      // The target folder is left empty on purpose: rename(2) replaces an empty folder, so the
      // no-replace rename must refuse even this case.
      if (c.target == Kind::Folder && c.source == Kind::Folder) fs::create_directory(to);
      else make(to, c.target, "target");
      EXPECT_EQ(RenameNoReplace(from, to), c.renamed) << where;
      // A refusal reports EEXIST whichever fallback the seam forced.
      if (!c.renamed) EXPECT_EQ(errno, EEXIST) << where;
      EXPECT_EQ(fs::exists(from), !c.renamed) << where;
      EXPECT_EQ(content(to), c.renamed                                              ? "source"
                             : c.source == Kind::Folder && c.target == Kind::Folder ? ""
                                                                                    : "target")
          << where;
      // A count of one shows that the moved file is left with no second name.
      if (c.renamed) EXPECT_EQ(fs::hard_link_count(c.source == Kind::Folder ? to / "inside.txt" : to), 1u) << where;
    }
  }
  // Restores the real system for the tests that follow.
  SetFileSystemSeam({});
}

// Every wrapper that changes a file system goes through the seam: failed
// there, it gives the seam's error as the system call would, and changes nothing.
TEST(SafeFiles, EveryChangeCanBeFailedByTheSeam) {
  struct Case {
    const char* call;
    std::function<bool(const fs::path& folder)> change;
  } cases[] = {
    { "mkdir", [](const fs::path& f) { return MakeFolder(f / "new"); } },
    { "mkdirat", [](const fs::path& f) { return MakeFolderAt(UniqueFd(::open(f.c_str(), O_RDONLY)).Get(), "new"); } },
    { "mkdir -p", [](const fs::path& f) { return MakeFolderChain(f / "new" / "deeper"); } },
    { "a unique folder", [](const fs::path& f) { return MakeUniqueFolder(f, "new-").has_value(); } },
    { "unlink", [](const fs::path& f) { return RemoveFile(f / "file"); } },
    { "rmdir", [](const fs::path& f) { return RemoveFolder(f / "folder"); } },
    { "unlinkat", [](const fs::path& f) { return RemoveAt(UniqueFd(::open(f.c_str(), O_RDONLY)).Get(), "file"); } },
    { "renameat",
      [](const fs::path& f) { return RenameAt(AT_FDCWD, (f / "file").c_str(), AT_FDCWD, (f / "other").c_str()); } },
    { "rename", [](const fs::path& f) { return RenameOver(f / "file", f / "other"); } },
    { "rename, no replace", [](const fs::path& f) { return RenameNoReplace(f / "file", f / "other"); } },
    { "exchange", [](const fs::path& f) { return ExchangeNames(f / "file", f / "folder"); } },
    { "link", [](const fs::path& f) { return MakeLink(f / "file", f / "other"); } },
    { "an exclusive create", [](const fs::path& f) { return CreateExclusive(f / "new").Valid(); } },
    { "a unique file", [](const fs::path& f) { return CreateUniqueFile(f, "new-").has_value(); } },
    { "an unnamed file", [](const fs::path& f) { return CreateUnnamedFile(AT_FDCWD, f).Valid(); } },
    { "open, truncating",
      [](const fs::path& f) { return OpenAt(AT_FDCWD, f / "file", O_WRONLY | O_TRUNC | O_CLOEXEC).Valid(); } },
    { "a copy", [](const fs::path& f) { return CopyToNewFile(f / "file", f / "other"); } },
    { "a tree deleted", [](const fs::path& f) { return DeleteTree(f / "folder"); } },
    { "write",
      [](const fs::path& f) {
        const UniqueFd fd(::open((f / "file").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        const uint8_t byte = 'x';
        return WriteAll(fd.Get(), { &byte, 1 });
      } },
    { "ftruncate",
      [](const fs::path& f) { return ResizeFile(UniqueFd(::open((f / "file").c_str(), O_WRONLY)).Get(), 0); } },
    { "copy_file_range",
      [](const fs::path& f) {
        // The same file is opened twice, so bytes 0 to 3 are copied to offset 4 of that same file.
        const UniqueFd in(::open((f / "file").c_str(), O_RDONLY)), out(::open((f / "file").c_str(), O_WRONLY));
        return CopyFileRange(in.Get(), 0, out.Get(), 4, 4);
      } },
  };
  // Each error is tried against every wrapper in a fresh folder that holds "file" and
  // "folder/inside", the names every case refers to.
  for (const int error : { EIO, ENOSPC, EACCES }) {
    for (const Case& c : cases) {
      TempFolder folder;
      fs::create_directory(folder.Path() / "folder");
      std::ofstream(folder.Path() / "folder" / "inside") << "inside";
      std::ofstream(folder.Path() / "file") << "the file";
      const std::string before = TreeText(folder.Path());
      // failAtChange = 1 fails the very first change. Wrappers of several steps, such as
      // MakeFolderChain or DeleteTree, must therefore stop before touching anything.
      SetFileSystemSeam({ .failAtChange = 1, .failError = error });
      // errno is cleared so that only the call under test can set it, and it is read at once,
      // before the seam is reset.
      errno = 0;
      const bool done = c.change(folder.Path());
      const int failure = errno;
      SetFileSystemSeam({});
      EXPECT_FALSE(done) << c.call;
      EXPECT_EQ(failure, error) << c.call;
      EXPECT_EQ(TreeText(folder.Path()), before) << c.call << ": nothing changed";
    }
  }
}

TEST(SafeFiles, CopyFileRangeCopiesFromOffsetToOffset) {
  TempFolder folder;
  const auto source = folder.WriteFile("source.bin", "0123456789abcdef");
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  const auto out = CreateUniqueFile(folder.Path(), "copy_");
  ASSERT_TRUE(in.Valid() && out);
  ASSERT_TRUE(WriteAll(out->fd.Get(), std::vector<uint8_t>(4, '-')));
  // Six bytes from offset 10 are "abcdef". Written at offset 2 of "----", they replace the last
  // two dashes and extend the file to "--abcdef".
  ASSERT_TRUE(CopyFileRange(in.Get(), 10, out->fd.Get(), 2, 6));
  std::ifstream copy(out->path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "--abcdef");
  // Only four bytes remain after offset 12, fewer than the ten asked, so the copy fails with
  // ENODATA.
  EXPECT_FALSE(CopyFileRange(in.Get(), 12, out->fd.Get(), 0, 10)) << "the source ends early";
  EXPECT_EQ(errno, ENODATA);
}

TEST(SafeFiles, DeleteTreeNeverFollowsLinksAndRefusesRoots) {
  TempFolder outside;
  const auto precious = outside.WriteFile("precious.txt", "x");
  TempFolder folder;
  folder.WriteFile("tree/a/b/file.txt", "x");
  // A link to a folder outside the tree and a link looping back to the tree's top must be removed
  // as names, never entered.
  fs::create_directory_symlink(outside.Path(), folder.Path() / "tree/a/link-to-outside");
  fs::create_directory_symlink(folder.Path() / "tree", folder.Path() / "tree/loop");
  fs::create_symlink(outside.Path(), folder.Path() / "top-link");
  EXPECT_TRUE(DeleteTree(folder.Path() / "top-link"));  // removes the link itself
  EXPECT_TRUE(fs::exists(precious));
  // keepTop empties the folder but leaves the folder itself, and the trailing slash is accepted.
  EXPECT_TRUE(DeleteTree(folder.Path() / "tree/", { .keepTop = true }));
  EXPECT_TRUE(fs::is_directory(folder.Path() / "tree"));
  EXPECT_TRUE(fs::is_empty(folder.Path() / "tree"));
  EXPECT_TRUE(fs::exists(precious));
  folder.WriteFile("named*.txt", "literal");
  folder.WriteFile("namedX.txt", "other");
  // "*" is a literal character here, not a pattern, so namedX.txt stays.
  EXPECT_TRUE(DeleteTree(folder.Path() / "named*.txt"));
  EXPECT_TRUE(fs::exists(folder.Path() / "namedX.txt"));
  // The empty path is refused, as are paths that reach the root through extra slashes, ".", or
  // "..".
  for (const char* refused : { "", "/", "//", "/.", "/tmp/.." }) EXPECT_FALSE(DeleteTree(refused)) << refused;
  EXPECT_TRUE(fs::exists(folder.Path()));
}

namespace {

// Makes a folder the working folder while it lives.
class ScopedWorkingFolder {
 public:
  // Saves the previous working folder before changing it and restores it on destruction. Copying
  // is deleted so the restore happens only once.
  explicit ScopedWorkingFolder(const fs::path& folder) : m_saved(fs::current_path()) { fs::current_path(folder); }
  ~ScopedWorkingFolder() { fs::current_path(m_saved); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  fs::path m_saved;
};

}  // namespace

// Names ending in "." or ".." mean a folder above the one they name: refused
// before anything is deleted. Called from inside a folder of the test only,
// with a canary at every level they could reach.
TEST(SafeFiles, DeleteTreeRefusesNamesEndingInDots) {
  TempFolder folder;
  const std::vector<fs::path> canaries = { folder.WriteFile("canary.txt", "top"),
                                           folder.WriteFile("inside/canary.txt", "working folder"),
                                           folder.WriteFile("inside/sub/canary.txt", "below") };
  {
    // Relative names resolve against "inside", so ".." here would reach the top test folder, where
    // a canary waits.
    const ScopedWorkingFolder inside(folder.Path() / "inside");
    for (const char* refused : { ".", "./", "..", "../", "./..", "sub/.", "sub/..", "sub/../" })
      EXPECT_FALSE(DeleteTree(refused)) << refused;
  }
  // Absolute paths that end in dots are refused in the same way.
  EXPECT_FALSE(DeleteTree(folder.Path() / "inside/sub/.."));
  EXPECT_FALSE(DeleteTree(folder.Path() / "inside/."));
  for (const fs::path& canary : canaries) EXPECT_TRUE(fs::exists(canary)) << canary;
}

TEST(SafeFiles, DeleteTreeStopsAtTheDepthCap) {
  TempFolder folder;
  fs::path deep = folder.Path() / "top";
  // Ten levels of "d" below "top" make eleven folders in all.
  for (int level = 0; level < 10; ++level) deep /= "d";
  fs::create_directories(deep);
  errno = EXDEV;  // a stale error that must not be told as the reason
  // With a cap of 5, the deepest folders stay in place, so their parents cannot be removed. The
  // call reports ENOTEMPTY, not the stale EXDEV.
  EXPECT_FALSE(DeleteTree(folder.Path() / "top", { .maxDepth = 5 }));
  EXPECT_EQ(errno, ENOTEMPTY) << "what lay too deep keeps its folder";
  EXPECT_TRUE(fs::exists(folder.Path() / "top/d/d/d/d/d"));
  errno = EXDEV;
  // A deadline of "now" has already passed when the walk begins, so the call stops with ECANCELED.
  EXPECT_FALSE(DeleteTree(folder.Path() / "top", { .maxDepth = 20, .deadline = std::chrono::steady_clock::now() }));
  EXPECT_EQ(errno, ECANCELED) << "the deadline passed";
  // With room for all eleven levels and no deadline, the whole tree goes.
  EXPECT_TRUE(DeleteTree(folder.Path() / "top", { .maxDepth = 20 }));
  EXPECT_FALSE(fs::exists(folder.Path() / "top"));
}

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  // The flush makes a write refused by the kernel show as a failed stream.
  return bool(out << text << std::flush);
}

// Moves the calling (single-threaded) process into a user and mount namespace
// of its own, as root there, so that what it mounts no other process sees.
bool EnterPrivateMountNamespace() {
  // setgroups must be denied before gid_map can be written. The maps name outside id 0, so they
  // are accepted only where the process may map that id. Any failing step returns false. Making
  // "/" recursively private keeps later mounts from spreading outward.
  return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteProcFile("/proc/self/setgroups", "deny") &&
         WriteProcFile("/proc/self/uid_map", "0 0 1") && WriteProcFile("/proc/self/gid_map", "0 0 1") &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

// Whether /proc can name an unnamed file is found out once, not for every
// file: a process that knew it and then loses /proc (an empty file system
// mounted over it, in namespaces of its own) goes on making unnamed files.
TEST(SafeFiles, WhetherUnnamedFilesCanBeNamedIsFoundOutOnce) {
  TempFolder folder;
  // The parent creates an unnamed file before forking, so whatever it learned about /proc is
  // inherited by the child.
  if (!CreateUnnamedFile(AT_FDCWD, folder.Path()).Valid()) GTEST_SKIP() << "no unnamed files here";
  constexpr int kNoPrivateMounts = 77;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // If /proc cannot be hidden, or /proc/self/fd is still visible, the child exits with 77 so
    // that the parent skips instead of failing.
    if (!EnterPrivateMountNamespace() || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 ||
        ::access("/proc/self/fd", F_OK) == 0)
      ::_exit(kNoPrivateMounts);
    ::_exit(CreateUnnamedFile(AT_FDCWD, folder.Path()).Valid() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoPrivateMounts) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "/proc was asked again";
}

// A copy killed at any of its changes leaves nothing under its new name: a
// partial copy there could not be told from a whole one.
TEST(SafeFiles, ACopyKilledMidwayLeavesNoPartOfItUnderItsName) {
  TempFolder folder;
  const fs::path from = folder.Path() / "from", to = folder.Path() / "to";
  std::ofstream(from) << "the original's bytes";
  // killAtChange kills the child at that change. When a child exits normally instead, the copy
  // needed fewer changes, so the loop stops there.
  for (int change = 1; change <= 3; ++change) {
    const pid_t child = fork();
    if (child == 0) {
      SetFileSystemSeam({ .killAtChange = change });
      _exit(CopyToNewFile(from, to) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) break;
    EXPECT_FALSE(fs::exists(to)) << "killed at change " << change;
  }
  // Each killed attempt left the name free, so an undisturbed copy can now create it and holds the
  // original bytes.
  EXPECT_TRUE(CopyToNewFile(from, to));
  std::ifstream copy(to);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "the original's bytes");
}
