// What a caller may set on an archive besides the password: threads, the stop
// it asks, a password query, a ratio handler, and changes to entries.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ArchiveFixtures.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {
namespace {

using namespace archive_fixtures;

const std::string kSettingsPassword = "settings-pw";

TEST(ArchiveSettings, AThreadCountIsHandedToTheLibrary) {
  TTemporaryFolder work;
  // The 3 MiB of noise, packed with 1 MiB dictionary and chunk sizes, spans several chunks.
  const TFileSet files { { "a.bin", NoiseBytes(3 << 20, 3) }, { "b.txt", "b" } };
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", files, kSettingsPassword, { "-mhe=on", "-m0=lzma2:d=1m:c=1m" });
  TArc7zDecompressArchive archive(archiveFile);
  // A fresh archive is expected to report one thread before anything is set.
  EXPECT_EQ(archive.ThreadCount(), 1);
  archive.SetThreadCount(2);
  archive.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  bool refusedWhileExtracting = false;
  archive.SetEntryExtractHandler([&](int32_t) {
    try {
      // Changing the thread count in the middle of an extraction is expected to throw, with
      // exactly this message.
      archive.SetThreadCount(4);
    } catch (const EArcCompressionError& error) {
      refusedWhileExtracting = std::string(error.what()) == "Operation is not supported while decompressing";
    }
    return true;
  });
  archive.ExtractEverything(work.Path() / "out", true);
  EXPECT_TRUE(refusedWhileExtracting);
  // The refused change to 4 must leave the earlier setting of 2 in place.
  EXPECT_EQ(archive.ThreadCount(), 2);
  EXPECT_TRUE(ReadTree(work.Path() / "out") == files);
}

TEST(ArchiveSettings, TheStopEndsTheExtractionAndLeavesNoPartialFile) {
  TTemporaryFolder work;
  const TFileSet files { { "a.txt", "first" }, { "big.bin", NoiseBytes(6 << 20, 4) }, { "c.txt", "last" } };
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", files, kSettingsPassword, { "-mhe=on" });
  // A file that already exists in the destination; the cancelled run must leave it untouched.
  WriteFiles(work.Path() / "out", { { "big.bin", "the user's own" } });
  TArc7zDecompressArchive archive(archiveFile);
  archive.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  std::atomic<bool> stopped { false };
  archive.SetStopQuery([&] { return stopped.load(); });
  EXPECT_FALSE(archive.CancelRequested());
  std::vector<int32_t> offered;
  archive.SetEntryExtractHandler([&](int32_t index) {
    offered.push_back(index);
    // The stop asked while the handler runs, as a Cancel clicked in the window it pumps.
    if (archive.EntryAt(index).StoredPath() == u"big.bin") stopped = true;
    return true;
  });
  EXPECT_THROW(archive.ExtractEverything(work.Path() / "out", true), EArcCompressionCancelled);
  EXPECT_TRUE(archive.CancelRequested());
  EXPECT_EQ(offered.size(), 2u);
  // The two names are a.txt and the old big.bin: no partly written big.bin took its place.
  EXPECT_EQ(ReadTree(work.Path() / "out").size(), 2u);
  EXPECT_EQ(ReadFile(work.Path() / "out" / "a.txt"), "first");
  EXPECT_EQ(ReadFile(work.Path() / "out" / "big.bin"), "the user's own");

  // A stop asked before the extraction: no entry is offered, nothing is written.
  TArc7zDecompressArchive stoppedBefore(archiveFile);
  stoppedBefore.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  stoppedBefore.SetStopQuery([] { return true; });
  bool anyOffered = false;
  // The assignment yields true, so the handler would both record the offer and accept it.
  stoppedBefore.SetEntryExtractHandler([&](int32_t) { return anyOffered = true; });
  EXPECT_THROW(stoppedBefore.ExtractEverything(work.Path() / "before", true), EArcCompressionCancelled);
  EXPECT_FALSE(anyOffered);
  // ReadTree gives an empty tree whether "before" was never made or left empty.
  EXPECT_TRUE(ReadTree(work.Path() / "before").empty());

  // Once the stop no longer holds, nothing is stopped.
  stopped = false;
  // The same archive object is reused: the stop is cleared and the empty handler removes the offer
  // callback.
  archive.SetEntryExtractHandler({});
  archive.ExtractEverything(work.Path() / "out", true);
  // This time the tree equals files, so the archive's big.bin replaces the user's copy.
  EXPECT_TRUE(ReadTree(work.Path() / "out") == files);
  EXPECT_FALSE(HasTemporaryFiles(work.Path() / "out"));
}

TEST(ArchiveSettings, APasswordQueryMaySupplyOrRefuseThePasswordWhenTheArchiveOpens) {
  TTemporaryFolder work;
  const TFileSet files { { "a.txt", "a" } };
  // -mhe=on encrypts the names, so a password is needed just to list the entries; -mhe=off
  // encrypts only the data.
  const auto hiddenNames = MakeArchive(work.Path(), "hidden.7z", files, kSettingsPassword, { "-mhe=on" });
  const auto dataOnly = MakeArchive(work.Path(), "data.7z", files, kSettingsPassword, { "-mhe=off" });
  const auto caller = std::this_thread::get_id();

  int asked = 0;
  TArc7zDecompressArchive supplied(hiddenNames);
  supplied.SetPasswordQueryHandler([&](platform::UnicodeString& password) {
    ++asked;
    EXPECT_EQ(std::this_thread::get_id(), caller);
    // No password text was set, so the query is expected to start with an empty string.
    EXPECT_TRUE(password.empty());
    password = platform::Utf8ToUtf16(kSettingsPassword);
    return true;
  });
  supplied.ExtractEverything(work.Path() / "out1", true);
  EXPECT_GE(asked, 1);
  EXPECT_TRUE(ReadTree(work.Path() / "out1") == files);

  TArc7zDecompressArchive refused(hiddenNames);
  refused.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  // The query refuses even though a password text is set, and opening is expected to cancel with
  // no entries read.
  refused.SetPasswordQueryHandler([](platform::UnicodeString&) { return false; });
  EXPECT_THROW(refused.ReadEntryList(), EArcCompressionCancelled);
  EXPECT_EQ(refused.EntryCount(), 0);

  // Data-only encryption asks while extracting, where the query is not made.
  asked = 0;
  TArc7zDecompressArchive extracting(dataOnly);
  extracting.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  // The comma operator counts the call and then refuses. asked staying 0 shows the preset text was
  // used and the query was never made.
  extracting.SetPasswordQueryHandler([&](platform::UnicodeString&) { return ++asked, false; });
  extracting.ExtractEverything(work.Path() / "out2", true);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(ReadTree(work.Path() / "out2") == files);
}

TEST(ArchiveSettings, RatioReportsArriveOnTheCallersThreadAndGrow) {
  TTemporaryFolder work;
  // 2 MiB of noise plus 1 MiB of 'b' gives 3 MiB in total, so the last report should be 3 << 20 =
  // 3145728.
  const TFileSet files { { "a.bin", NoiseBytes(2 << 20, 5) }, { "b.txt", std::string(1 << 20, 'b') } };
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", files, kSettingsPassword, { "-mhe=on" });
  TArc7zDecompressArchive archive(archiveFile);
  archive.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  const auto caller = std::this_thread::get_id();
  int64_t lastOut = -1;
  bool wentBack = false;
  bool offThread = false;
  archive.SetRatioHandler([&](int64_t, int64_t outSize) {
    offThread |= std::this_thread::get_id() != caller;
    // A report smaller than the previous one would show that the ratio went backwards.
    wentBack |= outSize < lastOut;
    lastOut = outSize;
  });
  archive.ExtractEverything(work.Path() / "out", true);
  EXPECT_FALSE(offThread);
  EXPECT_FALSE(wentBack);
  EXPECT_EQ(lastOut, int64_t(3) << 20);
}

TEST(ArchiveSettings, EntryChangesAreMarkedAndRefusedWhileExtracting) {
  TArcSevenzipDecompressItem item;
  // An extension given without a dot is expected back with a leading dot.
  item.SetStoredExtension(u"txt");
  EXPECT_EQ(item.StoredExtension(), u".txt");
  item.SetFolder(true);
  EXPECT_EQ(item.FileAttributes(), kFileAttributeFolder);
  // Both bits were set by the two setters. The present mask equals the changed mask because a
  // fresh item holds no other properties.
  const uint32_t changed = (1u << kPropStoredExtension) | (1u << kPropFileAttributes);
  EXPECT_EQ(item.ChangedProperties(), changed);
  EXPECT_EQ(item.PresentProperties(), changed);
  // Setting an empty path is expected to leave the changed mask as it was.
  item.SetStoredPath(u"");
  EXPECT_EQ(item.ChangedProperties(), changed);
  item.SetStoredPath(u"dir.d/file");
  // The dot in the folder name "dir.d" does not count as an extension.
  EXPECT_EQ(item.StoredExtension(), u"");
  item.SetStoredPath(u"dir\\b.tar.gz");
  // A backslash also separates folders, and only the last dot counts: "b.tar.gz" gives ".gz".
  EXPECT_EQ(item.StoredExtension(), u".gz");
  EXPECT_TRUE(item.ChangedProperties() & (1u << kPropStoredPath));

  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "a.txt", "a" }, { "b.txt", "b" } }, kSettingsPassword, { "-mhe=on" });
  TArc7zDecompressArchive archive(archiveFile);
  archive.SetPasswordText(platform::Utf8ToUtf16(kSettingsPassword));
  archive.ReadEntryList();
  // Entries read from the archive start with no changes, yet they have a stored path.
  EXPECT_EQ(archive.EntryAt(0).ChangedProperties(), 0u);
  EXPECT_TRUE(archive.EntryAt(0).Has(kPropStoredPath));
  archive.EntryAt(0).SetEntryComment(u"checked");
  EXPECT_EQ(archive.EntryAt(0).ChangedProperties(), 1u << kPropEntryComment);
  int refusals = 0;
  archive.SetEntryExtractHandler([&](int32_t index) {
    try {
      // Marking is expected to be refused for each of the two entries while extracting, so both
      // stay marked.
      archive.EntryAt(index).SetMarked(false);
    } catch (const EArcCompressionError&) {
      ++refusals;
    }
    return true;
  });
  archive.ExtractEverything(work.Path() / "out", true);
  EXPECT_EQ(refusals, 2);
  EXPECT_TRUE(archive.EntryAt(0).Marked() && archive.EntryAt(1).Marked());
}

}  // namespace
}  // namespace installer::archive
