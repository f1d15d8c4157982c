/*
 * Tests the headless window and the PNG helpers. The window copies only the given rectangles of a
 * canvas buffer, clipped to its size, and counts them. Whether alpha survives depends on the
 * transparent option and the system's compositor flag, and saved frames carry straight alpha. PNG
 * reading fails on missing or damaged input and gives the same pixels from memory as from a file.
 * Drag and drop replies follow what the listener returns. SolidBuffer supplies uniform pixels,
 * MakeWindow downcasts to reach the test accessors, and TempPath names scratch files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "RecordingListener.h"
#include "platform/base/Exceptions.h"
#include "platform/window/PngFile.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

using namespace platform;

namespace {

// A buffer of one premultiplied colour, as a canvas leaves it.
struct SolidBuffer {
  // The size is computed in size_t before multiplying. Each pixel is stored blue, green, red,
  // alpha, so 0xFFFF0000 becomes the bytes 00 00 FF FF.
  SolidBuffer(int width, int height, uint32_t argb) : width(width), height(height), bytes(size_t(width) * height * 4) {
    for (size_t i = 0; i < bytes.size(); i += 4) {
      bytes[i] = uint8_t(argb);
      bytes[i + 1] = uint8_t(argb >> 8);
      bytes[i + 2] = uint8_t(argb >> 16);
      bytes[i + 3] = uint8_t(argb >> 24);
    }
  }
  // Rows are packed, so the stride is width * 4.
  PixelView View() const { return { bytes.data(), width, height, width * 4 }; }
  int width;
  int height;
  std::vector<uint8_t> bytes;
};

std::unique_ptr<HeadlessWindow> MakeWindow(HeadlessWindowSystem& system, WindowListener& listener, int width,
                                           int height, bool transparent) {
  WindowOptions options;
  options.bounds = IntRect::OfSize(0, 0, width, height);
  options.transparent = transparent;
  // The cast assumes the headless system creates HeadlessWindow objects; release passes ownership
  // to the new pointer without deleting anything.
  return std::unique_ptr<HeadlessWindow>(
      static_cast<HeadlessWindow*>(system.CreateWindow(options, listener).release()));
}

std::filesystem::path TempPath(const std::string& name) {
  // Appending the process id keeps test processes that run at the same time from sharing a file.
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

}  // namespace

TEST(HeadlessWindow, PutsOnlyTheGivenRectanglesAndCountsThem) {
  HeadlessWindowSystem system;
  RecordingListener listener;
  auto window = MakeWindow(system, listener, 40, 30, false);
  const SolidBuffer red(40, 30, 0xFFFF0000);
  const IntRect rects[] = { IntRect::OfSize(2, 3, 4, 5), IntRect::OfSize(38, 28, 10, 10) };
  window->PutImage(red.View(), rects);
  EXPECT_EQ(window->PixelAt(2, 3), 0xFFFF0000u);
  EXPECT_EQ(window->PixelAt(5, 7), 0xFFFF0000u);
  // The first rectangle covers x 2..5 and y 3..7, so (6, 7) lies just outside it and still reads
  // as the untouched 0.
  EXPECT_EQ(window->PixelAt(6, 7), 0u);
  EXPECT_EQ(window->PixelAt(39, 29), 0xFFFF0000u);
  EXPECT_EQ(window->PutRectCount(), 2);
  // The area uses clipped sizes: 4 * 5 = 20 for the first rectangle, plus the second cut to 2 x 2
  // at (38, 28), gives 24.
  EXPECT_EQ(window->PutArea(), 4 * 5 + 2 * 2);
}

TEST(HeadlessWindow, AlphaShowsOnlyOnTransparentWindowsWithACompositor) {
  struct Case {
    const char* name;
    bool transparent;
    bool compositor;
    uint32_t shown;
  };
  // Alpha 0x80 is kept only when the window is transparent and a compositor exists; otherwise
  // alpha is forced to 0xFF and the colour bytes stay as they are.
  const Case cases[] = {
    { "opaque window", false, true, 0xFF400000 },
    { "transparent window", true, true, 0x80400000 },
    { "transparent window, no compositor", true, false, 0xFF400000 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first argument is the starting clock in milliseconds, and the second turns the
    // compositor on or off.
    HeadlessWindowSystem system(0, c.compositor);
    RecordingListener listener;
    auto window = MakeWindow(system, listener, 4, 4, c.transparent);
    const SolidBuffer half(4, 4, 0x80400000);
    const IntRect all[] = { IntRect::OfSize(0, 0, 4, 4) };
    window->PutImage(half.View(), all);
    EXPECT_EQ(window->PixelAt(1, 1), c.shown);
    EXPECT_EQ(window->HasAlpha(), c.transparent && c.compositor);
  }
}

TEST(HeadlessWindow, FramesAreWrittenToPngWithStraightAlpha) {
  HeadlessWindowSystem system;
  RecordingListener listener;
  auto window = MakeWindow(system, listener, 3, 2, true);
  const SolidBuffer half(3, 2, 0x80402000);  // premultiplied: straight 0x80804000
  const IntRect all[] = { IntRect::OfSize(0, 0, 3, 2) };
  window->PutImage(half.View(), all);
  const auto path = TempPath("headless-frame.png");
  window->SaveFrameToPng(path);
  const BgraImage image = ReadPngFile(path);
  std::filesystem::remove(path);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  // The first pixel reads back in blue, green, red, alpha order, with its colour un-premultiplied.
  EXPECT_EQ(std::vector<uint8_t>(image.pixels.begin(), image.pixels.begin() + 4),
            (std::vector<uint8_t> { 0x00, 0x40, 0x80, 0x80 }));
}

TEST(PngFile, RefusesMissingAndDamagedFiles) {
  const auto missing = TempPath("no-such.png");
  // A missing file throws EFOpenError. A valid PNG signature followed by garbage, or an empty byte
  // span, throws EReadError.
  EXPECT_THROW(ReadPngFile(missing), EFOpenError);
  const auto damaged = TempPath("damaged.png");
  std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
  EXPECT_THROW(ReadPngFile(damaged), EReadError);
  std::filesystem::remove(damaged);
  EXPECT_THROW(ReadPngBytes({}), EReadError);
  const std::string garbage = "\x89PNG\r\n\x1a\n garbage";
  EXPECT_THROW(ReadPngBytes({ reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size() }), EReadError);
}

TEST(PngFile, ReadsAPictureHeldInMemoryAsFromAFile) {
  const SolidBuffer pixels(2, 3, 0xFF204060);
  const auto path = TempPath("memory.png");
  // The pixels are opaque, so premultiplied and straight colours agree and the first pixel must
  // read back as 60 40 20 FF.
  WritePngFile(path, pixels.View(), AlphaKind::Premultiplied);
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses keep this line from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  const BgraImage fromMemory = ReadPngBytes(bytes);
  const BgraImage fromFile = ReadPngFile(path);
  std::filesystem::remove(path);
  EXPECT_EQ(fromMemory.width, 2);
  EXPECT_EQ(fromMemory.height, 3);
  EXPECT_EQ(fromMemory.pixels, fromFile.pixels);
  EXPECT_EQ(std::vector<uint8_t>(fromMemory.pixels.begin(), fromMemory.pixels.begin() + 4),
            (std::vector<uint8_t> { 0x60, 0x40, 0x20, 0xFF }));
}

TEST(HeadlessWindow, DropsReportALinkOnlyWhenTheTargetTakesThem) {
  HeadlessWindowSystem system;
  RecordingListener listener;
  auto window = MakeWindow(system, listener, 50, 50, false);
  const DropData files { { u"/tmp/a.txt", u"/tmp/b.txt" }, std::nullopt };
  // DragOver and Drop return what the listener returns. Each call is recorded even when refused,
  // so four lines are expected.
  EXPECT_FALSE(system.DragOver(*window, files, { 5, 6 }));
  listener.acceptDrops = true;
  EXPECT_TRUE(system.DragOver(*window, files, { 7, 8 }));
  EXPECT_TRUE(system.Drop(*window, files, { 7, 8 }));
  listener.acceptDrops = false;
  EXPECT_FALSE(system.Drop(*window, files, { 7, 8 }));
  EXPECT_EQ(listener.Take(), std::vector<std::string>({ "drag over 5,6 files 2", "drag over 7,8 files 2",
                                                        "drop 7,8 files 2", "drop 7,8 files 2" }));
}
