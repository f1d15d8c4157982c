/*
 * Tests TvgImageList: adding pictures fitted into the list's size, writing and reading the binary
 * "Images" property, refusing malformed property bytes, and declaring the property only when the
 * list holds images. Solid and PngOf build single-colour bitmaps and their encoded bytes. PutInt32
 * and ImagesBlob assemble property blobs by hand, so ReadImages can be fed counts and sizes that
 * disagree with the bytes that follow. Each test registers the scene test classes first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/core/TFiler.h"
#include "scene/drawing/TvgImageList.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene {
namespace {

// Returns an owned bitmap of the given size cleared to one colour. Callers pass .get() to Add, so
// the bitmap is destroyed at the end of that statement, and later reads through GetBitmap only see
// what the list kept.
std::unique_ptr<TvgBitmap> Solid(int width, int height, TvgColor color) {
  auto bitmap = std::make_unique<TvgBitmap>(width, height);
  bitmap->Clear(color);
  return bitmap;
}

// Encodes a solid bitmap with SaveToStream and takes the bytes out of the memory stream, giving
// one image record's data for the blobs.
std::vector<uint8_t> PngOf(int width, int height, TvgColor color) {
  platform::TMemoryStream stream;
  Solid(width, height, color)->SaveToStream(stream);
  return stream.TakeBytes();
}

// Appends least significant byte first, so 0x01020304 becomes 04 03 02 01. Casting to unsigned
// first keeps the shifts defined for negative values, so -5 becomes FB FF FF FF.
void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  const uint32_t v = uint32_t(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(v >> shift));
}

// An "Images" property: the count, then each image's size and bytes.
std::vector<uint8_t> ImagesBlob(int32_t count, const std::vector<std::vector<uint8_t>>& images) {
  std::vector<uint8_t> blob;
  // The count is written as given, not taken from images.size(), so a blob may claim more or fewer
  // images than it holds.
  PutInt32(blob, count);
  for (const auto& image : images) {
    PutInt32(blob, int32_t(image.size()));
    blob.insert(blob.end(), image.begin(), image.end());
  }
  return blob;
}

struct ImageListTest : ::testing::Test {
  void SetUp() override { testing::RegisterSceneTestClasses(); }
};

// The list made with a null owner has 32 by 32 cells. The 64 by 32 picture is halved to keep its
// aspect, becoming 32 by 16 and centred vertically at (32 - 16) / 2 = 8. The 16 by 16 picture
// keeps its size, centred at (32 - 16) / 2 = 8 on both axes.
TEST_F(ImageListTest, AddFitsEachPictureIntoTheListsSizeWithoutEnlargingIt) {
  TvgImageList list(nullptr);
  EXPECT_EQ(list.Add(Solid(64, 32, 0xFFFF0000).get()), 0);
  EXPECT_EQ(list.Add(Solid(16, 16, 0xFF0000FF).get()), 1);
  TvgBitmap* wide = list.GetBitmap(0);
  ASSERT_EQ(wide->GetWidth(), 32);
  ASSERT_EQ(wide->GetHeight(), 32);
  EXPECT_EQ(wide->GetPixels(16, 4) >> 24, 0u);      // above the picture
  EXPECT_EQ(wide->GetPixels(16, 16), 0xFFFF0000u);  // rows 8 to 24
  EXPECT_EQ(wide->GetPixels(16, 27) >> 24, 0u);
  TvgBitmap* small = list.GetBitmap(1);
  EXPECT_EQ(small->GetPixels(16, 16), 0xFF0000FFu);
  EXPECT_EQ(small->GetPixels(4, 16) >> 24, 0u);  // (8, 8)-(24, 24) only
  // Indexes outside 0 to Count - 1 give null rather than throwing.
  EXPECT_EQ(list.GetBitmap(-1), nullptr);
  EXPECT_EQ(list.GetBitmap(2), nullptr);
}

TEST_F(ImageListTest, TheImagesPropertyRoundTripsAndReadingAppends) {
  TvgImageList list(nullptr);
  list.Add(Solid(32, 32, 0xFF00FF00).get());
  list.Add(Solid(8, 8, 0xFF0000FF).get());
  platform::TMemoryStream written;
  list.WriteImages(written);
  // The written size is the 4-byte count, plus a 4-byte size for each of the 2 images, plus each
  // image's encoding, measured by encoding each stored bitmap again.
  EXPECT_EQ(
      written.GetSize(), int64_t(4 + 2 * 4) + [&] {
        int64_t data = 0;
        for (int i = 0; i < 2; ++i) {
          platform::TMemoryStream png;
          list.GetBitmap(i)->SaveToStream(png);
          data += png.GetSize();
        }
        return data;
      }());
  TvgImageList copy(nullptr);
  copy.Add(Solid(32, 32, 0xFFFF0000).get());
  // Reading starts at the stream's current position, which after writing is at the end.
  written.SetPosition(0);
  copy.ReadImages(written);
  // Reading appends: the one image already in copy plus the two read gives 3.
  ASSERT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetBitmap(0)->GetPixels(0, 0), 0xFFFF0000u);  // the old one stays in front
  EXPECT_EQ(copy.GetBitmap(1)->GetPixels(0, 0), 0xFF00FF00u);
}

TEST_F(ImageListTest, HostileImagesPropertiesAreRefusedAndLeaveTheListAsItWas) {
  const std::vector<uint8_t> png = PngOf(4, 4, 0xFF102030);
  // The first half of a valid encoding, so the record's size matches its bytes but the bytes
  // cannot be decoded.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
  std::vector<uint8_t> notAnImage(64, 0x41);
  // A count of 1 with no image, followed by a size of 1 << 30 that no remaining bytes can satisfy.
  std::vector<uint8_t> sizeTooBig = ImagesBlob(1, {});
  PutInt32(sizeTooBig, 1 << 30);
  std::vector<uint8_t> negativeSize = ImagesBlob(1, {});
  PutInt32(negativeSize, -5);
  // A good image followed by a second whose declared size reaches into nothing.
  std::vector<uint8_t> secondShort = ImagesBlob(2, { png });
  // A declared size of 100 with no bytes after it.
  PutInt32(secondShort, 100);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Blob;
  } cases[] = {
    { "no count", {} },
    { "negative count", ImagesBlob(-1, {}) },
    { "count beyond the bytes", ImagesBlob(0x7FFFFFFF, {}) },
    { "size beyond the bytes", sizeTooBig },
    { "negative size", negativeSize },
    { "truncated image", ImagesBlob(1, { truncated }) },
    { "bytes that are no image", ImagesBlob(1, { notAnImage }) },
    { "second image short", secondShort },
  };
  // Each list starts with one image. Every blob must throw EComponentStreamError and leave exactly
  // that image, so even the good first image of "second image short" must not remain.
  for (const TCase& c : cases) {
    TvgImageList list(nullptr);
    list.Add(Solid(32, 32, 0xFFFF0000).get());
    platform::TMemoryStream stream(c.Blob);
    EXPECT_THROW(list.ReadImages(stream), EComponentStreamError) << c.Name;
    EXPECT_EQ(list.GetCount(), 1) << c.Name;
  }
  // The decoder reads exactly its record: trailing bytes of the next record stay unread.
  std::vector<uint8_t> padded = ImagesBlob(1, { png });
  padded.push_back(0xEE);
  platform::TMemoryStream stream(padded);
  TvgImageList list(nullptr);
  list.ReadImages(stream);
  EXPECT_EQ(list.GetCount(), 1);
  // The position stops one byte short of the end, on the 0xEE pad.
  EXPECT_EQ(stream.GetPosition(), int64_t(padded.size() - 1));
}

// Notes which binary properties a class declares and whether it has data for them.
class TPropertyRecorder : public TFiler {
 public:
  // Plain properties are ignored; only binary ones are recorded.
  void DefineProperty(std::u16string_view, const TReaderProc&, const TWriterProc&, bool) override {}
  void DefineBinaryProperty(std::u16string_view name, const TStreamProc&, const TStreamProc&, bool hasData) override {
    if (name == u"Images") ImagesHasData = hasData;
  }
  // -1 means Images was never declared; otherwise it holds hasData as 0 or 1, so "declared without
  // data" can be told from "not declared".
  int ImagesHasData { -1 };
};

// The same list is asked twice, before and after one Add, each time with a fresh recorder.
TEST_F(ImageListTest, OnlyAListWithImagesWritesTheImagesProperty) {
  TvgImageList list(nullptr);
  TPropertyRecorder empty;
  list.DefineProperties(empty);
  EXPECT_EQ(empty.ImagesHasData, 0);
  list.Add(Solid(4, 4, 0xFF000000).get());
  TPropertyRecorder holding;
  list.DefineProperties(holding);
  EXPECT_EQ(holding.ImagesHasData, 1);
}

}  // namespace
}  // namespace scene
