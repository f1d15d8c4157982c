#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/PrivateMounts.h"
#include "tests/support/TempFolder.h"

// The programs that write a file the user names, each run where that write
// cannot succeed: each must fail with its failure code and a message naming the
// file and the reason, leave the old file as it was and leave nothing beside it.

namespace {

namespace fs = std::filesystem;
using testing_support::Quoted;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Tool {
  const char* name;
  std::string command;  // the tool's command line before OUT's place, quoted
  std::string after;    // what follows OUT
};

struct Case {
  const char* name;
  const char* setup;  // shell commands; $D is the output's folder
  bool mounts;        // the setup mounts, in a namespace of the command's own
  const char* out;    // relative to $D
  const char* reason;
  const char* listing;  // what $D holds afterwards
  const char* type;     // what $D/out is afterwards
};

const Case kCases[] = {
  { "a full disk",
    "mount -t tmpfs -o size=16k none \"$D\" && printf 'old content' >\"$D/out\" && { yes >\"$D/filler\" 2>/dev/null || "
    "true; }",
    true, "out", "No space left on device", "filler\nout\n", "regular file" },
  { "a file-size limit", "ulimit -f 1", false, "out", "File too large", "out\n", "regular file" },
  { "a read-only folder", "mount --bind \"$D\" \"$D\" && mount -o remount,ro,bind \"$D\"", true, "out",
    "Read-only file system", "out\n", "regular file" },
  { "a folder in the file's place", "rm \"$D/out\" && mkdir \"$D/out\"", false, "out", "Is a directory", "out\n",
    "directory" },
  { "a FIFO that nothing reads", "rm \"$D/out\" && mkfifo \"$D/out\"", false, "out", "nothing reads from", "out\n",
    "fifo" },
  { "a folder that does not exist", "true", false, "missing/out", "No such file or directory", "out\n",
    "regular file" },
};

struct Outcome {
  std::string code, errors, listing, type, content;
};

// Runs the tool after the case's setup, in one shell, and collects what it left:
// a namespace's mounts are gone once the shell ends.
Outcome Run(const Tool& tool, const Case& c, const fs::path& folder, const fs::path& results) {
  const std::string out = (folder / c.out).string();
  const std::string r = results.string() + "/";
  const std::string script = "D=" + Quoted(folder.string()) + "; " + c.setup + " && { timeout 20 " + tool.command +
                             " " + Quoted(out) + " " + tool.after + " 2>" + Quoted(r + "errors") + "; echo $? >" +
                             Quoted(r + "code") + "; ls -A \"$D\" >" + Quoted(r + "listing") +
                             "; stat -c %F \"$D/out\" >" + Quoted(r + "type") +
                             "; if [ -f \"$D/out\" ]; then cat \"$D/out\" >" + Quoted(r + "content") + "; fi; }";
  const std::string command = (c.mounts ? "unshare -Urm " : "") + std::string("sh -c ") + Quoted(script);
  EXPECT_EQ(std::system(command.c_str()), 0) << c.name << ": the setup failed";
  return { ReadText(results / "code"), ReadText(results / "errors"), ReadText(results / "listing"),
           ReadText(results / "type"), ReadText(results / "content") };
}

void Sweep(const Tool& tool) {
  const bool mounts = testing_support::CanMountPrivately();
  for (const Case& c : kCases) {
    if (c.mounts && !mounts) continue;
    testing_support::TempFolder folder, results;
    folder.WriteFile("out", "old content");
    const Outcome outcome = Run(tool, c, folder.Path(), results.Path());
    const std::string where = std::string(tool.name) + ", " + c.name + ": " + outcome.errors;
    EXPECT_EQ(outcome.code, "1\n") << where;
    EXPECT_NE(outcome.errors.find((folder.Path() / c.out).string()), std::string::npos) << where;
    EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << where;
    EXPECT_EQ(outcome.listing, c.listing) << where;
    EXPECT_EQ(outcome.type, std::string(c.type) + "\n") << where;
    if (std::string(c.type) == "regular file") EXPECT_EQ(outcome.content, "old content") << where;
  }
}

}  // namespace

TEST(ToolWrites, PefixtureFailsAndLeavesTheOldFile) { Sweep({ "pefixture", Quoted(PEFIXTURE_PATH), "--no-version" }); }

TEST(ToolWrites, VgstreamFailsAndLeavesTheOldFile) {
  Sweep({ "vgstream", Quoted(VGSTREAM_PATH) + " binary " + Quoted(GALLERY_SCENE), "" });
}
