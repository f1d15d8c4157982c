// The fix-up's conversion of one file, and dwxtool, which drives it from the shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "DwxTestFiles.h"
#include "installer/dwx/DwxDowngrade.h"
#include "installer/dwx/KlasaDwx.h"
#include "tests/support/FifoReader.h"

using namespace installer;
using namespace dwxtest;

namespace {

// Serializes a one-element model as version 204 with the first point's x replaced; 40000 is used
// below because it exceeds 32767, the largest int16.
std::vector<uint8_t> V204WithCoordinate(float x) {
  KlasaDwx model = MakeModelWithOneElement();
  model.definition.elementPoints[0][0].x = x;
  return model.ToBytes(204);
}

// Its tenths (50,000) do not fit 16 bits; a version 203 reader takes the float origin.
std::vector<uint8_t> V204WithFarOrigin() {
  KlasaDwx model = MakeModelWithOneElement();
  model.origin = model.definition.origin = { 5000, -4000.5f, 0 };
  return model.ToBytes(204);
}

// Unlike installer::testing::ToolRun, the exit code comes first here and the output holds standard
// error too.
struct ToolRun {
  int exitCode;
  std::string output;
};

// Runs dwxtool with the arguments (each quoted); output is stdout and stderr.
// dwxtool is stopped after 20 s, so a run that blocks fails.
ToolRun RunTool(const std::vector<std::string>& arguments) {
  // DWXTOOL_PATH must expand to a string literal, joined to "timeout 20 " at compile time; each
  // argument is wrapped in single quotes as it is, so no argument may contain one.
  std::string command = "timeout 20 " DWXTOOL_PATH;
  for (const auto& argument : arguments) command += " '" + argument + "'";
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, output };
}

}  // namespace

// Each row gives an input file, the outcome DowngradeDwxFile must report, and whether it went as
// far as calling save; rows with saveCalled true but NothingToWrite or Refused show that a save
// attempt alone leaves the file unchanged.
TEST(DwxDowngrade, ConvertsOnlyReadableFilesNewerThan203) {
  const auto damaged = [] {
    auto bytes = SampleV204().Take();
    bytes.resize(bytes.size() - 3);
    return bytes;
  }();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    DwxDowngradeOutcome outcome;
    bool saveCalled;
  } cases[] = {
    { "version 204", SampleV204().Take(), DwxDowngradeOutcome::Rewritten, true },
    { "version 203", SampleV203().Take(), DwxDowngradeOutcome::NotNewer, false },
    { "version 202", SampleV202().Take(), DwxDowngradeOutcome::NotNewer, false },
    { "version 201", SampleV201().Take(), DwxDowngradeOutcome::NotNewer, false },
    { "version 205", Header(205).Zeros(8).Take(), DwxDowngradeOutcome::NothingToWrite, true },
    { "version 204 without elements", NoGroups(Header(204).Zeros(12)).I32(0).Take(),
      DwxDowngradeOutcome::NothingToWrite, true },
    { "text", Bytes().Text("plain text").Take(), DwxDowngradeOutcome::NotDwx, false },
    { "damaged version 204", damaged, DwxDowngradeOutcome::Damaged, false },
    { "version 204 with bytes after its last element", SampleV204().Zeros(5).Take(), DwxDowngradeOutcome::Damaged,
      false },
    { "coordinate beyond 16 bits", V204WithCoordinate(40000), DwxDowngradeOutcome::Refused, true },
    { "origin beyond 16-bit tenths", V204WithFarOrigin(), DwxDowngradeOutcome::Rewritten, true },
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    // Every case uses a fresh folder holding a single file, so the name check below sees any extra
    // file the conversion leaves behind.
    const auto path = folder.Write("chair.dwx", c.bytes);
    const DwxDowngradeResult result = DowngradeDwxFile(path);
    EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.reason;
    EXPECT_EQ(result.saveCalled, c.saveCalled) << c.name;
    const bool failed = c.outcome == DwxDowngradeOutcome::Damaged || c.outcome == DwxDowngradeOutcome::Refused;
    // A reason is given exactly for Damaged and Refused; no other outcome counts as a failure.
    EXPECT_EQ(result.reason.empty(), !failed) << c.name << ": " << result.reason;
    EXPECT_EQ(folder.Names(), std::set<std::string> { "chair.dwx" }) << c.name;
    if (c.outcome != DwxDowngradeOutcome::Rewritten) {
      EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
      continue;
    }
    KlasaDwx converted;
    // Load returns the version it read; the converted file must be 203 and keep the points, the
    // polyline groups and the float origin of the source, even when the origin's tenths overflow.
    EXPECT_EQ(converted.Load(path), 203);
    KlasaDwx original;
    original.LoadFromBytes(c.bytes);
    EXPECT_EQ(converted.definition.elementPoints, original.definition.elementPoints);
    EXPECT_EQ(converted.definition.polylineGroups, original.definition.polylineGroups);
    EXPECT_EQ(converted.origin, original.origin);
    // Converting the result again finds it no newer than 203, so a repeated pass changes nothing.
    EXPECT_EQ(DowngradeDwxFile(path).outcome, DwxDowngradeOutcome::NotNewer) << "a second pass";
  }
}

TEST(DwxDowngrade, LeavesMissingFilesAndLinksAlone) {
  ScratchFolder folder;
  // A missing file counts as not a .dwx file rather than as an error.
  EXPECT_EQ(DowngradeDwxFile(folder.Path("missing.dwx")).outcome, DwxDowngradeOutcome::NotDwx);
  const auto outside = folder.Write("outside.dwx", SampleV204().Take());
  std::filesystem::create_symlink(outside, folder.Path("link.dwx"));
  // A link is reported as Link, and neither the link nor the file it names is touched.
  EXPECT_EQ(DowngradeDwxFile(folder.Path("link.dwx")).outcome, DwxDowngradeOutcome::Link);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.dwx")));
  EXPECT_EQ(ReadFile(outside), SampleV204().Take());
}

// The cases run in order and share out: saves write it, and the probe that follows reads its
// version back. After "save 0" the file reads 204, and the probes after the failed saves still
// read 204, so a failing save leaves the output as it was. Downgrade rewrites a.dwx itself, so the
// next probe reads 203 and a second downgrade declines.
TEST(DwxTool, ProbeSaveAndDowngradeFromTheCommandLine) {
  ScratchFolder folder;
  const auto v204 = folder.Write("a.dwx", SampleV204().Take()).string();
  const auto text = folder.Write("t.txt", Bytes().Text("hello").Take()).string();
  auto cut = SampleV203().Take();
  cut.resize(cut.size() - 2);
  const auto damaged = folder.Write("cut.dwx", cut).string();
  const auto longer = folder.Write("longer.dwx", SampleV204().Text("notes").Take()).string();
  const auto tooWide = folder.Write("wide.dwx", V204WithCoordinate(40000)).string();
  const auto farOrigin = folder.Write("far.dwx", V204WithFarOrigin()).string();
  const auto v205 = folder.Write("v205.dwx", Header(205).Zeros(40).Take()).string();
  const auto v200 = folder.Write("v200.dwx", Header(200).Zeros(40).Take()).string();
  const auto missing = folder.Path("missing.dwx").string();
  const auto out = folder.Path("out.dwx").string();

  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  } cases[] = {
    { { "probe", v204 }, 0, "204\n" },
    { { "probe", text }, 0, "not-dwx\n" },
    { { "probe", missing }, 1, "cannot open " + missing + ": No such file" },
    { { "save", "202", v204, out }, 0, "" },
    { { "probe", out }, 0, "202\n" },
    { { "save", "0", v204, out }, 0, "" },
    { { "probe", out }, 0, "204\n" },
    { { "save", "203", damaged, out }, 1, "damaged .dwx file: face count 1" },
    { { "save", "203", tooWide, out }, 1, "does not fit a 16-bit integer" },
    { { "save", "203", text, out }, 1, "not a .dwx file" },
    { { "probe", out }, 0, "204\n" },
    { { "save", "202", farOrigin, out }, 1, "does not fit a 16-bit number of tenths" },
    { { "save", "203", farOrigin, out }, 0, "" },
    { { "probe", out }, 0, "203\n" },
    { { "downgrade", damaged }, 1, "not rewritten: damaged file" },
    { { "downgrade", longer }, 1, "5 bytes follow the last element" },
    { { "save", "203", longer, out }, 1, "5 bytes follow the last element" },
    { { "downgrade", v204 }, 0, "rewritten\n" },
    { { "probe", v204 }, 0, "203\n" },
    { { "downgrade", v204 }, 0, "not rewritten: version 203 or older\n" },
    { { "save", "203", v205, out }, 1, "version 205 is not supported" },
    { { "save", "204", v200, out }, 1, "version 200 is not supported" },
    { { "save", "203", missing, out }, 1, "cannot open " + missing + ": No such file" },
    { { "downgrade", v205 }, 1, "not rewritten: version 205 is not supported" },
    { { "downgrade", missing }, 1, "cannot open" },
    { { "save", "256", v204, out }, 2, "usage" },
    { { "frobnicate" }, 2, "usage" },
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    const std::string label = c.arguments[0] + " " + c.arguments.back();
    EXPECT_EQ(run.exitCode, c.exitCode) << label << ": " << run.output;
    // Only successful cases whose expected text has a newline are compared whole; the rest need
    // the text as a substring, and an empty expected text, as for the successful saves, matches
    // any output, so those rows check only the exit code.
    if (c.exitCode == 0 && c.output.find('\n') != std::string::npos) EXPECT_EQ(run.output, c.output) << label;
    else EXPECT_NE(run.output.find(c.output), std::string::npos) << label << ": " << run.output;
  }
  EXPECT_EQ(ReadFile(damaged), cut);
  EXPECT_EQ(ReadFile(longer), SampleV204().Text("notes").Take());
  EXPECT_EQ(ReadFile(v205), Header(205).Zeros(40).Take());
  // The last write into out that succeeded was "save 203" of far.dwx; every later save into out
  // fails.
  KlasaDwx written;
  ASSERT_EQ(written.Load(out), 203);
  // The x tenths, 5000 * 10 = 50000, are stored wrapped into int16 as 50000 - 65536 = -15536,
  // while the float origin keeps 5000 and -4000.5 exactly.
  EXPECT_EQ(written.originTenths[0], int16_t(50000 - 65536));
  EXPECT_EQ(written.origin[0], 5000.0f);
  EXPECT_EQ(written.origin[1], -4000.5f);
}

// Output paths that are not plain files: a FIFO is written into, a link has the file it names
// written, and a dangling link gets its target made.
TEST(DwxTool, OutputIsWrittenIntoAFifoAndThroughALink) {
  ScratchFolder folder;
  const auto in = folder.Write("in.dwx", SampleV204().Take()).string();
  const auto fifo = folder.Path("fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto linked = folder.Write("linked.dwx", Bytes().Text("old").Take());
  std::filesystem::create_symlink("linked.dwx", folder.Path("link.dwx"));

  // The reading end is open before the tool starts: the tool rightly refuses a FIFO that nothing reads.
  testing_support::FifoReader reader(fifo);
  const ToolRun intoFifo = RunTool({ "save", "203", in, fifo });
  EXPECT_EQ(intoFifo.exitCode, 0) << intoFifo.output;
  // Bytes returns what came through the FIFO; it is stored as a file because Load takes a path.
  const std::string got = reader.Bytes();
  folder.Write("got", std::vector<uint8_t>(got.begin(), got.end()));
  // symlink_status looks at the path itself, so had the FIFO been replaced by a new file this
  // would read as a regular file.
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo) << "written in place";
  KlasaDwx read;
  EXPECT_EQ(read.Load(folder.Path("got")), 203);

  const ToolRun throughLink = RunTool({ "save", "202", in, folder.Path("link.dwx").string() });
  EXPECT_EQ(throughLink.exitCode, 0) << throughLink.output;
  // The save went into linked.dwx, replacing its text content, rather than replacing link.dwx.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.dwx")));
  EXPECT_EQ(read.Load(linked), 202) << "the file the link names";

  // A link to a file not made yet: the file is made, the link stays.
  std::filesystem::create_symlink("made.dwx", folder.Path("ahead.dwx"));
  const ToolRun ahead = RunTool({ "save", "203", in, folder.Path("ahead.dwx").string() });
  EXPECT_EQ(ahead.exitCode, 0) << ahead.output;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("ahead.dwx")));
  EXPECT_EQ(read.Load(folder.Path("made.dwx")), 203) << "the file the link names";
  // The full listing shows that the writes left no temporary files behind.
  EXPECT_EQ(folder.Names(),
            (std::set<std::string> { "ahead.dwx", "fifo", "got", "in.dwx", "link.dwx", "linked.dwx", "made.dwx" }));
}

// Inputs that are not regular files are refused with exit 1; opening a FIFO with no writer for
// reading would block, and the 20 s timeout in RunTool would then turn the run into a failed case.
TEST(DwxTool, AFifoOrAFolderAsInputIsRefusedWithoutWaiting) {
  ScratchFolder folder;
  const auto fifo = folder.Path("fifo.dwx").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto out = folder.Path("out.dwx").string();
  // Appending an empty name gives the folder's own path with a trailing separator.
  const std::string folderInput = folder.Path("").string();
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
    { { "save", "203", fifo, out }, "cannot open " + fifo + ": it is not a regular file" },
    { { "downgrade", fifo }, "cannot open " + fifo + ": it is not a regular file" },
    { { "save", "203", folderInput, out }, "it is a folder, not a regular file" },
    { { "downgrade", folderInput }, "it is a folder, not a regular file" },
    { { "probe", fifo }, "cannot open " + fifo + ": it is not a regular file" },
    { { "probe", folderInput }, "it is a folder, not a regular file" },
    { { "probe", "/dev/null" }, "cannot open /dev/null: it is not a regular file" },
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.arguments[0] << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  // None of the refused runs made an output file.
  EXPECT_EQ(folder.Names(), std::set<std::string> { "fifo.dwx" });
}
