// A multithreaded extraction: the library reads the archive on its own worker
// threads. Also run under ThreadSanitizer by the test script.

#include <gtest/gtest.h>

#include <thread>

#include "ArchiveFixtures.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {
namespace {

using namespace archive_fixtures;

// Text that packs well but not trivially, so the packed stream has many blocks.
std::string GeneratedText(size_t size, uint32_t seed) {
  // The eight words are picked by (seed >> 16) % 8, and one of them is a newline.
  static const char* const kWords[] { "tile ", "oak ", "marble ", "kitchen ", "wall ", "floor ", "glaze ", "\n" };
  std::string text;
  text.reserve(size + 16);
  while (text.size() < size) {
    // A 32-bit linear congruential step, with the wrap done by unsigned overflow.
    seed = seed * 1664525u + 1013904223u;
    text += kWords[(seed >> 16) % 8];
    // About one step in 16 appends a number, so the text does not simply repeat.
    if ((seed >> 8) % 16 == 0) text += std::to_string(seed % 100000);
  }
  // The extra 16 reserved bytes cover the overshoot of the last step, a word of at most 8 chars
  // plus at most 5 digits, before it is cut to the exact size.
  text.resize(size);
  return text;
}

TEST(ArchiveThreads, MultithreadedExtractionReadsOnWorkerThreads) {
  TTemporaryFolder work;
  const TFileSet files { { "big1.txt", GeneratedText(6 << 20, 1) },
                         { "big2.txt", GeneratedText(6 << 20, 2) },
                         { "small.txt", "small" } };
  const auto archiveFile =
      MakeArchive(work.Path(), "mt.7z", files, "pw", { "-mhe=on", "-m0=lzma2:d=1m:c=1m", "-mmt=4" });
  TArc7zDecompressArchive archive(archiveFile);
  archive.SetPasswordText(u"pw");
  int64_t lastProgress = 0;
  bool progressOffThread = false;
  const auto caller = std::this_thread::get_id();
  archive.SetProgressHandler([&](int64_t value, int64_t) {
    lastProgress = value;
    progressOffThread |= std::this_thread::get_id() != caller;
  });
  archive.ReadEntryList();
  archive.ExtractEverything(work.Path() / "out", true);
  EXPECT_TRUE(archive.InStreamCalledFromOtherThreads());
  // Progress reaches the caller's thread only, and all of it.
  EXPECT_FALSE(progressOffThread);
  // 6 MiB + 6 MiB + 5 bytes = 12582917. The last progress report is expected to cover every byte.
  EXPECT_EQ(lastProgress, int64_t(12 << 20) + 5);
  EXPECT_EQ(ReadTree(work.Path() / "out"), files);
}

TEST(ArchiveThreads, HandlersRunOnTheCallersThreadWhereverTheLibraryCallsBack) {
  // A first entry that ends on a chunk boundary: the library offers the next
  // entry from one of its decoding threads.
  TTemporaryFolder work;
  // The 3 MiB of noise with c=1m ends exactly at the end of the third chunk. b.txt and c.txt are
  // one byte each.
  const TFileSet files { { "a.bin", NoiseBytes(3 << 20, 7) }, { "b.txt", "b" }, { "c.txt", "c" } };
  const auto archiveFile = MakeArchive(work.Path(), "aligned.7z", files, "pw", { "-mhe=on", "-m0=lzma2:d=1m:c=1m" });
  // The first pass accepts every entry; the second refuses only b.txt.
  for (const bool refuseB : { false, true }) {
    const auto out = work.Path() / (refuseB ? "refused" : "all");
    TArc7zDecompressArchive archive(archiveFile);
    archive.SetPasswordText(u"pw");
    const auto caller = std::this_thread::get_id();
    bool offThread = false;
    std::vector<int32_t> offered;
    int64_t lastProgress = 0;
    archive.SetEntryExtractHandler([&](int32_t index) {
      offThread |= std::this_thread::get_id() != caller;
      offered.push_back(index);
      return !(refuseB && archive.EntryAt(index).StoredPath() == u"b.txt");
    });
    archive.SetProgressHandler([&](int64_t value, int64_t) {
      offThread |= std::this_thread::get_id() != caller;
      lastProgress = value;
    });
    archive.SetRatioHandler([&](int64_t, int64_t) { offThread |= std::this_thread::get_id() != caller; });
    try {
      archive.ExtractEverything(out, true);
      EXPECT_FALSE(refuseB);
    } catch (const EArcError& error) {
      EXPECT_TRUE(refuseB) << error.what();
      // The refusal is expected to surface only after the run ends, as an EArcError with code
      // kOutcomeRefused. c.txt is still offered, and progress still counts 3 MiB + 2 in both
      // passes.
      EXPECT_EQ(error.Code(), kOutcomeRefused);
    }
    EXPECT_TRUE(archive.EntryOfferedFromOtherThreads()) << refuseB;
    EXPECT_FALSE(offThread) << refuseB;
    EXPECT_EQ(offered, (std::vector<int32_t> { 0, 1, 2 })) << refuseB;
    EXPECT_EQ(lastProgress, (3 << 20) + 2) << refuseB;
    TFileSet expected = files;
    if (refuseB) expected.erase("b.txt");
    EXPECT_TRUE(ReadTree(out) == expected) << refuseB;
  }
}

TEST(ArchiveThreads, ASplitArchiveIsReadOnWorkerThreadsThroughItsFixedVolumes) {
  TTemporaryFolder work;
  const TFileSet files { { "big1.txt", GeneratedText(6 << 20, 3) }, { "big2.txt", GeneratedText(6 << 20, 4) } };
  const auto archiveFile =
      MakeArchive(work.Path(), "split.7z", files, "pw", { "-mhe=on", "-m0=lzma2:d=1m:c=1m", "-mmt=4", "-v256k" });
  const auto volumes = VolumesOf(archiveFile);
  ASSERT_GE(volumes.size(), 3u);
  TArc7zDecompressArchive archive(volumes.front());
  archive.SetPasswordText(u"pw");
  archive.ReadEntryList();
  archive.ExtractEverything(work.Path() / "out", true);
  EXPECT_TRUE(archive.InStreamCalledFromOtherThreads());
  EXPECT_EQ(ReadTree(work.Path() / "out"), files);
}

}  // namespace
}  // namespace installer::archive
