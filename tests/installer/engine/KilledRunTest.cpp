// Runs of dbinstall-run killed or signalled at named points of the
// installation: the target stays whole, and nothing they leave outlives the
// next run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "tests/installer/engine/RunFixtures.h"
#include "tests/support/ToolRun.h"

extern char** environ;

using namespace installer::testing;
using archive_fixtures::TFileSet;
using testing_support::RunTool;
using testing_support::TestPrefix;
namespace fs = std::filesystem;

namespace {

// dbinstall-run in a child process, stopped by its test hook when it reaches
// the named point, so that the test kills or signals it exactly there.
class PausedRun {
 public:
  // `seam` is the test seam's variable: the run pauses at the named point, or
  // kills itself at the numbered change.
  // `refusedCalls` are the calls its file system refuses (DBINSTALL_TEST_REFUSE).
  PausedRun(const TestPrefix& prefix, const RunFolders& folders, const std::string& point,
            const std::string& seam = "DBINSTALL_TEST_PAUSE_AT", const std::string& refusedCalls = "") {
    std::vector<std::string> variables = { "WINEPREFIX=" + prefix.Root().string(),
                                           "TMPDIR=" + folders.temp.Path().string(),
                                           "XDG_DATA_HOME=" + folders.data.Path().string(),
                                           "LANG=en_GB.UTF-8",
                                           seam + "=" + point,
                                           "DBINSTALL_TEST_REFUSE=" + refusedCalls };
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text(*entry);
      const std::string_view name = text.substr(0, text.find('='));
      if (name != "WINEPREFIX" && name != "TMPDIR" && name != "XDG_DATA_HOME" && name != "XDG_RUNTIME_DIR" &&
          name != "LANG" && !name.starts_with("LC_") && !name.starts_with("DBINSTALL_TEST_"))
        variables.emplace_back(text);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const std::string output = m_outputFile.string();
    m_pid = fork();
    if (m_pid == 0) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      char* arguments[] = { const_cast<char*>("dbinstall-run"), nullptr };
      execve(DBI_DBINSTALL_RUN, arguments, environment.data());
      _exit(127);
    }
  }
  ~PausedRun() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  PausedRun(const PausedRun&) = delete;
  PausedRun& operator=(const PausedRun&) = delete;

  // False when the run ended before it reached its point.
  bool WaitUntilPaused() {
    int status = 0;
    while (waitpid(m_pid, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(status)) return true;
    m_pid = 0;  // it ended (or cannot be waited for)
    return false;
  }

  // Sends the signal and lets the stopped run go on to meet it; the exit code,
  // or 128 + the signal that ended it.
  int End(int signal) {
    kill(m_pid, signal);
    kill(m_pid, SIGCONT);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Waits for the run's end: its exit code, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Output() const {
    std::ifstream file(m_outputFile);
    return { std::istreambuf_iterator<char>(file), {} };
  }

 private:
  testing_support::TempFolder m_outputFolder;
  fs::path m_outputFile { m_outputFolder.Path() / "output.txt" };
  pid_t m_pid { 0 };
};

// The hidden entries of a tree that are not inside another hidden one.
std::vector<std::string> HiddenNames(const TFileSet& tree) {
  std::vector<std::string> hidden;
  for (const auto& [name, content] : tree) {
    const std::string parent = fs::path(name.ends_with("/") ? name.substr(0, name.size() - 1) : name).parent_path();
    if (IsHiddenEntry(name) && !IsHiddenEntry(parent)) hidden.push_back(name);
  }
  return hidden;
}

// The extraction folders anywhere in a private temporary folder.
int ExtractionFolders(const fs::path& temp) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp))
    count += entry.path().filename().string().starts_with("cad_db_extraction_temp-");
  return count;
}

fs::path TargetOf(const TestPrefix& prefix) { return prefix.DriveFolder('C') / "Cad"; }

// The installation folder after a whole run on a prefix of its own.
TFileSet CompleteInstallation() {
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  EXPECT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables()).exitCode, 0);
  return archive_fixtures::ReadTree(TargetOf(prefix));
}

// The 7-Zip library in place already, so that the runs' extraction is the archive's.
void PlaceArchiveLibrary(const RunFolders& folders) {
  fs::create_directories(folders.data.Path() / "dbinstall/system");
  fs::copy_file(DBI_LIB7Z, folders.data.Path() / "dbinstall/system/7z.dll");
}

bool Mentions(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

// A shell command's standard output and its wait status.
struct ShellRun {
  std::string output;
  int status { -1 };
};

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, count);
  run.status = pclose(pipe);
  return run;
}

// The file systems the killed runs meet: this one, and one that refuses
// RENAME_NOREPLACE, RENAME_EXCHANGE and links, as vfat and exFAT do.
struct RunFileSystem {
  const char* name;
  const char* refusedCalls;
} constexpr kRunFileSystems[] = { { "this file system", "" },
                                  { "without RENAME_NOREPLACE or links", "rename-flags,link" } };

std::string WithRefusedCalls(const RunFolders& folders, const RunFileSystem& fileSystem) {
  return folders.Variables() + " DBINSTALL_TEST_REFUSE=" + fileSystem.refusedCalls;
}

}  // namespace

TEST(KilledRun, TheTargetStaysWholeAndTheNextRunClearsWhatWasLeft) {
  const TFileSet complete = CompleteInstallation();
  // Killed before its fix-ups, the run has put the catalogue in place whole;
  // the program of this layout then drops the .mdb of the pair.
  TFileSet unfixed = complete;
  unfixed["Plytki/plytki_Fendrell.mdb"] = archive_fixtures::ReadTree(DBI_DATABASE_TREE).at("plytki_Fendrell.mdb");
  enum class Target { AsBefore, InstalledUnfixed };
  struct Case {
    const char* name;
    const char* point;
    Target target;
    bool leavesStaging;
    bool leavesExtraction;  // the install step removes it before the fix-ups
  } cases[] = {
    { "before extraction", "extraction-start", Target::AsBefore, false, true },
    { "during extraction", "extraction", Target::AsBefore, false, true },
    { "during the install step", "install", Target::AsBefore, true, true },
    { "at the rename", "rename", Target::AsBefore, true, true },
    { "during the fix-ups", "fixups", Target::InstalledUnfixed, false, false },
  };
  for (const RunFileSystem& fileSystem : kRunFileSystems)
    for (const Case& c : cases) {
      SCOPED_TRACE(fileSystem.name);
      const auto prefix = MakePrefixWithProInstallation();
      const RunFolders folders;
      PlaceArchiveLibrary(folders);
      const TFileSet before = archive_fixtures::ReadTree(TargetOf(prefix));
      {
        PausedRun killed(prefix, folders, c.point, "DBINSTALL_TEST_PAUSE_AT", fileSystem.refusedCalls);
        ASSERT_TRUE(killed.WaitUntilPaused()) << c.name << "\n" << killed.Output();
        EXPECT_EQ(killed.End(SIGKILL), 128 + SIGKILL) << c.name;
      }
      const TFileSet left = archive_fixtures::ReadTree(TargetOf(prefix));
      EXPECT_EQ(Visible(left), c.target == Target::AsBefore ? before : unfixed) << c.name;
      EXPECT_EQ(HiddenNames(left).size(), c.leavesStaging ? 1u : 0u) << c.name << ": what the kill left in the target";
      EXPECT_EQ(ExtractionFolders(folders.temp.Path()), c.leavesExtraction ? 1 : 0)
          << c.name << ": the killed run's extraction folder";

      const testing_support::ToolRun next =
          RunTool(DBI_DBINSTALL_RUN, prefix, "", WithRefusedCalls(folders, fileSystem));
      EXPECT_EQ(next.exitCode, 0) << c.name << "\n" << next.output;
      EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), complete)
          << c.name << ": one installation, no hidden copy";
      EXPECT_EQ(ExtractionFolders(folders.temp.Path()), 0) << c.name;
      EXPECT_TRUE(folders.TempIsEmpty()) << c.name;
      EXPECT_EQ(Mentions(next.output, "Removed the extraction folder of an ended run: "), c.leavesExtraction)
          << c.name << "\n"
          << next.output;
      EXPECT_EQ(Mentions(next.output, "Removed the staging folder of an ended run: C:\\Cad\\.dbinstall-staging-"),
                c.leavesStaging)
          << c.name << "\n"
          << next.output;
    }
}

namespace {

// What a run killed by the seam in place of its Nth change left.
struct KilledAtChange {
  int exitCode { 0 };
  TFileSet before;  // the target before the run
  TFileSet target;
  int extractionFolders { 0 };
};

KilledAtChange KillAtChange(const TestPrefix& prefix, const RunFolders& folders, int change,
                            const RunFileSystem& fileSystem) {
  KilledAtChange left;
  left.before = archive_fixtures::ReadTree(TargetOf(prefix));
  PausedRun killed(prefix, folders, std::to_string(change), "DBINSTALL_TEST_KILL_AT_CHANGE", fileSystem.refusedCalls);
  left.exitCode = killed.Wait();
  left.target = archive_fixtures::ReadTree(TargetOf(prefix));
  left.extractionFolders = ExtractionFolders(folders.temp.Path());
  return left;
}

}  // namespace

// The seam that kills a run in place of its Nth change to any file system.
// The target's first change makes its staging folder, after the changes of
// the extraction, which the test finds by killing runs at later and later
// changes. Each number is one change: killed in place of a change, the run
// leaves nothing of it, and killed in place of the next, that change alone.
TEST(KilledRun, TheSeamKillsTheRunAtTheNumberedChange) {
  const TFileSet complete = CompleteInstallation();
  for (const RunFileSystem& fileSystem : kRunFileSystems) {
    SCOPED_TRACE(fileSystem.name);
    // Each kill on a prefix as it was, and the next run completes the installation.
    auto killAt = [&](int change) {
      const auto fresh = MakePrefixWithProInstallation();
      const RunFolders folders;
      PlaceArchiveLibrary(folders);
      KilledAtChange left = KillAtChange(fresh, folders, change, fileSystem);
      if (left.exitCode == 128 + SIGKILL) {
        const testing_support::ToolRun next =
            RunTool(DBI_DBINSTALL_RUN, fresh, "", WithRefusedCalls(folders, fileSystem));
        EXPECT_EQ(next.exitCode, 0) << change << "\n" << next.output;
        EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(fresh)), complete) << change;
      }
      return left;
    };
    auto targetUntouched = [&](const KilledAtChange& left) {
      return left.exitCode == 128 + SIGKILL && left.target == left.before;
    };

    const KilledAtChange first = killAt(1);
    EXPECT_EQ(first.exitCode, 128 + SIGKILL);
    EXPECT_EQ(first.extractionFolders, 0) << "killed in place of its first change";
    EXPECT_TRUE(targetUntouched(first));

    // The last change a kill in place of which leaves the target untouched:
    // the staging folder's, as the kill at the next one leaves that folder.
    int untouched = 1;
    int touched = 2;
    while (targetUntouched(killAt(touched))) {
      untouched = touched;
      touched *= 2;
      ASSERT_LT(touched, 1 << 14) << "no kill ever reached the target";
    }
    while (touched - untouched > 1) {
      const int middle = (untouched + touched) / 2;
      (targetUntouched(killAt(middle)) ? untouched : touched) = middle;
    }
    const int staging = untouched;  // the change that makes the staging folder
    const KilledAtChange inPlace = killAt(staging);
    EXPECT_TRUE(targetUntouched(inPlace)) << staging << ": killed in place of making the staging folder";
    const KilledAtChange after = killAt(staging + 1);
    EXPECT_EQ(after.exitCode, 128 + SIGKILL) << staging + 1;
    EXPECT_EQ(Visible(after.target), after.before) << staging + 1;
    const std::vector<std::string> hidden = HiddenNames(after.target);
    ASSERT_EQ(hidden.size(), 1u) << staging + 1 << ": the staging folder";
    EXPECT_TRUE(hidden.front().ends_with("/") && hidden.front().find(".dbinstall-staging-") != std::string::npos)
        << hidden.front();
    EXPECT_EQ(std::count_if(after.target.begin(), after.target.end(),
                            [&](const auto& entry) { return entry.first.starts_with(hidden.front()); }),
              1)
        << staging + 1 << ": the staging folder is made, and nothing in it yet";
  }
}

TEST(KilledRun, AnyNumberOfKilledRunsAndOneGoodRunLeaveOneInstallation) {
  const TFileSet complete = CompleteInstallation();
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  PlaceArchiveLibrary(folders);
  // Each run clears what the one before left, so nothing piles up.
  for (const char* point : { "install", "rename", "extraction", "install" }) {
    PausedRun killed(prefix, folders, point);
    ASSERT_TRUE(killed.WaitUntilPaused()) << point << "\n" << killed.Output();
    killed.End(SIGKILL);
    EXPECT_EQ(ExtractionFolders(folders.temp.Path()), 1) << point;
    EXPECT_LE(HiddenNames(archive_fixtures::ReadTree(TargetOf(prefix))).size(), 1u) << point;
  }

  const testing_support::ToolRun good = RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables());
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), complete);
  EXPECT_EQ(ExtractionFolders(folders.temp.Path()), 0);
  auto count = [&](const std::string& text) {
    size_t found = 0;
    for (size_t at = good.output.find(text); at != std::string::npos; at = good.output.find(text, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("Removed the extraction folder of an ended run: "), 1u) << good.output;
  EXPECT_EQ(count("Removed the staging folder of an ended run: "), 1u) << good.output;
}

TEST(KilledRun, RunsGoingOnAtOnceKeepEachOthersFolders) {
  const TFileSet complete = CompleteInstallation();
  const auto first = MakePrefixWithProInstallation();
  const auto second = MakePrefixWithProInstallation();
  const RunFolders folders;  // one user: one private temporary folder for both
  PlaceArchiveLibrary(folders);
  PausedRun paused(first, folders, "install");
  ASSERT_TRUE(paused.WaitUntilPaused()) << paused.Output();
  const TFileSet held = archive_fixtures::ReadTree(TargetOf(first));
  ASSERT_EQ(HiddenNames(held).size(), 1u) << "the paused run's staging folder";

  // Another prefix, then the same target: the paused run's folders are in use and stay.
  for (const TestPrefix* prefix : { &second, &first }) {
    const testing_support::ToolRun other = RunTool(DBI_DBINSTALL_RUN, *prefix, "", folders.Variables());
    EXPECT_EQ(other.exitCode, 0) << other.output;
    EXPECT_FALSE(Mentions(other.output, "Removed the")) << other.output;
    EXPECT_EQ(ExtractionFolders(folders.temp.Path()), 1) << "the paused run's extraction folder";
  }
  EXPECT_EQ(HiddenNames(archive_fixtures::ReadTree(TargetOf(first))), HiddenNames(held));
  EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(second)), complete);

  EXPECT_EQ(paused.End(SIGCONT), 0) << paused.Output();
  EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(first)), complete);
  EXPECT_EQ(ExtractionFolders(folders.temp.Path()), 0);
}

TEST(KilledRun, AStopSignalEndsTheRunWithTheCancelCodeAndLeavesNothing) {
  struct Case {
    int signal;
    const char* point;
  } cases[] = { { SIGTERM, "install" }, { SIGINT, "install" }, { SIGHUP, "install" }, { SIGTERM, "extraction" } };
  for (const Case& c : cases) {
    const std::string name = std::string(strsignal(c.signal)) + " at " + c.point;
    const auto prefix = MakePrefixWithProInstallation();
    const RunFolders folders;
    PlaceArchiveLibrary(folders);
    const TFileSet before = archive_fixtures::ReadTree(TargetOf(prefix));
    PausedRun run(prefix, folders, c.point);
    ASSERT_TRUE(run.WaitUntilPaused()) << name << "\n" << run.Output();
    EXPECT_EQ(run.End(c.signal), 2) << name << "\n" << run.Output();
    const std::string output = run.Output();
    EXPECT_TRUE(Mentions(output, "The installation was stopped\n")) << name << "\n" << output;
    EXPECT_TRUE(Mentions(output, "result: stopped by signal " + std::to_string(c.signal) + "\n")) << name << "\n"
                                                                                                  << output;
    if (std::string(c.point) == "extraction")
      EXPECT_FALSE(Mentions(output, "Installing the database: ")) << name << ": the steps after the stop are not run";
    EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), before) << name;
    EXPECT_EQ(ExtractionFolders(folders.temp.Path()), 0) << name;
    EXPECT_TRUE(folders.TempIsEmpty()) << name;
  }
}

TEST(KilledRun, AStopOnceTheFilesMoveFinishesTheMoveAndTheFixupsFirst) {
  // An uninterrupted run on a program of the 2.0.5 series converts object
  // files back and drops the .mdb of the pair.
  TFileSet complete;
  {
    const auto prefix = MakePrefixWithOlderInstallation();
    const RunFolders folders;
    ASSERT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables()).exitCode, 0);
    complete = archive_fixtures::ReadTree(TargetOf(prefix));
    ASSERT_FALSE(complete.contains("Plytki/plytki_Fendrell.mdb"));
  }
  enum class Target { AsBefore, Complete };
  struct Case {
    int signal;
    const char* point;
    Target target;
  } cases[] = {
    { SIGTERM, "rename", Target::AsBefore }, { SIGTERM, "moved", Target::Complete },
    { SIGTERM, "fixups", Target::Complete }, { SIGINT, "fixups", Target::Complete },
    { SIGHUP, "fixups", Target::Complete },
  };
  for (const Case& c : cases) {
    const std::string name = std::string(strsignal(c.signal)) + " at " + c.point;
    const auto prefix = MakePrefixWithOlderInstallation();
    const RunFolders folders;
    PlaceArchiveLibrary(folders);
    const TFileSet before = archive_fixtures::ReadTree(TargetOf(prefix));
    PausedRun run(prefix, folders, c.point);
    ASSERT_TRUE(run.WaitUntilPaused()) << name << "\n" << run.Output();
    EXPECT_EQ(run.End(c.signal), 2) << name << "\n" << run.Output();
    EXPECT_TRUE(Mentions(run.Output(), "result: stopped by signal " + std::to_string(c.signal) + "\n")) << name;
    const TFileSet left = archive_fixtures::ReadTree(TargetOf(prefix));
    // Compared whole, object files included: no state an uninterrupted run never leaves.
    EXPECT_TRUE(left == (c.target == Target::AsBefore ? before : complete))
        << name << ": " << left.size() << " entries, the .mdb "
        << (left.contains("Plytki/plytki_Fendrell.mdb") ? "left" : "gone");
    EXPECT_TRUE(folders.TempIsEmpty()) << name;
  }
}

// A script's wait until the run `$pid` has stopped itself at its next point (or ended).
const std::string kWaitUntilPaused =
    "while s=$(cut -d' ' -f3 /proc/$pid/stat) && [ $s != T ] && [ $s != Z ]; do sleep 0.01; done\n";

// Runs a shell script in a private /dev/shm (a mount namespace of its own), so
// that the blocks seen are its runs' alone; `run` in the script starts
// dbinstall-run on the prefix in the background, paused at `point`.
std::string RunInPrivateSharedMemory(const TestPrefix& prefix, const RunFolders& folders, const std::string& point,
                                     const std::string& body) {
  const std::string run = folders.Variables() + " WINEPREFIX='" + prefix.Root().string() +
                          "' DBINSTALL_TEST_PAUSE_AT=" + point + " '" DBI_DBINSTALL_RUN "' >/dev/null 2>&1";
  const std::string script =
      "mount -t tmpfs none /dev/shm || exit 9\n"
      "env " +
      run +
      " & pid=$!\n"
      "while [ -d /proc/$pid ] && [ \"$(cut -d' ' -f3 /proc/$pid/stat)\" != T ]; do sleep 0.01; done\n"
      "echo paused: $(ls /dev/shm)\n" +
      body;
  const testing_support::TempFolder scriptFolder;
  const fs::path scriptFile = scriptFolder.WriteFile("run.sh", script);
  return RunShell("unshare -Urm sh '" + scriptFile.string() + "'").output;
}

TEST(KilledRun, AStoppedRunReleasesItsSharedMemory) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  PlaceArchiveLibrary(folders);
  const std::string output = RunInPrivateSharedMemory(prefix, folders, "install",
                                                      "kill -TERM $pid; kill -CONT $pid; wait $pid; echo exit: $?\n"
                                                      "echo after: $(ls /dev/shm)\n");
  EXPECT_EQ(output, "paused: CAD_DbInstall CAD_UpdateProgress\nexit: 2\nafter:\n");
}

TEST(KilledRun, TheSharedMemoryOfAKilledRunGoesWithTheNextRun) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  PlaceArchiveLibrary(folders);
  const std::string next = folders.Variables() + " WINEPREFIX='" + prefix.Root().string() + "' '" DBI_DBINSTALL_RUN "'";
  const std::string output = RunInPrivateSharedMemory(prefix, folders, "install",
                                                      "kill -KILL $pid; kill -CONT $pid; wait $pid\n"
                                                      "echo killed: $(ls /dev/shm)\n"
                                                      "env " +
                                                          next +
                                                          " >/dev/null 2>&1; echo next: $?\n"
                                                          "echo after: $(ls /dev/shm)\n");
  EXPECT_EQ(output,
            "paused: CAD_DbInstall CAD_UpdateProgress\nkilled: CAD_DbInstall CAD_UpdateProgress\n"
            "next: 0\nafter:\n");
}

// A stop once the files of a run over an installed database have moved (its
// staging folder then holds every file they replaced) ends the run with
// nothing of its own left: no shared memory, no private files, nothing hidden
// in the target.
TEST(KilledRun, AStopAfterAMergeLeavesNoWorkingFiles) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  PlaceArchiveLibrary(folders);
  ASSERT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables()).exitCode, 0);
  const TFileSet complete = archive_fixtures::ReadTree(TargetOf(prefix));
  const std::string replaced = "find '" + TargetOf(prefix).string() + "' -path '*/.dbinstall-replaced-*' -type f";
  const std::string output =
      RunInPrivateSharedMemory(prefix, folders, "moved",
                               "[ -n \"$(" + replaced + " | head -n 1)\" ] && echo staging holds replaced files\n" +
                                   "kill -TERM $pid; kill -CONT $pid; wait $pid; echo exit: $?\n"
                                   "echo after: $(ls /dev/shm)\n");
  EXPECT_EQ(output, "paused: CAD_DbInstall CAD_UpdateProgress\nstaging holds replaced files\nexit: 2\nafter:\n");
  EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), complete);
  EXPECT_TRUE(folders.TempIsEmpty());
}

// A stopped run lets its working files go in an order that leaves a kill at
// any moment no more than a later run clears: by the time it deletes its
// staging folder (a shutdown's kill may come then), the folder has a
// discarded name and the progress blocks, the private folder and the archive
// copy in it are gone already. A kill there leaves that folder alone, and the
// next run clears it and installs.
TEST(KilledRun, AStoppedRunKilledWhileItDeletesLeavesOnlyADiscardedFolder) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  const TFileSet complete = CompleteInstallation();
  // Killed before its fix-ups, a run whose files moved has the .mdb of the pair still in place.
  TFileSet unfixed = complete;
  unfixed["Plytki/plytki_Fendrell.mdb"] = archive_fixtures::ReadTree(DBI_DATABASE_TREE).at("plytki_Fendrell.mdb");
  struct Case {
    const char* stopAt;
    bool overAnInstallation;  // the staging folder then holds the files the move replaced
  } cases[] = { { "install", false }, { "moved", true } };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stopped at ") + c.stopAt);
    const auto prefix = MakePrefixWithProInstallation();
    const RunFolders folders;
    PlaceArchiveLibrary(folders);
    if (c.overAnInstallation) ASSERT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables()).exitCode, 0);
    const TFileSet before = archive_fixtures::ReadTree(TargetOf(prefix));
    const std::string left = "echo blocks: $(ls /dev/shm); echo private files: $(find '" +
                             folders.temp.Path().string() + "' -type f | wc -l); echo hidden: $(find '" +
                             TargetOf(prefix).string() +
                             "' -name '.dbinstall-*' -prune | sed 's|.*/||; s/-[0-9a-f]*$//')\n";
    const std::string output = RunInPrivateSharedMemory(prefix, folders, std::string(c.stopAt) + ",discarding",
                                                        "kill -TERM $pid; kill -CONT $pid\n" + kWaitUntilPaused + left +
                                                            "kill -KILL $pid; wait $pid 2>/dev/null; echo exit: $?\n");
    EXPECT_EQ(output,
              "paused: CAD_DbInstall CAD_UpdateProgress\nblocks:\nprivate files: 0\n"
              "hidden: .dbinstall-discarded\nexit: 137\n");
    const TFileSet killed = archive_fixtures::ReadTree(TargetOf(prefix));
    EXPECT_EQ(Visible(killed), c.overAnInstallation ? unfixed : before);
    EXPECT_TRUE(folders.TempIsEmpty());

    const testing_support::ToolRun next = RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables());
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_TRUE(Mentions(next.output, "Removed the staging folder of an ended run: C:\\Cad\\")) << next.output;
    EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), complete) << "one installation, nothing hidden";
  }
}

// A stop during the fix-ups lets them finish (a database that began to move
// in is left whole), but the progress blocks and the private folder go as
// soon as the stop is seen, not after the fix-ups: a shutdown's kill during
// them leaves neither.
TEST(KilledRun, AStopDuringTheFixupsLetsTheQuickWorkingFilesGoFirst) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  TFileSet complete;
  {
    const auto prefix = MakePrefixWithOlderInstallation();
    const RunFolders folders;
    ASSERT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables()).exitCode, 0);
    complete = archive_fixtures::ReadTree(TargetOf(prefix));
  }
  const auto prefix = MakePrefixWithOlderInstallation();
  const RunFolders folders;
  PlaceArchiveLibrary(folders);
  const std::string output = RunInPrivateSharedMemory(
      prefix, folders, "fixups,fixed-up",
      "kill -TERM $pid; kill -CONT $pid\n" + kWaitUntilPaused + "echo blocks: $(ls /dev/shm)\n" +
          "echo private entries: $(find '" + folders.temp.Path().string() + "' -mindepth 1 | wc -l)\n" +
          "kill -CONT $pid; wait $pid; echo exit: $?\n");
  EXPECT_EQ(output, "paused: CAD_DbInstall CAD_UpdateProgress\nblocks:\nprivate entries: 0\nexit: 2\n");
  EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), complete) << "the fix-ups were done whole";
}

// A stop signal that comes while the program is still being loaded, before
// its main sets the handlers, is held until they are set: the run stops as
// for any other stop, in place of dying by the signal's default action.
TEST(KilledRun, AStopSignalBeforeMainIsHeldUntilTheHandlersAreSet) {
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    const std::string name = strsignal(signal);
    const auto prefix = MakePrefixWithProInstallation();
    const RunFolders folders;
    PlaceArchiveLibrary(folders);
    const TFileSet before = archive_fixtures::ReadTree(TargetOf(prefix));
    // The preloaded library reaches dbinstall-run alone, not the shell that starts it.
    const std::string command =
        folders.Variables() + " WINEPREFIX='" + prefix.Root().string() +
        "' LANG=en_GB.UTF-8 LD_PRELOAD='" DBI_SIGNAL_AT_LOAD "' DBI_TEST_SIGNAL_AT_LOAD=" + std::to_string(signal) +
        " '" DBI_DBINSTALL_RUN "' 2>&1";
    const auto [output, status] = RunShell(command);
    ASSERT_TRUE(WIFEXITED(status)) << name << ": ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 2) << name << "\n" << output;
    EXPECT_TRUE(Mentions(output, "result: stopped by signal " + std::to_string(signal) + "\n")) << name << "\n"
                                                                                                << output;
    EXPECT_EQ(archive_fixtures::ReadTree(TargetOf(prefix)), before) << name;
    EXPECT_TRUE(folders.TempIsEmpty()) << name;
  }
}

// Output that nobody reads any more (the reading end of its pipe closed, as
// by `| head -1`) ends the run as a stop does: exit 1 and the reason on
// standard error, the target as it was or whole, no folder or block left.
TEST(KilledRun, AClosedOutputPipeEndsTheRunAsAStopDoes) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  const TFileSet complete = CompleteInstallation();
  struct Case {
    const char* point;  // where the reader goes; empty: before the run starts
  } cases[] = { { "" }, { "extraction" }, { "install" }, { "fixups" } };
  for (const Case& c : cases) {
    const std::string name = *c.point ? std::string("closed at ") + c.point : "closed from the start";
    const auto prefix = MakePrefixWithProInstallation();
    const RunFolders folders;
    PlaceArchiveLibrary(folders);
    const TFileSet before = archive_fixtures::ReadTree(TargetOf(prefix));
    const testing_support::TempFolder work;
    const std::string closeReader = "kill $reader; wait $reader 2>/dev/null\n";
    // The run writes into a FIFO that `cat` reads until the test ends it; a
    // run paused at its point is let go only once the reader is gone.
    const std::string script =
        "mount -t tmpfs none /dev/shm || exit 9\n"
        "cd '" +
        work.Path().string() +
        "' && mkfifo fifo || exit 9\n"
        "cat fifo >/dev/null & reader=$!\n"
        "exec 3>fifo\n" +
        (*c.point ? "" : closeReader) + "env " + folders.Variables() + " WINEPREFIX='" + prefix.Root().string() +
        "' LANG=en_GB.UTF-8 DBINSTALL_TEST_PAUSE_AT=" + c.point +
        " '" DBI_DBINSTALL_RUN
        "' >&3 2>errors & pid=$!\n"
        "exec 3>&-\n" +
        (*c.point ? "while :; do s=$(cut -d' ' -f3 /proc/$pid/stat); [ $s = T ] || [ $s = Z ] && break; sleep "
                    "0.01; done\n" +
                        closeReader + "kill -CONT $pid\n"
                  : "") +
        "wait $pid; echo exit: $?\n"
        "echo after: $(ls /dev/shm)\n"
        "cat errors\n";
    const fs::path scriptFile = work.WriteFile("run.sh", script);
    const std::string output = RunShell("unshare -Urm sh '" + scriptFile.string() + "'").output;
    EXPECT_EQ(output, "exit: 1\nafter:\ndbinstall-run: cannot write the output: Broken pipe\n") << name;
    const TFileSet left = archive_fixtures::ReadTree(TargetOf(prefix));
    if (*c.point) EXPECT_TRUE(left == before || left == complete) << name << ": " << left.size() << " entries";
    else EXPECT_TRUE(left == before) << name << ": nothing was installed";
    EXPECT_TRUE(folders.TempIsEmpty()) << name;
  }
}
