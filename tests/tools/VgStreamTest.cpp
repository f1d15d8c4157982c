/*
 * Tests the vgstream tool, which converts object streams between their text and binary forms and
 * checks them against the registered classes. Most tests call vgstream::Run with captured output;
 * others run the built programs to set up full disks, closed pipes, FIFOs and links. Run takes a
 * command word (text, binary or check) and file paths. The tests expect 0 on success, 1 with a
 * file:line message for bad input, and 2 with the usage line for a bad command line. Outputs must
 * never be half-written or reached through a planted link.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/scene/support/StreamFixtures.h"
#include "tests/scene/support/TestClasses.h"
#include "tests/support/PrivateMounts.h"
#include "tools/vgstream/VgStreamCommand.h"

namespace {

namespace fs = std::filesystem;

class VgStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::testing::RegisterTestClasses();
    // The folder name carries the process id, so test processes running at the same time use
    // different folders; TearDown removes it with everything inside.
    m_dir = fs::temp_directory_path() / ("vgstream-test-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string File(const std::string& name, const std::string& content) {
    const fs::path path = m_dir / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Run(std::vector<std::string> args) {
    // Both buffers are cleared before each run, so checks such as m_out == "" see only the latest
    // run's output.
    m_out.clear();
    m_err.clear();
    return vgstream::Run(args, m_out, m_err);
  }

  fs::path m_dir;
  std::string m_out;
  std::string m_err;
};

// A form that uses many kinds of property value: an integer, an enumeration, a set, a float, a
// string with a character code, a nested property path, a reference to a later sibling, a
// collection, a handler and binary data. It is written in the canonical layout, so a round trip
// must reproduce it exactly.
const char* const kForm =
    "object Form1: TTestForm\r\n"
    "  object Shape1: TTestShape\r\n"
    "    Width = 20\r\n"
    "    Align = taClient\r\n"
    "    Corners = [tcTopLeft]\r\n"
    "    Opacity = 0.500000000000000000\r\n"
    "    Text = 'Zako'#324'cz'\r\n"
    "    Fill.Color = '#FF102030'\r\n"
    "    Buddy = Shape2\r\n"
    "    Points = <\r\n"
    "      item\r\n"
    "        Offset = 1.000000000000000000\r\n"
    "      end>\r\n"
    "    OnClick = ButtonClick\r\n"
    "    Data = {00FF}\r\n"
    "  end\r\n"
    "  object Shape2: TTestShape\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

TEST_F(VgStreamTest, TextBinaryTextRoundTripsByteForByte) {
  const std::string source = File("form.txt", kForm);
  const std::string binary = (m_dir / "form.bin").string();
  ASSERT_EQ(Run({ "binary", source, binary }), 0) << m_err;
  ASSERT_EQ(Run({ "text", binary }), 0) << m_err;
  // text to binary and back must give kForm byte for byte.
  EXPECT_EQ(m_out, kForm);
  const std::string again = (m_dir / "again.bin").string();
  ASSERT_EQ(Run({ "binary", binary, again }), 0) << m_err;
  // Converting the binary form again must give the same bytes, so the binary output is canonical
  // too.
  EXPECT_EQ(Read(again), Read(binary));
  EXPECT_EQ(Run({ "check", binary }), 0) << m_err;
  EXPECT_EQ(Run({ "check", source }), 0) << m_err;
}

TEST_F(VgStreamTest, TextOfAHandWrittenStreamIsCanonical) {
  // Keywords in any case, spaces around ':' and '=', a child with no name and everything on one
  // line.
  const std::string loose = File("loose.txt", "OBJECT Form1 : TTestForm  object TTestShape Width=20 End END");
  ASSERT_EQ(Run({ "text", loose }), 0) << m_err;
  // The canonical layout uses lowercase keywords, a two-space indent per level, " = " between name
  // and value, and CRLF line ends.
  EXPECT_EQ(m_out, "object Form1: TTestForm\r\n  object TTestShape\r\n    Width = 20\r\n  end\r\nend\r\n");
}

TEST_F(VgStreamTest, CheckResolvesEveryNameAgainstTheRegistry) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    { "    Widht = 20", "form.txt:4: Property Widht does not exist" },
    { "    Fill.Colour = 'x'", "form.txt:4: Property Fill.Colour does not exist" },
    { "    Align = taMiddle", "form.txt:4: Invalid property value" },
    { "    Corners = [tcMiddle]", "form.txt:4: Invalid property value" },
    { "    Buddy = Shape9", "form.txt:4: Reference Shape9 not found" },
    { "    OnClick = NoSuchHandler", "form.txt:4: Handler NoSuchHandler not found" },
    { "    Width.X = 1", "form.txt:4: Invalid property path" },
    { "    Width = 2", "form.txt:4: Property Width is given twice" },
    { "    object TTestBrush\r\n    end", "form.txt:4: Class TTestBrush not found" },
  };
  for (const auto& c : cases) {
    const std::string text = std::string("object Form1: TTestForm\r\n  object TTestShape\r\n    Width = 1\r\n") +
                             c.line + "\r\n  end\r\nend\r\n";
    const std::string path = File("form.txt", text);
    EXPECT_EQ(Run({ "check", path }), 1) << c.line;
    // The message starts with the file name, so joining it onto m_dir gives the full path the tool
    // reports.
    EXPECT_EQ(m_err, (m_dir / c.message).string() + "\n") << c.line;
    // The text command only parses the stream and resolves no names, so each of these files still
    // converts.
    EXPECT_EQ(Run({ "text", path }), 0) << c.line;  // the text form itself is fine
  }
  const std::string unknownRoot = File("root.txt", "object TNoSuchForm\r\nend\r\n");
  EXPECT_EQ(Run({ "check", unknownRoot }), 1);
  EXPECT_EQ(m_err, unknownRoot + ":1: Class TNoSuchForm not found\n");
}

// Errors found while reading a text's binary form, and while converting the
// text itself, name the text's line, however far down a long text it is.
TEST_F(VgStreamTest, AnErrorFarDownALongTextIsPlacedOnItsLine) {
  const struct {
    const char* line;
    const char* message;
  } errors[] = {
    { "    Widht = 20", "Property Widht does not exist" },
    { "    Buddy = Shape9", "Reference Shape9 not found" },
    { "    Width 20", "'=' expected" },
  };
  for (const int shapes : { 0, 1, 700, 20000 }) {
    std::string text = "object Form1: TTestForm\r\n";
    for (int i = 0; i < shapes; ++i)
      text += "  object TTestShape\r\n    Width = " + std::to_string(i) + "\r\n  end\r\n";
    for (const auto& error : errors) {
      SCOPED_TRACE(std::to_string(shapes) + error.line);
      const std::string path = File("long.txt", text + "  object TTestShape\r\n" + error.line + "\r\n  end\r\nend\r\n");
      EXPECT_EQ(Run({ "check", path }), 1);
      EXPECT_EQ(m_err, path + ":" + std::to_string(3 * shapes + 3) + ": " + error.message + "\n");
      // A failing check writes nothing to standard output.
      EXPECT_EQ(m_out, "");
    }
  }
}

TEST_F(VgStreamTest, BadInputIsReportedWhereItIsAndLeavesTheOutputAlone) {
  // The output starts out holding "previous", so each failed conversion can be shown to leave it
  // untouched.
  const std::string out = File("out.bin", "previous");
  const std::string text = File("bad.txt", "object T\r\n  A = 1\r\n  B 2\r\nend\r\n");
  EXPECT_EQ(Run({ "binary", text, out }), 1);
  EXPECT_EQ(m_err, text + ":3: '=' expected\n");
  EXPECT_EQ(Read(out), "previous");

  scene::testing::TBytes bytes;
  // A binary stream whose property A holds a value the reader refuses; the message names the
  // property and the position 9.
  bytes.Sig().Object("T").Prop("A").Byte(99).End().End();
  const std::string binary = File("bad.bin", scene::testing::AsText(bytes.Bytes()));
  EXPECT_EQ(Run({ "text", binary }), 1);
  EXPECT_EQ(m_err, binary + ":9: Error reading A: Invalid stream format\n");
  EXPECT_EQ(m_out, "");

  // A short binary stream followed by the bytes "extra", which both check and binary refuse.
  const std::string trailing = File("trailing.bin",
                                    "TPF0\x01T\x00\x00\x00"
                                    "extra");
  EXPECT_EQ(Run({ "check", trailing }), 1);
  EXPECT_EQ(Run({ "binary", trailing, out }), 1);
  EXPECT_EQ(Read(out), "previous");

  EXPECT_EQ(Run({ "text", (m_dir / "missing.txt").string() }), 1);
  // A missing input exits 1 with a message that names the file.
  EXPECT_NE(m_err.find("missing.txt"), std::string::npos);
}

TEST_F(VgStreamTest, OutputNeverGoesThroughALinkPlantedBesideIt) {
  const std::string source = File("form.txt", kForm);
  const std::string victim = File("victim", "not yours");
  const std::string out = (m_dir / "out.bin").string();
  // Names a writer could guess for its temporary file.
  for (const std::string& guess : { "out.bin.vgstream-" + std::to_string(::getpid()), std::string("out.bin.tmp") })
    fs::create_symlink(victim, m_dir / guess);
  ASSERT_EQ(Run({ "binary", source, out }), 0) << m_err;
  // The conversion still succeeds, victim keeps its contents, and out.bin receives the binary
  // form.
  EXPECT_EQ(Read(victim), "not yours");
  EXPECT_EQ(Read(out).substr(0, 4), "TPF0");
}

TEST_F(VgStreamTest, SpecialFilesAreWrittenInPlaceAndLinksFollowed) {
  const std::string source = File("form.txt", kForm);
  const std::string reference = (m_dir / "reference.bin").string();
  // This reference output gives the bytes that each later special output must match.
  ASSERT_EQ(Run({ "binary", source, reference }), 0) << m_err;

  const fs::path fifo = m_dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO is opened for reading first, with O_NONBLOCK so that open returns even though no
  // writer exists yet. Without an open reader the tool's open for writing would block.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Run({ "binary", source, fifo.string() }), 0) << m_err;
  std::string received(4096, '\0');
  // A single read of up to 4096 bytes; the test relies on the whole binary form fitting and
  // already waiting in the FIFO once Run returns.
  const ssize_t count = ::read(reader, received.data(), received.size());
  ::close(reader);
  // A failed read returns -1, which would make a negative size, so the count is clamped to 0.
  received.resize(size_t(std::max<ssize_t>(count, 0)));
  // The FIFO must still be a FIFO, so it was written in place and not replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO is still there";
  EXPECT_EQ(received, Read(reference));

  const std::string target = File("target.bin", "old");
  const fs::path link = m_dir / "link.bin";
  fs::create_symlink(target, link);
  EXPECT_EQ(Run({ "binary", source, link.string() }), 0) << m_err;
  // The link stays a link, and the new bytes reach its target.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), Read(reference));

  // A link to a file not made yet: the file is made, the link stays.
  const fs::path ahead = m_dir / "ahead.bin";
  // A relative link target is resolved from the link's own folder, so made.bin is expected in
  // m_dir.
  fs::create_symlink("made.bin", ahead);
  EXPECT_EQ(Run({ "binary", source, ahead.string() }), 0) << m_err;
  EXPECT_TRUE(fs::is_symlink(ahead));
  EXPECT_EQ(Read((m_dir / "made.bin").string()), Read(reference));
}

TEST_F(VgStreamTest, TextThatCannotBeWrittenIsAFailure) {
  // The test needs a private mount namespace to mount a disk that is always full; without one it
  // is skipped rather than failed.
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a full disk";
  const std::string source = File("form.txt", kForm);
  // Standard output goes to a full disk of the test's own.
  const fs::path disk = m_dir / "disk";
  fs::create_directory(disk);
  // Inside the private mounts, sh -c runs the tool's text command with standard output redirected
  // into the full folder. $0, $1 and $2 are the quoted program, source and disk paths that follow
  // the script.
  const std::string command = testing_support::InPrivateMounts(testing_support::MountFullDisk(disk.string())) +
                              " sh -c '\"$0\" text \"$1\" > \"$2\"/out' " + testing_support::Quoted(VGSTREAM_PATH) +
                              " " + testing_support::Quoted(source) + " " + testing_support::Quoted(disk.string()) +
                              " 2>" + testing_support::Quoted((m_dir / "err").string());
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The reason after the colon is the system's text for ENOSPC.
  EXPECT_EQ(Read((m_dir / "err").string()), "vgstream: cannot write the output: No space left on device\n");
}

// Starts `argv` with standard output on `outFd` and standard error into
// `errors`; the exit code, or 128 + the signal that ended the program.
int RunWithOutputOn(const std::vector<std::string>& arguments, int outFd, const fs::path& errors) {
  // The c_str pointers stay valid for as long as arguments lives, which outlasts the spawn; the
  // const_cast is there only because posix_spawn takes char*.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 in the child leaves descriptor 1 without close-on-exec, so an outFd opened with O_CLOEXEC
  // still reaches the program as its standard output.
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  // Standard error is opened and truncated in the child, so each call's errors file holds only
  // that run's messages.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // posix_spawn takes argv[0] as a path and does not search PATH.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // -1 can never be an exit code or 128 + a signal, so a failed spawn fails every comparison in
  // the caller.
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal, such as SIGPIPE from a closed pipe, gives 128 + the signal number,
  // so the tests can tell it apart from a deliberate exit 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Output that cannot be written, to a full device or a pipe whose reader is
// gone, more than a pipe holds: exit 1 and the reason, never a silent end.
TEST_F(VgStreamTest, OutputThatCannotBeWrittenIsAFailureWithItsReason) {
  std::string big = "object Form1: TTestForm\r\n";
  for (int i = 0; i < 2000; ++i)
    big += "  object Shape" + std::to_string(i) + ": TTestShape\r\n    Text = 'a text of some length'\r\n  end\r\n";
  const std::string source = File("big.txt", big + "end\r\n");
  ASSERT_EQ(Run({ "text", source }), 0) << m_err;
  // The assertion checks the premise of the comment above: the text is larger than 64 KiB.
  ASSERT_GT(m_out.size(), 65536u);
  const fs::path errors = m_dir / "errors.txt";
  for (const auto& [tool, name] :
       { std::pair { VGSTREAM_PATH, "vgstream" }, std::pair { DBI_DBINSTALL_FORMS, "dbinstall-forms" } }) {
    // Every write to /dev/full fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(RunWithOutputOn({ tool, "text", source }, full, errors), 1) << name << " to /dev/full";
    ::close(full);
    EXPECT_EQ(Read(errors.string()), std::string(name) + ": cannot write the output: No space left on device\n");

    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);  // nobody reads
    EXPECT_EQ(RunWithOutputOn({ tool, "text", source }, ends[1], errors), 1) << name << " to a closed pipe";
    ::close(ends[1]);
    EXPECT_EQ(Read(errors.string()), std::string(name) + ": cannot write the output: Broken pipe\n");

    // A bad command line names the program that was run.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Run with no arguments, each program prints a usage line that names itself and exits 2.
    EXPECT_EQ(RunWithOutputOn({ tool }, null, errors), 2) << name;
    ::close(null);
    EXPECT_EQ(Read(errors.string()), "usage: " + std::string(name) + " text IN | binary IN OUT | check IN\n");
  }
}

TEST_F(VgStreamTest, AFolderAsInputIsRefusedByName) {
  for (const char* command : { "text", "check" }) {
    // Both input-reading commands refuse a folder, naming the path at the start of the message and
    // giving the reason.
    EXPECT_EQ(Run({ command, m_dir.string() }), 1) << command;
    EXPECT_EQ(m_err.rfind(m_dir.string() + ": ", 0), 0u) << m_err;
    EXPECT_NE(m_err.find("not a regular file"), std::string::npos) << m_err;
  }
}

TEST_F(VgStreamTest, NonAsciiNamesGetAByteOrderMark) {
  const std::string path = File("named.txt", "\xEF\xBB\xBFobject Okno\xC5\x82: TTestForm\r\nend\r\n");
  ASSERT_EQ(Run({ "text", path }), 0) << m_err;
  // The output begins with the UTF-8 byte order mark and keeps the non-ASCII name's bytes
  // unchanged.
  EXPECT_EQ(m_out, "\xEF\xBB\xBFobject Okno\xC5\x82: TTestForm\r\nend\r\n");
}

TEST_F(VgStreamTest, CommandLineMistakesGiveUsage) {
  // No command, missing paths and an unknown command word all give exit 2.
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({ "text" }), 2);
  EXPECT_EQ(Run({ "binary", "in" }), 2);
  EXPECT_EQ(Run({ "convert", "in", "out" }), 2);
  // Only the last run's message is checked for the usage text.
  EXPECT_NE(m_err.find("usage"), std::string::npos);
}

TEST_F(VgStreamTest, TheProgramExitsWithOneAndWritesToStandardError) {
  const std::string bad = File("bad.txt", "object T\r\n  A = \r\n");
  const std::string command = std::string(VGSTREAM_PATH) + " text " + bad + " 2>" + (m_dir / "err").string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The built program reports the error on standard error, in the same file:line form that Run
  // uses.
  EXPECT_EQ(Read((m_dir / "err").string()), bad + ":3: Invalid property value\n");
}
