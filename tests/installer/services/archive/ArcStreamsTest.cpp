// The split stream over volumes held in memory.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "installer/services/archive/ArcByteSource.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcStreams.h"
#include "installer/services/archive/ArcVolumes.h"
#include "tests/support/TempFolder.h"

namespace installer::archive {
namespace {

using platform::TMemoryStream;

// Fills the buffer with consecutive byte values that wrap at 256, so a byte read back tells its
// offset modulo 256. For example, Counting(3, 254) gives 254, 255, 0.
std::vector<uint8_t> Counting(size_t size, uint8_t first = 0) {
  std::vector<uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// A split stream over memory volumes of the given sizes, each with its limit.
struct TMemoryVolumes {
  // Each volume continues the count where the one before it ended, so the volumes joined together
  // read as one Counting run. next is a uint8_t and wraps the same way. Both callbacks hold this,
  // so they read the members of the object as it was built.
  TMemoryVolumes(std::vector<size_t> sizes, std::vector<int64_t> volumeLimits) : limits(std::move(volumeLimits)) {
    uint8_t next = 0;
    for (size_t size : sizes) {
      volumes.push_back(std::make_unique<TMemoryStream>(Counting(size, next)));
      next = uint8_t(next + size);
    }
    // An index past the last volume gets nullptr, which the split stream treats as having no
    // further volume.
    stream.SetVolumeSource([this](int32_t index) -> platform::TStream* {
      return size_t(index) < volumes.size() ? volumes[size_t(index)].get() : nullptr;
    });
    // An index with no listed limit gets 0. The tests use 0 for a volume with no limit, such as a
    // sole volume or the last one.
    stream.SetVolumeLimitSource(
        [this](int32_t index) { return size_t(index) < limits.size() ? limits[size_t(index)] : 0; });
  }

  std::vector<std::unique_ptr<TMemoryStream>> volumes;
  std::vector<int64_t> limits;
  TArcDynamicSplitStream stream;
};

// The buffer is filled with 0xEE first, so bytes that Read did not set would show. It is then
// trimmed to the count that Read reports.
std::vector<uint8_t> ReadSome(platform::TStream& stream, int64_t count) {
  std::vector<uint8_t> bytes(size_t(count), 0xEE);
  bytes.resize(size_t(stream.Read(bytes.data(), count)));
  return bytes;
}

// With no limits, the single volume's own size decides GetSize. A read from offset 400 stops at
// the end, giving 1000 - 400 = 600 bytes, and the first of them is 400 mod 256 = 144.
TEST(ArcSplitStream, OneVolumeWithoutLimitReadsLikeTheVolume) {
  TMemoryVolumes one({ 1000 }, {});
  EXPECT_EQ(one.stream.GetSize(), 1000);
  EXPECT_EQ(one.stream.Seek64(400, 0), 400);
  const auto bytes = ReadSome(one.stream, 1000);
  ASSERT_EQ(bytes.size(), 600u);
  EXPECT_EQ(bytes.front(), uint8_t(400 % 256));
  EXPECT_EQ(one.stream.GetPosition(), 1000);
}

// A seek whose target would fall below 0 is ignored, and the unchanged position is returned. This
// holds both from the start (origin 0) and from the current position (origin 1, where 120 - 200 =
// -80).
TEST(ArcSplitStream, ASeekBeforeTheStartLeavesThePosition) {
  TMemoryVolumes two({ 100, 100 }, { 100, 100 });
  EXPECT_EQ(two.stream.Seek64(50, 0), 50);
  EXPECT_EQ(two.stream.Seek64(-10, 0), 50);
  EXPECT_EQ(two.stream.Seek64(120, 0), 120);
  EXPECT_EQ(two.stream.Seek64(-200, 1), 120);
  EXPECT_EQ(two.stream.CurrentVolumeIndex(), 1);
  EXPECT_EQ(two.stream.PositionInVolume(), 20);
}

// With limits of 100, offset 150 lands 50 bytes into volume 1. From there, -120 gives 30, back in
// volume 0. A seek to 500 is clamped to the 200 bytes that exist, and origin 2 counts back from
// that end.
TEST(ArcSplitStream, SeeksCrossVolumesAtTheirLimits) {
  TMemoryVolumes two({ 100, 100 }, { 100, 100 });
  EXPECT_EQ(two.stream.Seek64(150, 0), 150);
  EXPECT_EQ(two.stream.CurrentVolumeIndex(), 1);
  EXPECT_EQ(two.stream.PositionInVolume(), 50);
  // Back into the first volume, and past the end of the last one.
  EXPECT_EQ(two.stream.Seek64(-120, 1), 30);
  EXPECT_EQ(two.stream.CurrentVolumeIndex(), 0);
  EXPECT_EQ(two.stream.PositionInVolume(), 30);
  EXPECT_EQ(two.stream.Seek64(500, 0), 200);
  EXPECT_EQ(two.stream.Seek64(-1, 2), 199);
}

// Volumes of 70, 50 and 90 bytes join into 210. The offsets probe both sides of each join (70 and
// 120) and the end itself. A read running past 210 stops there: for example, offset 200 with count
// 13 gives 10 bytes.
TEST(ArcSplitStream, EveryOffsetReadsTheJoinedBytes) {
  TMemoryVolumes three({ 70, 50, 90 }, { 70, 50, 0 });
  const std::vector<uint8_t> joined = Counting(210);
  ASSERT_EQ(three.stream.GetSize(), 210);
  for (int64_t offset : { 0, 1, 69, 70, 71, 119, 120, 200, 209, 210, 5 }) {
    for (int64_t count : { 1, 13, 60, 300 }) {
      ASSERT_EQ(three.stream.Seek64(offset, 0), offset);
      const auto bytes = ReadSome(three.stream, count);
      const auto end = std::min<int64_t>(offset + count, 210);
      EXPECT_EQ(bytes, std::vector<uint8_t>(joined.begin() + offset, joined.begin() + end))
          << "offset " << offset << " count " << count;
      EXPECT_EQ(three.stream.GetPosition(), end);
    }
  }
}

// A volume that stops giving bytes part way, as a file does on a read error.
class TFailingVolume final : public platform::TStream {
 public:
  // Gives at most the first 30 of its 100 bytes and then 0 per read, while GetSize still says 100.
  // The split stream therefore sees a short read inside the volume's size.
  int64_t Read(void* buffer, int64_t count) override {
    return m_inner.Read(buffer, std::min<int64_t>(count, 30 - m_inner.GetPosition()));
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override { return m_inner.Seek(offset, origin); }
  int64_t GetSize() override { return m_inner.GetSize(); }
  void SetSize(int64_t) override {}

 private:
  TMemoryStream m_inner { Counting(100) };
};

// The read stops at the 30 bytes the first volume gave, instead of joining them to bytes from
// volume 1 with a gap between. The position stays in volume 0.
TEST(ArcSplitStream, AVolumeThatFailsEndsTheReadInsteadOfSkippingAhead) {
  TFailingVolume failing;
  TMemoryStream second(Counting(100, 100));
  TArcDynamicSplitStream stream;
  stream.SetVolumeSource([&](int32_t index) -> platform::TStream* {
    return index == 0 ? static_cast<platform::TStream*>(&failing) : index == 1 ? &second : nullptr;
  });
  EXPECT_EQ(ReadSome(stream, 150), Counting(30));
  EXPECT_EQ(stream.CurrentVolumeIndex(), 0);
}

// Volume 0 has reached its limit and volume 1 does not exist, so the read ends at 100 bytes and a
// seek to 250 is clamped to 100.
TEST(ArcSplitStream, AMissingVolumeEndsReadsAndSeeksEarly) {
  TMemoryVolumes one({ 100 }, { 100 });
  EXPECT_EQ(ReadSome(one.stream, 150).size(), 100u);
  EXPECT_EQ(one.stream.Seek64(250, 0), 100);
}

// For an unknown origin, Seek64 throws EArcStreamError while Seek32 returns -1. Seek32 from the
// end still works: 100 - 5 = 95.
TEST(ArcSplitStream, OriginsOutsideTheThreeAreRefused) {
  TMemoryVolumes one({ 100 }, {});
  try {
    one.stream.Seek64(0, 3);
    ADD_FAILURE() << "seek with origin 3";
  } catch (const EArcStreamError& error) {
    EXPECT_STREQ(error.what(), "Error seeking stream");
  }
  EXPECT_EQ(one.stream.Seek32(10, 7), -1);
  EXPECT_EQ(one.stream.Seek32(-5, 2), 95);
}

// 3 << 30 = 3221225472 is above the largest signed 32-bit value. Seek32 from the end therefore
// returns -1, while Seek64 returns the full size.
TEST(ArcSplitStream, AThirtyTwoBitSeekAnswersMinusOneBeyondItsRange) {
  // A volume that says it is 3 GiB long, without holding the bytes.
  class THugeVolume final : public platform::TStream {
   public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, platform::SeekOrigin) override { return offset; }
    int64_t GetSize() override { return int64_t(3) << 30; }
    void SetSize(int64_t) override {}
  } huge;
  TArcDynamicSplitStream stream;
  stream.SetVolumeSource([&](int32_t index) -> platform::TStream* { return index == 0 ? &huge : nullptr; });
  EXPECT_EQ(stream.Seek32(0, 2), -1);
  EXPECT_EQ(stream.Seek64(0, 2), int64_t(3) << 30);
}

// The 100 bytes fill volumes 0 and 1 to their limit of 40 each, and the remaining 20 go into the
// unlimited last volume. SetSize64(50) keeps 40 bytes in volume 0 and cuts volume 1 to 10. It
// leaves volume 2 at 20 and the position at 100.
TEST(ArcSplitStream, WritesAndSizesSpreadOverTheLimits) {
  TMemoryVolumes three({ 0, 0, 0 }, { 40, 40, 0 });
  const auto data = Counting(100);
  EXPECT_EQ(three.stream.Write(data.data(), 100), 100);
  EXPECT_EQ(three.volumes[0]->Bytes(), Counting(40));
  EXPECT_EQ(three.volumes[1]->Bytes(), Counting(40, 40));
  EXPECT_EQ(three.volumes[2]->Bytes(), Counting(20, 80));
  three.stream.SetSize64(50);
  EXPECT_EQ(three.volumes[0]->GetSize(), 40);
  EXPECT_EQ(three.volumes[1]->GetSize(), 10);
  EXPECT_EQ(three.volumes[2]->GetSize(), 20);
  EXPECT_EQ(three.stream.GetPosition(), 100);
}

// CopyToStream moves all 128 bytes in blocks of 10, the last of which is short. CopyFromFile
// spreads 25 bytes as 20 up to the first limit and 5 into the next volume. A block size of 0 is
// rejected.
TEST(ArcSplitStream, CopiesRunInBlocksUntilAShortOne) {
  TMemoryVolumes two({ 64, 64 }, { 64, 64 });
  TMemoryStream copy;
  EXPECT_EQ(two.stream.CopyToStream(copy, 10), 128);
  EXPECT_EQ(copy.Bytes(), Counting(128));

  testing_support::TempFolder work;
  const auto file = work.WriteFile("in.bin", std::string(25, 'z'));
  TMemoryVolumes target({ 0, 0 }, { 20, 0 });
  EXPECT_EQ(target.stream.CopyFromFile(file, 8), 25);
  EXPECT_EQ(target.volumes[0]->GetSize(), 20);
  EXPECT_EQ(target.volumes[1]->GetSize(), 5);
  EXPECT_THROW(target.stream.CopyToStream(copy, 0), EArcStreamError);
}

// A single volume whose last field is true is read through a source other than
// TArcLockedStreamSource. Two volumes, or a volume marked false, go through the locked source.
TEST(ArcVolumes, OneVolumeIsReadWithoutTheSplitStream) {
  testing_support::TempFolder work;
  const auto first = work.WriteFile("a.7z.001", "abcdef");
  const auto second = work.WriteFile("a.7z.002", "ghij");
  auto open = [](const std::filesystem::path& file) -> std::shared_ptr<platform::TStream> {
    return std::make_shared<platform::TFileStream>(file, platform::FileMode::OpenRead);
  };
  const auto single = MakeVolumeSource({ { open(first), first, 0, true } });
  EXPECT_EQ(dynamic_cast<const TArcLockedStreamSource*>(single.get()), nullptr);
  EXPECT_EQ(single->Size(), 6u);

  const auto both = MakeVolumeSource({ { open(first), first, 0, true }, { open(second), second, 0, true } });
  // A stream handed over by someone else is read as a stream, under a lock.
  const auto handed = MakeVolumeSource({ { open(second), first, 0, false } });
  ASSERT_NE(dynamic_cast<const TArcLockedStreamSource*>(handed.get()), nullptr);
  EXPECT_EQ(handed->Size(), 4u);
  ASSERT_NE(dynamic_cast<const TArcLockedStreamSource*>(both.get()), nullptr);
  EXPECT_EQ(both->Size(), 10u);
  char text[8] {};
  // Offset 4 of the 10 joined bytes crosses the join at 6, so the read takes two bytes from each
  // file. Offset 10 is the end and reads nothing.
  EXPECT_EQ(both->ReadAt(4, text, 4), 4u);
  EXPECT_EQ(std::string(text), "efgh");
  EXPECT_EQ(both->ReadAt(10, text, 4), 0u);
}

// A name counts as the first volume only if it ends in .001 after a non-empty stem. The number
// changes only in the last extension and grows past three digits. A %d in the stem is kept as
// plain text.
TEST(ArcVolumes, NumberedNamesFollowTheFirstVolume) {
  EXPECT_TRUE(IsFirstNumberedVolume("/x/a.7z.001"));
  EXPECT_FALSE(IsFirstNumberedVolume("/x/a.7z"));
  EXPECT_FALSE(IsFirstNumberedVolume("/x/.001"));
  EXPECT_EQ(NumberedVolumeName("/x/a%d.7z.001", 1), "/x/a%d.7z.002");
  EXPECT_EQ(NumberedVolumeName("/x/a.7z.001", 999), "/x/a.7z.1000");
}

}  // namespace
}  // namespace installer::archive
