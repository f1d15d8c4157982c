// MyFileOp's archive extraction: the stand-in catalogue, progress, and failures
// that must end in false with a reason in the log and no password anywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "installer/services/archive/ArcProgress.h"
#include "tests/installer/services/archive/ArchiveFixtures.h"
#include "tests/installer/support/TestFileOpHost.h"

namespace installer {
namespace {

using testing::FileOpOnPrefix;
using testing_support::MakePrefix;

// A bar as the toolkit's: stores min and max, clamps the value; remembers values.
class RecordingBar : public ProgressBar {
 public:
  void SetMin(float value) override { m_min = value; }
  void SetMax(float value) override { m_max = value; }
  void SetValue(float value) override {
    m_value = std::clamp(value, m_min, std::max(m_min, m_max));
    values.push_back(m_value);
  }
  float Value() const override { return m_value; }
  float Max() const override { return m_max; }
  std::vector<float> values;

 private:
  float m_min { 0 };
  float m_max { 0 };
  float m_value { 0 };
};

bool LogsHold(FileOpOnPrefix& files, const platform::UnicodeString& text) {
  for (const platform::TStringList* log : { &files.host.diagnosticLog, &files.fileOp.textLog })
    for (int i = 0; i < log->Count(); ++i)
      if (log->Get(i).find(text) != platform::UnicodeString::npos) return true;
  return false;
}

TEST(MyFileOpArchive, TheCatalogueUnpacksWithProgressOnBothBarsOnTheCallingThread) {
  FileOpOnPrefix files(MakePrefix().WithDrive('C').WithFolder('C', "temp"));
  std::filesystem::copy_file(DBI_DB01FULL, files.Host(u"C:\\temp\\DB01FULL.7z"));
  RecordingBar item;
  RecordingBar overall;
  overall.SetMax(1e9f);
  overall.SetValue(1000.7f);
  const auto caller = std::this_thread::get_id();
  bool pumpedElsewhere = false;
  files.host.onMessages = [&] { pumpedElsewhere |= std::this_thread::get_id() != caller; };

  ASSERT_TRUE(files.fileOp.Extract7zArchive(u"C:\\temp\\DB01FULL.7z", u"C:\\Prog\\Db\\", &overall, &item));
  EXPECT_EQ(archive_fixtures::ReadTree(files.Host(u"C:\\Prog\\Db")), archive_fixtures::ReadTree(DBI_DATABASE_TREE));
  EXPECT_FALSE(pumpedElsewhere);
  ASSERT_GE(item.values.size(), 3u);
  EXPECT_TRUE(std::is_sorted(item.values.begin(), item.values.end()));
  // The last entry offered and every byte written; the caller sets the final values.
  EXPECT_GT(item.values.back(), 0.9f);
  EXPECT_LE(item.values.back(), 1.0f);
  double totalBytes = 0;
  for (const auto& [name, content] : archive_fixtures::ReadTree(DBI_DATABASE_TREE))
    totalBytes += double(content.size());
  EXPECT_NEAR(overall.Value(), 1000.0 + totalBytes * item.values.back(), 0.01 * totalBytes);
  // Idle again afterwards.
  EXPECT_EQ(files.fileOp.itemBar, nullptr);
  EXPECT_EQ(files.fileOp.totalBytes, 0);
  EXPECT_FALSE(LogsHold(files, MyFileOp::ArchivePassword()));
}

TEST(MyFileOpArchive, FailuresReturnFalseWithAReasonAndNoPassword) {
  FileOpOnPrefix files(MakePrefix().WithDrive('C').WithFolder('C', "temp").WithFile('C', "db/kept.txt", "kept"));
  archive_fixtures::MakeArchive(files.Host(u"C:\\temp"), "other.7z", { { "kept.txt", "replacement" } }, "not-ours",
                                { "-mhe=off" });
  EXPECT_FALSE(files.fileOp.Extract7zArchive(u"C:\\temp\\missing.7z", u"C:\\db\\", nullptr, nullptr));
  EXPECT_TRUE(LogsHold(files, u"Archiwum nie istnieje: C:\\temp\\missing.7z"));
  EXPECT_FALSE(files.fileOp.Extract7zArchive(u"C:\\temp\\other.7z", u"C:\\db\\", nullptr, nullptr));
  // A wrong key turns the packed data into noise: the decoder mostly stops on it, and
  // now and then decodes it to bytes whose checksum then fails (the salt is random).
  EXPECT_TRUE(LogsHold(files, u"Archive extraction failed: C:\\temp\\other.7z: Data error") ||
              LogsHold(files, u"Archive extraction failed: C:\\temp\\other.7z: CRC error"));
  EXPECT_EQ(archive_fixtures::ReadFile(files.Host(u"C:\\db\\kept.txt")), "kept");
  EXPECT_FALSE(LogsHold(files, MyFileOp::ArchivePassword()));
}

// The run's stop, asked from a message pump while the catalogue unpacks, as a
// Cancel answered Yes: the unpacking ends at once, as a stop and not a
// failure, with no reason to show, and each file it wrote is whole.
TEST(MyFileOpArchive, AStopWhileItUnpacksEndsItAndLeavesOnlyWholeFiles) {
  FileOpOnPrefix files(MakePrefix().WithDrive('C').WithFolder('C', "temp").WithFolder('C', "Prog/Db"));
  std::filesystem::copy_file(DBI_DB01FULL, files.Host(u"C:\\temp\\DB01FULL.7z"));
  RecordingBar item;
  RecordingBar overall;
  files.host.onMessages = [&] {
    if (files.fileOp.itemBar) files.host.stopRequested = true;
  };
  const platform::HostPath archive(files.Host(u"C:\\temp\\DB01FULL.7z"));
  const platform::HostPath target(files.Host(u"C:\\Prog\\Db"));
  EXPECT_EQ(files.fileOp.Extract7zArchive(u"C:\\temp\\DB01FULL.7z", archive, target, &overall, &item),
            ExtractOutcome::Stopped);
  EXPECT_TRUE(LogsHold(files, u"Archive extraction stopped: C:\\temp\\DB01FULL.7z"));
  EXPECT_FALSE(LogsHold(files, u"Archive extraction failed"));
  EXPECT_TRUE(files.fileOp.ArchiveFailureReason().empty());
  const archive_fixtures::TFileSet source = archive_fixtures::ReadTree(DBI_DATABASE_TREE);
  const archive_fixtures::TFileSet written = archive_fixtures::ReadTree(files.Host(u"C:\\Prog\\Db"));
  EXPECT_LT(written.size(), source.size());
  for (const auto& [name, content] : written) {
    const auto original = source.find(name);
    EXPECT_TRUE(original != source.end() && original->second == content) << name;
  }
}

struct FractionCase {
  const char* label;
  int64_t entry, entries, done, total;
  bool complete;
  double expected;
};

TEST(MyFileOpArchive, ProgressStaysWithinZeroAndOne) {
  const FractionCase cases[] {
    { "half way", 5, 10, 50, 100, false, 0.5 },
    { "no entries, no bytes", 0, 0, 0, 0, false, 0.0 },
    { "no entries, no bytes, complete", 0, 0, 0, 0, true, 1.0 },
    { "empty files only", 1, 2, 0, 0, false, 0.325 },
    { "more bytes than the total", 10, 10, 150, 100, false, 1.0 },
    { "negative figures", -3, 10, -5, 100, false, 0.0 },
  };
  for (const FractionCase& test : cases) {
    const double fraction = archive::ExtractedFraction(test.entry, test.entries, test.done, test.total, test.complete);
    EXPECT_NEAR(fraction, test.expected, 1e-9) << test.label;
  }
}

}  // namespace
}  // namespace installer
