#include <gtest/gtest.h>

#include <algorithm>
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
