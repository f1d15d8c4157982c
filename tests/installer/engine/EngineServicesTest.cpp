#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "installer/engine/ProgressFigures.h"
#include "installer/engine/StagedUnpack.h"
#include "installer/services/DatabaseRecords.h"
#include "installer/services/HostFiles.h"
#include "platform/base/Environment.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/TestPausePoints.h"
#include "tests/installer/engine/EngineMachine.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ListingOrder.h"
#include "tests/support/OpensOfFile.h"

using namespace installer;
using namespace installer::testing;
using platform::UnicodeString;
namespace fs = std::filesystem;

using archive_fixtures::ReadFile;

TEST(ProgressFigures, StepRanges) {
  struct Case {
    int64_t bytes, extractionTotal, installMax, installStart;
  } cases[] = {
    { 0, 0, 0, 0 },
    { 2, 4, 3, 1 },
    { 3, 7, 5, 2 },
    { 100, 249, 166, 66 },
    { 43926625, 109816562, 73211041, 29284416 },
    { 50810936, 127027339, 84684893, 33873957 },
    { -3, 0, -5, -2 },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractionStepTotal(c.bytes), c.extractionTotal) << c.bytes;
    EXPECT_EQ(InstallStepMax(c.bytes), c.installMax) << c.bytes;
    EXPECT_EQ(InstallStepStart(InstallStepMax(c.bytes)), c.installStart) << c.bytes;
  }
  EXPECT_EQ(ExtractionStepTotal(INT64_MAX), INT64_MAX) << "saturates";
  EXPECT_EQ(InstallStepMax(INT64_MAX), INT64_MAX);
}

TEST(RuntimeLibraries, SevenZipLibraryPlacedWhenMissingOrDamaged) {
  const std::string library = ReadFile(DBI_LIB7Z);
  ASSERT_FALSE(library.empty());
  const fs::path placed = "windows/system32/7z.dll";
  std::string changed = library;
  changed[changed.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    const char* present;  // nullptr: no file
    bool resource;
    bool writable;       // false: every write stops at 4 kB, as on a full disk
    bool systemLibrary;  // the system's package offers a usable library
    bool result;
    bool rewritten;
  } cases[] = {
    { "missing, written from the resource", nullptr, true, true, false, true, true },
    { "damaged, written anew", "not a library", true, true, false, true, true },
    { "a library present is kept", "library", true, true, false, true, false },
    { "one byte unlike the carried library, written anew", "changed", true, true, false, true, true },
    { "a library present needs no resource", "library", false, true, false, true, false },
    { "missing without a resource", nullptr, false, true, false, false, false },
    { "damaged without a resource stays damaged", "not a library", false, true, false, false, false },
    { "missing without a resource, the system's library serves", nullptr, false, true, true, true, false },
    { "damaged and not writable, the system's library serves", "changed", true, false, true, true, false },
    { "damaged and not writable, no system library", "changed", true, false, false, false, false },
    { "missing and not writable, no system library", nullptr, true, false, false, false, false },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    if (c.resource) machine.FileHost().AddResource("LIB7Z", library);
    if (c.systemLibrary) machine.FileHost().systemArchiveLibraries = { DBI_LIB7Z };
    const fs::path file = machine.FileHost().Prefix().DriveFolder('C') / placed;
    if (c.present)
      machine.FileHost().Prefix().WithFile('C', placed,
                                           c.present == std::string("library")   ? library
                                           : c.present == std::string("changed") ? changed
                                                                                 : c.present);
    const std::string before = c.present ? ReadFile(file) : std::string();
    struct stat beforeStat {};
    stat(file.c_str(), &beforeStat);
    {
      std::optional<testing_support::ScopedFileSizeLimit> full;
      if (!c.writable) full.emplace(4096);
      EXPECT_EQ(machine.Engine().InstallRuntimeLibraries(), c.result) << c.name;
    }
    struct stat after {};
    const bool exists = stat(file.c_str(), &after) == 0;
    if (c.rewritten) {
      EXPECT_TRUE(ReadFile(file) == library) << c.name;
      EXPECT_NE(after.st_ino, beforeStat.st_ino) << c.name << ": written through a new file";
    } else if (c.present) {
      EXPECT_EQ(after.st_ino, beforeStat.st_ino) << c.name;
      EXPECT_TRUE(ReadFile(file) == before) << c.name;
    } else {
      EXPECT_FALSE(exists) << c.name;
    }
    // Only the carried library byte for byte is ever loaded from the private folder.
    const bool loadable = machine.Engine().FileOp().LoadablePrivateArchiveLibrary().has_value();
    EXPECT_EQ(loadable, exists && ReadFile(file) == library) << c.name;
    // No temporary file is left beside it.
    size_t entries = 0;
    if (fs::exists(file.parent_path()))
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, exists ? 1u : 0u) << c.name;
  }
}

namespace {

// Waits until the file systems' clock has moved on from the file's last
// change: an answer on a file changed in the current tick is not kept.
void WaitForTheClockToPass(const fs::path& file) {
  const std::optional<platform::FileStamp> stamp = platform::StampOf(file);
  ASSERT_TRUE(stamp);
  for (int waited = 0; platform::FileSystemClockNow() <= stamp->changed; ++waited) {
    ASSERT_LT(waited, 2000) << "the clock stands still";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// The private library is read and compared whole once per file: a second
// look at the same file opens it no more, while a file put in its place or
// changed in place is judged anew.
TEST(RuntimeLibraries, ThePrivateLibraryIsReadOncePerFile) {
  const std::string library = ReadFile(DBI_LIB7Z);
  std::string changed = library;
  changed[changed.size() / 2] ^= 0x01;
  EngineMachine machine;
  machine.FileHost().AddResource("LIB7Z", library);
  const fs::path placed = "windows/system32/7z.dll";
  machine.FileHost().Prefix().WithFile('C', placed, library);
  const fs::path file = machine.FileHost().Prefix().DriveFolder('C') / placed;
  const MyFileOp& fileOp = machine.Engine().FileOp();
  WaitForTheClockToPass(file);
  {
    testing_support::OpensOfFile opens(file);
    ASSERT_TRUE(fileOp.LoadablePrivateArchiveLibrary());
    const int first = opens.Count();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(fileOp.LoadablePrivateArchiveLibrary());
    EXPECT_EQ(opens.Count(), first) << "the same file is not read again";
  }
  struct Change {
    const char* name;
    const std::string& bytes;
    bool inPlace;
    bool loadable;
  } changes[] = {
    { "a changed copy put in its place", changed, false, false },
    { "the library put back", library, false, true },
    { "changed in place, the same size", changed, true, false },
  };
  for (const Change& c : changes) {
    WaitForTheClockToPass(file);
    EXPECT_NE(fileOp.LoadablePrivateArchiveLibrary().has_value(), c.loadable) << c.name << ": before";
    if (c.inPlace) {
      std::fstream(file, std::ios::in | std::ios::out | std::ios::binary)
          .write(c.bytes.data(), std::streamsize(c.bytes.size()));
    } else {
      machine.FileHost().Prefix().WithFile('C', "windows/system32/new.dll", c.bytes);
      fs::rename(file.parent_path() / "new.dll", file);
    }
    EXPECT_EQ(fileOp.LoadablePrivateArchiveLibrary().has_value(), c.loadable) << c.name;
  }
}

// A library judged in the tick of the clock in which it last changed may
// change again in that tick without a new stamp. Written through a shared
// mapping whose page is already writable, a change gives the file no new
// times at all: the stamp stays, and only an answer not kept tells the
// change. Tries until a change and the judgement after it fall in one tick.
TEST(RuntimeLibraries, AVerdictOnAFileChangedInTheTickItWasReadIsNotKept) {
  const std::string library = ReadFile(DBI_LIB7Z);
  EngineMachine machine;
  machine.FileHost().AddResource("LIB7Z", library);
  const fs::path placed = "windows/system32/7z.dll";
  machine.FileHost().Prefix().WithFile('C', placed, library);
  const fs::path file = machine.FileHost().Prefix().DriveFolder('C') / placed;
  const MyFileOp& fileOp = machine.Engine().FileOp();
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* mapped = ::mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  volatile char* firstByte = static_cast<char*>(mapped);
  bool shown = false;
  for (int attempt = 0; attempt < 200 && !shown; ++attempt) {
    // A damaged ELF header, written through the descriptor (new times) and
    // through the mapping, so that its page takes later writes without a fault.
    ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
    *firstByte = 'X';
    const bool damagedLoadable = fileOp.LoadablePrivateArchiveLibrary().has_value();
    const int64_t judgedBy = platform::FileSystemClockNow();
    const std::optional<platform::FileStamp> damaged = platform::StampOf(file);
    ASSERT_TRUE(damaged);
    ASSERT_FALSE(damagedLoadable);
    *firstByte = library[0];
    // Judged in a later tick, or the mended byte gave new times: not the case wanted.
    if (judgedBy > damaged->changed || platform::StampOf(file) != damaged) continue;
    shown = true;
    EXPECT_TRUE(fileOp.LoadablePrivateArchiveLibrary()) << "the answer on the damaged file was kept";
  }
  ::munmap(mapped, 1);
  ::close(fd);
  EXPECT_TRUE(shown) << "no change and judgement fell in one tick of the clock";
}

// A stop that cuts the writing short is no reason to take the system's
// library: the caller ends the run as for a stop.
TEST(RuntimeLibraries, AStopWhileTheLibraryIsWrittenEndsThePlacing) {
  EngineMachine machine;
  machine.FileHost().AddResource("LIB7Z", ReadFile(DBI_LIB7Z));
  machine.FileHost().systemArchiveLibraries = { DBI_LIB7Z };
  machine.FileHost().stopRequested = true;
  EXPECT_FALSE(machine.Engine().InstallRuntimeLibraries());
  const fs::path folder = machine.FileHost().Prefix().DriveFolder('C') / "windows/system32";
  EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "no part of the library is left";
}

TEST(LicenceText, ChosenByLanguageFromMemory) {
  struct Case {
    uint16_t langId;
    const char* resource;
  } cases[] = {
    { 0x0415, "LICPL" }, { 0x0405, "LICPL" }, { 0x041B, "LICPL" }, { 0x0419, "LICRU" },
    { 0x040E, "LICHU" }, { 0x0409, "LICEN" }, { 0x040A, "LICEN" }, { 0x0407, "LICEN" },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    for (const char* name : { "LICPL", "LICEN", "LICRU", "LICHU" })
      machine.FileHost().AddResource(name, std::string("{\\rtf1 ") + name + "}");
    machine.Environment().langId = c.langId;
    std::vector<uint8_t> text;
    ASSERT_TRUE(machine.Engine().LoadLicenseText(text)) << c.langId;
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("{\\rtf1 ") + c.resource + "}")
        << std::hex << c.langId << " (" << platform::Utf16ToUtf8(machine.Module().CurrentLanguageCode()) << ")";
  }
  EngineMachine withoutTexts;
  std::vector<uint8_t> text = { 1, 2 };
  EXPECT_FALSE(withoutTexts.Engine().LoadLicenseText(text));
  EXPECT_EQ(text, std::vector<uint8_t>({ 1, 2 })) << "kept";
}

TEST(TileLibraryVersion, MaterialsFolderAndLegacyLayout) {
  struct Case {
    const char16_t* version;
    Layout layout;
    bool materialsFolder, legacy;
  } cases[] = {
    { u"2.1.0.26", Layout::Old, true, false },  { u"2.1.0.25", Layout::Old, false, false },
    { u"2.0.9.99", Layout::Old, false, false }, { u"2.2.0.0", Layout::Old, true, false },
    { u"3.0.0.0", Layout::Old, true, false },   { u"2.0.4.5", Layout::Old, false, true },
    { u"2.0.1.0", Layout::Old, false, true },   { u"2.0.4.6", Layout::Old, false, false },
    { u"2.0.0.9", Layout::Old, false, false },  { u"2.0.5.0", Layout::Old, false, false },
    { u"2.0.4", Layout::Old, false, false },    { u"", Layout::Old, false, false },
    { u"1.1.1.0", Layout::Old, false, false },  { u"1.9.0.0", Layout::New, true, false },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    machine.AddTileLibrary(u"C:\\Cad", c.version, c.layout);
    TDoDbInstallThings& engine = machine.Engine();
    EXPECT_EQ(engine.IsDbMaterialsTarget(u"C:\\Cad"), c.materialsFolder) << platform::Utf16ToUtf8(c.version);
    EXPECT_EQ(engine.IsLegacyMaterialsTarget(u"C:\\Cad\\"), c.legacy) << platform::Utf16ToUtf8(c.version);
  }
  EngineMachine none;
  none.AddFolder(u"C:\\Cad\\V3_I6x86");
  EXPECT_FALSE(none.Engine().IsDbMaterialsTarget(u"C:\\Cad")) << "a new-layout folder without the library";
  EXPECT_FALSE(none.Engine().IsLegacyMaterialsTarget(u"C:\\Cad"));
}

namespace {

// A database the catalogue describes, with its resources and description read.
TDatabaseEmbedded DescribedDatabase(EDatabaseType type, std::u16string_view baza, std::u16string_view targetName) {
  TDatabaseEmbedded r;
  r.iniResourceName = u"DB01INI";
  r.fullResourceName = u"DB01FULL";
  r.iniPath = u"C:\\temp\\DbIni01.ini";
  r.type = type;
  r.baza = baza;
  r.targetName = targetName;
  return r;
}

}  // namespace

TEST(DatabaseRecords, NamesThatBecomePathPartsArePlain) {
  struct Case {
    const char* name;
    TDatabaseEmbedded record;
    bool valid;
  } cases[] = {
    { "tiles", DescribedDatabase(0, u"Fendrell", u"plytki_Fendrell"), true },
    { "walls without names", DescribedDatabase(4, u"", u""), true },
    { "materials named", DescribedDatabase(5, u"Oak", u""), true },
    { "tiles without a name", DescribedDatabase(0, u"", u"plytki"), false },
    { "tiles without a target name", DescribedDatabase(0, u"Fendrell", u""), false },
    { "a target name with a separator", DescribedDatabase(1, u"Sofas", u"..\\Sofas"), false },
    { "a target name climbing out", DescribedDatabase(1, u"Sofas", u".."), false },
    { "a forward slash", DescribedDatabase(2, u"Kitchen", u"a/b"), false },
    { "a name with a drive", DescribedDatabase(5, u"C:x", u""), false },
    { "a name with a wildcard", DescribedDatabase(4, u"w*", u""), false },
    { "a blank around a name", DescribedDatabase(4, u" Oak", u""), false },
    { "an invalid type", DescribedDatabase(7, u"Oak", u"oak"), false },
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDatabaseRecord(c.record), c.valid) << c.name;
}

// A name is checked with every name the run makes of it ("NAME.7z" for the
// archive, "NAME.ini" for a tile database's description) against the 255
// bytes of a host folder entry, and against the names Windows programs open.
TEST(DatabaseRecords, NamesTheHostOrWindowsCannotHoldAreRefused) {
  const auto letters = [](size_t count) { return UnicodeString(count, u'a'); };
  const auto dottedZ = [](size_t count) { return UnicodeString(count, u'\u017C'); };  // two bytes each on the host
  struct Case {
    const char* name;
    TDatabaseEmbedded record;
    bool valid;
  } cases[] = {
    { "251 letters: NAME.ini is 255 bytes", DescribedDatabase(1, u"Sofas", letters(251)), true },
    { "252 letters: NAME.ini is 256 bytes", DescribedDatabase(1, u"Sofas", letters(252)), false },
    { "255 letters", DescribedDatabase(0, u"Tiles", letters(255)), false },
    { "an extension is replaced, not added to", DescribedDatabase(1, u"Sofas", letters(250) + u".abcd"), true },
    { "125 dotted z: 254 bytes with .ini", DescribedDatabase(2, u"Kitchen", dottedZ(125)), true },
    { "126 dotted z: 252 bytes, 256 with .ini", DescribedDatabase(2, u"Kitchen", dottedZ(126)), false },
    { "127 dotted z", DescribedDatabase(2, u"Kitchen", dottedZ(127)), false },
    { "a device name", DescribedDatabase(1, u"Sofas", u"CON"), false },
    { "a device name in lower case with an extension", DescribedDatabase(1, u"Sofas", u"nul.data"), false },
    { "COM1", DescribedDatabase(0, u"Tiles", u"com1"), false },
    { "a name like a device's", DescribedDatabase(1, u"Sofas", u"CONSOLE"), true },
    { "a trailing dot", DescribedDatabase(1, u"Sofas", u"x."), false },
    { "a dot inside", DescribedDatabase(1, u"Sofas", u"x.y"), true },
    { "a materials name the older layout makes a folder of", DescribedDatabase(5, u"LPT1", u""), false },
    { "a wall elements name with a trailing dot", DescribedDatabase(4, u"Walls.", u""), false },
    { "a materials name of 255 bytes", DescribedDatabase(6, dottedZ(127) + u"a", u""), true },
    { "a name only shown may be a device name", DescribedDatabase(3, u"PRN", u"fridges"), true },
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDatabaseRecord(c.record), c.valid) << c.name;
  for (auto resource : { &TDatabaseEmbedded::fullResourceName, &TDatabaseEmbedded::iniResourceName }) {
    TDatabaseEmbedded badResource = DescribedDatabase(4, u"", u"");
    badResource.*resource = u"..\\DB01";
    EXPECT_FALSE(IsValidDatabaseRecord(badResource)) << "a resource name that is no plain name";
  }
}

namespace {

// Host paths as plain paths, to compare with the paths a case expects.
std::vector<fs::path> StagedPlainPaths(const std::vector<platform::HostPath>& paths) {
  std::vector<fs::path> plain;
  for (const platform::HostPath& path : paths) plain.push_back(path.Path());
  return plain;
}

}  // namespace

TEST(StagedUnpack, MergeMovesNothingWhenAFileWouldReplaceAFolder) {
  const testing_support::TempFolder folder;
  folder.WriteFile("staging/a.txt", "new a");
  folder.WriteFile("staging/Sub/b.txt", "new b");
  folder.WriteFile("staging/c", "a file");
  folder.WriteFile("target/A.TXT", "old a");
  folder.WriteFile("target/c/kept.txt", "a folder");
  EXPECT_FALSE(
      MergeFolderInto(platform::HostPath(folder.Path() / "staging"), platform::HostPath(folder.Path() / "target"))
          .merged);
  EXPECT_EQ(ReadFile(folder.Path() / "target/A.TXT"), "old a") << "nothing moved";
  EXPECT_TRUE(fs::exists(folder.Path() / "staging/a.txt"));
  EXPECT_FALSE(fs::exists(folder.Path() / "target/Sub"));

  fs::remove(folder.Path() / "staging/c");
  fs::create_symlink(folder.Path() / "elsewhere", folder.Path() / "target/link");
  folder.WriteFile("staging/link", "replaces the link itself");
  EXPECT_TRUE(
      MergeFolderInto(platform::HostPath(folder.Path() / "staging"), platform::HostPath(folder.Path() / "target"))
          .merged);
  EXPECT_EQ(ReadFile(folder.Path() / "target/A.TXT"), "new a") << "matched without regard to case";
  EXPECT_EQ(ReadFile(folder.Path() / "target/Sub/b.txt"), "new b");
  EXPECT_FALSE(fs::is_symlink(folder.Path() / "target/link"));
  EXPECT_FALSE(fs::exists(folder.Path() / "elsewhere"));
}

// Of several folders that match a staged name, the one of that very name
// takes its files, else the first the target lists (the one Wine opens).
TEST(StagedUnpack, MergeGoesIntoTheFolderWineWouldOpen) {
  struct Case {
    std::vector<std::string> existing;
    std::string staged;
    std::string into;  // empty: the first of `existing` the target lists
  };
  const Case cases[] = {
    { { "PLYTKI", "Plytki", "plytkI" }, "Plytki", "Plytki" },
    { { "PLYTKI", "Plytki", "plytkI" }, "plytki", "" },
    { { "Ёлка", "ЁЛКА", "ёлкА" }, "ёлка", "" },
    { { "ლექსი", "ᲚᲔᲥᲡᲘ", "Ლექსი" }, "ლეᲥსი", "" },
    { { "ΛΟΓΟΣ", "λογος" }, "Λογος", "λογος" },
    { { "ΛΟΓΟΣ", "λογος" }, "λογοσ", "ΛΟΓΟΣ" },
    { { "Kısa" }, "KISA", "KISA" },
  };
  for (const Case& c : cases) {
    const testing_support::TempFolder folder;
    for (const std::string& name : testing_support::MakingOrderOfTwins(c.existing))
      folder.WriteFile("target/" + name + "/old.txt", "old");
    folder.WriteFile("staging/" + c.staged + "/new.txt", "new");
    const std::vector<std::string> listed = testing_support::InListingOrder(folder.Path() / "target", c.existing);
    const std::string into = c.into.empty() ? listed.at(0) : c.into;
    EXPECT_TRUE(
        MergeFolderInto(platform::HostPath(folder.Path() / "staging"), platform::HostPath(folder.Path() / "target"))
            .merged)
        << c.staged;
    EXPECT_EQ(ReadFile(folder.Path() / "target" / into / "new.txt"), "new") << c.staged;
  }
}

// A merge walks the folders that staging and target share; one that would go
// deeper than the cap moves nothing.
TEST(StagedUnpack, MergeStopsAtTheDepthCap) {
  for (const int depth : { host_files::kMaxTreeDepth, host_files::kMaxTreeDepth + 1 }) {
    const testing_support::TempFolder folder;
    fs::path chain;
    for (int level = 0; level < depth; ++level) chain /= "d";
    folder.WriteFile("staging" / chain / "new.txt", "new");
    folder.WriteFile("target" / chain / "old.txt", "old");
    const bool withinCap = depth <= host_files::kMaxTreeDepth;
    EXPECT_EQ(
        MergeFolderInto(platform::HostPath(folder.Path() / "staging"), platform::HostPath(folder.Path() / "target"))
            .merged,
        withinCap)
        << depth;
    EXPECT_EQ(fs::exists(folder.Path() / "target" / chain / "new.txt"), withinCap) << depth;
    EXPECT_EQ(fs::exists(folder.Path() / "staging" / chain / "new.txt"), !withinCap) << depth;
  }
}

TEST(StagedUnpack, StagingFolderGoesWhenTheProcessEnds) {
  const testing_support::TempFolder folder;
  const pid_t child = fork();
  if (child == 0) {
    StagingFolder staging { platform::HostPath(folder.Path()) };
    std::ofstream(staging.Folder().Path() / "partial.bin") << "half";
    platform::ExitProcess(staging.Made() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// A stopped run deletes its staging folder only while time allows. The folder
// first takes a name that a later run clears without looking inside, so that
// the replaced files a merge left in it are never taken for ones to put back.
TEST(StagedUnpack, AStagingFolderRemovedOutOfTimeIsLeftForTheNextRunToClear) {
  const testing_support::TempFolder folder;
  const fs::path target = folder.Path() / "target";
  folder.WriteFile("target/obj/a.dwx", "new a");
  {
    StagingFolder staging { platform::HostPath(target) };
    ASSERT_TRUE(staging.Made());
    archive_fixtures::WriteFiles(staging.Folder().Path(),
                                 { { ".dbinstall-replaced-AbC123/obj/a.dwx", "old a" }, { "obj/b.dwx", "new b" } });
    staging.Remove(std::chrono::steady_clock::now());
  }
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(target))
    if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path().filename().string());
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_TRUE(hidden[0].starts_with(".dbinstall-discarded-")) << hidden[0];
  EXPECT_FALSE(fs::is_empty(target / hidden[0])) << "time was up before the deletion began";

  const AbandonedStaging abandoned = RemoveAbandonedStagingFoldersIn(platform::HostPath(target));
  EXPECT_EQ(StagedPlainPaths(abandoned.removed), std::vector<fs::path>({ target / hidden[0] }));
  EXPECT_TRUE(abandoned.kept.empty());
  EXPECT_TRUE(abandoned.keptEntries.empty());
  EXPECT_EQ(archive_fixtures::ReadTree(target),
            archive_fixtures::TFileSet({ { "obj/", "" }, { "obj/a.dwx", "new a" } }));
}

// A run killed while a replaced file was set aside under the staging folder
// leaves it there: the next run puts it back where its name is missing, and
// removes the staging folder when nothing else in it is the only copy.
TEST(StagedUnpack, TheNextRunPutsBackWhatAnEndedRunSetAside) {
  const testing_support::TempFolder folder;
  const fs::path target = folder.Path() / "target";
  const std::string aside = "target/.dbinstall-staging-0123456789abcdef/.dbinstall-replaced-AbC123/";
  folder.WriteFile("target/obj/fendrell_203.dwx", "old 203");
  folder.WriteFile(aside + "obj/fendrell_202.dwx", "the user's 202");
  // Linked aside, killed before the new one came: the name still holds it.
  fs::create_hard_link(target / "obj/fendrell_203.dwx", folder.Path() / aside / "obj/fendrell_203.dwx");

  const AbandonedStaging abandoned = RemoveAbandonedStagingFoldersIn(platform::HostPath(target));
  EXPECT_EQ(StagedPlainPaths(abandoned.putBack), std::vector<fs::path>({ target / "obj/fendrell_202.dwx" }));
  EXPECT_EQ(StagedPlainPaths(abandoned.removed),
            std::vector<fs::path>({ target / ".dbinstall-staging-0123456789abcdef" }));
  EXPECT_TRUE(abandoned.kept.empty());
  EXPECT_TRUE(abandoned.keptEntries.empty());
  EXPECT_EQ(archive_fixtures::ReadTree(target), archive_fixtures::TFileSet({
                                                    { "obj/", "" },
                                                    { "obj/fendrell_202.dwx", "the user's 202" },
                                                    { "obj/fendrell_203.dwx", "old 203" },
                                                }));
}

// A set-aside folder whose name is gone goes back whole, with what it holds:
// a folder replaced whole is set aside so, and nothing of the user's is left
// hidden in a staging folder.
TEST(StagedUnpack, ASetAsideFolderWhoseNameIsGoneGoesBackWhole) {
  const testing_support::TempFolder folder;
  const fs::path target = folder.Path() / "target";
  folder.WriteFile("target/mine.txt", "mine");
  folder.WriteFile("target/.dbinstall-staging-0123456789abcdef/.dbinstall-replaced-AbC123/obj/fendrell_202.dwx",
                   "the user's 202");

  const AbandonedStaging abandoned = RemoveAbandonedStagingFoldersIn(platform::HostPath(target));
  EXPECT_EQ(StagedPlainPaths(abandoned.putBack), std::vector<fs::path>({ target / "obj" }));
  EXPECT_TRUE(abandoned.keptEntries.empty());
  EXPECT_EQ(archive_fixtures::ReadTree(target), archive_fixtures::TFileSet({
                                                    { "mine.txt", "mine" },
                                                    { "obj/", "" },
                                                    { "obj/fendrell_202.dwx", "the user's 202" },
                                                }));
}

namespace {

// Runs `work` in a child process without the capabilities that let root pass
// over file permissions, so that a folder without write permission takes no
// name from it; gives what `work` gave.
std::string WithoutFileCapabilities(const std::function<std::string()>& work) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct none[2] {};
    if (syscall(SYS_capset, &header, none) != 0) _exit(9);
    const std::string result = work();
    const bool written = write(ends[1], result.data(), result.size()) == ssize_t(result.size());
    _exit(written ? 0 : 9);
  }
  close(ends[1]);
  const ChildOutput output = CollectChild(child, ends[0]);
  return output.exitedCleanly ? output.text : "the child failed";
}

// What clearing ended runs' staging folders did, paths relative to `base`.
std::string Described(const AbandonedStaging& abandoned, const fs::path& base) {
  const auto shown = [&](const platform::HostPath& path) { return path.Path().lexically_relative(base).string(); };
  std::string text;
  for (const platform::HostPath& path : abandoned.removed) text += "removed " + shown(path) + "\n";
  for (const platform::HostPath& path : abandoned.putBack) text += "put back " + shown(path) + "\n";
  for (const platform::HostPath& path : abandoned.kept) text += "kept " + shown(path) + "\n";
  for (const KeptSetAside& entry : abandoned.keptEntries)
    text += "kept " + shown(entry.copy) + " from " + shown(entry.name) + ": " + entry.reason + "\n";
  return text;
}

}  // namespace

// A set-aside file whose name cannot take it back is the user's only copy: it
// keeps its staging folder and is named with why, whatever stands in its way.
TEST(StagedUnpack, ASetAsideFileThatCannotGoBackKeepsItsStagingFolder) {
  struct Case {
    const char* name;
    std::function<void(const testing_support::TempFolder&)> prepare;
    std::string reason;
  } cases[] = {
    { "its folder became a link",
      [](const testing_support::TempFolder& folder) {
        fs::create_directories(folder.Path() / "elsewhere");
        fs::create_directory_symlink(folder.Path() / "elsewhere", folder.Path() / "target/obj");
      },
      "its folder obj is now a link" },
    { "its folder became a file",
      [](const testing_support::TempFolder& folder) { folder.WriteFile("target/obj", "a file"); },
      "its folder obj is now a file" },
    { "a folder stands where the file was",
      [](const testing_support::TempFolder& folder) {
        fs::create_directories(folder.Path() / "target/obj/fendrell_202.dwx");
      },
      "a folder now stands at its name" },
    { "the user put a new file at its name",
      [](const testing_support::TempFolder& folder) {
        folder.WriteFile("target/obj/fendrell_202.dwx", "the user's new 202");
      },
      "another file now stands at its name" },
    { "the name is there in another case",
      [](const testing_support::TempFolder& folder) { folder.WriteFile("target/obj/FENDRELL_202.DWX", "another"); },
      "FENDRELL_202.DWX, a name alike but for case, now stands there" },
    { "its folder takes no new name",
      [](const testing_support::TempFolder& folder) {
        fs::create_directories(folder.Path() / "target/obj");
        fs::permissions(folder.Path() / "target/obj", fs::perms(0555));
      },
      std::strerror(EACCES) },
  };
  const std::string staging = "target/.dbinstall-staging-0123456789abcdef";
  const std::string copy = staging + "/.dbinstall-replaced-AbC123/obj/fendrell_202.dwx";
  for (const Case& c : cases) {
    const testing_support::TempFolder folder;
    folder.WriteFile("target/mine.txt", "mine");
    folder.WriteFile(copy, "the user's 202");
    c.prepare(folder);
    const archive_fixtures::TFileSet before = archive_fixtures::ReadTree(folder.Path());
    const std::string outcome = WithoutFileCapabilities([&] {
      return Described(RemoveAbandonedStagingFoldersIn(platform::HostPath(folder.Path() / "target")), folder.Path());
    });
    EXPECT_EQ(outcome, "kept " + staging + "\nkept " + copy + " from target/obj/fendrell_202.dwx: " + c.reason + "\n")
        << c.name;
    EXPECT_EQ(archive_fixtures::ReadTree(folder.Path()), before) << c.name << ": nothing moved, nothing lost";
  }
}

// A merge killed at each of its changes in turn, over the user's files: the
// next run needs nothing it set aside, since each name holds the old file or
// the one the merge moved there; but where the user has put a file of their
// own at a name since, the old one set aside is theirs alone and stays.
TEST(StagedUnpack, AKilledMergeLeavesNothingToKeepUnlessTheUserChangedAName) {
  for (const bool userReplaces : { false, true }) {
    int changes = 0;
    for (int change = 1;; ++change) {
      const std::string where = std::string(userReplaces ? "the user replaced a.dwx" : "untouched") +
                                ", killed at change " + std::to_string(change);
      const testing_support::TempFolder folder;
      const fs::path target = folder.Path() / "target";
      folder.WriteFile("target/obj/a.dwx", "old a");
      folder.WriteFile("target/obj/b.dwx", "old b");
      folder.WriteFile("target/mine.txt", "mine");
      const pid_t child = fork();
      if (child == 0) {
        platform::ReadTestPoints(
            platform::Environment::FromValues({ { "DBINSTALL_TEST_KILL_AT_CHANGE", std::to_string(change) } }));
        StagingFolder staging { platform::HostPath(target) };
        archive_fixtures::WriteFiles(staging.Folder().Path(), { { "obj/a.dwx", "new a" }, { "obj/b.dwx", "new b" } });
        MergeFolderInto(staging.Folder(), platform::HostPath(target));
        _exit(0);  // as a kill right after the merge: the staging folder stays
      }
      int status = 0;
      waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      if (userReplaces) {
        folder.WriteFile("target/obj/a.dwx.new", "the user's a");
        fs::rename(target / "obj/a.dwx.new", target / "obj/a.dwx");
      }
      bool oldAOnlyAside = false;
      for (const auto& [name, content] : archive_fixtures::ReadTree(target))
        oldAOnlyAside |= name.ends_with("/obj/a.dwx") && content == "old a";
      oldAOnlyAside &= userReplaces;

      const AbandonedStaging abandoned = RemoveAbandonedStagingFoldersIn(platform::HostPath(target));
      const archive_fixtures::TFileSet left = archive_fixtures::ReadTree(target);
      EXPECT_EQ(abandoned.kept.size(), oldAOnlyAside ? 1u : 0u) << where;
      if (oldAOnlyAside) {
        ASSERT_EQ(abandoned.keptEntries.size(), 1u) << where;
        EXPECT_EQ(abandoned.keptEntries[0].name.Path(), target / "obj/a.dwx") << where;
        EXPECT_EQ(abandoned.keptEntries[0].reason, "another file now stands at its name") << where;
        EXPECT_EQ(ReadFile(abandoned.keptEntries[0].copy.Path()), "old a") << where;
      } else {
        EXPECT_TRUE(abandoned.keptEntries.empty()) << where;
        const auto hidden = [](const auto& entry) { return entry.first.starts_with("."); };
        EXPECT_TRUE(std::none_of(left.begin(), left.end(), hidden)) << where << ": nothing hidden left";
      }
      EXPECT_EQ(left.at("mine.txt"), "mine") << where;
      EXPECT_TRUE(left.at("obj/a.dwx") == (userReplaces ? "the user's a" : "old a") || left.at("obj/a.dwx") == "new a")
          << where;
      EXPECT_TRUE(left.at("obj/b.dwx") == "old b" || left.at("obj/b.dwx") == "new b") << where;
      if (!killed) break;
      changes = change;
      ASSERT_LT(change, 100) << "the seam never let the merge end";
    }
    EXPECT_GT(changes, 6) << "every change of the merge was tried";
  }
}

// A merge that fails after it replaced a file, and whose undo cannot put that
// file back (a shared folder with the sticky bit, where the file moved in
// belongs to another user), keeps the replaced one beside its name: it is not
// in the staging folder when that goes.
TEST(StagedUnpack, AReplacedFileWhoseUndoFailsIsKeptBesideItsName) {
  const testing_support::TempFolder folder;
  const fs::path shared = folder.Path() / "shared";
  const fs::path staging = folder.Path() / "staging";
  folder.WriteFile("shared/a.txt", "the user's a");
  folder.WriteFile("shared/b.txt", "someone's b");
  folder.WriteFile("staging/a.txt", "new a");
  folder.WriteFile("staging/b.txt", "new b");
  constexpr uid_t someone = 4321;
  if (chown(shared.c_str(), someone, someone) != 0 || chown((shared / "b.txt").c_str(), someone, someone) != 0 ||
      chown((staging / "a.txt").c_str(), someone, someone) != 0)
    GTEST_SKIP() << "files of another user cannot be made here";
  fs::permissions(shared, fs::perms(01777));

  const std::string outcome = WithoutFileCapabilities([&] {
    const MergeOutcome merge = MergeFolderInto(platform::HostPath(staging), platform::HostPath(shared));
    std::string text = merge.merged ? "merged\n" : "not merged\n";
    for (const NotPutBack& entry : merge.notPutBack)
      text += entry.entry.Path().filename().string() + " kept as " +
              (entry.keptAs ? entry.keptAs->Path().parent_path().filename().string() + "/" +
                                  entry.keptAs->Path().filename().string().substr(0, 14)
                            : "nothing") +
              "\n";
    return text;
  });
  EXPECT_EQ(outcome, "not merged\na.txt kept as shared/.dbinstall-old\n");
  ASSERT_TRUE(platform::DeleteTree(staging));  // the staging folder goes, as the run's does
  archive_fixtures::TFileSet left = archive_fixtures::ReadTree(shared);
  std::string keptContent;
  for (auto entry = left.begin(); entry != left.end();)
    if (entry->first.starts_with(".dbinstall-old-")) {
      keptContent = entry->second;
      entry = left.erase(entry);
    } else {
      ++entry;
    }
  EXPECT_EQ(keptContent, "the user's a");
  EXPECT_EQ(left, archive_fixtures::TFileSet({ { "a.txt", "new a" }, { "b.txt", "someone's b" } }));
}

// A run killed after it made missing folders had its staging folder higher
// up: the next run looks from the nearest existing folder up to the
// installation folder, never above it or beside it.
TEST(StagedUnpack, AbandonedStagingIsLookedForUpToTheInstallationFolder) {
  struct Case {
    const char* nearest;
    const char* top;
    std::vector<fs::path> places;
  } cases[] = {
    { "/c/Cad", "/c/Cad", { "/c/Cad" } },
    { "/c/Cad/dodatki", "/c/Cad", { "/c/Cad/dodatki", "/c/Cad" } },
    { "/c/Cad/a/b", "/c/Cad", { "/c/Cad/a/b", "/c/Cad/a", "/c/Cad" } },
    { "/c/Other/a", "/c/Cad", { "/c/Other/a" } },
    { "/c", "/c/Cad", { "/c" } },
  };
  for (const Case& c : cases)
    EXPECT_EQ(StagedPlainPaths(PlacesOfAbandonedStaging(platform::HostPath(c.nearest), platform::HostPath(c.top))),
              c.places)
        << c.nearest;
}

// A set-aside entry that cannot go back keeps its staging folder, so that it
// is not lost with it.
TEST(StagedUnpack, AStagingFolderWhoseEntryCannotGoBackIsKept) {
  const testing_support::TempFolder folder;
  const fs::path target = folder.Path() / "target";
  const std::string staging = ".dbinstall-staging-0123456789abcdef";
  folder.WriteFile("target/" + staging + "/.dbinstall-replaced-AbC123/obj/fendrell_202.dwx", "the user's 202");
  fs::create_directories(target / "obj");
  const std::string immutable = "chattr +i '" + (target / "obj").string() + "'";
  if (std::system((immutable + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no immutable folder can be made here";
  const AbandonedStaging abandoned = RemoveAbandonedStagingFoldersIn(platform::HostPath(target));
  std::system(("chattr -i '" + (target / "obj").string() + "'").c_str());
  EXPECT_TRUE(abandoned.putBack.empty());
  EXPECT_TRUE(abandoned.removed.empty());
  EXPECT_EQ(StagedPlainPaths(abandoned.kept), std::vector<fs::path>({ target / staging }));
  EXPECT_EQ(ReadFile(target / staging / ".dbinstall-replaced-AbC123/obj/fendrell_202.dwx"), "the user's 202");
}
