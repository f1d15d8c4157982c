// Installations killed at each change they make to the target's file system
// in turn: no name that was there before is missing, no file is half one
// version and half the other, and the next run completes the installation;
// on this file system, on one that refuses RENAME_NOREPLACE (and links), and
// on a real exFAT one where this machine can mount it.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "installer/services/MachineFileOpHost.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/TestPausePoints.h"
#include "tests/installer/engine/EngineMachine.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempFolder.h"

using namespace installer::testing;
using archive_fixtures::TFileSet;
namespace fs = std::filesystem;

namespace {

// An installation scenario: the machine before the run.
struct KillScenario {
  const char* name;
  std::function<void(EngineMachine&)> prepare;
  // Whether a whole run over what a failed run left gives the whole tree
  // again. The Materials tidy-ups do not: the legacy one renames the
  // database's folder, which a later run finds taken, and description files
  // that a failed run left count as the user's for the next.
  bool repeatable { true };
  // What a whole run leaves in the Materials folder, where the scenario is
  // there for a tidy-up: so that a sweep of it cannot pass without one.
  TFileSet wholeMaterials {};
  // Whether each failure after the move is told in a line that names its
  // file and its cause.
  bool linesNameTheFile { false };
};

// The calls the file-system wrappers refuse (DBINSTALL_TEST_REFUSE) for the
// life of the object, in this process and the runs it forks.
class RefusedCalls {
 public:
  explicit RefusedCalls(std::string calls) : m_calls(std::move(calls)) { Read(); }
  ~RefusedCalls() { platform::ReadTestPoints(platform::Environment::FromValues({})); }
  RefusedCalls(const RefusedCalls&) = delete;
  RefusedCalls& operator=(const RefusedCalls&) = delete;

  // The settings of a run that the seam kills at its Nth change (0: never).
  void Read(int killAtChange = 0) const {
    platform::ReadTestPoints(platform::Environment::FromValues(
        { { "DBINSTALL_TEST_REFUSE", m_calls }, { "DBINSTALL_TEST_KILL_AT_CHANGE", std::to_string(killAtChange) } }));
  }
  // The settings of a run whose Nth change fails with the error.
  void ReadFailing(int change, int error) const {
    platform::ReadTestPoints(platform::Environment::FromValues(
        { { "DBINSTALL_TEST_REFUSE", m_calls },
          { "DBINSTALL_TEST_FAIL_AT_CHANGE", std::to_string(change) + ":" + strerrorname_np(error) } }));
  }

 private:
  std::string m_calls;
};

// Runs the machine's installation in a child process that the test seam kills
// in place of its Nth change; false when the run ended before its Nth change.
bool InstallKilledAtChange(EngineMachine& machine, int change, const RefusedCalls& refused) {
  machine.Engine();
  const pid_t child = fork();
  if (child == 0) {
    refused.Read(change);
    machine.Install(u"C:\\Cad");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << change;
  return WIFSIGNALED(status);
}

// The entries a run set aside in its staging folders, by the names they had:
// "F/.dbinstall-staging-…/.dbinstall-replaced-…/rest" is "F/rest".
TFileSet SetAsideIn(const TFileSet& tree) {
  TFileSet setAside;
  for (const auto& [name, content] : tree) {
    const size_t staging = name.find(".dbinstall-staging-");
    const size_t replaced = name.find("/.dbinstall-replaced-", staging);
    const size_t rest = name.find('/', replaced + 1);
    if (staging == std::string::npos || replaced == std::string::npos || rest == std::string::npos) continue;
    setAside.emplace(name.substr(0, staging) + name.substr(rest + 1), content);
  }
  return setAside;
}

// What a killed run may leave: every name of `before` that the whole run keeps
// is there, and holds either its content of before or that of the whole run.
// Names the whole run removes again may hold what the run put there meanwhile.
// Where the file system cannot swap two names in one step, a folder replaced
// whole is missing for an instant: killed then, the old one must lie set
// aside whole, for the next run to put back.
void ExpectNothingLost(const TFileSet& before, const TFileSet& complete, const TFileSet& left, bool canSwapNames,
                       const std::string& where) {
  const TFileSet setAside = canSwapNames ? TFileSet() : SetAsideIn(left);
  for (const auto& [name, content] : before) {
    if (!complete.contains(name) || left.contains(name)) continue;
    const auto kept = setAside.find(name);
    if (kept == setAside.end()) ADD_FAILURE() << where << ": " << name << " is missing";
    else if (kept->second != content) ADD_FAILURE() << where << ": " << name << " was set aside changed";
  }
  for (const auto& [name, content] : left) {
    const auto whole = complete.find(name);
    if (IsHiddenEntry(name) || name.ends_with("/") || whole == complete.end()) continue;
    const auto old = before.find(name);
    if ((old == before.end() || old->second != content) && whole->second != content)
      ADD_FAILURE() << where << ": " << name << " holds neither its old nor its new content";
  }
}

TFileSet ChangedTileInstallation() {
  return { { "plytki_Fendrell/a.txt", "new a" },
           { "plytki_Fendrell/obj/fendrell_202.dwx", "new object file" },
           { "plytki_Fendrell/obj/fendrell_203.dwx", "another new object file" },
           { "plytki_Fendrell.fdb", "new fdb" },
           { "plytki_Fendrell.mdb", "new mdb" } };
}

// The installations both sweeps try: fresh, over a changed one, a dated-folder
// merge, a database whose parent folder is made, a folder replaced whole.
std::vector<KillScenario> ChangeScenarios() {
  const std::string tiles = ArchiveOf(ChangedTileInstallation());
  const std::string dremmick =
      ArchiveOf({ { "Dremmick/Dremmick_2015/a.pdf", "a 2015" }, { "Dremmick/Dremmick_2015/x/e.pdf", "e 2015" } });
  const std::string legacyMaterials = ArchiveOf({ { "x/new.jpg", "new" }, { "y/other.jpg", "other" } });
  const std::string interior =
      ArchiveOf({ { "chair.dwx", "chair" }, { "obj/lamp.dwx", "lamp" }, { "obj/table.dwx", "table" } });
  return {
    { "a fresh installation",
      [=](EngineMachine& machine) {
        machine.AddInstallation(5, u"C:\\Cad")
            .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, tiles);
      } },
    { "over an installed database the user changed",
      [=](EngineMachine& machine) {
        machine.AddInstallation(5, u"C:\\Cad")
            .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, tiles)
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\a.txt", "the user's a")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\mine.txt", "the user's own")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\obj\\fendrell_202.dwx", "the user's object file")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.fdb", "old fdb")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.mdb", "old mdb");
      } },
    { "a dated-folder merge",
      [=](EngineMachine& machine) {
        machine.AddTileLibrary(u"C:\\Cad", u"2.0.9.0")
            .AddDatabase(1, { "Dremmick", "MATERIALS", "Dremmick", 10, false }, dremmick)
            .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\a.pdf", "a 2014")
            .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\sub\\b.pdf", "b 2014")
            .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\c.txt", "c 2014");
      } },
    { "a database whose parent folder is made",
      [=](EngineMachine& machine) {
        machine.AddInstallation(5, u"C:\\Cad")
            .AddDatabase(1, { "Oakwell", "INTERIOR", "Oakwell", 10, false }, interior);
      } },
    { "a folder replaced whole",
      [=](EngineMachine& machine) {
        machine.AddInstallation(1, u"C:\\Cad", Layout::Old, { u"2.0.0.0", u"6.0.0.0", u"2.0.3.1" })
            .AddDatabase(1, { "", "MATERIALS", "", 5, false }, legacyMaterials)
            .AddFile(u"C:\\Cad\\Materialy\\DB01FULL\\mine.jpg", "the user's picture");
      } },
  };
}

// The Materials tidy-ups after the move, each change of which the error sweep
// fails once: the legacy layout's flattening into a folder renamed after the
// database (pictures moved up, emptied subfolders removed, the rename, the
// other subfolders deleted), and the removal of the description files a
// Materials archive adds beside the ones there.
std::vector<KillScenario> TidyUpScenarios() {
  const std::string oak = ArchiveOf({ { "oak.ini", "[info]\r\nBAZA=Oak2\r\n" },
                                      { "images/a.jpg", "a" },
                                      { "images/big/b.jpg", "b" },
                                      { "images/notes.txt", "notes" } });
  const std::string ash = ArchiveOf({ { "b.ini", "new b" }, { "c.ini", "c" }, { "Ash/ash.jpg", "ash" } });
  return {
    { "a legacy Materials tidy-up",
      [=](EngineMachine& machine) {
        machine.AddInstallation(1, u"C:\\Cad", Layout::Old, { u"2.0.0.0", u"6.0.0.0", u"2.0.3.1" })
            .AddDatabase(1, { "Oak", "MATERIALS", "", 5, false }, oak)
            .AddFile(u"C:\\Cad\\Materialy\\Birch\\birch.jpg", "the user's birch");
      },
      false,
      { { "Birch/", "" },
        { "Birch/birch.jpg", "the user's birch" },
        { "Oak2/", "" },
        { "Oak2/a.jpg", "a" },
        { "Oak2/b.jpg", "b" },
        { "Oak2/oak.ini", "[info]\r\nBAZA=Oak2\r\n" } },
      true },
    { "a Materials archive's added description files",
      [=](EngineMachine& machine) {
        machine.AddTileLibrary(u"C:\\Cad", u"2.0.9.0")
            .AddDatabase(1, { "Ash", "MATERIALS", "", 5, false }, ash)
            .AddFile(u"C:\\Cad\\Materialy\\a.ini", "the user's a")
            .AddFile(u"C:\\Cad\\Materialy\\b.ini", "old b");
      },
      false,
      { { "a.ini", "the user's a" }, { "b.ini", "new b" }, { "Ash/", "" }, { "Ash/ash.jpg", "ash" } },
      true },
  };
}

// An exFAT file system in a loop image, mounted through FUSE in a mount
// namespace of this test process's own, so that no other process sees it and
// it goes with the process; nullptr where this machine cannot (no root, no
// loop device, no exFAT tools).
class ExfatFileSystem {
 public:
  static std::unique_ptr<ExfatFileSystem> Mount() {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return nullptr;
    std::unique_ptr<ExfatFileSystem> fileSystem(new ExfatFileSystem);
    const std::string image = testing_support::Quoted((fileSystem->m_folder.Path() / "exfat.img").string());
    fs::create_directory(fileSystem->Root());
    // A loop device of a mount's own is let go with the mount.
    const std::string make = "truncate -s 256M " + image + " && mkfs.exfat " + image +
                             " >/dev/null 2>&1 && mount -o loop -t exfat-fuse " + image + " " +
                             testing_support::Quoted(fileSystem->Root().string()) + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return nullptr;
    fileSystem->m_mounted = true;
    return fileSystem;
  }
  ~ExfatFileSystem() {
    if (m_mounted) umount2(Root().c_str(), MNT_DETACH);
  }
  ExfatFileSystem(const ExfatFileSystem&) = delete;
  ExfatFileSystem& operator=(const ExfatFileSystem&) = delete;

  // A new empty folder of the file system, bound onto the machine's
  // installation folder until the object that it gives goes away.
  std::shared_ptr<fs::path> Hold(EngineMachine& machine) {
    const fs::path folder = Root() / std::to_string(++m_folders);
    const fs::path target = machine.Host(u"C:\\Cad");
    fs::create_directory(folder);
    fs::create_directories(target);
    if (mount(folder.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return nullptr;
    return std::shared_ptr<fs::path>(new fs::path(target), [](fs::path* bound) {
      umount2(bound->c_str(), MNT_DETACH);
      delete bound;
    });
  }

 private:
  ExfatFileSystem() = default;
  fs::path Root() const { return m_folder.Path() / "root"; }

  testing_support::TempFolder m_folder;
  bool m_mounted { false };
  int m_folders { 0 };
};

// Where the installation folder lies, and which calls its file system refuses.
struct FileSystemCase {
  const char* refusedCalls;
  bool exfat;
  int errorTurn { 0 };     // where the error sweep starts its turn of errors
  int errorStride { 1 };   // the error sweep fails every such change, from change 1 + errorTurn % errorStride
  bool tidyUps { false };  // the error sweep tries the Materials tidy-ups too
};

// Each machine's installation folder on the file system of the case: this
// one, or an exFAT one mounted for the test.
class InstallationPlace {
 public:
  // False where the case needs exFAT and this machine cannot mount it.
  bool Ready(const FileSystemCase& fileSystem) {
    return !fileSystem.exfat || (m_exfat = ExfatFileSystem::Mount()) != nullptr;
  }
  // The tree a whole run gives over an installation folder that holds
  // `tree`, on the scenario's machine.
  TFileSet InstalledOver(const KillScenario& scenario, const TFileSet& tree) {
    EngineMachine machine;
    const auto placed = Hold(machine);
    scenario.prepare(machine);
    const fs::path folder = machine.Host(u"C:\\Cad");
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    archive_fixtures::WriteFiles(folder, tree);
    EXPECT_TRUE(machine.Install(u"C:\\Cad").installed) << scenario.name;
    return machine.Tree(u"C:\\Cad");
  }
  // The machine's installation folder in place while the result lives.
  std::shared_ptr<fs::path> Hold(EngineMachine& machine) {
    if (!m_exfat) return nullptr;
    std::shared_ptr<fs::path> held = m_exfat->Hold(machine);
    EXPECT_TRUE(held) << "the exFAT folder bound onto the installation folder: " << std::strerror(errno);
    return held;
  }

 private:
  std::unique_ptr<ExfatFileSystem> m_exfat;
};

constexpr const char* kNoExfat =
    "no exFAT file system can be mounted here (root, a loop device, exfatprogs and exfat-fuse)";

class KilledAtEveryChange : public ::testing::TestWithParam<FileSystemCase> {};

}  // namespace

TEST_P(KilledAtEveryChange, NoNameIsMissingAndTheNextRunCompletes) {
  InstallationPlace place;
  if (!place.Ready(GetParam())) GTEST_SKIP() << kNoExfat;
  const RefusedCalls refused(GetParam().refusedCalls);
  for (const KillScenario& scenario : ChangeScenarios()) {
    TFileSet before, complete;
    {
      EngineMachine machine;
      const auto placed = place.Hold(machine);
      scenario.prepare(machine);
      before = machine.Tree(u"C:\\Cad");
      ASSERT_TRUE(machine.Install(u"C:\\Cad").installed) << scenario.name;
      complete = machine.Tree(u"C:\\Cad");
      ASSERT_NE(complete, before) << scenario.name;
    }
    int changes = 0;
    for (int change = 1;; ++change) {
      const std::string where = std::string(scenario.name) + ", killed at change " + std::to_string(change);
      EngineMachine machine;
      const auto placed = place.Hold(machine);
      scenario.prepare(machine);
      if (!InstallKilledAtChange(machine, change, refused)) break;
      changes = change;
      const bool canSwapNames = std::string(GetParam().refusedCalls).empty() && !GetParam().exfat;
      ExpectNothingLost(before, complete, machine.Tree(u"C:\\Cad"), canSwapNames, where);
      EXPECT_TRUE(machine.Install(u"C:\\Cad").installed) << where;
      EXPECT_EQ(machine.Tree(u"C:\\Cad"), complete) << where << ": the next run completes it, nothing hidden left";
      ASSERT_LT(change, 500) << scenario.name << ": the seam never let the run end";
    }
    EXPECT_GT(changes, 5) << scenario.name << ": every change of the run was tried";
    std::printf("%s: killed at each of %d changes\n", scenario.name, changes);
  }
}

INSTANTIATE_TEST_SUITE_P(OnThisFileSystem, KilledAtEveryChange, ::testing::Values(FileSystemCase { "", false }));
INSTANTIATE_TEST_SUITE_P(WithoutRenameFlags, KilledAtEveryChange,
                         ::testing::Values(FileSystemCase { "rename-flags", false }));
INSTANTIATE_TEST_SUITE_P(WithoutRenameFlagsOrLinks, KilledAtEveryChange,
                         ::testing::Values(FileSystemCase { "rename-flags,link", false }));
INSTANTIATE_TEST_SUITE_P(OnExfat, KilledAtEveryChange, ::testing::Values(FileSystemCase { "", true }));

namespace {

// How a run whose Nth change failed ended, as its process told it.
struct FailedRun {
  bool reached { false };  // the run made N changes
  bool installed { false };
  std::string reason;  // what the user is told
  std::string log;
};

// Runs the machine's installation in a child process whose Nth change fails
// with `error`; the child ends through the exit routine, as the program does.
// Its progress blocks are the program's, in shared memory.
FailedRun InstallFailingAtChange(EngineMachine& machine, int change, int error, const RefusedCalls& refused) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    installer::TDoDbInstallThings& engine = machine.WithSharedProgress(installer::MachineSharedMemoryOpener()).Engine();
    refused.ReadFailing(change, error);
    const InstallationRun run = machine.Install(u"C:\\Cad");
    const bool reached = platform::FileSystemChangesCounted() >= change;
    platform::ReadTestPoints(platform::Environment::FromValues({}));
    std::string told = std::string(reached ? "1" : "0") + (run.installed && run.fixedUp ? "1" : "0") +
                       platform::Utf16ToUtf8(engine.FailureReason()) + '\0';
    for (const std::string& line : Lines(machine.Module().installLog)) told += line + '\n';
    (void)!write(channel[1], told.data(), told.size());
    platform::ExitProcess(0);
  }
  close(channel[1]);
  const ChildOutput output = CollectChild(child, channel[0]);
  EXPECT_TRUE(output.exitedCleanly) << "change " << change << ", " << strerrorname_np(error);
  const std::string& told = output.text;
  if (told.size() < 2) return {};
  const size_t end = told.find('\0', 2);
  return { told[0] == '1', told[1] == '1', told.substr(2, end - 2),
           end == std::string::npos ? "" : told.substr(end + 1) };
}

// What is left that is not the user's and the run did not name: hidden
// entries below the target, each but the first hidden one of its path.
std::vector<std::string> HiddenEntriesNotNamed(const TFileSet& tree, const std::string& told) {
  std::vector<std::string> notNamed;
  for (const auto& [name, content] : tree) {
    if (!IsHiddenEntry(name)) continue;
    const size_t start = name.starts_with(".") ? 0 : name.find("/.") + 1;
    const std::string hidden = name.substr(start, name.find('/', start) - start);
    if (told.find(hidden) == std::string::npos) notNamed.push_back(name);
  }
  return notNamed;
}

// Whether a line of what the run told names both the cause and a file or
// folder, as the user knows it (by its Windows path).
bool ALineNamesTheCauseAndAFile(const std::string& told, const std::string& cause) {
  for (size_t start = 0; start < told.size();) {
    const size_t end = std::min(told.find('\n', start), told.size());
    const std::string_view line(told.data() + start, end - start);
    if (line.find(cause) != std::string_view::npos && line.find(":\\") != std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

// A /dev/shm of the test process's own (in a mount namespace of its own,
// which the runs it forks share), so that the blocks there are its runs'
// alone; nullptr where this machine does not let it mount one.
class PrivateSharedMemory {
 public:
  static std::unique_ptr<PrivateSharedMemory> Mount() {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/dev/shm", "tmpfs", 0, "mode=1777") != 0)
      return nullptr;
    return std::unique_ptr<PrivateSharedMemory>(new PrivateSharedMemory);
  }
  ~PrivateSharedMemory() { umount2("/dev/shm", MNT_DETACH); }
  PrivateSharedMemory(const PrivateSharedMemory&) = delete;
  PrivateSharedMemory& operator=(const PrivateSharedMemory&) = delete;

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/dev/shm")) names.push_back(entry.path().filename());
    return names;
  }

 private:
  PrivateSharedMemory() = default;
};

// The errors each change is failed with: one in turn, and where every change
// is failed, every one of them at the first change and each thirtieth, so
// that the sweep takes about as long as a kill sweep. The file systems of the
// other cases start the turn at another error and fail only every few changes
// (every phase of a run is longer than that), so that across the cases most
// changes meet several errors at a fraction of the time.
constexpr int kThinnedStride = 2;
constexpr int kFailures[] = { EIO, ENOSPC, EACCES, EXDEV, EMLINK, EINVAL };

std::vector<int> FailuresAt(int change, const FileSystemCase& fileSystem) {
  if (fileSystem.errorStride == 1 && (change == 1 || change % 30 == 0))
    return { std::begin(kFailures), std::end(kFailures) };
  const int tried = (change - 1) / fileSystem.errorStride;
  return { kFailures[(tried + fileSystem.errorTurn) % std::size(kFailures)] };
}

class FailedAtEveryChange : public ::testing::TestWithParam<FileSystemCase> {};

}  // namespace

TEST_P(FailedAtEveryChange, TheRunSaysWhyLeavesTheTargetWholeAndTheNextRunCompletes) {
  InstallationPlace place;
  if (!place.Ready(GetParam())) GTEST_SKIP() << kNoExfat;
  const std::unique_ptr<PrivateSharedMemory> sharedMemory = PrivateSharedMemory::Mount();
  if (!sharedMemory) std::printf("no /dev/shm of its own here: the progress blocks left are not checked\n");
  const RefusedCalls refused(GetParam().refusedCalls);
  std::vector<KillScenario> scenarios = ChangeScenarios();
  if (GetParam().tidyUps)
    for (KillScenario& tidyUp : TidyUpScenarios()) scenarios.push_back(std::move(tidyUp));
  for (const KillScenario& scenario : scenarios) {
    TFileSet before, complete;
    {
      EngineMachine machine;
      const auto placed = place.Hold(machine);
      scenario.prepare(machine);
      before = machine.Tree(u"C:\\Cad");
      ASSERT_TRUE(machine.Install(u"C:\\Cad").installed) << scenario.name;
      complete = machine.Tree(u"C:\\Cad");
      ASSERT_NE(complete, before) << scenario.name;
      if (!scenario.wholeMaterials.empty())
        ASSERT_EQ(machine.Tree(u"C:\\Cad\\Materialy"), scenario.wholeMaterials) << scenario.name;
    }
    int changes = 0, failed = 0;
    int step = GetParam().errorStride;
    for (int change = 1 + GetParam().errorTurn % step;;) {
      for (const int error : FailuresAt(change, GetParam())) {
        const std::string where = std::string(scenario.name) + ", change " + std::to_string(change) + " failed with " +
                                  strerrorname_np(error);
        EngineMachine machine;
        const auto placed = place.Hold(machine);
        scenario.prepare(machine);
        const TFileSet tempBefore = machine.Tree(u"C:\\temp");
        const FailedRun run = InstallFailingAtChange(machine, change, error, refused);
        if (!run.reached) break;
        changes = change;
        ++failed;
        const TFileSet left = machine.Tree(u"C:\\Cad");
        const std::string told = run.reason + "\n" + run.log;
        const bool causeNamed = told.find(std::strerror(error)) != std::string::npos;
        // A run that went on past the failed change installed the database
        // whole; what it could not do after that (a fix-up, a tidy-up, a
        // removal) it names.
        if (run.installed) {
          const bool named =
              scenario.linesNameTheFile ? ALineNamesTheCauseAndAFile(told, std::strerror(error)) : causeNamed;
          EXPECT_TRUE(Visible(left) == Visible(complete) || named)
              << where << ": a run that went on is whole, or says why not\n"
              << told;
        } else {
          EXPECT_TRUE(Visible(left) == Visible(before) || Visible(left) == Visible(complete))
              << where << ": the target is whole old or whole new";
          EXPECT_TRUE(causeNamed) << where << ": the cause is named\n" << told;
          EXPECT_EQ(told.find("No temporary folder could be created"), std::string::npos) << where << "\n" << told;
        }
        EXPECT_EQ(HiddenEntriesNotNamed(left, told), std::vector<std::string>())
            << where << ": nothing is left behind unsaid\n"
            << told;
        EXPECT_EQ(machine.Tree(u"C:\\temp"), tempBefore) << where << ": the run's temporary folder is gone";
        if (sharedMemory)
          EXPECT_EQ(PrivateSharedMemory::Names(), std::vector<std::string>())
              << where << ": its progress blocks are gone";
        const TFileSet next = scenario.repeatable || Visible(left) == Visible(before)
                                  ? complete
                                  : place.InstalledOver(scenario, Visible(left));
        EXPECT_TRUE(machine.Install(u"C:\\Cad").installed) << where;
        EXPECT_EQ(machine.Tree(u"C:\\Cad"), next) << where << ": the next run completes it";
      }
      ASSERT_LT(change, 500) << scenario.name << ": the seam never let the run end";
      // Where a run ended before the change tried, each change after the
      // last one reached is tried, so that its clean-up is failed throughout.
      if (changes == change) {
        change += step;
      } else if (step > 1 && change > changes + 1) {
        step = 1;
        change = changes + 1;
      } else {
        break;
      }
    }
    EXPECT_GT(changes, 5) << scenario.name << ": every phase of the run was tried";
    std::printf("%s: %d failed runs over its %d changes\n", scenario.name, failed, changes);
  }
}

INSTANTIATE_TEST_SUITE_P(OnThisFileSystem, FailedAtEveryChange,
                         ::testing::Values(FileSystemCase { "", false, 0, 1, true }));
INSTANTIATE_TEST_SUITE_P(WithoutRenameFlags, FailedAtEveryChange,
                         ::testing::Values(FileSystemCase { "rename-flags", false, 1, kThinnedStride }));
INSTANTIATE_TEST_SUITE_P(WithoutRenameFlagsOrLinks, FailedAtEveryChange,
                         ::testing::Values(FileSystemCase { "rename-flags,link", false, 2, kThinnedStride }));
INSTANTIATE_TEST_SUITE_P(OnExfat, FailedAtEveryChange,
                         ::testing::Values(FileSystemCase { "", true, 3, kThinnedStride }));
