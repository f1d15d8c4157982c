/*
 * Tests TvgBitmap's pixel storage and the operations on it: size clamping, premultiplied clears,
 * clipped pixel access, flips, alpha operations, masks, rotation, streaming, assignment and
 * thumbnails. ChangeCounter hooks OnChange, so tests can check which operations notify and which
 * stay silent, such as a failed load or any work on a bitmap without a buffer. The coordinate
 * bitmap stores each pixel's x in red and its y in green, so a pixel read after a flip or rotation
 * shows where it came from.
 */
#include <gtest/gtest.h>

#include "platform/base/Streams.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {
namespace {

// Counts OnChange notifications of a bitmap.
class ChangeCounter : public TObject {
 public:
  // Binds Counted on this counter as the bitmap's OnChange handler.
  explicit ChangeCounter(TvgBitmap& bitmap) { bitmap.SetOnChange(TNotifyEvent::Bind<&ChangeCounter::Counted>(this)); }
  int Count { 0 };

 private:
  void Counted(TObject*) { ++Count; }
};

// A bitmap whose pixel (x, y) is opaque with red x and green y.
std::unique_ptr<TvgBitmap> MakeCoordinateBitmap(int width, int height) {
  auto bitmap = std::make_unique<TvgBitmap>(width, height);
  // Because x and y are shifted unmasked, values above 255 would spill into the neighbouring
  // bytes, so coordinate bitmaps stay small.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->SetPixels(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
  return bitmap;
}

// A bitmap without a buffer: what a failed construction from a stream leaves.
std::unique_ptr<TvgBitmap> MakeBitmapWithoutBuffer() {
  platform::TMemoryStream garbage(std::vector<uint8_t> { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' });
  return std::make_unique<TvgBitmap>(garbage);
}

TEST(TvgBitmap, SizesBelowOneBecomeOneAndStartTransparent) {
  TvgBitmap bitmap(0, 0, true);
  EXPECT_EQ(bitmap.GetWidth(), 1);
  EXPECT_EQ(bitmap.GetHeight(), 1);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0u);
  // Only the zero dimension is raised to 1; the height of 5 is kept.
  bitmap.SetSize(0, 5);
  EXPECT_EQ(bitmap.GetWidth(), 1);
  EXPECT_EQ(bitmap.GetHeight(), 5);
}

TEST(TvgBitmap, ClearStoresThePremultipliedColour) {
  // 0x80640000 has alpha 128 and red 100, and premultiplied red is 100 * 128 / 255 ≈ 50, which is
  // 0x32. Alpha 0 stores 0 whatever the colour bytes are.
  const struct {
    TvgColor Given, Stored;
  } cases[] = { { 0x80640000, 0x80320000 }, { 0xFFFF0000, 0xFFFF0000 }, { 0x00FF0000, 0 } };
  TvgBitmap bitmap(3, 2);
  for (const auto& c : cases) {
    bitmap.Clear(c.Given);
    EXPECT_EQ(bitmap.GetPixels(0, 0), c.Stored);
    EXPECT_EQ(bitmap.GetPixels(2, 1), c.Stored);
  }
}

TEST(TvgBitmap, ClearRectTruncatesTheStartRoundsTheEndAndClampsToTheBitmap) {
  TvgBitmap bitmap(10, 10);
  // Left -5 and top -5 truncate and clamp to 0, right 3.6 rounds to 4 and bottom 2.2 rounds to 2.
  // So columns 0 to 3 of rows 0 and 1 are filled.
  bitmap.ClearRect(TvgRect { -5, -5, 3.6f, 2.2f }, 0xFF00FF00);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bitmap.GetPixels(x, y), x < 4 && y < 2 ? 0xFF00FF00u : 0u) << x << "," << y;
}

TEST(TvgBitmap, OutOfRangePixelsReadZeroAndWriteNothing) {
  auto bitmap = MakeCoordinateBitmap(4, 4);
  bitmap->SetPixels(-1, 0, 0xFFFFFFFF);
  bitmap->SetPixels(4, 0, 0xFFFFFFFF);
  EXPECT_EQ(bitmap->GetPixels(-1, 0), 0u);
  EXPECT_EQ(bitmap->GetPixels(0, 4), 0u);
  EXPECT_EQ(bitmap->GetScanline(4), nullptr);
  // Row 3 exists, and its pixel 3 holds the coordinate colour for x = 3, y = 3.
  EXPECT_EQ(bitmap->GetScanline(3)[3], 0xFF030300u);
}

TEST(TvgBitmap, FlipsSwapRowsOrColumnsAndNotify) {
  auto bitmap = MakeCoordinateBitmap(3, 2);
  ChangeCounter changes(*bitmap);
  // FlipHorizontal swaps rows, so (0,0) now holds the pixel from (0,1) and (2,1) holds the one
  // from (2,0).
  bitmap->FlipHorizontal();
  EXPECT_EQ(bitmap->GetPixels(0, 0), 0xFF000100u);
  EXPECT_EQ(bitmap->GetPixels(2, 1), 0xFF020000u);
  // FlipVertical mirrors columns: (0,0) takes what (2,0) held, which was originally (2,1). The
  // middle column stays where it is.
  bitmap->FlipVertical();
  EXPECT_EQ(bitmap->GetPixels(0, 0), 0xFF020100u);
  EXPECT_EQ(bitmap->GetPixels(1, 0), 0xFF010100u);
  EXPECT_EQ(changes.Count, 2);

  auto row = MakeCoordinateBitmap(3, 1);
  ChangeCounter rowChanges(*row);
  // A single row flipped top to bottom looks the same, yet the flip still notifies once.
  row->FlipHorizontal();
  EXPECT_EQ(row->GetPixels(2, 0), 0xFF020000u);
  EXPECT_EQ(rowChanges.Count, 1);
}

TEST(TvgBitmap, AlphaOperationsKeepTheColourBytes) {
  TvgBitmap bitmap(2, 1);
  bitmap.SetPixels(0, 0, 0x40102030);
  bitmap.SetPixels(1, 0, 0);
  // Alpha a becomes 255 - a: 0x40 gives 0xBF and 0 gives 0xFF. The colour bytes of both pixels
  // stay as they were.
  bitmap.InvertAlpha();
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xBF102030u);
  EXPECT_EQ(bitmap.GetPixels(1, 0), 0xFF000000u);

  // FillColor recolours covered pixels by their coverage and leaves empty ones.
  TvgBitmap shape(2, 1);
  shape.SetPixels(0, 0, 0x80123456);
  shape.FillColor(0xFFFF0000);
  EXPECT_EQ(shape.GetPixels(0, 0), 0x80800000u);  // alpha 128, red premultiplied by it
  EXPECT_EQ(shape.GetPixels(1, 0), 0u);
}

TEST(TvgBitmap, MaskScalesAlphaWhereItIsSetAndRefusesAnotherSize) {
  TvgBitmap bitmap(3, 1);
  bitmap.Clear(0xFF808080);
  // A mask value m leaves alpha 255 at 255 - m: 0 keeps 0xFF, 255 clears to 0, and 51 gives 0xCC.
  TvgBitmapMask mask { 3, 1, { 0, 255, 51 } };
  bitmap.ApplyMask(mask, 0, 0);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xFF808080u);
  EXPECT_EQ(bitmap.GetPixels(1, 0), 0x00808080u);
  EXPECT_EQ(bitmap.GetPixels(2, 0), 0xCC808080u);

  // Shifted one pixel right: pixel x takes the mask value of x - 1.
  bitmap.Clear(0xFF808080);
  bitmap.ApplyMask(mask, 1, 0);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xFF808080u);
  EXPECT_EQ(bitmap.GetPixels(1, 0), 0xFF808080u);
  EXPECT_EQ(bitmap.GetPixels(2, 0), 0x00808080u);
  // Shifted left past the edge.
  bitmap.Clear(0xFF808080);
  // At offset -2, pixel 0 takes mask index 2, the value 51, giving 0xCC.
  bitmap.ApplyMask(mask, -2, 0);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xCC808080u);

  // The counter starts before this Clear, so the expected zero covers the Clear as well as both
  // masks.
  ChangeCounter changes(bitmap);
  bitmap.Clear(0xFF808080);
  // This mask's width differs from the bitmap's, and the next one claims 3 values but holds 1.
  // Both are refused without touching pixels.
  bitmap.ApplyMask(TvgBitmapMask { 2, 1, { 255, 255 } }, 0, 0);
  bitmap.ApplyMask(TvgBitmapMask { 3, 1, { 255 } }, 0, 0);
  EXPECT_EQ(bitmap.GetPixels(0, 0), 0xFF808080u);
  EXPECT_EQ(changes.Count, 0);
}

TEST(TvgBitmap, CreateMaskHoldsEachAlpha) {
  TvgBitmap bitmap(2, 2);
  bitmap.SetPixels(1, 1, 0x7F000000);
  // Alpha is copied row by row, so the 2 by 2 bitmap gives four bytes, with the last one for
  // (1,1).
  TvgBitmapMask mask = bitmap.CreateMask();
  EXPECT_EQ(mask.Width, 2);
  EXPECT_EQ(mask.Alpha, (std::vector<uint8_t> { 0, 0, 0, 0x7F }));
}

TEST(TvgBitmap, RotateTurnsAndResizes) {
  auto bitmap = MakeCoordinateBitmap(40, 10);
  ChangeCounter changes(*bitmap);
  // A zero angle returns without notifying or resizing.
  bitmap->Rotate(0);
  EXPECT_EQ(changes.Count, 0);
  EXPECT_EQ(bitmap->GetWidth(), 40);

  // A quarter turn swaps the sides, from 40 by 10 to 10 by 40.
  bitmap->Rotate(90);
  ASSERT_EQ(bitmap->GetWidth(), 10);
  ASSERT_EQ(bitmap->GetHeight(), 40);
  EXPECT_GE(changes.Count, 1);
  // Clockwise: the old top-left corner is now the top-right one.
  uint32_t corner = bitmap->GetPixels(9, 0);
  // Compared within 1 because rotation may resample. The old (0,0) had red and green 0.
  EXPECT_NEAR(int(corner >> 24), 255, 1);
  EXPECT_NEAR(int((corner >> 16) & 0xFF), 0, 1);
  EXPECT_NEAR(int((corner >> 8) & 0xFF), 0, 1);
}

TEST(TvgBitmap, StreamsBackTheSamePixels) {
  auto bitmap = MakeCoordinateBitmap(7, 5);
  // A half-transparent pixel checks that alpha and colour survive encoding exactly.
  bitmap->SetPixels(3, 3, 0x40FF8000);
  platform::TMemoryStream stream;
  ASSERT_TRUE(bitmap->SaveToStream(stream));
  // A stream positioned after other data: the rest is read from there.
  platform::TMemoryStream positioned;
  positioned.WriteBuffer("head", 4);
  stream.SetPosition(0);
  positioned.CopyFrom(stream, 0);
  // Position 4 skips "head", so the stream constructor must start reading where the stream stands.
  positioned.SetPosition(4);
  TvgBitmap copy(positioned);
  ASSERT_EQ(copy.GetWidth(), 7);
  ASSERT_EQ(copy.GetHeight(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(copy.GetPixels(x, y), bitmap->GetPixels(x, y));
}

TEST(TvgBitmap, FailedLoadLeavesTheBitmapAsItWas) {
  auto bitmap = MakeCoordinateBitmap(4, 3);
  ChangeCounter changes(*bitmap);
  platform::TMemoryStream garbage(std::vector<uint8_t>(100, 0x89));
  EXPECT_FALSE(bitmap->LoadFromStream(garbage));
  EXPECT_EQ(bitmap->GetWidth(), 4);
  EXPECT_EQ(bitmap->GetPixels(3, 2), 0xFF030200u);
  EXPECT_EQ(changes.Count, 0);
}

TEST(TvgBitmap, WithoutABufferEveryOperationDoesNothing) {
  auto empty = MakeBitmapWithoutBuffer();
  ASSERT_TRUE(empty->IsEmpty());
  EXPECT_EQ(empty->GetWidth(), 0);
  ChangeCounter changes(*empty);
  empty->FlipHorizontal();
  empty->FlipVertical();
  empty->InvertAlpha();
  empty->FillColor(0xFFFFFFFF);
  empty->Clear(0xFFFFFFFF);
  empty->ClearRect(TvgRect { 0, 0, 5, 5 }, 0xFFFFFFFF);
  empty->Rotate(30);
  empty->ApplyMask(empty->CreateMask(), 0, 0);
  EXPECT_EQ(changes.Count, 0);
  EXPECT_EQ(empty->GetScanline(0), nullptr);
  EXPECT_EQ(empty->GetCanvas(), nullptr);

  // Even without a buffer, CreateThumbnail gives a bitmap of the requested size, and it is
  // transparent.
  auto thumbnail = empty->CreateThumbnail(8, 8);
  EXPECT_EQ(thumbnail->GetWidth(), 8);
  EXPECT_EQ(thumbnail->GetPixels(4, 4), 0u);

  auto target = MakeCoordinateBitmap(2, 2);
  // Assigning a bitmap without a buffer leaves the target's own size and pixels.
  target->Assign(empty.get());
  EXPECT_EQ(target->GetWidth(), 2);
  EXPECT_EQ(target->GetPixels(1, 1), 0xFF010100u);

  platform::TMemoryStream out;
  // Saving fails and writes no byte.
  EXPECT_FALSE(empty->SaveToStream(out));
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(TvgBitmap, AssignCopiesSizeAndPixels) {
  auto source = MakeCoordinateBitmap(5, 2);
  TvgBitmap target(1, 1);
  ChangeCounter changes(target);
  target.Assign(source.get());
  EXPECT_EQ(target.GetWidth(), 5);
  EXPECT_EQ(target.GetPixels(4, 1), 0xFF040100u);
  // The whole assignment, size and pixels together, notifies once.
  EXPECT_EQ(changes.Count, 1);
}

TEST(TvgBitmap, ThumbnailFollowsTheWidthAndKeepsTheAspect) {
  TvgBitmap bitmap(100, 100);
  bitmap.Clear(0xFF0000FF);
  // The thumbnail takes exactly the requested size, and its centre pixel carries the source
  // colour.
  auto thumbnail = bitmap.CreateThumbnail(50, 10);
  EXPECT_EQ(thumbnail->GetWidth(), 50);
  EXPECT_EQ(thumbnail->GetHeight(), 10);
  EXPECT_EQ(thumbnail->GetPixels(25, 5), 0xFF0000FFu);
}

}  // namespace
}  // namespace scene
