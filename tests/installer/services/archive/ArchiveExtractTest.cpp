// Extraction through the real 7-Zip library, with archives made by the 7z tool.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

#include "ArchiveFixtures.h"
#include "installer/services/archive/ArcComObject.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcTargetFiles.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NamesSeenInFolder.h"

namespace installer::archive {
namespace {

using namespace archive_fixtures;

// The failure test looks for this text in every error message and expects to find it in none.
const std::string kPassword = "quiet-Marker-pw7";

// What one extraction ended with.
struct TOutcome {
  std::optional<EArcErrorCategory> category;  // none: success
  // An HRESULT when the category is LibraryResult, and an entry outcome code when it is Entry.
  int32_t code { 0 };
  std::string message;
  std::map<std::string, int> entries;  // stored name (UTF-8) -> EntryOutcome
};

// An error from opening is caught by the outer try, so no entries are recorded. An error from
// listing or extracting is caught inside, so each listed entry's outcome is still collected.
TOutcome Extract(const std::filesystem::path& archiveFile, const std::filesystem::path& destination,
                 const std::string& password = kPassword) {
  TOutcome outcome;
  try {
    TArc7zDecompressArchive archive(archiveFile);
    archive.SetPasswordText(platform::Utf8ToUtf16(password));
    try {
      archive.ReadEntryList();
      archive.ExtractEverything(destination, true);
    } catch (const EArcError& error) {
      outcome.category = error.Category();
      outcome.code = error.Code();
      outcome.message = error.what();
    }
    for (int32_t i = 0; i < archive.EntryCount(); ++i)
      outcome.entries[platform::Utf16ToUtf8(archive.EntryAt(i).StoredPath())] = archive.EntryAt(i).EntryOutcome();
  } catch (const EArcError& error) {
    outcome.category = error.Category();
    outcome.code = error.Code();
    outcome.message = error.what();
  }
  return outcome;
}

// Covers a plain file, an empty file, an empty folder (marked by its trailing slash), a nested
// file of 300003 bytes, and names with characters outside the BMP.
const TFileSet kSampleFiles {
  { "a.txt", "alpha\n" },
  { "empty.bin", "" },
  { "empty folder/", "" },
  { "dir/sub/b.txt", std::string(300000, 'b') + "end" },
  { "\xF0\x9F\x98\x80 smile/\xF0\x90\x8D\x88.txt", "outside the BMP" },
};

struct ArchiveKind {
  const char* label;
  std::vector<std::string> flags;
};

// Covers encrypted headers (-mhe) on and off, with solid blocks on and off. Each archive must
// extract to a tree equal to the a.7z.src folder beside it.
TEST(ArchiveExtract, EveryKindOfArchiveUnpacksToItsSourceTree) {
  const ArchiveKind kinds[] {
    { "encrypted names, solid", { "-mhe=on" } },
    { "encrypted names, not solid", { "-mhe=on", "-ms=off" } },
    { "data only, solid", { "-mhe=off" } },
    { "data only, not solid", { "-mhe=off", "-ms=off" } },
  };
  for (const ArchiveKind& kind : kinds) {
    TTemporaryFolder work;
    const auto archiveFile = MakeArchive(work.Path(), "a.7z", kSampleFiles, kPassword, kind.flags);
    const TOutcome outcome = Extract(archiveFile, work.Path() / "out");
    EXPECT_FALSE(outcome.category) << kind.label << ": " << outcome.message;
    EXPECT_EQ(ReadTree(work.Path() / "out"), ReadTree(work.Path() / "a.7z.src")) << kind.label;
  }
}

TEST(ArchiveExtract, FilesKeepTheirModificationTimes) {
  TTemporaryFolder work;
  WriteFiles(work.Path() / "src", { { "a.txt", "x" } });
  // UTIME_OMIT leaves the access time alone. The modification time is set to 1000000000 seconds
  // after the epoch, and the extracted file must carry that time.
  const struct timespec times[2] { { 0, UTIME_OMIT }, { 1000000000, 0 } };
  ASSERT_EQ(utimensat(AT_FDCWD, (work.Path() / "src" / "a.txt").c_str(), times, 0), 0);
  ASSERT_EQ(RunTool({ "7z", "a", "-t7z", "-p" + kPassword, "-bd", "-y", "../a.7z", "a.txt" }, work.Path() / "src"), 0);
  ASSERT_FALSE(Extract(work.Path() / "a.7z", work.Path() / "out").category);
  struct stat info {};
  ASSERT_EQ(stat((work.Path() / "out" / "a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
}

// Damages the archive: flips a byte inside the packed data, or cuts it short.
void FlipByte(const std::filesystem::path& file, std::streamoff offset) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekg(offset);
  const char byte = char(stream.get() ^ 0x5A);
  stream.seekp(offset);
  stream.put(byte);
}

struct FailureCase {
  const char* label;
  std::vector<std::string> flags;
  // The password used at extraction, which may differ from the one the archive was made with.
  std::string password;
  std::function<void(const std::filesystem::path&)> damage;
  EArcErrorCategory category;
  // A flipped byte decrypts to noise: the library finds it as bad data or a bad CRC.
  std::set<int32_t> codes;
};

TEST(ArchiveExtract, FailuresAreReportedAndLeaveTheDestinationAsItWas) {
  const auto none = [](const std::filesystem::path&) {};
  // With encrypted names, a wrong password fails already at opening, because the names cannot be
  // read. With data only, the list opens and each entry fails with a data error. Cutting the file
  // or replacing it with text fails at opening.
  const FailureCase cases[] {
    { "wrong password, encrypted names", { "-mhe=on" }, "wrong", none, EArcErrorCategory::LibraryResult, { S_FALSE } },
    { "wrong password, data only", { "-mhe=off" }, "wrong", none, EArcErrorCategory::Entry, { kOutcomeDataError } },
    { "flipped byte in a solid block",
      { "-mhe=off" },
      kPassword,
      [](const std::filesystem::path& file) { FlipByte(file, 32 + 100); },
      EArcErrorCategory::Entry,
      { kOutcomeDataError, kOutcomeCrcError } },
    { "truncated",
      { "-mhe=on" },
      kPassword,
      [](const std::filesystem::path& file) {
        // Halves the file, so the archive ends partway through.
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
      },
      EArcErrorCategory::LibraryResult,
      { S_FALSE } },
    { "not an archive",
      { "-mhe=on" },
      kPassword,
      [](const std::filesystem::path& file) { std::ofstream(file, std::ios::trunc) << "just some text\n"; },
      EArcErrorCategory::LibraryResult,
      { S_FALSE } },
  };
  TFileSet files = kSampleFiles;
  for (int i = 0; i < 20; ++i) files["bulk/" + std::to_string(i) + ".txt"] = std::string(5000, char('a' + i));
  for (const FailureCase& test : cases) {
    TTemporaryFolder work;
    const auto archiveFile = MakeArchive(work.Path(), "a.7z", files, kPassword, test.flags);
    test.damage(archiveFile);
    // a.txt shares its name with an archive entry, so it shows whether a failed entry replaced it.
    // mine.txt is not in the archive and must be kept.
    const TFileSet before { { "a.txt", "the user's own text" }, { "mine.txt", "kept" } };
    WriteFiles(work.Path() / "out", before);

    const TOutcome outcome = Extract(archiveFile, work.Path() / "out", test.password);
    ASSERT_TRUE(outcome.category) << test.label;
    EXPECT_EQ(*outcome.category, test.category) << test.label << ": " << outcome.message;
    EXPECT_TRUE(test.codes.count(outcome.code)) << test.label << ": " << outcome.message;
    EXPECT_EQ(outcome.message.find(kPassword), std::string::npos) << test.label;
    // No temporary file may be left behind by an entry that failed partway.
    EXPECT_FALSE(HasTemporaryFiles(work.Path() / "out")) << test.label;
    // Whatever was written is a good entry; the rest is as it was.
    for (const auto& [name, content] : ReadTree(work.Path() / "out")) {
      // Each file left must be either unchanged from before or equal to its source entry.
      const bool wasThere = before.count(name) && before.at(name) == content;
      const bool isGood =
          ReadTree(work.Path() / "a.7z.src").count(name) && ReadTree(work.Path() / "a.7z.src").at(name) == content;
      EXPECT_TRUE(wasThere || isGood) << test.label << ": " << name;
    }
    EXPECT_EQ(ReadFile(work.Path() / "out" / "mine.txt"), "kept") << test.label;
  }
}

// Entries are renamed to hostile forms inside the archive after it is made. These cover a parent
// step, an absolute path into a watched folder, drive and UNC forms, and backslash variants.
// z-last.txt must still come out, which shows that a refused entry does not stop the others.
TEST(ArchiveExtract, HostileNamesAreRefusedAndNothingLandsOutside) {
  TTemporaryFolder work;
  const std::string outside = (work.Path() / "outside").string();
  TFileSet files { { "good.txt", "good" }, { "z-last.txt", "after the refused ones" } };
  const std::vector<std::pair<std::string, std::string>> renames {
    { "e1.txt", "../escape1.txt" },        { "e2.txt", outside + "/absolute.txt" },
    { "e3.txt", "C:\\drive.txt" },         { "e4.txt", "\\\\server\\share\\unc.txt" },
    { "e5.txt", "sub/../../escape2.txt" }, { "e6.txt", "..\\escape3.txt" },
    { "e7.txt", "C:..\\escape4.txt" },
  };
  for (const auto& [from, to] : renames) files[from] = "hostile " + to;
  files["b1.txt"] = "backslash";
  std::filesystem::create_directories(outside);
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", files, kPassword, { "-mhe=on" });
  for (const auto& [from, to] : renames) RenameEntry(archiveFile, kPassword, from, to);
  // The backslash in this name is split like a slash, so the entry lands as out/dir/inner.txt.
  RenameEntry(archiveFile, kPassword, "b1.txt", "dir\\inner.txt");

  // The destination sits one level below dest, so an escape by one parent step would land in dest.
  // That is checked below as dest/escape1.txt.
  const TOutcome outcome = Extract(archiveFile, work.Path() / "dest" / "out");
  ASSERT_TRUE(outcome.category);
  EXPECT_EQ(*outcome.category, EArcErrorCategory::Entry);
  EXPECT_EQ(outcome.code, kOutcomeRefused);
  for (const auto& [from, to] : renames) EXPECT_EQ(outcome.entries.at(to), kOutcomeRefused) << to;
  EXPECT_EQ(outcome.entries.at("good.txt"), kOutcomeOk);
  EXPECT_EQ(outcome.entries.at("z-last.txt"), kOutcomeOk);
  // The whole of dest is compared, so no refused entry can have landed next to out.
  EXPECT_EQ(ReadTree(work.Path() / "dest"), (TFileSet { { "out/", "" },
                                                        { "out/good.txt", "good" },
                                                        { "out/z-last.txt", "after the refused ones" },
                                                        { "out/dir/", "" },
                                                        { "out/dir/inner.txt", "backslash" } }));
  EXPECT_TRUE(ReadTree(outside).empty());
  for (const char* name : { "escape1.txt", "escape2.txt", "escape3.txt", "escape4.txt", "dest/escape1.txt" })
    EXPECT_FALSE(std::filesystem::exists(work.Path() / name)) << name;
}

// -snl stores the link itself rather than the file it points to. The link entry must be refused
// while a.txt still extracts.
TEST(ArchiveExtract, SymbolicLinkEntriesAreRefused) {
  TTemporaryFolder work;
  std::filesystem::create_directories(work.Path() / "src");
  WriteFiles(work.Path() / "src", { { "a.txt", "text" } });
  std::filesystem::create_symlink("/etc/passwd", work.Path() / "src" / "link");
  ASSERT_EQ(RunTool({ "7z", "a", "-t7z", "-p" + kPassword, "-snl", "-bd", "-y", "../a.7z", "a.txt", "link" },
                    work.Path() / "src"),
            0);
  const TOutcome outcome = Extract(work.Path() / "a.7z", work.Path() / "out");
  ASSERT_TRUE(outcome.category);
  EXPECT_EQ(outcome.code, kOutcomeRefused);
  EXPECT_EQ(outcome.entries.at("link"), kOutcomeRefused);
  EXPECT_EQ(ReadTree(work.Path() / "out"), (TFileSet { { "a.txt", "text" } }));
}

// a.txt shrinks from a longer old file to "new", which shows the file is replaced and not written
// over in place with a tail left. mine.txt and d/c.txt are not in the archive and stay as they
// were.
TEST(ArchiveExtract, ExistingFilesAreReplacedAndOthersKept) {
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "a.txt", "new" }, { "d/b.txt", "b" } }, kPassword, { "-mhe=on" });
  WriteFiles(work.Path() / "out", { { "a.txt", "old and longer" }, { "mine.txt", "mine" }, { "d/c.txt", "c" } });
  ASSERT_FALSE(Extract(archiveFile, work.Path() / "out").category);
  EXPECT_EQ(
      ReadTree(work.Path() / "out"),
      (TFileSet { { "a.txt", "new" }, { "mine.txt", "mine" }, { "d/", "" }, { "d/b.txt", "b" }, { "d/c.txt", "c" } }));
}

// Files already named taken and taken2 stand where folders must go. The folder entry and the file
// below the other folder both fail. ok.txt still extracts, and the blocking file is left
// unchanged.
TEST(ArchiveExtract, AFolderThatCannotBeMadeFailsItsEntries) {
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(
      work.Path(), "a.7z", { { "taken/", "" }, { "taken2/x.txt", "x" }, { "ok.txt", "ok" } }, kPassword, { "-mhe=on" });
  WriteFiles(work.Path() / "out", { { "taken", "a file where a folder should go" }, { "taken2", "another" } });
  const TOutcome outcome = Extract(archiveFile, work.Path() / "out");
  ASSERT_TRUE(outcome.category);
  EXPECT_EQ(outcome.entries.at("taken"), kOutcomeFileFailed);
  EXPECT_EQ(outcome.entries.at("taken2/x.txt"), kOutcomeFileFailed);
  EXPECT_EQ(outcome.entries.at("ok.txt"), kOutcomeOk);
  EXPECT_EQ(ReadFile(work.Path() / "out" / "taken"), "a file where a folder should go");
}

// A write that fails part-way (here at a file-size limit, as on a disk that
// fills up) fails the extraction with its reason and leaves no part of the
// file, under its name or a temporary one.
TEST(ArchiveExtract, AFailedWriteLeavesNoPartOfItsFile) {
  const struct {
    const char* label;
    std::string content;
  } cases[] {
    { "written as it comes", NoiseBytes(200000, 5) },
    // Long runs of zeros become holes; the file reaches its length only before it is put in place.
    { "zeros left as holes", std::string(300000, '\0') },
  };
  for (const auto& c : cases) {
    TTemporaryFolder work;
    const auto archiveFile = MakeArchive(work.Path(), "a.7z", { { "big.bin", c.content }, { "fits.txt", "fits" } },
                                         kPassword, { "-mhe=on" });
    TOutcome outcome;
    {
      // Both big.bin contents are larger than 65536 bytes, while fits.txt is not. The limit
      // applies only inside this block, so the checks below can read the tree freely.
      const testing_support::ScopedFileSizeLimit diskFillsUp(65536);
      outcome = Extract(archiveFile, work.Path() / "out");
    }
    ASSERT_TRUE(outcome.category) << c.label;
    EXPECT_NE(outcome.message.find("File too large"), std::string::npos) << c.label << ": " << outcome.message;
    EXPECT_NE(outcome.entries.at("big.bin"), kOutcomeOk) << c.label;
    // fits.txt is the only file allowed to remain.
    for (const auto& [name, content] : ReadTree(work.Path() / "out"))
      EXPECT_TRUE(name == "fits.txt" && content == "fits") << c.label << ": " << name << " is left";
  }
}

// A process ended by SIGTERM while an entry's file is being written (dbarc has
// no handler of its own) leaves neither the file nor a temporary beside it.
TEST(ArchiveExtract, AWriterEndedMidEntryLeavesNoPartOfItsFile) {
  TTemporaryFolder work;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Restores the default action, so SIGTERM ends the child whatever handler the process had.
    std::signal(SIGTERM, SIG_DFL);
    // The child writes through TArcTargetFile directly and is ended before the file is finished.
    // _exit is reached only if the signal did not end it, and the parent's WIFSIGNALED check then
    // fails.
    TArcTargetFile file(
        std::make_shared<const platform::UniqueFd>(::open(work.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        "big.bin");
    const std::string bytes = NoiseBytes(100000, 3);
    file.Write(bytes.data(), bytes.size());
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the writer was not ended by the signal";
  // An empty folder means that neither big.bin nor any temporary name was left.
  EXPECT_TRUE(std::filesystem::is_empty(work.Path()));
}

// An entry whose name is free takes it in one step, its file having had no
// name before: no moment of the extraction, not one a SIGKILL ends, leaves a
// file under another name. One that replaces a file is named beside it
// first, and that name is gone once done.
TEST(ArchiveExtract, AFileWhoseNameIsFreeTakesItWithNoOtherOnTheWay) {
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "a.txt", "new a" }, { "b.txt", "new b" } }, kPassword, { "-mhe=on" });
  const std::filesystem::path out = work.Path() / "out";
  WriteFiles(out, { { "b.txt", "old b" } });
  // The test is skipped where the file system cannot create an unnamed file in out.
  if (!platform::CreateUnnamedFile(AT_FDCWD, out).Valid()) GTEST_SKIP() << "no unnamed files here";
  // Records every name that appears in out while the extraction runs.
  testing_support::NamesSeenInFolder seen(out);
  ASSERT_FALSE(Extract(archiveFile, out).category);
  std::vector<std::string> names = seen.Names();
  // Each erase must remove exactly one name, so each final name was seen once.
  EXPECT_EQ(std::erase(names, "a.txt"), 1u) << "the new file";
  EXPECT_EQ(std::erase(names, "b.txt"), 1u) << "the file renamed over the old one";
  ASSERT_EQ(names.size(), 1u) << "one name on the way, for the file that replaces b.txt";
  // The one other name is the temporary for b.txt, in the form .dbi-…part.
  EXPECT_TRUE(names[0].starts_with(".dbi-") && names[0].ends_with(".part")) << names[0];
  EXPECT_EQ(ReadTree(out), (TFileSet { { "a.txt", "new a" }, { "b.txt", "new b" } }));
}

// Folders and files below the destination are made one name at a time: a
// name that would reach beyond its folder is refused where it meets the
// system, whatever let it through before.
TEST(ArchiveExtract, TheDestinationTakesOnlySingleNames) {
  TTemporaryFolder work;
  TArcDestination destination(work.Path() / "dest", true);
  // Each name is empty, a dot form, or holds a slash. Both OpenFolder and TArcTargetFile must
  // throw for it, and dest must be left empty.
  for (const std::string name : { "", ".", "..", "../escape", "sub/../../escape" }) {
    EXPECT_THROW(destination.OpenFolder(std::vector<std::string> { name }, true), EArcError) << name;
    // OpenFolder with no parts opens the destination folder itself.
    EXPECT_THROW(TArcTargetFile(destination.OpenFolder({}, true), name), EArcError) << name;
  }
  EXPECT_EQ(ReadTree(work.Path()), (TFileSet { { "dest/", "" } }));
}

TEST(ArchiveExtract, LinksAlreadyInTheDestinationAreNotFollowed) {
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "sub/x.txt", "x" }, { "f.txt", "f" } }, kPassword, { "-mhe=on" });
  std::filesystem::create_directories(work.Path() / "elsewhere");
  std::filesystem::create_directories(work.Path() / "out");
  // out/sub points to elsewhere. sub/x.txt must fail rather than be written into elsewhere through
  // the link.
  std::filesystem::create_directory_symlink(work.Path() / "elsewhere", work.Path() / "out" / "sub");
  std::filesystem::create_symlink(work.Path() / "elsewhere" / "f.txt", work.Path() / "out" / "f.txt");
  const TOutcome outcome = Extract(archiveFile, work.Path() / "out");
  EXPECT_EQ(outcome.entries.at("sub/x.txt"), kOutcomeFileFailed);
  EXPECT_TRUE(ReadTree(work.Path() / "elsewhere").empty());
  // A link at a file's name is replaced, not written through.
  EXPECT_EQ(ReadTree(work.Path() / "out").at("f.txt"), "f");
}

// The handler declines a.txt and accepts the rest. ExtractEverything then throws
// EArcCompressionError, yet every index is offered in order. The other entries are written, and
// the progress value never goes back and ends at the sum of the unpacked sizes.
TEST(ArchiveExtract, HandlersSeeEveryEntryAndProgressReachesTheTotal) {
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", kSampleFiles, kPassword, { "-mhe=on" });
  TArc7zDecompressArchive archive(archiveFile);
  archive.SetPasswordText(platform::Utf8ToUtf16(kPassword));
  archive.ReadEntryList();
  int64_t totalBytes = 0;
  for (int32_t i = 0; i < archive.EntryCount(); ++i) totalBytes += archive.EntryAt(i).UnpackedSize();
  std::vector<int32_t> offered;
  int64_t lastProgress = -1;
  bool progressWentBack = false;
  archive.SetEntryExtractHandler([&](int32_t index) {
    offered.push_back(index);
    // When an entry is offered, its target path already lies under out.
    EXPECT_TRUE(archive.EntryAt(index).TargetPath().string().starts_with((work.Path() / "out").string())) << index;
    return archive.EntryAt(index).StoredPath() != u"a.txt";
  });
  archive.SetProgressHandler([&](int64_t value, int64_t) {
    progressWentBack |= value < lastProgress;
    lastProgress = value;
  });
  EXPECT_THROW(archive.ExtractEverything(work.Path() / "out", true), EArcCompressionError);
  std::vector<int32_t> all(size_t(archive.EntryCount()));
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(offered, all);
  EXPECT_EQ(lastProgress, totalBytes);
  EXPECT_FALSE(progressWentBack);
  EXPECT_FALSE(std::filesystem::exists(work.Path() / "out" / "a.txt"));
  EXPECT_EQ(ReadFile(work.Path() / "out" / "dir" / "sub" / "b.txt"), kSampleFiles.at("dir/sub/b.txt"));
}

// Over 1000 rounds, even one object leaked per extraction would show as a changed count of live
// objects.
TEST(ArchiveExtract, RepeatedExtractionsLeaveNoObjectBehind) {
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "a.txt", "a" }, { "d/b.txt", "b" } }, kPassword, { "-mhe=on" });
  const int64_t liveBefore = TArcComObject::LiveObjects();
  for (int round = 0; round < 1000; ++round) {
    const TOutcome outcome = Extract(archiveFile, work.Path() / "out");
    ASSERT_FALSE(outcome.category) << round << ": " << outcome.message;
  }
  EXPECT_EQ(TArcComObject::LiveObjects(), liveBefore);
  EXPECT_EQ(ReadTree(work.Path() / "out"), (TFileSet { { "a.txt", "a" }, { "d/", "" }, { "d/b.txt", "b" } }));
}

}  // namespace
}  // namespace installer::archive
