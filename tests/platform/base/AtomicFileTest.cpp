#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/TempFolder.h"

using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
