/*
 * Tests the database installation engine against an EngineMachine, a simulated machine whose
 * Windows paths map to host folders. Each test adds installations, tile libraries, databases
 * packed from TFileSets and files already on disk. It then runs Install, or the engine's steps
 * ExtractArchives, InstallDatabases and PostInstallFixups in that order, and compares the
 * resulting tree, log lines, progress figures and failure reason with what is expected. Some tests
 * set file-host hooks (onMessages, stopWhen, onQuickRelease, stopRequested) to stop a run or
 * damage the disk midway. Others fork a child that pauses at a named test point, so the parent can
 * change the disk before the child resumes.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "installer/dwx/KlasaDwx.h"
#include "installer/engine/ProgressFigures.h"
#include "installer/services/TextHelpers.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/FolderListing.h"
#include "platform/machine/TestPausePoints.h"
#include "tests/installer/dwx/DwxTestFiles.h"
#include "tests/installer/engine/EngineMachine.h"

using namespace installer;
using namespace installer::testing;
using archive_fixtures::TFileSet;
using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// Serialises the one-element test model at the given object file version and returns its bytes as
// a string, so the result can sit in a TFileSet and be compared with files read back from disk.
std::string ObjectFile(uint8_t version) {
  // The same model at each version, so files differ only in their version and a rewrite to an
  // older version yields exactly ObjectFile of that version.
  const std::vector<uint8_t> bytes = dwxtest::MakeModelWithOneElement().ToBytes(version);
  return { bytes.begin(), bytes.end() };
}

// The MDATE in this description is the date GetExistingDatabases is expected to report once the
// catalogue is installed: 2018-11-27, replacing the 2015-1-2 that the test below places
// beforehand.
const std::string kInstalledIni = TestFileOpHost::Utf16Ini("[info]\r\nBAZA=Fendrell\r\nMDATE=2018-11-27\r\n");

// The stand-in tile catalogue in small: pictures, object files of three
// versions, the .fdb/.mdb pair and the installed database's description.
TFileSet TileCatalogue() {
  // Holds t204.dwx at version 204 and an .mdb beside the .fdb, so the tests can see the fix-ups
  // rewrite the object file to 203 and remove one of the pair, depending on the tile library.
  return { { "plytki_Fendrell/tex/a.png", "tile a" },
           { "plytki_Fendrell/obj/t202.dwx", ObjectFile(202) },
           { "plytki_Fendrell/obj/t203.dwx", ObjectFile(203) },
           { "plytki_Fendrell/obj/t204.dwx", ObjectFile(204) },
           { "plytki_Fendrell.fdb", "fdb" },
           { "plytki_Fendrell.mdb", "mdb" },
           { "plytki_Fendrell.ini", kInstalledIni } };
}

// Compares whole lines for equality, not substrings, so an expected message must match its logged
// line exactly, including any trailing detail.
bool LogHolds(const TGeneralMod& module, const std::string& line) {
  for (const std::string& entry : Lines(module.installLog))
    if (entry == line) return true;
  return false;
}

// Reads the object file's version through KlasaDwx::ProbeVersion. The tests compare the result
// with 202, 203 or 204.
int VersionOf(const fs::path& file) { return KlasaDwx().ProbeVersion(file); }

// An installation whose tile library (2.0.3.1) wants the older per-database
// Materials layout, and the Materials database Oak unpacked from these files.
EngineMachine& WithLegacyMaterialsOak(EngineMachine& machine, const TFileSet& files) {
  // Installation number 1 in the old layout, with a version list whose third entry is the tile
  // library version; the Oak database takes slot 1 with a target size of 5 and no
  // installed-database flag.
  return machine.AddInstallation(1, u"C:\\Cad", Layout::Old, { u"2.0.0.0", u"6.0.0.0", u"2.0.3.1" })
      .AddDatabase(1, { "Oak", "MATERIALS", "", 5, false }, ArchiveOf(files));
}

// The number fields of the shared progress block "CAD_DbInstall".
std::pair<std::string, std::string> SharedTotalAndBase(SharedProgressBlocks& blocks) {
  char total[256] {}, base[256] {};
  // Rewinds first because an earlier read leaves the block's position past its fields. The two
  // reads then take the fixed 256-byte fields in order, total then base.
  blocks.DbInstall().Rewind();
  blocks.DbInstall().Read(total, sizeof total);
  blocks.DbInstall().Read(base, sizeof base);
  // The buffers are zero-initialised, so each field becomes a string ending at its first zero
  // byte.
  return { total, base };
}

}  // namespace

// Runs a fresh install into one product line per case. The expected set holds only the new
// database files; the program files found before the run are added to it before comparing.
TEST(Installation, FreshInstallIntoEachProductGroup) {
  struct Database {
    DatabaseDescription description;
    TFileSet files;
  };
  struct Case {
    const char* name;
    EProductLine line;
    Layout layout;
    std::vector<Database> databases;
    // The expected set includes folder entries (names ending in a slash with empty content) as
    // well as files, because Tree lists both.
    TFileSet expected;  // below the installation folder, beside the program files
  } cases[] = {
    { "group 1: tiles",
      1,
      Layout::Old,
      { { { "Fendrell", "TILES", "plytki_Fendrell", 40, true }, TileCatalogue() } },
      { { "Plytki/", "" },
        { "Plytki/plytki_Fendrell/", "" },
        { "Plytki/plytki_Fendrell/tex/", "" },
        { "Plytki/plytki_Fendrell/tex/a.png", "tile a" },
        { "Plytki/plytki_Fendrell/obj/", "" },
        { "Plytki/plytki_Fendrell/obj/t202.dwx", ObjectFile(202) },
        { "Plytki/plytki_Fendrell/obj/t203.dwx", ObjectFile(203) },
        { "Plytki/plytki_Fendrell/obj/t204.dwx", ObjectFile(203) },
        { "Plytki/plytki_Fendrell.fdb", "fdb" },
        { "Plytki/plytki_Fendrell.ini", kInstalledIni } } },
    { "group 2: cabinets",
      4,
      Layout::New,
      { { { "Kitchen", "CABINETS", "Kitchen", 7, false }, { { "k.ini", "k" }, { "fronts/f1.png", "f1" } } } },
      { { "Kitchen/", "" }, { "Kitchen/k.ini", "k" }, { "Kitchen/fronts/", "" }, { "Kitchen/fronts/f1.png", "f1" } } },
    { "group 3: interior, walls and materials",
      5,
      Layout::New,
      { { { "Sofas", "INTERIOR", "Sofas", 3, false }, { { "s.ini", "s" } } },
        { { "", "WALLS", "", 3, false }, { { "w.dat", "w" } } },
        { { "Oak", "MATERIALS", "", 3, false }, { { "oak/o.jpg", "o" } } } },
      { { "dodatki/", "" },
        { "dodatki/Sofas/", "" },
        { "dodatki/Sofas/s.ini", "s" },
        { "WALLS/", "" },
        { "WALLS/w.dat", "w" },
        { "DB_MATERIALS/", "" },
        { "DB_MATERIALS/oak/", "" },
        { "DB_MATERIALS/oak/o.jpg", "o" } } },
  };
  // A new machine for each case, so no file, log line or progress value carries over from one
  // product group to the next.
  for (const Case& c : cases) {
    EngineMachine machine;
    // WithSharedProgress makes the shared progress block that SharedTotalAndBase reads at the end
    // of the case.
    machine.AddInstallation(c.line, u"C:\\Cad", c.layout).WithSharedProgress();
    int64_t targetSize = 0;
    // Database slots start at 1. targetSize sums the descriptions' sizes: group 3 gives 3 + 3 + 3
    // = 9, and that sum is what InstallStepMax takes for the main bar and the shared total.
    for (size_t i = 0; i < c.databases.size(); ++i) {
      machine.AddDatabase(int(i) + 1, c.databases[i].description, ArchiveOf(c.databases[i].files));
      targetSize += c.databases[i].description.targetSize;
    }
    // Snapshot taken before the run, so the expected tree is exactly these program files plus the
    // database files.
    const TFileSet programFiles = machine.Tree(u"C:\\Cad");
    TDoDbInstallThings& engine = machine.Engine();
    // With a single installation, it is the only candidate target, and its folder is reported with
    // a trailing backslash.
    ASSERT_EQ(engine.GetCandidateTargets(), TCadAppInstalledVec({ { c.line, u"C:\\Cad\\" } })) << c.name;

    const InstallationRun run = machine.Install(u"C:\\Cad\\");
    // The log is printed on failure, so a broken case shows the step that went wrong.
    EXPECT_TRUE(run.extracted && run.installed && run.fixedUp)
        << c.name << "\n"
        << ::testing::PrintToString(Lines(machine.Module().installLog));
    TFileSet expected = programFiles;
    // Inserting into the program-files snapshot keeps an entry that already exists in place of the
    // expected one with the same name.
    expected.insert(c.expected.begin(), c.expected.end());
    // In group 1, t204.dwx is expected as ObjectFile(203) and the .mdb is absent: the old-layout
    // fix-ups downgrade the object file and keep only the .fdb.
    EXPECT_EQ(machine.Tree(u"C:\\Cad"), expected) << c.name;
    for (const Database& database : c.databases) {
      // baza is the database's name as it appears inside the log messages, so the three lines
      // checked are the extraction, unpacking and install records for that database.
      const std::string name = database.description.baza;
      EXPECT_TRUE(LogHolds(machine.Module(), "Extracting the archive for database: " + name)) << c.name;
      EXPECT_TRUE(LogHolds(machine.Module(), "The " + name + " database archive extracted")) << c.name;
      EXPECT_TRUE(LogHolds(machine.Module(), "The " + name + " database installed")) << c.name;
    }
    // The extraction temp folder is named by the engine and mapped to the host, so this checks
    // that the run removed it when it finished.
    EXPECT_FALSE(fs::exists(machine.Host(engine.FileOp().GetExtractionTempDir())))
        << c.name << ": extraction folder removed";
    // After a full run the main bar stands at its maximum, InstallStepMax(targetSize); in group 3
    // that is InstallStepMax(9).
    EXPECT_EQ(run.mainBar.Value(), float(InstallStepMax(targetSize))) << c.name << ": main bar full";
    EXPECT_EQ(run.subBar.Value(), run.subBar.Max()) << c.name;
    // The structured binding takes the two numbers that SharedTotalAndBase read, in its order:
    // total first, then base.
    const auto [total, base] = SharedTotalAndBase(*machine.SharedProgress());
    EXPECT_EQ(total, std::to_string(InstallStepMax(targetSize))) << c.name;
    // The base equals the total, so another process reading the block sees the run at 100 %.
    EXPECT_EQ(base, total) << c.name << ": the channel ends at 100 %";
  }
}

// A database already present: the archive's files replace their namesakes, while the user's own
// files and other databases in the folder stay.
TEST(Installation, OverPresentDatabasesReplacesTheirFilesAndKeepsTheRest) {
  EngineMachine machine;
  // The existing ini gives the installed database the date 2015-1-2. The folder TEX and file A.png
  // are written in capitals while the archive has tex/a.png, so the run must match names
  // regardless of case.
  machine.AddInstallation(5, u"C:\\Cad")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()))
      .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.ini",
               TestFileOpHost::Utf16Ini("[info]\r\nBAZA=Fendrell\r\nMDATE=2015-1-2\r\n"))
      .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\TEX\\A.png", "old tile")
      .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\TEX\\mine.png", "the user's tile")
      .AddFile(u"C:\\Cad\\Plytki\\other.fdb", "another database");
  TDoDbInstallThings& engine = machine.Engine();
  // The existing databases are read from the installed descriptions before the run, so the date
  // comparison afterwards shows the ini was replaced.
  const TDatabaseAndTargetDatePairVec before = engine.GetExistingDatabases(u"C:\\Cad");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].second, TDatabaseDate(2015, 1, 2));

  const InstallationRun run = machine.Install(u"C:\\Cad");
  EXPECT_TRUE(run.extracted && run.installed && run.fixedUp);
  const TFileSet tree = machine.Tree(u"C:\\Cad\\Plytki");
  // The archive's tex/a.png landed under the names already on disk, TEX/A.png, and no second
  // lower-case tree was made beside it.
  ASSERT_TRUE(tree.contains("plytki_Fendrell/TEX/A.png")) << ::testing::PrintToString(tree);
  EXPECT_EQ(tree.at("plytki_Fendrell/TEX/A.png"), "tile a") << "replaced under the name it had";
  EXPECT_FALSE(tree.contains("plytki_Fendrell/tex/a.png"));
  EXPECT_EQ(tree.at("plytki_Fendrell/TEX/mine.png"), "the user's tile");
  EXPECT_EQ(tree.at("other.fdb"), "another database");
  EXPECT_EQ(tree.at("plytki_Fendrell.fdb"), "fdb");
  // Installation 5 is new-layout, so of the .fdb/.mdb pair only the .fdb is kept.
  EXPECT_FALSE(tree.contains("plytki_Fendrell.mdb")) << "the new-layout program keeps the .fdb";
  EXPECT_EQ(engine.GetExistingDatabases(u"C:\\Cad")[0].second, TDatabaseDate(2018, 11, 27));
  // No working folder or file of the run (names with ".dbinstall-") may remain anywhere in the
  // tiles tree.
  for (const auto& [name, content] : tree) EXPECT_EQ(name.find(".dbinstall-"), std::string::npos) << name;
}

TEST(Installation, MaterialsInTheLegacyAndTheCurrentLayout) {
  // Tile library 2.0.3.1: the older per-database layout, normalised after unpacking.
  EngineMachine legacy;
  // Oak's description names it Oak, but its oak.ini says BAZA=Oak2. After normalisation the folder
  // takes the ini's name, pictures from nested subfolders move up flat, and notes.txt, not a
  // picture, is absent from the result.
  WithLegacyMaterialsOak(legacy, { { "images/a.jpg", "a" },
                                   { "images/big/b.jpg", "b" },
                                   { "images/notes.txt", "n" },
                                   { "oak.ini", "[info]\r\nBAZA=Oak2\r\n" } })
      .AddDatabase(2, { "", "MATERIALS", "", 5, false }, ArchiveOf({ { "x/c.jpg", "c" } }))
      .AddFile(u"C:\\Cad\\Materialy\\DB02FULL\\stale.txt", "from an earlier version")
      .AddFile(u"C:\\Cad\\Materialy\\Oak\\kept.jpg", "kept");
  InstallationRun run = legacy.Install(u"C:\\Cad");
  EXPECT_TRUE(run.legacy);
  EXPECT_TRUE(run.extracted && run.installed && run.fixedUp)
      << ::testing::PrintToString(Lines(legacy.Module().installLog));
  EXPECT_EQ(legacy.Tree(u"C:\\Cad\\Materialy"), TFileSet({ { "Oak2/", "" },
                                                           { "Oak2/a.jpg", "a" },
                                                           { "Oak2/b.jpg", "b" },
                                                           { "Oak2/kept.jpg", "kept" },
                                                           { "Oak2/oak.ini", "[info]\r\nBAZA=Oak2\r\n" },
                                                           { "DB02FULL/", "" },
                                                           { "DB02FULL/c.jpg", "c" } }));

  // Tile library 2.0.9.0: straight into the Materials folder, keeping only its own descriptions.
  EngineMachine current;
  current.AddInstallation(1, u"C:\\Cad", Layout::Old, { u"2.0.0.0", u"6.0.0.0", u"2.0.9.0" })
      .AddDatabase(1, { "Oak", "MATERIALS", "", 5, false },
                   ArchiveOf({ { "b.ini", "new b" }, { "c.ini", "c" }, { "t.jpg", "t" } }))
      .AddFile(u"C:\\Cad\\Materialy\\a.ini", "a")
      .AddFile(u"C:\\Cad\\Materialy\\b.ini", "old b");
  run = current.Install(u"C:\\Cad");
  EXPECT_FALSE(run.legacy);
  EXPECT_TRUE(run.extracted && run.installed && run.fixedUp);
  EXPECT_EQ(current.Tree(u"C:\\Cad\\Materialy"),
            TFileSet({ { "a.ini", "a" }, { "b.ini", "new b" }, { "t.jpg", "t" } }));
}

// A picture whose name is taken by a folder cannot move up: it stays in its
// subfolder, which outlives the normalisation, and the installation log says so.
TEST(Installation, ALegacyMaterialsPictureThatCannotMoveIsKept) {
  // The archive holds a folder named a.jpg, so the picture images/a.jpg cannot move up under that
  // name. It stays in images together with notes.txt, while other/b.jpg still moves up.
  EngineMachine machine;
  WithLegacyMaterialsOak(machine, { { "images/a.jpg", "a" },
                                    { "images/notes.txt", "n" },
                                    { "a.jpg/readme.txt", "r" },
                                    { "other/b.jpg", "b" },
                                    { "oak.ini", "[info]\r\nBAZA=Oak2\r\n" } });
  const InstallationRun run = machine.Install(u"C:\\Cad");
  EXPECT_TRUE(run.legacy && run.extracted && run.installed && run.fixedUp)
      << ::testing::PrintToString(Lines(machine.Module().installLog));
  // Neither the a.jpg folder nor the other folder remains in the result. The images subfolder is
  // kept because a picture still lies in it.
  EXPECT_EQ(machine.Tree(u"C:\\Cad\\Materialy"), TFileSet({ { "Oak2/", "" },
                                                            { "Oak2/b.jpg", "b" },
                                                            { "Oak2/images/", "" },
                                                            { "Oak2/images/a.jpg", "a" },
                                                            { "Oak2/images/notes.txt", "n" },
                                                            { "Oak2/oak.ini", "[info]\r\nBAZA=Oak2\r\n" } }));
  // The log names the picture by its path before the folder was renamed to Oak2, counts one
  // unmoved picture, and appends the system error text.
  EXPECT_TRUE(LogHolds(machine.Module(),
                       "The database (Oak) was not tidied up whole: 1 of its pictures could not be "
                       "moved into its folder and stay in their subfolders (the first, "
                       "C:\\Cad\\Materialy\\Oak\\images\\a.jpg: Is a directory)"))
      << ::testing::PrintToString(Lines(machine.Module().installLog));
}

namespace {

// How an installation run in a child process ended, and its installation log.
struct ChildInstallation {
  // Set only when waitpid saw the child stopped, that is, when the child reached the pause point.
  bool stopped { false };  // it reached the point
  // Stays -1 when the child did not end by exiting, for example when a signal killed it.
  int exitCode { -1 };     // 0 when the install step succeeded, 1 when it failed
  // Read back from the file the child wrote, because the child's memory is its own after the fork.
  std::vector<std::string> log;
};

// The machine's installation in a child process that the test hook stops at
// `point`; `atPoint` acts there, then the child goes on to its end.
ChildInstallation InstallStoppingAt(EngineMachine& machine, std::u16string_view folder, const char* point,
                                    const std::function<void()>& atPoint) {
  // The temporary log folder is removed when the function returns, after the parent has read the
  // file.
  const testing_support::TempFolder logFolder;
  const fs::path logFile = logFolder.Path() / "log.txt";
  // The engine is created in the parent before the fork, so the child inherits it rather than
  // building its own.
  machine.Engine();
  const pid_t child = fork();
  if (child == 0) {
    // Only the child reads a pause point, taken from an environment made here rather than the real
    // one. The test hook stops the child there, which the parent sees as WIFSTOPPED.
    platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_PAUSE_AT", point } }));
    // The child writes its log only after Install returns, so the file holds the whole run, the
    // part after the pause included.
    const bool installed = machine.Install(folder).installed;
    std::ofstream log(logFile);
    for (const std::string& line : Lines(machine.Module().installLog)) log << line << "\n";
    log.close();
    // _exit skips the child's exit handlers and gtest teardown. The exit code carries whether the
    // install step succeeded.
    _exit(installed ? 0 : 1);
  }
  ChildInstallation result;
  int status = 0;
  // WUNTRACED makes waitpid return when the child stops as well as when it ends.
  waitpid(child, &status, WUNTRACED);
  // A child that never reaches the point exits directly; atPoint then never runs and stopped stays
  // false.
  if (WIFSTOPPED(status)) {
    result.stopped = true;
    atPoint();
    // The child is resumed only after atPoint has changed the disk. The second waitpid then waits
    // for it to end.
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream log(logFile);
  // An empty log is read when the child wrote no file, so the tests' line searches simply find
  // nothing.
  for (std::string line; std::getline(log, line);) result.log.push_back(line);
  return result;
}

}  // namespace

// A folder replaced whole that the new one cannot replace stays as it was, and
// the run fails.
TEST(Installation, AFolderThatCannotBeReplacedIsPutBack) {
  EngineMachine machine;
  machine.AddInstallation(1, u"C:\\Cad", Layout::Old, { u"2.0.0.0", u"6.0.0.0", u"2.0.3.1" })
      .AddDatabase(1, { "", "MATERIALS", "", 5, false }, ArchiveOf({ { "x/new.jpg", "new" } }))
      .AddFile(u"C:\\Cad\\Materialy\\DB01FULL\\mine.jpg", "the user's picture");
  // Snapshot of Materialy before the run, compared with the tree afterwards.
  const TFileSet before = machine.Tree(u"C:\\Cad\\Materialy");
  const fs::path materials = machine.Host(u"C:\\Cad\\Materialy");
  int stagingFolders = 0;
  // At the "rename" pause the child has made its staging folder. The test deletes it, so the
  // exchange that should put it in place of DB01FULL has nothing to move.
  const ChildInstallation run = InstallStoppingAt(machine, u"C:\\Cad", "rename", [&] {
    for (const auto& entry : fs::directory_iterator(materials))
      if (entry.path().filename().string().starts_with(".dbinstall-staging-")) {
        fs::remove_all(entry.path());
        ++stagingFolders;
      }
  });
  ASSERT_TRUE(run.stopped);
  // Exactly one staging folder existed at the pause: one per database being replaced.
  EXPECT_EQ(stagingFolders, 1);
  EXPECT_EQ(run.exitCode, 1) << "the run reports the failure";
  // Equality with the snapshot means DB01FULL and the user's picture are back, and no set-aside or
  // staging folder was left beside them.
  EXPECT_EQ(machine.Tree(u"C:\\Cad\\Materialy"), before) << "the old folder is back, nothing hidden beside it";
  // The staging folder the test removed cannot be exchanged, and is gone: nothing of it is left to remove.
  EXPECT_NE(std::find(run.log.begin(), run.log.end(),
                      "The database () was not installed: its folder could not be replaced: No such file or directory"),
            run.log.end())
      << ::testing::PrintToString(run.log);
  // The staging folder is already gone, so the run must not report a failed attempt to remove it.
  EXPECT_TRUE(std::none_of(run.log.begin(), run.log.end(), [](const std::string& line) {
    return line.starts_with("Couldn't remove the staging folder");
  })) << ::testing::PrintToString(run.log);
}

// The files below `folder` that a staging folder still holds to move: none
// of the replaced ones set aside, nor the record of the moves.
int FilesLeftToMove(const fs::path& folder) {
  // Counts regular files whose host path contains a staging folder. Folders of set-aside replaced
  // files and of recorded moves are skipped whole, so only staged files still waiting to move are
  // counted.
  int files = 0;
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().filename().string();
    // disable_recursion_pending applies to the entry just reached, so the iterator does not
    // descend into that folder.
    if (name.starts_with(".dbinstall-replaced-") || name.starts_with(".dbinstall-moved-"))
      entry.disable_recursion_pending();
    else if (entry->is_regular_file() && entry->path().string().find("/.dbinstall-staging-") != std::string::npos)
      ++files;
  }
  return files;
}

// A stop that comes while a database's files move over an installation lets
// the move finish, but the run's quick working files (progress blocks,
// private folder, archive copy) go as soon as it is seen, between two moves,
// so that a kill in the rest of the move finds none of them.
// The files below the folders in `folder` whose names start with `prefix`.
int FilesInFoldersNamed(const fs::path& folder, std::string_view prefix) {
  // Counts regular files at any depth below each folder whose name begins with prefix; the
  // prefixed folder itself is not counted.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_directory() && entry.path().filename().string().starts_with(prefix))
      for (const auto& below : fs::recursive_directory_iterator(entry.path())) files += below.is_regular_file();
  return files;
}

// A stop that comes during the work of a run over an installation that
// cannot be cut short (the move of its files; the deletion of its staging
// folder, which then holds every file the move replaced): the run's quick
// working files (progress blocks, private folder, archive copy) go as soon
// as it is seen, so that a kill in the rest of that work finds none of them.
TEST(Installation, AStopDuringTheMoveOrTheDeletionRemovesTheQuickWorkingFilesAtOnce) {
  // Two moments of the long, uninterruptible work, each found by the name of a folder that appears
  // only once that work has begun.
  struct Case {
    const char* name;
    const char* stopOnceThereIs;      // a folder of this name in the target
    const char* countedAtTheRelease;  // the files in the staging folder then, which must be some
  } cases[] = {
    { "during the move", ".dbinstall-replaced-", "left to move" },
    { "during the deletion", ".dbinstall-discarded-", "left to delete" },
  };
  // SCOPED_TRACE adds the case name to every failure in this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineMachine machine;
    machine.AddInstallation(5, u"C:\\Cad")
        .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()));
    // An old copy of every catalogue file is placed first, so each archive file replaces one on
    // disk. Contents start with "old " so unreplaced files can be recognised afterwards.
    for (const auto& [name, content] : TileCatalogue()) {
      UnicodeString windowsName = platform::Utf8ToUtf16Lenient(name);
      // The catalogue's names use forward slashes; the Windows path given to AddFile needs
      // backslashes.
      std::replace(windowsName.begin(), windowsName.end(), u'/', u'\\');
      machine.AddFile(u"C:\\Cad\\Plytki\\" + windowsName, "old " + content);
    }
    const fs::path tiles = machine.Host(u"C:\\Cad\\Plytki");
    // The file host calls stopWhen to decide whether a stop is requested. It answers yes once any
    // entry below the tiles carries the case's prefix, that is, once the chosen work has started.
    machine.FileHost().stopWhen = [&] {
      for (const auto& entry : fs::recursive_directory_iterator(tiles))
        if (entry.path().filename().string().starts_with(c.stopOnceThereIs)) return true;
      return false;
    };
    // Picks the counter for the case: files still to move during the move, or files still to
    // delete below discarded folders during the deletion.
    const bool duringTheMove = std::string_view(c.stopOnceThereIs) == ".dbinstall-replaced-";
    std::vector<int> countedAtEachRelease;
    // Called when the quick working files are released. The count taken at that moment must be
    // above zero, which shows the release came before the long work had finished.
    machine.FileHost().onQuickRelease = [&] {
      countedAtEachRelease.push_back(duringTheMove ? FilesLeftToMove(tiles)
                                                   : FilesInFoldersNamed(tiles, ".dbinstall-discarded-"));
    };
    const InstallationRun run = machine.Install(u"C:\\Cad");
    EXPECT_TRUE(run.extracted);
    // The stop makes the install step report failure even though the move itself is carried
    // through.
    EXPECT_FALSE(run.installed) << "stopped";
    // One release per run: the quick files go once, when the stop is first seen.
    ASSERT_EQ(countedAtEachRelease.size(), 1u);
    EXPECT_GT(countedAtEachRelease[0], 0) << c.countedAtTheRelease << ": the quick removals waited for the end";
    // The deletion runs only while time allows (a loaded machine may not give
    // it enough): what it leaves must lie in a discarded folder, which a later
    // run removes, never in a name a later run would take for the user's.
    for (const auto& [name, content] : archive_fixtures::ReadTree(tiles)) {
      // ReadTree lists folders too, so names are tested as written, with any folder prefix.
      const bool discarded = name.starts_with(".dbinstall-discarded-");
      // Outside a discarded folder no file may keep its "old " content, because the move, once
      // begun, was finished.
      EXPECT_TRUE(discarded || !content.starts_with("old ")) << name << ": the move was not finished";
      EXPECT_TRUE(discarded || name.find(".dbinstall-") == std::string::npos)
          << name << ": left outside a discarded folder";
    }
  }
}

// A file an ended run had set aside, whose folder the user has since made a
// file: it cannot go back, and the run that then fails on that file names it
// in its log and keeps it, with the staging folder it lies in.
TEST(Installation, ASetAsideFileThatCannotGoBackIsNamedAndKept) {
  // A staging folder of a fixed name, as an ended run would have left it, holding in a replaced
  // folder the set-aside copy of fendrell_202.dwx.
  const std::string staging = R"(C:\Cad\Plytki\.dbinstall-staging-0123456789abcdef)";
  const std::string copy = staging + R"(\.dbinstall-replaced-AbC123\plytki_Fendrell\obj\fendrell_202.dwx)";
  EngineMachine machine;
  machine.AddInstallation(5, u"C:\\Cad")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true },
                   ArchiveOf({ { "plytki_Fendrell/obj/fendrell_202.dwx", "new 202" } }))
      .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\obj", "the user's file where the folder was")
      .AddFile(platform::Utf8ToUtf16Lenient(copy), "the user's 202");
  const TFileSet before = machine.Tree(u"C:\\Cad");
  // The run fails on that file and changes nothing: neither the set-aside copy nor the staging
  // folder is removed.
  EXPECT_FALSE(machine.Install(u"C:\\Cad").installed);
  EXPECT_EQ(machine.Tree(u"C:\\Cad"), before);
  const std::string name = R"(C:\Cad\Plytki\plytki_Fendrell\obj\fendrell_202.dwx)";
  const std::vector<std::string> log = Lines(machine.Module().installLog);
  // The first line names the copy, the file it came from and the reason; the second names the
  // staging folder kept because of it.
  for (const std::string& line :
       { "Kept " + copy + ", which an ended run had set aside from " + name + ": its folder obj is now a file",
         "Kept the staging folder of an ended run, whose replaced files could not all be put back: " + staging })
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line << "\n" << ::testing::PrintToString(log);
}

namespace {

// A folder that takes new entries but lets none go (chattr +a), as long as the object lives.
class AppendOnlyFolder {
 public:
  explicit AppendOnlyFolder(fs::path folder) : m_folder(std::move(folder)) {}
  // Clears the flag only if Set succeeded, so the test's temporary tree can be removed after the
  // test.
  ~AppendOnlyFolder() {
    if (m_set) std::system(("chattr -a '" + m_folder.string() + "'").c_str());
  }
  AppendOnlyFolder(const AppendOnlyFolder&) = delete;
  AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;
  // False where the file system or the user's rights allow no such folder.
  bool Set() {
    // The path is put between single quotes on the shell command line, so it must not contain a
    // single quote itself. Success means chattr exited with 0; its error output is discarded.
    m_set = std::system(("chattr +a '" + m_folder.string() + "' 2>/dev/null").c_str()) == 0;
    return m_set;
  }

 private:
  fs::path m_folder;
  // Records whether the flag was actually set, which the destructor checks.
  bool m_set { false };
};

}  // namespace

// A merge that fails takes back the moves before it; a move that cannot be
// taken back is named in the log with the reason.
TEST(Installation, AnUndoStepThatFailsIsNamedInTheLog) {
  EngineMachine machine;
  // Three files go into the existing plytki_Fendrell folder and the .fdb goes into Plytki beside
  // it. mine.txt is the user's file already in the database folder.
  machine.AddInstallation(5, u"C:\\Cad")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true },
                   ArchiveOf({ { "plytki_Fendrell/a.txt", "new a" },
                               { "plytki_Fendrell/b.txt", "new b" },
                               { "plytki_Fendrell/c.txt", "new c" },
                               { "plytki_Fendrell.fdb", "new fdb" } }))
      .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\mine.txt", "the user's");
  const fs::path database = machine.Host(u"C:\\Cad\\Plytki\\plytki_Fendrell");
  // The flag is set only inside the pause callback, after the child has made its staging folder
  // but before it moves files into the database folder.
  AppendOnlyFolder appendOnly(database);
  bool set = false;
  std::vector<std::string> added;
  std::string replaced;
  // Runs in the parent while the child is stopped; the names are taken from the staging folder the
  // child made.
  const ChildInstallation run = InstallStoppingAt(machine, u"C:\\Cad", "rename", [&] {
    // The staged files move in the order their folder lists them: the last
    // one meets a file of its name in a folder that lets none go, after the
    // others came in.
    for (const auto& entry : fs::directory_iterator(machine.Host(u"C:\\Cad\\Plytki")))
      if (entry.path().filename().string().starts_with(".dbinstall-staging-"))
        for (const platform::FolderEntry& staged : platform::ListFolder(entry.path() / "plytki_Fendrell"))
          added.push_back(staged.hostName);
    // The three text files are staged below plytki_Fendrell. The one listed last is the one moved
    // last, per the comment above.
    ASSERT_EQ(added.size(), 3u);
    replaced = added.back();
    added.pop_back();
    // The user's copy is written before the flag is set. Once the flag is set, the last staged
    // file meets a file of its name that cannot be replaced, and the merge fails.
    std::ofstream(database / replaced) << "the user's copy";
    // In an append-only folder the two files moved in earlier cannot be moved out again, so
    // undoing their moves fails with EPERM.
    set = appendOnly.Set();
  });
  // The child has already run by this point, so the skip only drops the checks where the flag
  // could not be set.
  if (!set) GTEST_SKIP() << "no append-only folder can be made here";
  ASSERT_TRUE(run.stopped);
  EXPECT_EQ(run.exitCode, 1);
  // One undo failure is expected for each of the files moved in before the failing one, each
  // ending with the text of EPERM.
  for (const std::string& name : added) {
    const std::string line =
        "Couldn't undo the move of C:\\Cad\\Plytki\\plytki_Fendrell\\" + name + ": " + std::strerror(EPERM);
    EXPECT_NE(std::find(run.log.begin(), run.log.end(), line), run.log.end()) << line << "\n"
                                                                              << ::testing::PrintToString(run.log);
  }
  // The file that met the user's copy never replaced it.
  EXPECT_EQ(archive_fixtures::ReadFile(database / replaced), "the user's copy");
  EXPECT_EQ(archive_fixtures::ReadFile(database / "mine.txt"), "the user's");
  // The .fdb lies in Plytki, outside the append-only folder, so its move was taken back.
  EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Cad\\Plytki\\plytki_Fendrell.fdb"))) << "taken back";
}

// Checks which object files are downgraded and which half of the .fdb/.mdb pair remains, for each
// tile library version.
TEST(Installation, ObjectFilesAndDatabasePairsFollowTheTileLibrary) {
  struct Case {
    const char16_t* tileLibrary;  // nullptr: none
    bool withMdb;
    int t204Version;
    // The expected DwxDowngradedCount: 1 when t204.dwx is downgraded, otherwise 0. t202 and t203
    // are already at 203 or below.
    int rewritten;
    bool fdbLeft, mdbLeft;
  } cases[] = {
    { u"2.0.5.99", true, 203, 1, true, false }, { u"2.0.6.0", true, 204, 0, true, false },
    { u"2.1.0.0", true, 204, 0, true, false },  { u"1.9.0.0", true, 203, 1, false, true },
    { u"", true, 204, 0, true, false },         { nullptr, true, 204, 0, true, true },
    { u"2.0.3.1", false, 203, 1, true, false },
  };
  for (const Case& c : cases) {
    const std::string name = c.tileLibrary ? platform::Utf16ToUtf8(c.tileLibrary) : "no tile library";
    TFileSet catalogue = TileCatalogue();
    // In the last case the catalogue has no .mdb, so the run must cope with the pair's missing
    // half.
    if (!c.withMdb) catalogue.erase("plytki_Fendrell.mdb");
    EngineMachine machine;
    // A folder below C:\Cad makes the target exist without an installation record; the tile
    // library alone decides the fix-ups.
    machine.AddFolder(u"C:\\Cad\\x")
        .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(catalogue));
    if (c.tileLibrary) machine.AddTileLibrary(u"C:\\Cad", c.tileLibrary);
    // An object file reached only through a link stays as it is.
    const testing_support::TempFolder outside;
    // A version 204 object file outside the target, reached only through the directory link made
    // below.
    const fs::path outsideFile = outside.WriteFile("far.dwx", ObjectFile(204));
    fs::create_directories(machine.Host(u"C:\\Cad\\Plytki"));
    // The link sits in Plytki, where the walk for object files runs, so any downgrade of far.dwx
    // would show that links were followed.
    fs::create_directory_symlink(outside.Path(), machine.Host(u"C:\\Cad\\Plytki\\linked"));

    const InstallationRun run = machine.Install(u"C:\\Cad");
    EXPECT_TRUE(run.extracted && run.installed && run.fixedUp) << name;
    const fs::path tiles = machine.Host(u"C:\\Cad\\Plytki");
    EXPECT_EQ(VersionOf(tiles / "plytki_Fendrell/obj/t204.dwx"), c.t204Version) << name;
    EXPECT_EQ(VersionOf(tiles / "plytki_Fendrell/obj/t203.dwx"), 203) << name;
    EXPECT_EQ(VersionOf(tiles / "plytki_Fendrell/obj/t202.dwx"), 202) << name;
    EXPECT_EQ(machine.Engine().DwxDowngradedCount(), c.rewritten) << name;
    EXPECT_EQ(fs::exists(tiles / "plytki_Fendrell.fdb"), c.fdbLeft) << name;
    // With no .mdb packed none can remain, whatever mdbLeft says.
    EXPECT_EQ(fs::exists(tiles / "plytki_Fendrell.mdb"), c.mdbLeft && c.withMdb) << name;
    EXPECT_EQ(VersionOf(outsideFile), 204) << name << ": links are not followed";
  }
}

// A database's folder is kept as its text was written and, beside it, taken
// apart: however the target was spelled, both forms name the folder the files
// went into, and the fix-ups act there.
TEST(Installation, ADatabaseFolderIsKeptAsWrittenAndTakenApart) {
  // The same folder spelled three ways: as stored; lower case with forward slashes and a doubled
  // separator; and through another folder and "..", ending in a separator.
  for (const char16_t* target : { u"C:\\Cad", u"c:/cad//", u"C:\\Other\\..\\CAD\\" }) {
    const std::string name = platform::Utf16ToUtf8(target);
    EngineMachine machine;
    machine.AddFolder(u"C:\\Cad\\x")
        .AddFolder(u"C:\\Other")
        .AddTileLibrary(u"C:\\Cad", u"2.1.0.0")
        .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()));
    const InstallationRun run = machine.Install(target);
    EXPECT_TRUE(run.installed && run.fixedUp) << name;
    // The tiles database's record after the run. targetFolder keeps the typed text plus "Plytki\".
    const TDatabaseEmbedded record = machine.Engine().GetDatabasesByType().at(kTilesDatabase).front();
    EXPECT_EQ(record.targetFolder, IncludeTrailingPathDelimiter(target) + u"Plytki\\") << name << ": as written";
    ASSERT_TRUE(record.parsedTargetFolder) << name;
    // The parsed form must equal a fresh parse of the stored text, and the host folder must equal
    // what the drive map gives for it.
    EXPECT_EQ(record.parsedTargetFolder, platform::WinPath::Parse(record.targetFolder))
        << name << ": " << platform::Utf16ToUtf8(record.parsedTargetFolder->Text());
    EXPECT_EQ(record.hostTargetFolder, machine.FileHost().Drives().ToHost(*record.parsedTargetFolder)) << name;
    EXPECT_TRUE(fs::exists(machine.Host(u"C:\\Cad\\Plytki\\plytki_Fendrell.fdb"))) << name;
    // The .mdb is removed from the real folder, so the fix-ups found it however the target was
    // spelled.
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Cad\\Plytki\\plytki_Fendrell.mdb"))) << name << ": fixed up there";
  }
}

TEST(Installation, ConversionCountsEverySaveOfTheWalk) {
  EngineMachine machine;
  machine.AddTileLibrary(u"C:\\Cad", u"2.0.5.0")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()))
      .AddFile(u"C:\\Cad\\Plytki\\older\\o.dwx", ObjectFile(204))
      .AddFile(u"C:\\Cad\\Plytki\\older\\O.DWX", ObjectFile(204))
      .AddFile(u"C:\\Cad\\Plytki\\older\\x.dwx.bak", ObjectFile(204))
      .AddFile(u"C:\\Cad\\Plytki\\older\\damaged.dwx", ObjectFile(204).substr(0, 20))
      .AddFile(u"C:\\Cad\\Plytki\\older\\longer.dwx", ObjectFile(204) + "notes");
  const InstallationRun run = machine.Install(u"C:\\Cad");
  EXPECT_TRUE(run.extracted && run.installed && run.fixedUp);
  // Two rewrites: the catalogue's t204.dwx and older/o.dwx. O.DWX, x.dwx.bak and the two faulty
  // files are left as they are.
  EXPECT_EQ(machine.Engine().DwxDowngradedCount(), 2) << "t204.dwx and o.dwx";
  const fs::path older = machine.Host(u"C:\\Cad\\Plytki\\older");
  EXPECT_EQ(VersionOf(older / "o.dwx"), 203) << "every object file below the folder";
  EXPECT_EQ(VersionOf(older / "O.DWX"), 204) << "the extension is matched in lower case";
  EXPECT_EQ(VersionOf(older / "x.dwx.bak"), 204);
  // damaged.dwx holds only the first 20 bytes of an object file and is left byte for byte as it
  // was.
  EXPECT_EQ(archive_fixtures::ReadFile(older / "damaged.dwx"), ObjectFile(204).substr(0, 20));
  // longer.dwx has "notes", 5 bytes, after its last element; it is left as it was, and its log
  // line gives that count.
  EXPECT_EQ(archive_fixtures::ReadFile(older / "longer.dwx"), ObjectFile(204) + "notes");
  bool damagedLogged = false, longerLogged = false;
  for (const std::string& line : Lines(machine.Module().installLog)) {
    damagedLogged |= line.find("damaged.dwx was left as it was") != std::string::npos;
    longerLogged |= line.find("longer.dwx was left as it was") != std::string::npos &&
                    line.find("5 bytes follow the last element") != std::string::npos;
  }
  EXPECT_TRUE(damagedLogged);
  EXPECT_TRUE(longerLogged);
}

TEST(Installation, DremmickCatalogueYearsMerged) {
  const TFileSet catalogue = { { "Dremmick/Dremmick_2015/a.pdf", "a 2015" },
                               { "Dremmick/Dremmick_2015/d.pdf", "d 2015" },
                               { "Dremmick/Dremmick_2015/x/e.pdf", "e 2015" },
                               { "Dremmick/Dremmick_2015/blocked/f.pdf", "f 2015" } };
  // The database's target name written with and without its capital. Only the spelling that
  // matches Dremmick exactly leads to the merge.
  for (const char* targetName : { "Dremmick", "dremmick" }) {
    EngineMachine machine;
    machine.AddTileLibrary(u"C:\\Cad", u"2.0.9.0")
        .AddDatabase(1, { "Dremmick", "MATERIALS", targetName, 10, false }, ArchiveOf(catalogue))
        .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\a.pdf", "a 2014")
        .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\sub\\b.pdf", "b 2014")
        .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\c.txt", "c 2014")
        .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\blocked", "a file where 2015 has a folder");
    const testing_support::TempFolder outside;
    const fs::path far = outside.WriteFile("far.pdf", "outside");
    // A link in the 2014 folder to a file outside the target. The merge must leave the link a link
    // and the outside file unchanged.
    fs::create_symlink(far, machine.Host(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\link.pdf"));

    const InstallationRun run = machine.Install(u"C:\\Cad");
    EXPECT_TRUE(run.extracted && run.installed && run.fixedUp);
    const TFileSet old = machine.Tree(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014");
    if (std::string(targetName) == "Dremmick") {
      // When merged, the 2015 files overwrite or join the 2014 ones, c.txt and the blocked file
      // stay, the sub folder is left without b.pdf, and the link remains (Tree shows it as "->
      // target").
      EXPECT_EQ(old, TFileSet({ { "a.pdf", "a 2015" },
                                { "blocked", "a file where 2015 has a folder" },
                                { "c.txt", "c 2014" },
                                { "d.pdf", "d 2015" },
                                { "link.pdf", "-> " + far.string() },
                                { "sub/", "" },
                                { "x/", "" },
                                { "x/e.pdf", "e 2015" } }));
      // The failed copy is logged with both paths and the system reason, and the merge goes on
      // past it.
      EXPECT_TRUE(LogHolds(machine.Module(),
                           "Couldn't copy C:\\Cad\\Materialy\\Dremmick\\Dremmick_2015\\blocked\\f.pdf to "
                           "C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\blocked\\f.pdf: Not a directory"))
          << ::testing::PrintToString(Lines(machine.Module().installLog));
    } else {
      // With the lower-case target name the 2014 folder keeps its own files: the target name is
      // compared with its case.
      EXPECT_EQ(old.at("a.pdf"), "a 2014") << "the name is compared with its case";
      EXPECT_EQ(old.at("sub/b.pdf"), "b 2014");
    }
    // The 2015 folder is neither moved nor emptied by the merge.
    EXPECT_EQ(machine.Tree(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2015").size(), 6u) << "the 2015 folder stays";
    EXPECT_EQ(archive_fixtures::ReadFile(far), "outside");
  }
}

TEST(Installation, DamagedArchiveFailsAndLeavesTheTargetAsItWas) {
  // Two entries packed apart, so the first comes out before the second fails.
  const TFileSet catalogue = { { "plytki_Fendrell/a.txt", "first entry" },
                               { "plytki_Fendrell/b.bin", std::string(200000, 'x') + "end" },
                               { "plytki_Fendrell.fdb", "new fdb" },
                               { "plytki_Fendrell.mdb", "new mdb" } };
  // Stored without compression or solid blocks and with headers in the clear. Flipping 64 bytes
  // from the middle then damages entry data rather than the archive's headers.
  std::string corrupt = ArchiveOf(catalogue, { "-mhe=off", "-ms=off", "-mx=0" });
  for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i) corrupt[i] = char(corrupt[i] ^ 0x5A);
  struct Case {
    const char* name;
    // Each case is an archive for the same catalogue that cannot be unpacked fully: a wrong
    // password with encrypted headers, one with clear headers, damaged data, or only the first
    // half of the archive.
    std::string archive;
  } cases[] = {
    { "wrong password", ArchiveOf(catalogue, { "-mhe=on" }, "not the password") },
    { "wrong password, names in the clear", ArchiveOf(catalogue, { "-mhe=off" }, "not the password") },
    { "corrupt data", corrupt },
    { "truncated archive",
      [&] {
        // Stored without compression, so the first half still contains whole entries before the
        // cut.
        const std::string whole = ArchiveOf(catalogue, { "-mhe=on", "-mx=0" });
        return whole.substr(0, whole.size() / 2);
      }() },
  };
  for (const Case& c : cases) {
    EngineMachine machine;
    // The Walls database follows in slot 2 with a good archive, so a failure on Fendrell must not
    // stop it.
    machine.AddInstallation(5, u"C:\\Cad")
        .WithSharedProgress()
        .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, c.archive)
        .AddDatabase(2, { "Walls", "WALLS", "", 10, false }, ArchiveOf({ { "w.dat", "w" } }))
        .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\a.txt", "the user's")
        .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.fdb", "old fdb")
        .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.mdb", "old mdb");
    const TFileSet before = machine.Tree(u"C:\\Cad\\Plytki");
    const InstallationRun run = machine.Install(u"C:\\Cad");
    // Extraction reports success even for these archives; the damage shows in the install step,
    // which unpacks them.
    EXPECT_TRUE(run.extracted) << c.name;
    EXPECT_FALSE(run.installed) << c.name;
    // Plytki is unchanged: nothing from the part-unpacked archive reached it, and no fix-up ran on
    // the old .fdb/.mdb pair.
    EXPECT_EQ(machine.Tree(u"C:\\Cad\\Plytki"), before) << c.name << ": nothing unpacked, nothing fixed up";
    EXPECT_FALSE(LogHolds(machine.Module(), "The Fendrell database installed")) << c.name;
    bool failureLogged = false;
    for (const std::string& line : Lines(machine.Module().installLog))
      failureLogged |= line.starts_with("The database (Fendrell) was not installed: ");
    EXPECT_TRUE(failureLogged) << c.name << "\n" << ::testing::PrintToString(Lines(machine.Module().installLog));
    // The reason shown to the user joins the failure with the cause sentence for a damaged
    // archive.
    EXPECT_EQ(platform::Utf16ToUtf8(machine.Engine().FailureReason()),
              "The Fendrell database could not be unpacked into C:\\Cad\\Plytki. The archive is damaged.")
        << c.name << ": the user is told in the words of the text table";
    EXPECT_TRUE(LogHolds(machine.Module(), "The Walls database installed")) << c.name << ": the others go on";
    EXPECT_EQ(machine.Tree(u"C:\\Cad\\WALLS"), TFileSet({ { "w.dat", "w" } })) << c.name;
    const auto [total, base] = SharedTotalAndBase(*machine.SharedProgress());
    // Both databases have size 10, so the step's maximum is InstallStepMax(20). Only the walls' 10
    // are committed on top of InstallStepStart of it; the failed tiles add nothing.
    EXPECT_EQ(base, std::to_string(InstallStepStart(InstallStepMax(20)) + 10))
        << c.name << ": only the walls committed";
    EXPECT_FALSE(fs::exists(machine.Host(machine.Engine().FileOp().GetExtractionTempDir()))) << c.name;
  }
}

TEST(Installation, ATargetTypedInAnotherCaseLandsInTheRealFolder) {
  EngineMachine machine;
  // The installation folder's name uses non-ASCII letters with capitals, and the target is later
  // typed in lower case.
  machine.AddInstallation(1, u"C:\\Școală\\Έργα CAD", Layout::Old)
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true },
                   ArchiveOf({ { "plytki_Fendrell.fdb", "fdb" } }));
  const UnicodeString typed = u"C:\\școală\\έργα cad\\";
  bool filesOk = false, versionOk = false;
  EXPECT_TRUE(machine.Engine().CheckInstallationDir(typed, 1, filesOk, versionOk));
  EXPECT_TRUE(filesOk && versionOk);
  const InstallationRun run = machine.Install(typed);
  EXPECT_TRUE(run.extracted && run.installed && run.fixedUp);
  const fs::path driveC = machine.FileHost().Prefix().DriveFolder('C');
  // The files land in the real Școală/Έργα CAD folder on drive C's host folder.
  EXPECT_EQ(archive_fixtures::ReadFile(driveC / "Școală/Έργα CAD/Plytki/plytki_Fendrell.fdb"), "fdb");
  std::vector<std::string> topFolders;
  for (const fs::directory_entry& entry : fs::directory_iterator(driveC)) topFolders.push_back(entry.path().filename());
  std::sort(topFolders.begin(), topFolders.end());
  // Drive C holds only temp and the real folder, so no lower-case copy of the tree was made.
  EXPECT_EQ(topFolders, std::vector<std::string>({ "temp", "Școală" })) << "no second folder tree";
}

// A typed folder is the one Wine would open: the final sigma of "Λογος" is
// not the capital's, and "KISA" is no "Kısa".
TEST(Installation, ATypedTargetIsTheFolderWineWouldOpen) {
  EngineMachine machine;
  machine.AddInstallation(1, u"C:\\CAD\\ΛΟΓΟΣ", Layout::Old)
      .AddInstallation(5, u"C:\\CAD\\λογος", Layout::Old)
      .AddInstallation(4, u"C:\\Kısa\\İş CAD", Layout::Old)
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true },
                   ArchiveOf({ { "plytki_Fendrell.fdb", "fdb" } }));
  bool filesOk = false, versionOk = false;
  EXPECT_FALSE(machine.Engine().CheckInstallationDir(u"C:\\KISA\\İŞ CAD\\", 4, filesOk, versionOk))
      << "no such folder to Wine";
  // With the dotless ı written as it is on disk, the check passes and both results are true.
  EXPECT_TRUE(machine.Engine().CheckInstallationDir(u"C:\\KıSA\\İŞ CAD\\", 4, filesOk, versionOk));
  EXPECT_TRUE(filesOk && versionOk);

  const InstallationRun run = machine.Install(u"C:\\CAD\\Λογος\\");
  EXPECT_TRUE(run.extracted && run.installed && run.fixedUp);
  const fs::path cad = machine.FileHost().Prefix().DriveFolder('C') / "CAD";
  EXPECT_EQ(archive_fixtures::ReadFile(cad / "λογος/Plytki/plytki_Fendrell.fdb"), "fdb");
  EXPECT_FALSE(fs::exists(cad / "ΛΟΓΟΣ/Plytki")) << "another program's folder is left alone";
  // Drive C's CAD folder still holds just the two installations' folders.
  EXPECT_EQ(std::distance(fs::directory_iterator(cad), {}), 2) << "no third folder";
}

TEST(Installation, TargetsWithNamesWindowsRefusesAreRefused) {
  // A trailing dot, a trailing space, or the reserved name CON in any path component makes the
  // target invalid.
  for (const char16_t* target : { u"C:\\dir.", u"C:\\dir.\\Cad", u"C:\\dir \\Cad", u"C:\\CON\\Cad" }) {
    EngineMachine machine;
    machine.AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()));
    const InstallationRun run = machine.Install(target);
    EXPECT_FALSE(run.installed) << platform::Utf16ToUtf8(target);
    EXPECT_FALSE(run.fixedUp) << platform::Utf16ToUtf8(target);
    EXPECT_TRUE(LogHolds(machine.Module(), "The target folder is not valid: " + platform::Utf16ToUtf8(target)));
    const fs::path driveC = machine.FileHost().Prefix().DriveFolder('C');
    // None of these folders may have been made on drive C, whichever component held the refused
    // name.
    for (const char* made : { "dir", "dir.", "dir ", "CON" })
      EXPECT_FALSE(fs::exists(driveC / made)) << platform::Utf16ToUtf8(target);
  }
}

TEST(Installation, EmptyOrRelativeTargetsAreRefused) {
  // Empty, relative, parent-relative, root-relative without a drive, and drive-relative targets
  // are all refused.
  for (const char16_t* target : { u"", u"Cad", u"..\\Cad", u"\\Cad", u"C:Cad" }) {
    EngineMachine machine;
    machine.AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()));
    // The process's working folder is read before the run, to check that a relative target was not
    // resolved against it.
    const fs::path workingFolder = fs::current_path();
    const InstallationRun run = machine.Install(target);
    EXPECT_FALSE(run.installed) << platform::Utf16ToUtf8(target);
    EXPECT_FALSE(run.fixedUp) << platform::Utf16ToUtf8(target);
    EXPECT_TRUE(LogHolds(machine.Module(), "The target folder is not valid: " + platform::Utf16ToUtf8(target)));
    EXPECT_FALSE(fs::exists(workingFolder / "Plytki"));
    EXPECT_EQ(machine.Tree(u"C:\\").count("Plytki/"), 0u);
  }
}

TEST(Installation, ExtractionFailureStopsTheInstallStep) {
  EngineMachine machine;
  machine.AddInstallation(5, u"C:\\Cad")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()));
  TDoDbInstallThings& engine = machine.Engine();
  // The extraction folder turns into a file: the archive cannot be written there.
  const fs::path temp = machine.Host(engine.FileOp().GetExtractionTempDir());
  // On each message, once the extraction folder exists and is still empty, it is replaced by a
  // file, so copying the archive into it fails.
  machine.FileHost().onMessages = [&] {
    if (fs::is_directory(temp) && fs::is_empty(temp)) {
      fs::remove(temp);
      std::ofstream(temp) << "in the way";
    }
  };
  const InstallationRun run = machine.Install(u"C:\\Cad");
  // The hook is cleared so later messages in this test do not trigger it again.
  machine.FileHost().onMessages = nullptr;
  EXPECT_FALSE(run.extracted);
  EXPECT_FALSE(run.installed);
  // Two log lines: the extraction failure with its reason, and the engine's record that the
  // database was not extracted.
  EXPECT_TRUE(
      LogHolds(machine.Module(), "The Fendrell database archive could not be extracted: its folder cannot be made"));
  EXPECT_TRUE(LogHolds(machine.Module(), "The database (Fendrell) is not extracted correctly"));
  EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Cad\\Plytki")));
  // The first failure is the one the user hears of.
  EXPECT_EQ(platform::Utf16ToUtf8(engine.FailureReason()),
            "The archive of the Fendrell database could not be copied to the temporary folder " +
                platform::Utf16ToUtf8(ExcludeTrailingPathDelimiter(engine.FileOp().GetExtractionTempDir())) + ".");
}

// A target on a disk mounted read-only (in a mount namespace of the test's
// own): the reason the user reads names the disk, not a temporary folder, and
// the target stays as it was.
TEST(InstallationOnAReadOnlyDisk, TheReasonNamesTheDiskAndTheTargetStaysAsItWas) {
  // Needs root: a private mount namespace whose mounts do not propagate outward, so the read-only
  // mount stays within this process.
  if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of the test's own";
  EngineMachine machine;
  machine.AddInstallation(5, u"C:\\Cad")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()));
  const fs::path target = machine.Host(u"C:\\Cad");
  // Binds the target folder onto itself, then remounts the bind read-only, making only the target
  // read-only.
  ASSERT_EQ(mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  const archive_fixtures::TFileSet before = machine.Tree(u"C:\\Cad");
  // A staging folder cannot be made in a read-only target, so the install step fails before
  // changing anything.
  const InstallationRun run = machine.Install(u"C:\\Cad");
  EXPECT_FALSE(run.installed);
  EXPECT_EQ(machine.Tree(u"C:\\Cad"), before);
  // MNT_DETACH lifts the read-only mount before the remaining checks; they need only the log and
  // the engine, and the test's folders can then be removed.
  umount2(target.c_str(), MNT_DETACH);
  // The user's reason names the target folder and the read-only disk; the log keeps the detailed
  // message with the system error.
  EXPECT_EQ(platform::Utf16ToUtf8(machine.Engine().FailureReason()),
            "The files of the Fendrell database could not be moved into C:\\Cad\\Plytki. The disk is "
            "read-only.");
  EXPECT_TRUE(LogHolds(machine.Module(),
                       "The database (Fendrell) was not installed: no staging folder could be made "
                       "in C:\\Cad\\Plytki: Read-only file system"));
}

TEST(Installation, FailureCausesAreToldInTheUsersWords) {
  EngineMachine machine;
  machine.Engine();  // the configuration module with the text table of the user's language
  struct Case {
    FailureCause cause;
    const char* sentence;
  };
  // Each sentence starts with a space, ready to follow a failure sentence. EIO and 0 have no
  // sentence of their own and give an empty string.
  const Case cases[] = {
    { CauseOfErrno(ENOSPC), " The disk is full." },
    { CauseOfErrno(EDQUOT), " The disk is full." },
    { CauseOfErrno(EACCES), " Access was denied." },
    { CauseOfErrno(EPERM), " Access was denied." },
    { CauseOfErrno(EROFS), " The disk is read-only." },
    { CauseOfErrno(EIO), "" },
    { CauseOfErrno(0), "" },
    { FailureCause::DamagedArchive, " The archive is damaged." },
    { FailureCause::ArchiveLibrary, " The archive library could not be loaded." },
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf16ToUtf8(CauseSentence(c.cause)), c.sentence) << c.sentence;
}

TEST(Installation, ExtractionStepNamesArchivesAndFillsJustOverFortyPercent) {
  EngineMachine machine;
  // The archives here are plain bytes, not real archives: the extraction step only copies them and
  // names them. Their sizes are 70000 + 100 + 30 = 70130.
  machine.WithSharedProgress()
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, std::string(70000, 't'))
      .AddDatabase(2, { "Sofas", "INTERIOR", "sofas.old", 10, false }, std::string(100, 's'))
      .AddDatabase(3, { "", "WALLS", "", 10, false }, std::string(30, 'w'));
  TDoDbInstallThings& engine = machine.Engine();
  // The sum of the three archives' sizes, which becomes the main bar's value after the step.
  ASSERT_EQ(engine.TotalArchiveSize(), 70130);
  HeadlessProgressBar mainBar, subBar;
  HeadlessText activity;
  activity.SetText(u"from the layout");
  ASSERT_TRUE(engine.ExtractArchives(&mainBar, &subBar, &activity));
  // The main bar's maximum is ExtractionStepTotal(70130), and its value stops at 70130, which is
  // just over forty percent as the test name says.
  EXPECT_EQ(mainBar.Max(), float(ExtractionStepTotal(70130)));
  EXPECT_EQ(mainBar.Value(), 70130.0f);
  // The activity text ends with the last database copied: the walls, named by its description,
  // followed by the word "database".
  EXPECT_EQ(activity.Text(), u"Copying the archive of: The Wall elements database database");
  std::vector<std::string> archives;
  for (const auto& [type, records] : engine.GetDatabasesByType())
    for (const TDatabaseEmbedded& record : records) {
      archives.push_back(platform::Utf16ToUtf8(ExtractFileName(record.archivePath)));
      EXPECT_EQ(archive_fixtures::ReadFile(machine.Host(record.archivePath)).size(), size_t(record.archiveSize));
    }
  // The copies are named after the target folder ("plytki_Fendrell"), the target with its
  // extension replaced ("sofas.old" becomes "sofas"), or the slot number when the name is empty
  // ("DB3").
  EXPECT_EQ(archives, std::vector<std::string>({ "plytki_Fendrell.7z", "sofas.7z", "DB3.7z" }));
  const auto [total, base] = SharedTotalAndBase(*machine.SharedProgress());
  EXPECT_EQ(total, std::to_string(ExtractionStepTotal(70130)));
  // The shared base counts the copied bytes, 70130, of the step's total.
  EXPECT_EQ(base, "70130") << "the archives' bytes committed";
  EXPECT_TRUE(LogHolds(machine.Module(), "Extracting the archive for database: "));
  // An empty database name leaves two spaces where the name stands in the log line.
  EXPECT_TRUE(LogHolds(machine.Module(), "The  database archive extracted")) << "an empty name where the name stands";
}

TEST(Installation, AStopEndsTheStepsBetweenEntriesAndLeavesTheTargetAsItWas) {
  // The stop comes with the first message of the step named.
  struct Case {
    const char* name;
    bool duringExtraction;
  } cases[] = { { "during the extraction", true }, { "during the install step", false } };
  for (const Case& c : cases) {
    EngineMachine machine;
    machine.AddInstallation(5, u"C:\\Cad")
        .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()))
        .AddDatabase(2, { "Walls", "WALLS", "", 10, false }, ArchiveOf({ { "w.dat", "w" } }));
    TDoDbInstallThings& engine = machine.Engine();
    const TFileSet before = machine.Tree(u"C:\\Cad");
    // Installs a hook that requests a stop with the next message from the file host.
    auto stopAtFirstMessage = [&] { machine.FileHost().onMessages = [&] { machine.FileHost().stopRequested = true; }; };
    HeadlessProgressBar mainBar, subBar;
    // In the first case the stop is set before extraction; in both cases it is set again before
    // the install step.
    if (c.duringExtraction) stopAtFirstMessage();
    const bool extracted = engine.ExtractArchives(&mainBar, &subBar, nullptr);
    stopAtFirstMessage();
    // extracted is true exactly when the stop did not come during extraction.
    EXPECT_NE(extracted, c.duringExtraction) << c.name;
    EXPECT_FALSE(engine.InstallDatabases(u"C:\\Cad\\", &mainBar, &subBar, nullptr, false)) << c.name;
    EXPECT_FALSE(engine.PostInstallFixups(u"C:\\Cad\\")) << c.name;
    EXPECT_EQ(machine.Tree(u"C:\\Cad"), before) << c.name << ": nothing installed, nothing left";
    EXPECT_FALSE(fs::exists(machine.Host(engine.FileOp().GetExtractionTempDir()))) << c.name;
    const std::vector<std::string> log = Lines(machine.Module().installLog);
    // The stop is logged once, even though extraction, install and fix-ups each see it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "The installation was stopped"), 1) << c.name;
    EXPECT_FALSE(LogHolds(machine.Module(), "The Fendrell database archive could not be extracted")) << c.name;
    EXPECT_FALSE(LogHolds(machine.Module(), "The Walls database installed")) << c.name << ": no entry after the stop";
    // The stop ends the step between entries, so the walls database is not even begun.
    EXPECT_FALSE(LogHolds(machine.Module(), "Installing the database: Walls")) << c.name;
  }
}

TEST(Installation, AStopAfterADatabaseMovedInFixesItUpAndLeavesTheRestOut) {
  EngineMachine machine;
  machine.AddTileLibrary(u"C:\\Cad", u"2.0.5.3")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()))
      .AddDatabase(2, { "Walls", "WALLS", "", 10, false }, ArchiveOf({ { "w.dat", "w" } }));
  // The stop comes with the first message once the tiles are in place.
  machine.FileHost().onMessages = [&] {
    // Requests the stop with the first message after the Fendrell install is logged, that is,
    // before the walls begin.
    if (LogHolds(machine.Module(), "The Fendrell database installed")) machine.FileHost().stopRequested = true;
  };
  const InstallationRun run = machine.Install(u"C:\\Cad");
  EXPECT_TRUE(run.extracted);
  EXPECT_FALSE(run.installed);
  // The fix-ups still run for the database already moved in, but the run reports failure because
  // it was stopped.
  EXPECT_FALSE(run.fixedUp) << "the stop is honoured once the fix-ups are done";
  const fs::path tiles = machine.Host(u"C:\\Cad\\Plytki");
  EXPECT_EQ(VersionOf(tiles / "plytki_Fendrell/obj/t204.dwx"), 203);
  EXPECT_FALSE(fs::exists(tiles / "plytki_Fendrell.mdb"));
  EXPECT_TRUE(fs::exists(tiles / "plytki_Fendrell.fdb"));
  EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Cad\\WALLS"))) << "the database after the stop stays out";
  const std::vector<std::string> log = Lines(machine.Module().installLog);
  EXPECT_EQ(std::count(log.begin(), log.end(), "The installation was stopped"), 1);
  // A database that was not started because of the stop is not logged as failed.
  EXPECT_FALSE(LogHolds(machine.Module(), "The database (Walls) was not installed: the installation was stopped"));
  EXPECT_FALSE(fs::exists(machine.Host(machine.Engine().FileOp().GetExtractionTempDir())));
}

// A stop while a database unpacks (the unpacking is cut short) is honoured
// before its files move: it stays out, and is not logged as failed.
TEST(Installation, AStopWhileADatabaseUnpacksLeavesItOutAsNoFailure) {
  EngineMachine machine;
  machine.AddTileLibrary(u"C:\\Cad", u"2.0.5.3")
      .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, ArchiveOf(TileCatalogue()))
      .AddDatabase(2, { "Walls", "WALLS", "", 10, false }, ArchiveOf({ { "w.dat", "w" } }));
  // Requests the stop once the walls database has begun, so its unpacking is cut short.
  machine.FileHost().onMessages = [&] {
    if (LogHolds(machine.Module(), "Installing the database: Walls")) machine.FileHost().stopRequested = true;
  };
  const InstallationRun run = machine.Install(u"C:\\Cad");
  EXPECT_FALSE(run.installed);
  // The tiles database installed before the stop is still fixed up: t204.dwx is now version 203.
  EXPECT_EQ(VersionOf(machine.Host(u"C:\\Cad\\Plytki") / "plytki_Fendrell/obj/t204.dwx"), 203);
  EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Cad\\WALLS")));
  const std::vector<std::string> log = Lines(machine.Module().installLog);
  EXPECT_EQ(std::count(log.begin(), log.end(), "The installation was stopped"), 1);
  const auto wallsFailed = [](const std::string& line) {
    return line.starts_with("The database (Walls) was not installed");
  };
  // The walls database stays out, and no line reports it as failed.
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), wallsFailed)) << ::testing::PrintToString(log);
  EXPECT_FALSE(fs::exists(machine.Host(machine.Engine().FileOp().GetExtractionTempDir())));
}
