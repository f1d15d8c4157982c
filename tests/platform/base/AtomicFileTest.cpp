#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SafeFiles.h"
#include "tests/support/FifoReader.h"
#include "tests/support/NamesSeenInFolder.h"
#include "tests/support/TempFolder.h"

using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const uint8_t> AsBytes(const std::string& text) {
  return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

// An output named through links is written where the last link points, made
// when it does not exist yet; the links stay links.
TEST(WriteOutputFile, FollowsLinksToTheFileTheyName) {
  const std::string bytes = "new content";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> links;  // link, its target (relative unless it begins with /)
    const char* written;                                     // the file that gets the bytes
  } cases[] = {
    { "a link to a file not made yet", { { "out.txt", "made.txt" } }, "made.txt" },
    { "a link to an existing file", { { "out.txt", "existing.txt" } }, "existing.txt" },
    { "relative links in a chain across folders",
      { { "out.txt", "sub/mid.txt" }, { "sub/mid.txt", "../other/end.txt" } },
      "other/end.txt" },
    { "an absolute link to a file not made yet", { { "out.txt", "/other/absolute.txt" } }, "other/absolute.txt" },
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.WriteFile("existing.txt", "old content");
    fs::create_directories(folder.Path() / "sub");
    fs::create_directories(folder.Path() / "other");
    for (const auto& [link, target] : c.links)
      fs::create_symlink(target.starts_with("/") ? folder.Path().string() + target : target, folder.Path() / link);
    platform::WriteOutputFile(folder.Path() / "out.txt",
                              { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
    EXPECT_EQ(ReadText(folder.Path() / c.written), bytes) << c.name;
    for (const auto& [link, target] : c.links) EXPECT_TRUE(fs::is_symlink(folder.Path() / link)) << c.name;
  }
}

TEST(WriteOutputFile, ALinkThatLeadsNowhereWritableIsAnErrorThatChangesNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;
    const char* reason;
  } cases[] = {
    { "a loop", { { "out.txt", "back.txt" }, { "back.txt", "out.txt" } }, "Too many levels of symbolic links" },
    { "a link to itself", { { "out.txt", "out.txt" } }, "Too many levels of symbolic links" },
    { "a link into a folder that does not exist", { { "out.txt", "missing/made.txt" } }, "No such file or directory" },
  };
  for (const Case& c : cases) {
    TempFolder folder;
    for (const auto& [link, target] : c.links) fs::create_symlink(target, folder.Path() / link);
    const std::vector<fs::path> before = Entries(folder.Path());
    const std::string bytes = "new";
    try {
      platform::WriteOutputFile(folder.Path() / "out.txt",
                                { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
      ADD_FAILURE() << c.name << ": written";
    } catch (const platform::EWriteError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
    }
    EXPECT_EQ(Entries(folder.Path()), before) << c.name;
  }
}

// A writer ended by a signal in the middle of the bytes (here SIGXFSZ past a
// file-size limit, as a SIGTERM would end it) leaves the old file whole and no
// temporary file beside it.
TEST(ReplaceFileAtomically, AWriterKilledMidWriteLeavesTheOldFileAndNothingElse) {
  TempFolder folder;
  const fs::path target = folder.WriteFile("out.bin", "old content");
  const std::vector<fs::path> before = Entries(folder.Path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit limit { 4096, 4096 };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<uint8_t> bytes(size_t(1) << 20, 'x');
    try {
      platform::ReplaceFileAtomically(target, bytes);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not killed mid-write";
  EXPECT_EQ(Entries(folder.Path()), before);
  EXPECT_EQ(ReadText(target), "old content");
}

// A FIFO with no reader would hold the writer for ever: it is refused at once,
// by name, and stays a FIFO.
TEST(WriteOutputFile, AFifoThatNothingReadsIsRefusedWithoutWaiting) {
  TempFolder folder;
  const fs::path fifo = folder.Path() / "out";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);  // a writer that waits is ended by SIGALRM
    const std::string bytes = "new";
    try {
      platform::WriteOutputFile(fifo, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
    } catch (const platform::EWriteError& error) {
      const std::string message = error.what();
      const bool named =
          message.find(fifo.string()) != std::string::npos && message.find("nothing reads from") != std::string::npos;
      ::_exit(named ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the writer waited on the FIFO until it was killed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: a message without the name or the reason";
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A new file takes its name in one step, having had no name before: no moment
// of the write, not one a SIGKILL ends, leaves a file beside it. One that
// replaces a file is named beside it first, and that name is gone once done.
TEST(ReplaceFileAtomically, ANewFileTakesItsNameWithNoOtherOnTheWay) {
  struct Case {
    const char* name;
    bool fileThere;
    size_t otherNames;  // hidden ".out.bin.*.tmp" names seen on the way
  } cases[] = { { "a new file", false, 0 }, { "a file that replaces one", true, 1 } };
  for (const Case& c : cases) {
    TempFolder folder;
    if (!platform::CreateUnnamedFile(AT_FDCWD, folder.Path()).Valid()) GTEST_SKIP() << "no unnamed files here";
    if (c.fileThere) folder.WriteFile("out.bin", "old content");
    testing_support::NamesSeenInFolder seen(folder.Path());
    platform::ReplaceFileAtomically(folder.Path() / "out.bin", AsBytes("new content"));
    std::vector<std::string> names = seen.Names();
    EXPECT_EQ(std::erase(names, "out.bin"), 1u) << c.name;
    EXPECT_EQ(names.size(), c.otherNames) << c.name;
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with(".out.bin.")) << c.name << ": " << name;
    EXPECT_EQ(Entries(folder.Path()), std::vector<fs::path> { folder.Path() / "out.bin" }) << c.name;
    EXPECT_EQ(ReadText(folder.Path() / "out.bin"), "new content") << c.name;
  }
}

// A FIFO is written in place to its reader, however late that reader takes
// the bytes: more than a pipe holds (64 kB) wait for room, never fail.
TEST(WriteOutputFile, AFifoGetsEveryByteHoweverSlowlyItIsRead) {
  struct Case {
    const char* name;
    size_t size;
    std::chrono::milliseconds readerDelay;
  } cases[] = { { "a reader that reads at once", 100, {} },
                { "more than a pipe holds, read 0.5 s late", 300000, std::chrono::milliseconds(500) } };
  for (const Case& c : cases) {
    TempFolder folder;
    const fs::path fifo = folder.Path() / "out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes(c.size, 'x');
    for (size_t i = 0; i < bytes.size(); i += 1000) bytes[i] = char('a' + i % 26);
    testing_support::FifoReader reader(fifo, c.readerDelay);
    std::string failure;
    try {
      platform::WriteOutputFile(fifo, AsBytes(bytes));
    } catch (const platform::EWriteError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, "") << c.name;
    const std::string got = reader.Bytes();
    EXPECT_EQ(got.size(), bytes.size()) << c.name;
    EXPECT_TRUE(got == bytes) << c.name;
    EXPECT_TRUE(fs::is_fifo(fifo)) << c.name;
  }
}

// A run killed between naming its new file and renaming it over the target
// leaves the hidden name: the next write of that target clears it, and only
// names of that very form.
TEST(ReplaceFileAtomically, ClearsTheTemporaryFilesAKilledWriteLeft) {
  TempFolder folder;
  const fs::path target = folder.Path() / "a.pdf";
  std::ofstream(target) << "old";
  const char* left[] = { ".a.pdf.u67l6ql95wxj.tmp", ".a.pdf.0123456789ab.tmp" };
  const char* kept[] = { ".a.pdf.U67L6QL95WXJ.tmp", ".a.pdf.u67l6ql95wx.tmp", ".b.pdf.u67l6ql95wxj.tmp",
                         ".a.pdf.u67l6ql95wxj.tmp.txt", "a.pdf.u67l6ql95wxj.tmp" };
  for (const char* name : left) std::ofstream(folder.Path() / name) << "left by a killed run";
  for (const char* name : kept) std::ofstream(folder.Path() / name) << "the user's";
  platform::ReplaceFileAtomically(target, AsBytes("new"));
  EXPECT_EQ(ReadText(target), "new");
  for (const char* name : left) EXPECT_FALSE(fs::exists(folder.Path() / name)) << name;
  for (const char* name : kept) EXPECT_EQ(ReadText(folder.Path() / name), "the user's") << name;
}
