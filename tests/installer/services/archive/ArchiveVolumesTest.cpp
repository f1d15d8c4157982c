// Archives split into volumes by the 7z tool ("-v"), unpacked through the bridge
// from their first volume.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "ArchiveFixtures.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {
namespace {

using namespace archive_fixtures;

const std::string kPassword = "volume-pw";

const TFileSet& SplitFiles() {
  // The set is built once and shared by every case. The 150000 and 40000 noise bytes make the
  // packed data span several 50 KiB volumes.
  static const TFileSet files { { "a.bin", NoiseBytes(150000, 1) },
                                { "dir/b.txt", "between the noise" },
                                { "c.bin", NoiseBytes(40000, 2) },
                                { "empty/", "" } };
  return files;
}

struct SplitCase {
  const char* label;
  std::vector<std::string> flags;
  // The number of ".NNN" volumes the case expects 7z to make.
  size_t volumes;
};

TEST(ArchiveVolumes, ASplitArchiveUnpacksFromItsFirstVolume) {
  const SplitCase cases[] {
    { "encrypted names, solid", { "-mhe=on", "-v50k" }, 4 },
    { "data only, not solid", { "-mhe=off", "-ms=off", "-v50k" }, 4 },
    { "one volume only", { "-mhe=on", "-v10m" }, 1 },
  };
  for (const SplitCase& test : cases) {
    TTemporaryFolder work;
    const auto archiveFile = MakeArchive(work.Path(), "a.7z", SplitFiles(), kPassword, test.flags);
    const auto volumes = VolumesOf(archiveFile);
    ASSERT_EQ(volumes.size(), test.volumes) << test.label;
    TArc7zDecompressArchive archive(volumes.front());
    archive.SetPasswordText(platform::Utf8ToUtf16(kPassword));
    archive.ReadEntryList();
    archive.ExtractEverything(work.Path() / "out", true);
    // The output is compared with the source folder read the same way, because ReadTree also lists
    // "dir/" while SplitFiles has no such key.
    EXPECT_TRUE(ReadTree(work.Path() / "out") == ReadTree(work.Path() / "a.7z.src")) << test.label;
  }
}

struct DamageCase {
  const char* label;
  std::function<void(const std::vector<std::filesystem::path>&)> damage;
};

TEST(ArchiveVolumes, AMissingOrShortVolumeFailsAndLeavesTheDestination) {
  const DamageCase cases[] {
    { "second volume missing", [](const auto& volumes) { std::filesystem::remove(volumes[1]); } },
    { "last volume missing", [](const auto& volumes) { std::filesystem::remove(volumes.back()); } },
    { "second volume cut short",
      [](const auto& volumes) {
        // The second volume is cut to half its size, so its data ends early.
        std::filesystem::resize_file(volumes[1], std::filesystem::file_size(volumes[1]) / 2);
      } },
  };
  for (const DamageCase& test : cases) {
    TTemporaryFolder work;
    const auto archiveFile = MakeArchive(work.Path(), "a.7z", SplitFiles(), kPassword, { "-mhe=on", "-v64k" });
    const auto volumes = VolumesOf(archiveFile);
    test.damage(volumes);
    // A user's file in the destination that every failure must leave as it is.
    WriteFiles(work.Path() / "out", { { "a.bin", "the user's own" } });
    // Construction is inside the try as well. Any EArcError passes except one of the Misuse
    // category.
    try {
      TArc7zDecompressArchive archive(volumes.front());
      archive.SetPasswordText(platform::Utf8ToUtf16(kPassword));
      archive.ReadEntryList();
      archive.ExtractEverything(work.Path() / "out", true);
      ADD_FAILURE() << test.label << ": extracted";
    } catch (const EArcError& error) {
      EXPECT_NE(error.Category(), EArcErrorCategory::Misuse) << test.label << ": " << error.what();
    }
    // The destination must hold exactly the user's file: nothing new and no change to a.bin.
    EXPECT_EQ(ReadTree(work.Path() / "out"), (TFileSet { { "a.bin", "the user's own" } })) << test.label;
  }
}

TEST(ArchiveVolumes, VolumeHandlersAreAskedOnTheCallersThreadBeforeTheArchiveOpens) {
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", SplitFiles(), kPassword, { "-mhe=on", "-v50k" });
  const auto volumes = VolumesOf(archiveFile);
  // The 50 KiB volumes give four pieces, the same count as the first split case.
  ASSERT_EQ(volumes.size(), 4u);
  // Only the first volume stays on disk; the handler hands over the others.
  std::vector<std::string> contents;
  for (const auto& volume : volumes) contents.push_back(ReadFile(volume));
  // Only ".001" stays on disk. Volumes 1 to 3 can then come only from the handler, as memory
  // streams.
  for (size_t i = 1; i < volumes.size(); ++i) std::filesystem::remove(volumes[i]);

  const auto caller = std::this_thread::get_id();
  std::vector<int32_t> asked;
  std::vector<int32_t> sizesAsked;
  bool offThread = false;
  TArc7zDecompressArchive archive(volumes.front());
  archive.SetPasswordText(platform::Utf8ToUtf16(kPassword));
  archive.SetVolumeQueryHandler(
      [&](int32_t index, std::filesystem::path& fileName, std::shared_ptr<platform::TStream>& stream) {
        asked.push_back(index);
        offThread |= std::this_thread::get_id() != caller;
        // Index 0 is left to the file on disk. Index 4 is past the last volume and gets no stream,
        // which ends the set.
        if (index > 0 && size_t(index) < contents.size()) {
          EXPECT_EQ(fileName, volumes[size_t(index)]);
          const std::string& bytes = contents[size_t(index)];
          stream = std::make_shared<platform::TMemoryStream>(bytes.data(), bytes.size());
        }
      });
  archive.SetVolumeSizeQueryHandler([&](int32_t index, int64_t& limit) {
    sizesAsked.push_back(index);
    offThread |= std::this_thread::get_id() != caller;
    // The limit is expected to arrive as 0 before the handler changes it.
    EXPECT_EQ(limit, 0);
  });
  archive.ReadEntryList();
  // Volumes 0 to 4 are asked, 4 being the one that is not there, and sizes only for the four that
  // exist.
  EXPECT_EQ(asked, (std::vector<int32_t> { 0, 1, 2, 3, 4 }));
  EXPECT_EQ(sizesAsked, (std::vector<int32_t> { 0, 1, 2, 3 }));
  archive.ExtractEverything(work.Path() / "out", true);
  // Extraction asks for no more volumes: all of them were gathered while the archive opened.
  EXPECT_EQ(asked.size(), 5u);
  EXPECT_FALSE(offThread);
  EXPECT_TRUE(ReadTree(work.Path() / "out") == ReadTree(work.Path() / "a.7z.src"));
}

}  // namespace
}  // namespace installer::archive
