/*
 * Tests a file-operations object run against a fake Windows drive layout on the host. It covers
 * tidying a materials folder, scanning drives, extracting embedded resources with progress, the
 * shared-memory progress channel, and reading the catalogue of embedded and installed databases.
 * Each test builds a prefix of drive folders and files, wraps it in FileOpOnPrefix, and calls
 * methods with Windows paths. It then checks the host tree, the return values and the text and
 * diagnostic logs. Progress tests plug in RecordingBar and an in-process shared-memory opener, so
 * every bar value and every byte written to a named block can be inspected. Tests that limit file
 * size lift the limit again before asserting.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>

#include "FakeStartupEnvironment.h"
#include "installer/services/SharedProgressBlocks.h"
#include "installer/services/TGeneralMod.h"
#include "tests/installer/support/TestFileOpHost.h"
#include "tests/support/FileSizeLimit.h"

using namespace installer;
using installer::testing::FileOpOnPrefix;
using installer::testing::TestFileOpHost;
using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// Lists every file and folder below root as a path relative to it, so one set comparison checks
// the whole tree, folders included. A root that does not exist gives an empty set rather than an
// iterator error.
std::set<std::string> TreeOf(const fs::path& root) {
  std::set<std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    entries.insert(fs::relative(entry.path(), root).string());
  return entries;
}

// Materials\Oak with images\a.jpg, images\big\b.jpg, images\notes.txt, top.jpg and
// oak.ini naming the database.
testing_support::TestPrefix PrefixWithMaterialsFolder(std::string_view baza) {
  // Oak holds two pictures in subfolders, a text file and a picture at its top, plus the ini. Pine
  // is a separate database whose picture must survive every call made on Oak.
  return testing_support::MakePrefix()
      .WithDrive('C')
      .WithFile('C', "Materials/Oak/images/a.jpg", "A")
      .WithFile('C', "Materials/Oak/images/big/b.jpg", "B")
      .WithFile('C', "Materials/Oak/images/notes.txt", "notes")
      .WithFile('C', "Materials/Oak/top.jpg", "TOP")
      .WithFile('C', "Materials/Oak/oak.ini", "[info]\r\nBAZA=" + std::string(baza) + "\r\n")
      .WithFile('C', "Materials/Pine/pine.jpg", "P");
}

}  // namespace

// With BAZA=Oak2 the folder is renamed and every lower-case jpg is lifted to its top. The emptied
// images tree goes along with notes.txt, which leaves exactly the four files compared below.
TEST(MaterialsNormalisation, FlattensAndTakesTheDatabaseName) {
  FileOpOnPrefix f(PrefixWithMaterialsFolder("Oak2"));
  f.fileOp.NormalizeDatabaseFolder(u"C:\\Materials\\Oak");
  const fs::path materials = f.host.Prefix().DriveFolder('C') / "Materials";
  EXPECT_EQ(TreeOf(materials / "Oak2"), (std::set<std::string> { "a.jpg", "b.jpg", "oak.ini", "top.jpg" }));
  EXPECT_FALSE(fs::exists(materials / "Oak"));
  EXPECT_TRUE(fs::exists(materials / "Pine" / "pine.jpg"));
}

// No BAZA here gives a distinct, plain folder name beside Oak: it equals Oak ignoring case, is
// empty, steps to the parent, nests, is absolute, is a wildcard, or names Pine. Pictures are still
// lifted, but no rename happens, and the subfolders keep their other files.
TEST(MaterialsNormalisation, NamesThatGoNowhereDeleteNothing) {
  struct Case {
    const char* name;
    std::string baza;
  } cases[] = {
    { "same name", "Oak" }, { "same name in other case", "OAK" },
    { "empty", "" },        { "parent", ".." },
    { "nested", "a\\b" },   { "absolute", "C:\\x" },
    { "wildcard", "*" },    { "taken by another database", "Pine" },
  };
  // Each case gets a fresh prefix, so one case's moves cannot hide another's.
  for (const Case& c : cases) {
    FileOpOnPrefix f(PrefixWithMaterialsFolder(c.baza));
    f.fileOp.NormalizeDatabaseFolder(u"C:\\Materials\\Oak");
    const fs::path materials = f.host.Prefix().DriveFolder('C') / "Materials";
    EXPECT_TRUE(fs::exists(materials / "Oak" / "a.jpg")) << c.name;
    EXPECT_TRUE(fs::exists(materials / "Oak" / "top.jpg")) << c.name;
    EXPECT_TRUE(fs::exists(materials / "Oak" / "images" / "notes.txt"))
        << c.name << ": subfolders stay without a rename";
    EXPECT_TRUE(fs::exists(materials / "Pine" / "pine.jpg")) << c.name;
  }
}

// With no ini there is no name to rename to. The two cover.jpg files collide at the top, and the
// one met later overwrites the first. The emptied folder x is gone, while y stays because
// UPPER.JPG does not end in lower-case jpg and is not moved.
TEST(MaterialsNormalisation, WithoutIniOnlyMovesPictures) {
  FileOpOnPrefix f(testing_support::MakePrefix()
                       .WithDrive('C')
                       .WithFile('C', "M/Oak/x/cover.jpg", "first")
                       .WithFile('C', "M/Oak/y/cover.jpg", "second")
                       .WithFile('C', "M/Oak/y/UPPER.JPG", "upper"));
  f.fileOp.NormalizeDatabaseFolder(u"C:\\M\\Oak");
  const fs::path oak = f.host.Prefix().DriveFolder('C') / "M" / "Oak";
  EXPECT_EQ(TreeOf(oak), (std::set<std::string> { "cover.jpg", "y", "y/UPPER.JPG" }));
  std::ifstream cover(oak / "cover.jpg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cover), {}), "second") << "the picture the walk met last";
}

// The pictures at or below a host path, appended by their Windows paths: a
// path that ends in any unit and "jpg" in lower case, depth first.
TEST(MaterialsNormalisation, PicturesAreCollectedByTheirWindowsPaths) {
  FileOpOnPrefix f(testing_support::MakePrefix()
                       .WithDrive('C')
                       .WithFile('C', "M/top.jpg", "t")
                       .WithFile('C', "M/a/b/deep.jpg", "d")
                       .WithFile('C', "M/a/xjpg", "x")
                       .WithFile('C', "M/a/UPPER.JPG", "u")
                       .WithFile('C', "M/a/pic.jpeg", "p")
                       .WithFile('C', "M/a/notes.txt", "n"));
  const fs::path m = f.host.Prefix().DriveFolder('C') / "M";
  // The vector is seeded so the check shows that CollectJpgFiles appends rather than replaces.
  std::vector<UnicodeString> found { u"kept" };
  f.fileOp.CollectJpgFiles(platform::HostPath(m), found);
  // In the expected order, the nested picture and xjpg come before top.jpg. UPPER.JPG, pic.jpeg
  // and notes.txt are left out.
  EXPECT_EQ(found,
            (std::vector<UnicodeString> { u"kept", u"C:\\M\\a\\b\\deep.jpg", u"C:\\M\\a\\xjpg", u"C:\\M\\top.jpg" }));
  found.clear();
  // A path that names a single picture yields just that picture.
  f.fileOp.CollectJpgFiles(platform::HostPath(m / "top.jpg"), found);
  EXPECT_EQ(found, (std::vector<UnicodeString> { u"C:\\M\\top.jpg" })) << "a picture itself";
}

// A picture that cannot be moved up keeps the subfolder it lies in, whatever
// else goes; a subfolder whose pictures all moved goes as before.
TEST(MaterialsNormalisation, APictureThatCannotMoveKeepsItsSubfolder) {
  // At 100000 bytes it is larger than the 65536-byte file-size limit the first case sets, so
  // copying it up fails part-way.
  const std::string bigPicture(100000, 'p');
  const struct Case {
    const char* name;
    std::string stuck;  // the picture that stays, below Oak
    std::string content;
    std::string blocker;  // a file that makes its move fail, below Oak ("" for none)
    rlim_t fileSizeLimit;
  } cases[] = {
    { "the disk fills up", "images/big.jpg", bigPicture, "", 65536 },
    { "its name is taken by a folder", "images/clash.jpg", "clash", "clash.jpg/readme.txt", RLIM_INFINITY },
    { "its name has no Windows form", "images/bad\\name.jpg", "bad", "", RLIM_INFINITY },
    { "its name is not text", "images/\xff.jpg", "raw", "", RLIM_INFINITY },
  };
  for (const Case& c : cases) {
    auto prefix = testing_support::MakePrefix()
                      .WithDrive('C')
                      .WithFile('C', "Materials/Oak/" + c.stuck, c.content)
                      .WithFile('C', "Materials/Oak/images/notes.txt", "notes")
                      .WithFile('C', "Materials/Oak/other/b.jpg", "B")
                      .WithFile('C', "Materials/Oak/other/notes.txt", "other notes")
                      .WithFile('C', "Materials/Oak/oak.ini", "[info]\r\nBAZA=Oak2\r\n");
    // Only cases with a blocker plant one.
    if (!c.blocker.empty()) prefix.WithFile('C', "Materials/Oak/" + c.blocker, "blocker");
    FileOpOnPrefix f(prefix);
    int stuck = 0;
    {
      // The limit lives only inside this block, so the checks below and the test framework's own
      // writes are not capped.
      const testing_support::ScopedFileSizeLimit limit(c.fileSizeLimit);
      stuck = f.fileOp.NormalizeDatabaseFolder(u"C:\\Materials\\Oak");
    }
    const fs::path oak2 = f.host.Prefix().DriveFolder('C') / "Materials" / "Oak2";
    std::ifstream picture(oak2 / c.stuck);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(picture), {}) == c.content)
        << c.name << ": the picture is kept whole";
    EXPECT_TRUE(fs::exists(oak2 / "images" / "notes.txt")) << c.name << ": its subfolder stays whole";
    // The return value counts the pictures left where they were, and each case has exactly one.
    EXPECT_EQ(stuck, 1) << c.name;
    EXPECT_TRUE(fs::exists(oak2 / "b.jpg")) << c.name;
    // other/b.jpg moved, so other and its notes.txt are removed even though images is kept.
    EXPECT_FALSE(fs::exists(oak2 / "other")) << c.name << ": a subfolder whose pictures moved goes";
    // The blocking folder at the top does not survive into Oak2.
    if (!c.blocker.empty()) EXPECT_FALSE(fs::exists(oak2 / c.blocker)) << c.name;
    // Searches each text-log line, converted to UTF-8, for a fragment.
    const auto logged = [&](std::string_view text) {
      return std::ranges::any_of(f.fileOp.textLog, [&](const auto& line) {
        return platform::Utf16ToUtf8(line).find(text) != std::string::npos;
      });
    };
    // Two lines are both required: one about the picture that was not moved, and one about the
    // images subfolder that was kept.
    EXPECT_TRUE(logged("nie przeniesiono obrazu")) << c.name;
    EXPECT_TRUE(logged("images zachowany")) << c.name;
  }
}

// Only drives of type 3 with a total size strictly above 10000000000 bytes, and which accept a
// check-up file, are reported.
TEST(DriveScan, FixedLargeWritableDrivesOnly) {
  // H is large and fixed, but no file can be made in its root, not even by root.
  auto prefix = testing_support::MakePrefix().WithDrive('C').WithDrive('D').WithDrive('E').WithDrive('G').WithDriveAt(
      'H', "/proc");
  FileOpOnPrefix f(prefix);
  // driveTypes overrides the type per letter. G gets 5 and is logged as a CD-ROM. H keeps type 3,
  // so only the write check can exclude it.
  f.host.driveTypes['G'] = 5;
  f.host.driveTypes['H'] = 3;
  const fs::path driveD = f.host.Prefix().DriveFolder('D');
  // driveSpace is keyed by canonical host folder and holds the total size, then the free bytes. C
  // is one byte under 10000000000 and E equals it. Both are dropped without a write check, so the
  // size test is strictly greater.
  f.host.driveSpace[fs::canonical(f.host.Prefix().DriveFolder('C'))] = { 9999999999, 5000 };
  f.host.driveSpace[fs::canonical(driveD)] = { 10000000001, 7000 };
  f.host.driveSpace[fs::canonical(f.host.Prefix().DriveFolder('E'))] = { 10000000000, 9000 };
  f.host.driveSpace["/proc"] = { 10000000001, 8000 };
  // A file planted under the check-up name, and a link there, are left alone.
  std::ofstream(driveD / "temp_file_for_write_permissions_checkup__safe_to_delete.txt") << "planted";
  const TLogicalDriveFoundVec drives = f.fileOp.FindLogicalDrives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].driveLetter, u"D");
  EXPECT_EQ(drives[0].freeSpace, 7000);
  EXPECT_EQ(drives[0].totalSize, 10000000001);
  std::ifstream planted(driveD / "temp_file_for_write_permissions_checkup__safe_to_delete.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), "planted");
  // Only the planted file remains, so the probe file was deleted after the check.
  EXPECT_EQ(std::distance(fs::directory_iterator(driveD), {}), 1) << "the check-up file is gone";

  // There is one line for each letter from C to Z, 24 in all.
  ASSERT_EQ(f.host.diagnosticLog.Count(), 24);
  EXPECT_EQ(f.host.diagnosticLog[0], u"Examining drive C: Type = 3; Size = 9999999999;");
  EXPECT_TRUE(
      f.host.diagnosticLog[1].starts_with(u"Examining drive D: Type = 3; Size = 10000000001; Trying the checkup file: "
                                          u"D:\\.temp_file_for_write_permissions_checkup__safe_to_delete.txt"));
  EXPECT_TRUE(f.host.diagnosticLog[1].ends_with(u"; Yaaay, added up"));
  EXPECT_EQ(f.host.diagnosticLog[2], u"Examining drive E: Type = 3; Size = 10000000000;");
  // F has no drive folder. It reports type 1 and no size.
  EXPECT_EQ(f.host.diagnosticLog[3], u"Examining drive F: Type = 1;");
  EXPECT_EQ(f.host.diagnosticLog[4], u"Examining drive G: Type = 5;") << "a CD-ROM drive is left out";
  EXPECT_EQ(f.host.diagnosticLog[5],
            u"Examining drive H: Type = 3; Size = 10000000001; Trying the checkup file: "
            u"H:\\temp_file_for_write_permissions_checkup__safe_to_delete.txt;")
      << "a drive that cannot be written is left out";

  platform::AnsiString text;
  // The drive letter is read in either case. The 7000 free bytes are formatted with a space
  // between thousands.
  EXPECT_EQ(f.fileOp.GetDriveFreeSpace("d:\\x", text), 7000);
  EXPECT_EQ(text, "7 000");
  // For "x" the result is -1 and the text is set to match. For an empty path the result is also
  // -1, but the text is left as it was.
  EXPECT_EQ(f.fileOp.GetDriveFreeSpace("x", text), -1);
  EXPECT_EQ(text, "-1");
  text = "kept";
  EXPECT_EQ(f.fileOp.GetDriveFreeSpace("", text), -1);
  EXPECT_EQ(text, "kept");
}

namespace {

// Records every value a bar is given; SetValue clamps as the toolkit's bar does.
struct RecordingBar : ProgressBar {
  // The defaults match a fresh bar: range 0 to 100, value 0.
  float min = 0, max = 100, value = 0;
  std::vector<float> values;
  void SetMin(float v) override { min = v; }
  void SetMax(float v) override { max = v; }
  // Clamps to the current range before recording, so values holds what a bar would show, not what
  // it was asked for.
  void SetValue(float v) override {
    value = std::clamp(v, min, max);
    values.push_back(value);
  }
  float Value() const override { return value; }
  float Max() const override { return max; }
};

// Shared memory held in the test process.
struct InProcessBlock : SharedMemoryView {
  std::vector<uint8_t> bytes;
  explicit InProcessBlock(size_t size) : bytes(size) {}
  std::span<uint8_t> Bytes() override { return bytes; }
};

// Creates a zeroed block of the requested size, records a raw pointer to it by name, and hands
// ownership to the caller. The map's pointers therefore stay valid only while SharedProgressBlocks
// lives.
SharedMemoryOpener InProcessOpener(std::map<std::string, InProcessBlock*>& blocks) {
  return [&blocks](const std::string& name, size_t size) {
    auto block = std::make_unique<InProcessBlock>(size);
    blocks[name] = block.get();
    return std::unique_ptr<SharedMemoryView>(std::move(block));
  };
}

// Reads the text that starts at offset up to the next zero byte.
std::string Field(const InProcessBlock* block, size_t offset) {
  return std::string(reinterpret_cast<const char*>(block->bytes.data() + offset));
}

}  // namespace

TEST(ResourceExtraction, WritesWithProgressAndCommitsToTheChannel) {
  std::map<std::string, InProcessBlock*> blocks;
  SharedProgressBlocks shared(InProcessOpener(blocks));
  FileOpOnPrefix f(testing_support::MakePrefix().WithDrive('C').WithFile('C', "out/old.bin", "old"), &shared);
  f.host.AddResource("DB01FULL", std::string(70000, 'z'));
  f.host.AddResource("EXACT", std::string(32768, 'e'));
  // The lookup ignores case. A missing resource reports a size of -2.
  EXPECT_EQ(f.fileOp.GetResourceSize(u"db01full"), 70000);
  EXPECT_EQ(f.fileOp.GetResourceSize(u"NOPE"), -2);
  EXPECT_FALSE(f.fileOp.ResourceExists(u"NOPE"));
  // A missing resource fails before any file is created.
  EXPECT_FALSE(f.fileOp.ExtractResourceToFile(u"NOPE", u"C:\\out\\nope.bin", nullptr, nullptr));
  EXPECT_FALSE(fs::exists(f.host.Prefix().DriveFolder('C') / "out" / "nope.bin"));

  // The total is 140000 and nothing is counted as done yet.
  f.fileOp.SetSharedProgressTotals(140000, 0, u"Copying");
  RecordingBar overall, item;
  // overall starts at 1000, so the check below shows that extraction advances it by the bytes
  // written rather than setting it.
  overall.SetMax(140000);
  overall.SetValue(1000);
  overall.values.clear();
  ASSERT_TRUE(f.fileOp.ExtractResourceToFile(u"DB01FULL", u"C:\\out\\old.bin", &overall, &item));
  EXPECT_EQ(fs::file_size(f.Host(u"C:\\out\\old.bin")), 70000u);
  EXPECT_EQ(item.max, 70000);
  // Writing goes in chunks of 32768: 0 before writing, then 32768, 65536 and 70000 after each
  // chunk, and 70000 once more at completion.
  EXPECT_EQ(item.values, (std::vector<float> { 0, 32768, 65536, 70000, 70000 }));
  // 1000 + 70000 = 71000.
  EXPECT_EQ(overall.values.back(), 71000);
  // DbInstall holds the total as text at offset 0 and the committed byte count at offset 256.
  EXPECT_EQ(Field(blocks["CAD_DbInstall"], 0), "140000");
  EXPECT_EQ(Field(blocks["CAD_DbInstall"], 256), "70000");
  // 70000 of 140000 is 50 percent. It is stored as a byte at offset 0 of UpdateProgress, and the
  // status text follows from offset 1.
  EXPECT_EQ(blocks["CAD_UpdateProgress"]->bytes[0], 50);
  EXPECT_EQ(Field(blocks["CAD_UpdateProgress"], 1), "Copying");

  // One bar only: no bar moves, the channel still gets the commit.
  RecordingBar lonely;
  // The folders deep\er do not exist yet and are created for the target.
  ASSERT_TRUE(f.fileOp.ExtractResourceToFile(u"EXACT", u"C:\\deep\\er\\exact.bin", &lonely, nullptr));
  // With no item bar, the single bar is never moved.
  EXPECT_TRUE(lonely.values.empty());
  EXPECT_EQ(fs::file_size(f.Host(u"C:\\deep\\er\\exact.bin")), 32768u);
  // The commit adds to the earlier one: 70000 + 32768 = 102768.
  EXPECT_EQ(Field(blocks["CAD_DbInstall"], 256), "102768");
}

TEST(ResourceExtraction, AShortWriteKeepsTheOldTarget) {
  FileOpOnPrefix f(testing_support::MakePrefix().WithDrive('C').WithFile('C', "out/target.bin", "previous"));
  f.host.AddResource("BIG", std::string(200000, 'b'));
  // A file-size limit makes the disk look full part-way through.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of ending the test
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 50000;
  setrlimit(RLIMIT_FSIZE, &small);
  // 200000 bytes cannot fit under the 50000-byte cap.
  const bool written = f.fileOp.ExtractResourceToFile(u"BIG", u"C:\\out\\target.bin", nullptr, nullptr);
  // The 8-byte target is far under the cap, so the copy goes through.
  const bool copied = f.fileOp.CopyFileChunked(u"C:\\out\\target.bin", u"C:\\out\\copy.bin", true);
  // The limit is restored before any assertion, so the test framework's output is not capped.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_TRUE(copied) << "a small file still fits";
  std::ifstream target(f.Host(u"C:\\out\\target.bin"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "previous");
  // Only target.bin and copy.bin remain, so the failed extraction leaves no partial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.host.Prefix().DriveFolder('C') / "out"), {}), 2);
}

// Report's count is added to the done figure given to SetTotals. The byte at offset 0 of
// UpdateProgress is (done + count) × 100 / total.
TEST(SharedProgress, FiguresAreClampedAndTextsCut) {
  std::map<std::string, InProcessBlock*> blocks;
  SharedProgressBlocks shared(InProcessOpener(blocks));
  // With no total set, 3 gives 100 rather than a wrapped byte.
  shared.Report(3, u"", false);
  EXPECT_EQ(blocks["CAD_UpdateProgress"]->bytes[0], 100) << "no total yet: clamped, not wrapped";
  shared.SetTotals(200, 50, u"a long status text");
  // (50 + 49) × 100 / 200 = 49.5, which is stored as 49. An empty text leaves the earlier status
  // in place.
  shared.Report(49, u"", false);
  EXPECT_EQ(blocks["CAD_UpdateProgress"]->bytes[0], 49);
  EXPECT_EQ(Field(blocks["CAD_UpdateProgress"], 1), "a long status text");
  // Committing writes 50 + 50 = 100 as the done count.
  shared.Report(50, u"short", true);
  EXPECT_EQ(blocks["CAD_UpdateProgress"]->bytes[0], 50);
  EXPECT_EQ(Field(blocks["CAD_UpdateProgress"], 1), "short");
  EXPECT_EQ(Field(blocks["CAD_DbInstall"], 0), "200");
  EXPECT_EQ(Field(blocks["CAD_DbInstall"], 256), "100");
  // A negative total gives 0 percent. INT64_MAX added to INT64_MAX stays at INT64_MAX instead of
  // overflowing.
  shared.SetTotals(-5, INT64_MAX, u"");
  // 600 two-byte UTF-8 characters make 1200 bytes, more than the text field holds.
  shared.Report(INT64_MAX, std::u16string(600, u'ż'), true);
  EXPECT_EQ(blocks["CAD_UpdateProgress"]->bytes[0], 0);
  EXPECT_EQ(Field(blocks["CAD_DbInstall"], 256), std::to_string(INT64_MAX));
  // 1022 is even, so the cut falls between whole two-byte characters.
  EXPECT_EQ(Field(blocks["CAD_UpdateProgress"], 1).size(), 1022u) << "cut at a character boundary";
}

// Every block is made 16 bytes, too small for the field at offset 256 and for the status text.
TEST(SharedProgress, ABlockTooSmallIsNotUsed) {
  std::vector<const InProcessBlock*> made;
  SharedProgressBlocks shared([&made](const std::string&, size_t) {
    auto block = std::make_unique<InProcessBlock>(16);
    made.push_back(block.get());
    return std::unique_ptr<SharedMemoryView>(std::move(block));
  });
  // The undersized block reports itself as not open.
  EXPECT_FALSE(shared.DbInstall().IsOpen());
  shared.SetTotals(10, 0, u"x");
  shared.Report(5, u"y", true);
  // Exactly two blocks are requested across construction and both calls.
  ASSERT_EQ(made.size(), 2u);
  for (const InProcessBlock* block : made)
    EXPECT_TRUE(std::all_of(block->bytes.begin(), block->bytes.end(), [](uint8_t b) { return b == 0; }))
        << "takes no writes";
}

// DB01 has both INI and FULL. DB02 lacks FULL, so listing stops there, and DB03 is never reached
// even though it is complete.
TEST(Catalogue, PairsAreReadUntilTheFirstGap) {
  // The ini is given to the catalogue in UTF-16 form.
  const std::string tiles = TestFileOpHost::Utf16Ini(
      "[info]\r\nBAZA=Fendrell\r\nDATA=2018-11-27\r\nIDBAZY=27\r\n[INSTALL]\r\nTYPE=TILES\r\nTARGETNAME=plytki_"
      "Fendrell\r\n"
      "TARGETSIZE=50810936\r\nFORMATFDB=1\r\n");
  FileOpOnPrefix f(testing_support::MakePrefix().WithDrive('C'));
  f.host.AddResource("DB01INI", tiles);
  f.host.AddResource("DB01FULL", "7z");
  f.host.AddResource("DB02INI", tiles);
  f.host.AddResource("DB03INI", tiles);
  f.host.AddResource("DB03FULL", "7z");
  ASSERT_EQ(f.fileOp.ListEmbeddedDatabases().size(), 1u);
  // Records are grouped by TYPE. Here there is one group holding one record.
  const auto catalogue = f.fileOp.GetEmbeddedDatabasesByType();
  ASSERT_EQ(catalogue.size(), 1u);
  const TDatabaseEmbedded& record = catalogue.at(0).at(0);
  EXPECT_EQ(record.baza, u"Fendrell");
  EXPECT_EQ(record.mdate, TDatabaseDate(2018, 11, 27));
  // With neither MDATE nor UDATE present, both dates come from DATA.
  EXPECT_EQ(record.udate, TDatabaseDate(2018, 11, 27));
  EXPECT_EQ(record.targetName, u"plytki_Fendrell");
  EXPECT_EQ(record.targetSize, 50810936);
  EXPECT_TRUE(record.formatFdb);
  const UnicodeString folder = f.fileOp.GetExtractionTempDir();
  EXPECT_TRUE(folder.starts_with(u"C:\\temp\\cad_db_extraction_temp-")) << platform::Utf16ToUtf8(folder);
  // The folder ends in a separator, so the ini name, numbered after its pair, is appended
  // directly.
  EXPECT_EQ(record.iniPath, folder + u"DbIni01.ini");
  const fs::path hostFolder = f.Host(folder);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(fs::status(hostFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  f.fileOp.RemoveExtractionTempDir();
  EXPECT_FALSE(fs::exists(hostFolder));
  // C:\temp itself stays.
  EXPECT_TRUE(fs::exists(f.host.Prefix().DriveFolder('C') / "temp")) << "only this run's folder goes";
}

// A record is dropped when TYPE is missing, when it lacks a BAZA or TARGETNAME that its type
// requires, or when a name climbs out, nests, holds a wildcard, is absolute, is too long, or is a
// reserved or trailing-dot Windows form. Each drop is logged.
TEST(Catalogue, RecordsWithUnsafeOrMissingNamesAreDropped) {
  struct Case {
    const char* name;
    std::string ini;
    bool kept;
  } cases[] = {
    { "tiles without BAZA", "[INSTALL]\r\nTYPE=TILES\r\nTARGETNAME=t\r\n", false },
    { "walls without BAZA", "[INSTALL]\r\nTYPE=WALLS\r\n", true },
    { "no TYPE", "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTARGETNAME=t\r\n", false },
    { "tiles without TARGETNAME", "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=TILES\r\n", false },
    { "TARGETNAME climbing out", "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=TILES\r\nTARGETNAME=..\r\n", false },
    { "TARGETNAME with a separator", "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=a\\b\r\n", false },
    { "BAZA with a wildcard", "[info]\r\nBAZA=*\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=t\r\n", false },
    { "materials with an absolute TARGETNAME", "[INSTALL]\r\nTYPE=MATERIALS\r\nTARGETNAME=C:\\x\r\n", false },
    // A name longer than a folder entry takes (one of a million characters
    // would hold the wizard for minutes in laying it out).
    { "BAZA of 255 characters",
      "[info]\r\nBAZA=" + std::string(255, 'x') + "\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=t\r\n", true },
    { "BAZA of 256 characters",
      "[info]\r\nBAZA=" + std::string(256, 'x') + "\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=t\r\n", false },
    { "BAZA of a million characters",
      "[info]\r\nBAZA=" + std::string(1000000, 'x') + "\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=t\r\n", false },
    { "TARGETNAME of 256 characters",
      "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=" + std::string(256, 't') + "\r\n", false },
    // Names a host folder entry cannot hold once ".7z" is added, or Windows programs cannot open.
    { "TARGETNAME of 252 letters",
      "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=" + std::string(252, 't') + "\r\n", false },
    { "TARGETNAME of 127 dotted z",
      TestFileOpHost::Utf16Ini("[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=" +
                               [] {
                                 // Builds 127 copies of U+017C, two bytes each in UTF-8, for 254
                                 // bytes. With ".7z" added that is 257, past a 255-byte entry.
                                 std::string z;
                                 for (int i = 0; i < 127; ++i) z += "\u017C";
                                 return z;
                               }() +
                               "\r\n"),
      false },
    { "TARGETNAME CON", "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=CON\r\n", false },
    { "TARGETNAME with a trailing dot", "[info]\r\nBAZA=x\r\n[INSTALL]\r\nTYPE=HHD\r\nTARGETNAME=x.\r\n", false },
  };
  for (const Case& c : cases) {
    FileOpOnPrefix f(testing_support::MakePrefix().WithDrive('C'));
    f.host.AddResource("DB01INI", c.ini);
    f.host.AddResource("DB01FULL", "7z");
    const auto catalogue = f.fileOp.GetEmbeddedDatabasesByType();
    // Any kept record makes the catalogue non-empty.
    EXPECT_EQ(!catalogue.empty(), c.kept) << c.name;
    if (!c.kept) EXPECT_FALSE(f.fileOp.textLog.Empty()) << c.name << " is logged";
  }
}

TEST(Catalogue, InstalledDatabaseIniFallbacks) {
  auto prefix =
      testing_support::MakePrefix()
          .WithDrive('C')
          .WithFile('C', "i/slash.ini", "[info]\r\nBAZA=B\r\nDATA=2017-05-06\r\nMDATE=2019/03/07\r\nUDATE=2019-3-7\r\n")
          .WithFile(
              'C', "i/hidden.ini",
              "[info]\r\nBAZA=H\r\nHIDDEN=1\r\nUSER=1\r\n[DOWNLOAD]\r\nTV=2\r\nSPACKED=123\r\nSUPACKED=99999999999\r\n")
          .WithFile('C', "i/tv1.ini", "[info]\r\nBAZA=T\r\n[DOWNLOAD]\r\nTV=1\r\nSPACKED=123\r\n");
  FileOpOnPrefix f(prefix);
  TDatabaseBase slash;
  ASSERT_TRUE(f.fileOp.ReadInstalledDatabaseIni(u"C:\\i\\slash.ini", slash));
  // An MDATE written with slashes is not taken, so mdate falls back to DATA. A UDATE without
  // leading zeros is still read as 2019-3-7.
  EXPECT_EQ(slash.mdate, TDatabaseDate(2017, 5, 6));
  EXPECT_EQ(slash.udate, TDatabaseDate(2019, 3, 7));
  TDatabaseBase hidden;
  ASSERT_TRUE(f.fileOp.ReadInstalledDatabaseIni(u"C:\\i\\hidden.ini", hidden));
  // HIDDEN=1 sets skipCopy, USER=1 sets userDb, and TV=2 marks the download as packed.
  EXPECT_TRUE(hidden.skipCopy);
  EXPECT_TRUE(hidden.userDb);
  EXPECT_TRUE(hidden.downloadPacked);
  EXPECT_EQ(hidden.sPacked, 123);
  // 123 is kept, while 99999999999 is rejected and left as 0.
  EXPECT_EQ(hidden.suPacked, 0) << "out of range";
  // With no DATA or MDATE, the date comes from the ini file itself.
  EXPECT_EQ(hidden.mdate, f.fileOp.GetFileDate(u"C:\\i\\hidden.ini"));
  TDatabaseBase tv1;
  ASSERT_TRUE(f.fileOp.ReadInstalledDatabaseIni(u"C:\\i\\tv1.ini", tv1));
  // With TV=1 the SPACKED value is not taken.
  EXPECT_EQ(tv1.sPacked, 0);
  TDatabaseBase missing;
  // A missing ini returns false.
  EXPECT_FALSE(f.fileOp.ReadInstalledDatabaseIni(u"C:\\i\\none.ini", missing));
}

// a.ini has no BAZA and is passed over. b.ini is the first ini naming a database, so its MDATE
// gives the date.
TEST(Catalogue, InstalledCounterpartIsTheFirstIniNamingADatabase) {
  installer::testing::FakeStartupEnvironment machine;
  // The translation table starts with a UTF-8 byte-order mark.
  std::string table = "\xEF\xBB\xBF[LANG1]\r\n1=CAD Talvora\r\n\r\n";
  machine.resources["TXTTRANSL"] = { table.begin(), table.end() };
  TGeneralMod module(machine);
  FileOpOnPrefix f(testing_support::MakePrefix()
                       .WithDrive('C')
                       .WithFile('C', "Cad/Kitchen/a.ini", "[info]\r\nDATA=2010-01-01\r\n")
                       .WithFile('C', "Cad/Kitchen/b.ini", "[info]\r\nBAZA=Kitchen\r\nMDATE=2019-03-07\r\n")
                       .WithFile('C', "Cad/Plytki/plytki_X.ini", "[info]\r\nBAZA=X\r\nMDATE=2018-11-27\r\n"));
  TDatabaseEmbedded cabinets;
  // For type 2, the folder named by targetName is searched under the root.
  cabinets.type = 2;
  cabinets.targetName = u"Kitchen";
  TDatabaseDate date;
  ASSERT_TRUE(f.fileOp.FindInstalledDatabase(u"C:\\Cad", cabinets, date));
  EXPECT_EQ(date, TDatabaseDate(2019, 3, 7));
  TDatabaseEmbedded tiles;
  // For type 0, the ini named after targetName is found in Plytki. The root still matches when
  // given in lower case with a trailing separator.
  tiles.type = 0;
  tiles.targetName = u"plytki_X";
  ASSERT_TRUE(f.fileOp.FindInstalledDatabase(u"C:\\cad\\", tiles, date));
  EXPECT_EQ(date, TDatabaseDate(2018, 11, 27));
  TDatabaseEmbedded walls;
  walls.type = 4;
  // The date is preset so that any write to it would show.
  date = { 1, 2, 3 };
  EXPECT_FALSE(f.fileOp.FindInstalledDatabase(u"C:\\Cad", walls, date));
  EXPECT_EQ(date, TDatabaseDate(1, 2, 3)) << "no candidates: the date is not touched";
}
