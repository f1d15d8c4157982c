/*
 * Tests the vgrender tool in two ways: in-process through vgrender::Run, which takes the argument
 * list and fills an error string, and as the built program started through the shell. Each test
 * writes scene texts into the fixture's temporary folder, renders them to PNG files there and
 * reads the pictures back to check sizes and pixel colours. Exit code 0 means the picture was
 * written, 1 means the input could not be read or the picture could not be written, and 2 means a
 * bad command line, reported with the usage line. A failed run must leave no new picture and must
 * leave an existing one unchanged.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Streams.h"
#include "platform/window/PngFile.h"
#include "scene/core/ObjectText.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/TempFolder.h"
#include "tools/vgrender/VgRenderCommand.h"

namespace {

// 0xAARRGGBB of a pixel of a picture file.
uint32_t PixelOf(const platform::BgraImage& image, int x, int y) {
  // Pixels are stored row by row at four bytes each, so pixel (x, y) starts at byte (y * width +
  // x) * 4; for (15, 15) in a 64-wide picture that is (15 * 64 + 15) * 4 = 3900. The size_t casts
  // keep the product out of int arithmetic on large pictures.
  const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
  // The bytes of a pixel are in B, G, R, A order, so byte 3 is shifted to the top and byte 0 stays
  // at the bottom.
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

class VgRenderTest : public ::testing::Test {
 protected:
  // Class registration runs once for the whole suite, before any of its tests, so every scene
  // parsed below can name the registered classes.
  static void SetUpTestSuite() { scene::testing::RegisterSceneTestClasses(); }

  // Writes the text into the temporary folder and returns its full path, ready to pass as the
  // SCENE argument.
  std::string File(const std::string& name, const std::string& text) { return m_dir.WriteFile(name, text).string(); }
  // Only names a file in the temporary folder and does not create it; the default out.png is the
  // file that several failure tests check was never made.
  std::string Out(const std::string& name = "out.png") { return (m_dir.Path() / name).string(); }
  // Calls the tool's entry point directly; the tests read its messages from m_err after each call.
  int Render(std::vector<std::string> args) { return vgrender::Run(args, m_err); }

  // Each test runs on its own fixture object, so each test has its own TempFolder.
  testing_support::TempFolder m_dir;
  std::string m_err;
};

// A scene window with a blue background, a box and, from 1 s on, no box.
constexpr const char* kFadingBox =
    "object Scene1: TvgScene\r\n"
    "  Fill.Style = vgBrushSolid\r\n"
    "  Fill.Color = '#FF203040'\r\n"
    "  object Root: TvgLayout\r\n"
    "    object Box: TTestBox\r\n"
    "      Position.Point = '(10,10)'\r\n"
    "      Width = 20.000000000000000000\r\n"
    "      Height = 10.000000000000000000\r\n"
    "      object Fade: TvgFloatAnimation\r\n"
    "        Enabled = True\r\n"
    "        Delay = 1.000000000000000000\r\n"
    "        Duration = 0.100000000000000000\r\n"
    "        PropertyName = 'Opacity'\r\n"
    "        StartValue = 1.000000000000000000\r\n"
    "        StopValue = 0.000000000000000000\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Renders one scene twice. At the default time the box, which spans x 10..30 and y 10..20, covers
// pixel (15, 15), while the corner (0, 0) shows the scene's Fill.Color. At 2000 ms the corner is
// unchanged and the fade has ended, so (15, 15) shows the background.
TEST_F(VgRenderTest, DrawsTheSceneAtTheGivenSizeAndTime) {
  const std::string scene = File("fade.txt", kFadingBox);
  // Streaming m_err into the assertion prints the tool's own message if the render fails.
  ASSERT_EQ(Render({ scene, Out("start.png"), "--size", "64x48" }), 0) << m_err;
  const platform::BgraImage start = platform::ReadPngFile(Out("start.png"));
  EXPECT_EQ(start.width, 64);
  EXPECT_EQ(start.height, 48);
  EXPECT_EQ(PixelOf(start, 0, 0), 0xFF203040u);
  EXPECT_EQ(PixelOf(start, 15, 15), 0xFF3366CCu);
  ASSERT_EQ(Render({ scene, Out("late.png"), "--size", "64x48", "--at", "2000" }), 0) << m_err;
  // 2000 ms is past Delay + Duration = 1 s + 0.1 s, so Opacity has reached its StopValue of 0 and
  // the box no longer shows.
  EXPECT_EQ(PixelOf(platform::ReadPngFile(Out("late.png")), 15, 15), 0xFF203040u);
}

TEST_F(VgRenderTest, AnyRootClassIsShown) {
  const std::string object = File("box.txt",
                                  "object Box: TTestBox\r\n"
                                  "  Opacity = 0.500000000000000000\r\n"
                                  "end\r\n");
  // --at is given before --size here, so the options are accepted in either order.
  ASSERT_EQ(Render({ object, Out(), "--at", "5", "--size", "8x6" }), 0) << m_err;
  const platform::BgraImage picture = platform::ReadPngFile(Out());
  EXPECT_EQ(picture.width, 8);
  // The root fills the window: half of its blue over the black ground.
  EXPECT_EQ(PixelOf(picture, 7, 5) >> 24, 0xFFu);
  // The blue channel is 0xCC at full opacity; at opacity 0.5 over black it is about 0xCC / 2 =
  // 102, and the tolerance of 2 absorbs rounding.
  EXPECT_NEAR(int(PixelOf(picture, 7, 5) & 0xFF), 0xCC / 2, 2);
}

TEST_F(VgRenderTest, BadInputExitsWithOneAndAMessageAndWritesNothing) {
  const std::string bad = File("bad.txt", "object T: TvgLayout\r\n  Width = 'wide'\r\nend\r\n");
  EXPECT_EQ(Render({ bad, Out(), "--size", "10x10" }), 1);
  EXPECT_EQ(m_err, bad + ":2: Invalid property value\n");
  // A scene that fails to load must not create the output picture.
  EXPECT_FALSE(std::filesystem::exists(Out()));
  const std::string unknown = File("unknown.txt", "object T: TNoSuchClass\r\nend\r\n");
  EXPECT_EQ(Render({ unknown, Out(), "--size", "10x10" }), 1);
  EXPECT_NE(m_err.find("TNoSuchClass"), std::string::npos) << m_err;
  // A scene file that does not exist also exits 1.
  EXPECT_EQ(Render({ Out("missing.txt"), Out(), "--size", "10x10" }), 1);
  EXPECT_FALSE(std::filesystem::exists(Out()));
  // Bytes after the root record: a damaged binary form, as words after the end are in a text.
  platform::TMemoryStream text(kFadingBox, std::strlen(kFadingBox)), binary;
  // Converts the valid text scene to its binary form, so that the junk is appended after a
  // complete root record.
  scene::ObjectTextToBinary(text, binary);
  const std::string bytes(binary.Bytes().begin(), binary.Bytes().end());
  const std::string tail = File("tail.bin", bytes + "JUNK");
  EXPECT_EQ(Render({ tail, Out(), "--size", "10x10" }), 1);
  // For a binary input the place in the message is a byte offset rather than a line: the junk
  // starts right after the valid bytes, at offset bytes.size().
  EXPECT_EQ(m_err, tail + ":" + std::to_string(bytes.size()) + ": Invalid stream format\n");
  EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST_F(VgRenderTest, BadCommandLinesNameTheReasonAndShowTheUsage) {
  const std::string scene = File("fade.txt", kFadingBox);
  struct Case {
    std::vector<std::string> line;
    std::string reason;
  };
  // Each case is a command line to be rejected with its own reason. The sides of --size must lie
  // from 1 to 16384, so 0x10 and 10x99999 fail; --at must be a count of milliseconds from 0 up.
  // The "--at is given twice" case has no --size at all, yet the repeated --at is the reason
  // given.
  const Case cases[] = {
    { {}, "SCENE and OUT.png are needed" },
    { { scene }, "SCENE and OUT.png are needed" },
    { { scene, Out() }, "--size WxH is needed" },
    { { scene, Out(), "--size", "10" }, "--size takes WxH with sides from 1 to 16384, not 10" },
    { { scene, Out(), "--size", "0x10" }, "--size takes WxH with sides from 1 to 16384, not 0x10" },
    { { scene, Out(), "--size", "10x99999" }, "--size takes WxH with sides from 1 to 16384, not 10x99999" },
    { { scene, Out(), "--size", "10x10", "--at", "-5" }, "--at takes milliseconds from 0 to 1099511627776, not -5" },
    { { scene, Out(), "--size", "10x10", "--at" }, "--at needs a value" },
    { { scene, Out(), "--at", "5", "--at", "6" }, "--at is given twice" },
    { { scene, Out(), "--size", "10x10", "--size", "20x20" }, "--size is given twice" },
    { { scene, Out(), "--size", "10x10", "--zoom", "2" }, "unknown argument --zoom" },
  };
  for (const Case& c : cases) {
    // Exit code 2 marks a command-line mistake, kept apart from the 1 used for bad input.
    EXPECT_EQ(Render(c.line), 2) << c.reason;
    EXPECT_EQ(m_err, "vgrender: " + c.reason + "\nusage: vgrender SCENE OUT.png --size WxH [--at MS]\n");
  }
  // No rejected command line gets as far as writing the picture.
  EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST_F(VgRenderTest, TheProgramWritesThePicture) {
  const std::string scene = File("empty.txt", "object Root: TvgLayout\r\nend\r\n");
  const std::string command = std::string(VGRENDER_PATH) + " " + scene + " " + Out() + " --size 12x9";
  // std::system returns a wait status rather than the exit code, so WIFEXITED and WEXITSTATUS
  // unpack it.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(platform::ReadPngFile(Out()).height, 9);
}

TEST_F(VgRenderTest, AFailedWriteLeavesThePictureThatWasThere) {
  const std::string scene = File("empty.txt", "object Root: TvgLayout\r\nend\r\n");
  const std::string old = File("old.png", "the picture before");
  // A file-size limit below the picture's size makes the write fail partway.
  const std::string command = "trap '' XFSZ; ulimit -f 1; exec " + std::string(VGRENDER_PATH) + " " + scene + " " +
                              old + " --size 600x600 2>&1";
  // ulimit -f 1 caps written files at one block, far below a 600x600 PNG. Exceeding the cap raises
  // SIGXFSZ, which would kill the process, but trap '' XFSZ ignores it, and the ignored setting
  // survives exec, so the failing write returns an error instead. Because of exec the exit status
  // is the tool's own.
  FILE* pipe = ::popen(("sh -c \"" + command + "\"").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string message(512, '\0');
  // 2>&1 sends the tool's error message into the pipe; at most 512 bytes are read, and the string
  // is shrunk to the count actually read.
  message.resize(std::fread(message.data(), 1, message.size(), pipe));
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  std::ifstream in(old, std::ios::binary);
  // The old file's bytes must be exactly what they were before the failed run.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the picture before");
  // Only empty.txt and old.png may remain in the folder, so the tool must not leave a temporary
  // file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2) << "no temporary file is left";
}

TEST_F(VgRenderTest, AFolderAsSceneIsRefusedByName) {
  EXPECT_EQ(Render({ m_dir.Path().string(), Out(), "--size", "10x10" }), 1);
  // rfind with a start position of 0 matches only at the beginning, so this checks that the
  // message starts with the folder's path followed by ": ".
  EXPECT_EQ(m_err.rfind(m_dir.Path().string() + ": ", 0), 0u) << m_err;
  EXPECT_NE(m_err.find("not a regular file"), std::string::npos) << m_err;
}

}  // namespace
