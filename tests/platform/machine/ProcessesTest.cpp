#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/SignalsHeld.h"
#include "platform/machine/ProcessList.h"
#include "platform/machine/ProgramRunner.h"
#include "tests/support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The stat line of a process with its short name and start time.
void WriteStat(const fs::path& folder, int pid, const std::string& comm, unsigned long long startTime) {
  std::ofstream(folder / "stat") << pid << " (" << comm << ") S 1 " << pid << " " << pid
                                 << " 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 " << startTime
                                 << " 1000000 200 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 3 0 0\n";
}

// A folder laid out like /proc with one process in it.
void AddFakeProcess(const fs::path& root, int pid, const std::string& exeTarget, std::string_view cmdline,
                    const std::string& comm, unsigned long long startTime = 100) {
  const fs::path folder = root / std::to_string(pid);
  fs::create_directories(folder);
  if (!exeTarget.empty()) fs::create_symlink(exeTarget, folder / "exe");
  std::ofstream(folder / "cmdline", std::ios::binary).write(cmdline.data(), std::streamsize(cmdline.size()));
  std::ofstream(folder / "comm") << comm << "\n";
  WriteStat(folder, pid, comm, startTime);
}

// A process renamed or execed in place: the kernel shows the new short name
// in both its stat line and its comm file.
void Rename(const fs::path& root, int pid, const std::string& comm, unsigned long long startTime = 100) {
  std::ofstream(root / std::to_string(pid) / "comm") << comm << "\n";
  WriteStat(root / std::to_string(pid), pid, comm, startTime);
}

// A process that ended: a kept comm file of /proc no longer reads once its
// process is gone, as an emptied one reads nothing.
void EndFakeProcess(const fs::path& root, int pid) {
  const fs::path folder = root / std::to_string(pid);
  std::ofstream(folder / "comm", std::ios::trunc).flush();
  fs::remove_all(folder);
}

void WriteArgv0(const fs::path& root, int pid, std::string_view argv0) {
  std::ofstream(root / std::to_string(pid) / "cmdline", std::ios::binary)
      .write(argv0.data(), std::streamsize(argv0.size()));
}

// $PATH set to one folder while the object lives.
class ScopedSearchPath {
 public:
  explicit ScopedSearchPath(const fs::path& folder) : m_saved(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", folder.c_str(), 1);
  }
  ~ScopedSearchPath() { ::setenv("PATH", m_saved.c_str(), 1); }
  ScopedSearchPath(const ScopedSearchPath&) = delete;
  ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

 private:
  std::string m_saved;
};

// The names of the files this process has open.
std::vector<std::string> OpenFiles() {
  std::vector<std::string> files;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const fs::path target = fs::read_symlink(fd.path(), error);
    if (!error) files.push_back(target.string());
  }
  return files;
}

size_t OpenCommFilesOf(const fs::path& root, pid_t pid) {
  const std::string comm = (root / std::to_string(pid) / "comm").string();
  const auto files = OpenFiles();
  return size_t(std::count(files.begin(), files.end(), comm));
}

// A child process that runs a shell command with a pipe on its standard input.
class ChildWithInput {
 public:
  explicit ChildWithInput(const char* command) {
    int input[2];
    if (::pipe(input) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(input[0], 0);
      ::close(input[0]);
      ::close(input[1]);
      ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    m_input = input[1];
  }
  ~ChildWithInput() { End(); }
  ChildWithInput(const ChildWithInput&) = delete;
  ChildWithInput& operator=(const ChildWithInput&) = delete;

  pid_t Pid() const { return m_pid; }
  void Say(std::string_view line) const { (void)!::write(m_input, line.data(), line.size()); }
  void End() {
    if (m_input >= 0) ::close(std::exchange(m_input, -1));
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(std::exchange(m_pid, 0), nullptr, 0);
  }

 private:
  pid_t m_pid { -1 };
  int m_input { -1 };
};

// The process of that pid in a snapshot, once `until` holds of it (at most 5 s).
std::optional<ProcessInfo> WaitFor(const ProcProcessList& list, pid_t pid,
                                   const std::function<bool(const ProcessInfo&)>& until) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    for (const ProcessInfo& process : list.Snapshot())
      if (process.pid == pid && until(process)) return process;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

size_t OpenPidfds() {
  const auto files = OpenFiles();
  return size_t(std::count(files.begin(), files.end(), "anon_inode:[pidfd]"));
}

// The kernel's flags of a process, from its stat line: its PF_KTHREAD and PF_WQ_WORKER.
std::optional<unsigned long long> KernelFlags(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string field;
  for (int i = 0; i < 7; ++i) fields >> field;  // the flags are the 7th after the name
  return std::stoull(field);
}

// The ways a list of the real /proc reads it: kernel threads watched through
// pidfds or read like other processes (as where the kernel has no pidfd_open),
// comm files kept or none (stat lines read while a process is new, then a
// number still held), and every process watched through a pidfd, or known by
// the number it holds, once it was read (settled at once, where the list waits two
// seconds).
struct RealProcWay {
  const char* name;
  size_t openFiles;
  ProcProcessList::Pidfds pidfds;
  std::chrono::milliseconds settleAfter { std::chrono::seconds(2) };
};
const RealProcWay kRealProcWays[] = {
  { "pidfds, comm files kept", ProcProcessList::DefaultMaxOpenFiles(), ProcProcessList::Pidfds::IfAvailable },
  { "no pidfds, comm files kept", ProcProcessList::DefaultMaxOpenFiles(), ProcProcessList::Pidfds::Never },
  { "stat lines opened anew", 0, ProcProcessList::Pidfds::IfAvailable },
  { "processes settled at once", ProcProcessList::DefaultMaxOpenFiles(), ProcProcessList::Pidfds::IfAvailable,
    std::chrono::milliseconds(0) },
  { "no files kept, settled at once", 0, ProcProcessList::Pidfds::IfAvailable, std::chrono::milliseconds(0) },
};

bool Listed(const ProcProcessList& list, pid_t pid) {
  const auto processes = list.Snapshot();
  return std::any_of(processes.begin(), processes.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
}
}  // namespace

TEST(ProcessList, FindsTheCadProgramByAnyOfItsThreeNames) {
  // Names that share their first 15 bytes, as the kernel cuts a comm; the
  // Japanese pair is cut inside a letter of three bytes.
  const char* const kMorvane = "CADTalvora_Morvane.exe";
  const char* const kViewer = "CADTalvora_Morvane_Viewer.exe";
  const char* const kJapaneseShorter = "A\u30AB\u30BF\u30ED\u30B0\u8868.exe";
  const char* const kJapaneseLonger = "A\u30AB\u30BF\u30ED\u30B0\u8868\u793A\u30C4\u30FC\u30EB.exe";
  const auto CutComm = [](std::string_view name) { return std::string(name.substr(0, 15)); };
  struct Case {
    const char* name;
    ProcessInfo process;
    const char* asked;
    bool found;
  };
  const Case cases[] = {
    { "exe link", { 1, "ICAD.EXE", "", "" }, "icad.exe", true },
    { "Windows argv[0] under Wine, exe link unreadable", { 2, "", "icad.exe", "wine-preloader" }, "ICAD.exe", true },
    { "comm only", { 3, "", "", "icad.exe" }, "icad.exe", true },
    { "comm cut at 15 bytes", { 4, "", "", "averyverylongna" }, "averyverylongname.exe", true },
    { "a short comm is not a prefix", { 5, "", "", "icad" }, "icad.exe", false },
    { "other program", { 6, "wine64-preloader", "notepad.exe", "notepad.exe" }, "icad.exe", false },
    { "empty name asked", { 7, "", "", "" }, "", false },
    { "non-ASCII name in another case", { 8, "\u00C9DITEUR.EXE", "", "" }, "\u00E9diteur.exe", true },
    { "the Kelvin sign is no K to Wine", { 9, "", "\u212AAD.EXE", "" }, "kad.exe", false },
    { "asked with the Kelvin sign", { 10, "", "", "kad.exe" }, "\u212Aad.exe", false },
    { "Greek name in another case",
      { 12, "", "", "\u039B\u039F\u0393\u039F\u03A3.EXE" },
      "\u03BB\u03BF\u03B3\u03BF\u03C3.exe",
      true },
    { "final sigma is not sigma",
      { 13, "", "\u039B\u039F\u0393\u039F\u03A3.EXE", "" },
      "\u03BB\u03BF\u03B3\u03BF\u03C2.exe",
      false },
    { "an ASCII name against a non-ASCII one", { 11, "", "", "kad.exe" }, "\u00E9ad.exe", false },
    { "argv[0] names the longer program cut alike",
      { 14, "wine64-preloader", kViewer, CutComm(kViewer) },
      kMorvane,
      false },
    { "argv[0] names the shorter program cut alike",
      { 15, "wine64-preloader", kMorvane, CutComm(kMorvane) },
      kViewer,
      false },
    { "argv[0] in another case names the other program",
      { 16, "wine64-preloader", "cadtalvora_morvane_viewer.exe", CutComm(kViewer) },
      kMorvane,
      false },
    { "the exe link names the other program", { 17, kViewer, "", CutComm(kViewer) }, kMorvane, false },
    { "argv[0] unreadable under Wine: the cut comm counts",
      { 18, "wine64-preloader", "", CutComm(kViewer) },
      kMorvane,
      true },
    { "argv[0] the whole of the cut comm", { 19, "wine64-preloader", kViewer, CutComm(kViewer) }, kViewer, true },
    { "Japanese name cut inside a letter, argv[0] names the other",
      { 20, "wine64-preloader", kJapaneseLonger, CutComm(kJapaneseLonger) },
      kJapaneseShorter,
      false },
    { "the reverse", { 21, "wine64-preloader", kJapaneseShorter, CutComm(kJapaneseShorter) }, kJapaneseLonger, false },
    { "Japanese name cut inside a letter, comm only",
      { 22, "", "", CutComm(kJapaneseLonger) },
      kJapaneseShorter,
      true },
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessHasName(c.process, c.asked), c.found) << c.name;
}

TEST(ProcessList, ReadsEveryProcessOfAProcFolder) {
  testing_support::TempFolder proc;
  for (int pid = 1; pid <= 1500; ++pid)
    AddFakeProcess(proc.Path(), pid, "/usr/bin/sleep",
                   std::string("sleep\0"
                               "5",
                               7),
                   "sleep");
  AddFakeProcess(proc.Path(), 4242, "", std::string("C:\\Program Files\\Talvora\\icad.exe\0/x\0", 38), "icad.exe");
  fs::create_directories(proc.Path() / "self");
  const auto processes = ProcProcessList(proc.Path()).Snapshot();
  EXPECT_EQ(processes.size(), 1501u);  // no cap, and "self" is no process
  const auto cad = std::find_if(processes.begin(), processes.end(), [](const ProcessInfo& p) { return p.pid == 4242; });
  ASSERT_NE(cad, processes.end());
  EXPECT_EQ(cad->exeName, "");
  EXPECT_EQ(cad->argv0Name, "icad.exe");
  EXPECT_EQ(cad->comm, "icad.exe");
}

// Between snapshots only the short name of a known process is read; its other
// names are read again when its short name changed or another process took
// its number, and a process that is gone is forgotten.
// Both ways of reading: through kept comm files, and stat lines opened anew.
class ProcessListKeeping : public testing::TestWithParam<size_t> {};
INSTANTIATE_TEST_SUITE_P(CommFilesKept, ProcessListKeeping, testing::Values(size_t(0), size_t(512)));

TEST_P(ProcessListKeeping, ReadsTheLongNamesOfAProcessOnlyWhenItMayHaveChanged) {
  testing_support::TempFolder proc;
  AddFakeProcess(proc.Path(), 10, "", std::string("wine\0", 5), "wine-preloader");
  AddFakeProcess(proc.Path(), 11, "", std::string("sleep\0", 6), "sleep");
  const ProcProcessList list(proc.Path(), GetParam());
  const auto argv0Of = [&list](pid_t pid) {
    for (const ProcessInfo& process : list.Snapshot())
      if (process.pid == pid) return process.argv0Name;
    return std::string("(none)");
  };
  EXPECT_EQ(argv0Of(10), "wine");
  // Wine renames its process once the program starts: the new name makes the
  // long names worth reading again.
  WriteArgv0(proc.Path(), 10, std::string("C:\\CAD\\icad.exe\0", 16));
  EXPECT_EQ(argv0Of(10), "wine") << "an unchanged short name keeps what was read";
  Rename(proc.Path(), 10, "icad.exe");
  EXPECT_EQ(argv0Of(10), "icad.exe");
  // Another process under the same number and short name, with no snapshot
  // in between: a new start time in its stat line, and a kept comm file that
  // no longer reads.
  EndFakeProcess(proc.Path(), 11);
  AddFakeProcess(proc.Path(), 11, "", std::string("/bin/other\0", 11), "sleep", 200);
  EXPECT_EQ(argv0Of(11), "other");
  // Caught in the middle of an exec: the executable is there, the arguments are not yet.
  AddFakeProcess(proc.Path(), 12, "/usr/bin/cat", "", "cat");
  EXPECT_EQ(argv0Of(12), "");
  WriteArgv0(proc.Path(), 12, std::string("cat\0", 4));
  EXPECT_EQ(argv0Of(12), "cat");
  fs::remove_all(proc.Path() / "11");
  EXPECT_EQ(argv0Of(11), "(none)");
  AddFakeProcess(proc.Path(), 11, "", std::string("again\0", 6), "sleep", 200);
  EXPECT_EQ(argv0Of(11), "again") << "a pid that came back after a gap is read afresh";
  EXPECT_EQ(OpenCommFilesOf(proc.Path(), 11), GetParam() ? 1u : 0u);
}

// A program that execs another in place keeps its pid and start time: the
// kept comm file shows the new short name, or, once the process settled, its
// turn to be read again does, and the other names follow it. Once it has
// ended and is reaped, its comm file is closed.
TEST(ProcessList, SeesAProgramExecedInPlaceByItsNewNameAndClosesItOnceItEnds) {
  for (const RealProcWay& way : kRealProcWays) {
    if (!way.openFiles) continue;  // the comm files are what this looks at
    SCOPED_TRACE(way.name);
    ChildWithInput child("read line; exec sleep 30");
    ASSERT_GT(child.Pid(), 0);
    const ProcProcessList list("/proc", way.openFiles, way.pidfds, way.settleAfter);
    const auto shell = WaitFor(list, child.Pid(), [](const ProcessInfo& p) { return p.comm == "sh"; });
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->argv0Name, "sh");
    // A process that kept its names is watched through a pidfd alone, and its
    // short name is read again in turn with the other settled ones.
    list.Snapshot();
    const size_t keptComm = way.settleAfter.count() == 0 ? 0u : 1u;
    EXPECT_EQ(OpenCommFilesOf("/proc", child.Pid()), keptComm) << "the comm file stays open until it settles";
    child.Say("go\n");
    // A snapshot taken in the middle of the exec sees the new short name before
    // the new arguments; the snapshots after it see them all.
    const auto sleeping =
        WaitFor(list, child.Pid(), [](const ProcessInfo& p) { return p.comm == "sleep" && p.argv0Name == "sleep"; });
    ASSERT_TRUE(sleeping);
    EXPECT_EQ(sleeping->exeName, "sleep");
    EXPECT_EQ(OpenCommFilesOf("/proc", child.Pid()), 1u);
    const pid_t pid = child.Pid();
    child.End();
    EXPECT_FALSE(Listed(list, pid));
    EXPECT_EQ(OpenCommFilesOf("/proc", pid), 0u);
  }
}

// The folder is listed again only once the kernel handed out a pid: a program
// started after a snapshot, with nothing else started, is still seen, and one
// that ended is gone from the next snapshot.
TEST(ProcessList, SeesAProgramStartedAfterItsSnapshotsAndForgetsItOnceItEnds) {
  for (const RealProcWay& way : kRealProcWays) {
    SCOPED_TRACE(way.name);
    const ProcProcessList list("/proc", way.openFiles, way.pidfds, way.settleAfter);
    for (int round = 0; round < 3; ++round) list.Snapshot();  // the last pid has settled, if nothing else started
    ChildWithInput child("exec sleep 30");
    ASSERT_GT(child.Pid(), 0);
    EXPECT_TRUE(WaitFor(list, child.Pid(), [](const ProcessInfo& p) { return p.exeName == "sleep"; }));
    const pid_t pid = child.Pid();
    child.End();
    EXPECT_FALSE(Listed(list, pid));
  }
}

// The pids handed out between snapshots are probed one by one: a thread
// started meanwhile took one, and is still no process.
TEST(ProcessList, AThreadStartedBetweenSnapshotsIsNoProcess) {
  for (const RealProcWay& way : kRealProcWays) {
    SCOPED_TRACE(way.name);
    const ProcProcessList list("/proc", way.openFiles, way.pidfds, way.settleAfter);
    for (int round = 0; round < 3; ++round) list.Snapshot();
    std::promise<pid_t> started;
    std::promise<void> release;
    std::thread thread([&] {
      started.set_value(::gettid());
      release.get_future().wait();
    });
    const pid_t tid = started.get_future().get();
    for (int round = 0; round < 2; ++round) {
      EXPECT_FALSE(Listed(list, tid)) << "round " << round;
      EXPECT_TRUE(Listed(list, ::getpid()));
    }
    release.set_value();
    thread.join();
  }
}

// A kernel thread keeps its names for life: it is watched through a pidfd
// instead of a comm file, and one that no workqueue renames reads as a list
// without pidfds reads it (a workqueue worker's comm file also tells the work
// it last ran). Without pidfds, none is opened.
TEST(ProcessList, WatchesKernelThreadsThroughPidfdsAndReportsThemAsRead) {
  const auto kernelThreads = [](const std::vector<ProcessInfo>& processes, bool withWorkers) {
    std::vector<std::pair<pid_t, std::string>> threads;
    for (const ProcessInfo& process : processes) {
      const auto flags = KernelFlags(process.pid);
      if (flags && (*flags & 0x00200000) && (withWorkers || !(*flags & 0x20)))
        threads.emplace_back(process.pid, process.comm);
    }
    return threads;
  };
  const size_t before = OpenPidfds();
  const ProcProcessList watched("/proc", ProcProcessList::DefaultMaxOpenFiles(), ProcProcessList::Pidfds::IfAvailable);
  auto read = std::make_unique<ProcProcessList>("/proc", ProcProcessList::DefaultMaxOpenFiles(),
                                                ProcProcessList::Pidfds::Never);
  const auto first = kernelThreads(watched.Snapshot(), true);
  if (first.empty()) GTEST_SKIP() << "no kernel threads to be seen here";
  read->Snapshot();
  EXPECT_EQ(OpenPidfds(), before + first.size()) << "one pidfd for each kernel thread, none without pidfds";
  for (int round = 0; round < 3; ++round) {
    const auto fromPidfds = kernelThreads(watched.Snapshot(), false);
    const auto fromFiles = kernelThreads(read->Snapshot(), false);
    EXPECT_EQ(fromPidfds, fromFiles);
  }
  read.reset();
  for (const auto& [pid, comm] : first) EXPECT_EQ(OpenCommFilesOf("/proc", pid), 0u) << comm;
}

// A pid taken by a new program of the same short name after the old one
// ended, with no snapshot in between: a kept comm file of the old one no
// longer reads, a stat line opened anew shows another start time, and the new
// one is read afresh. The kernel hands out a chosen pid only to the
// administrator, through ns_last_pid; elsewhere the test is skipped.
TEST(ProcessList, SeesAReusedPidAsTheNewProgram) {
  // cat under the name "sleep": the short name comes from the name it was started by.
  testing_support::TempFolder folder;
  const fs::path disguised = folder.Path() / "sleep";
  fs::create_symlink(fs::canonical("/bin/cat"), disguised);
  const std::string secondCommand = "exec '" + disguised.string() + "'";
  for (const RealProcWay& way : kRealProcWays) {
    SCOPED_TRACE(way.name);
    const size_t openFiles = way.openFiles;
    const ProcProcessList list("/proc", openFiles, way.pidfds, way.settleAfter);
    auto first = std::make_unique<ChildWithInput>("exec sleep 30");
    const pid_t pid = first->Pid();
    ASSERT_TRUE(WaitFor(list, pid, [](const ProcessInfo& p) { return p.exeName == "sleep"; }));
    list.Snapshot();  // a list that settles at once watches it through a pidfd from now on
    first.reset();
    // A start time counts clock ticks: a program that took the pid within the
    // same tick would look like the old one through its stat line.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * 1000 / ::sysconf(_SC_CLK_TCK) + 1));
    std::unique_ptr<ChildWithInput> second;
    for (int attempt = 0; attempt < 50 && !second; ++attempt) {
      std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
      if (!(lastPid << pid - 1 << std::flush)) GTEST_SKIP() << "cannot choose the next pid here";
      lastPid.close();
      auto candidate = std::make_unique<ChildWithInput>(secondCommand.c_str());
      if (candidate->Pid() == pid) second = std::move(candidate);
    }
    if (!second) GTEST_SKIP() << "another process took the pid each time";
    // One snapshot, once the new program runs (its executable and its
    // arguments both set: an exec sets the one before the other): the first
    // one after the change must see it.
    const fs::path folderOfPid = "/proc/" + std::to_string(pid);
    const auto runs = [&folderOfPid] {
      std::error_code error;
      std::ifstream cmdline(folderOfPid / "cmdline");
      return fs::read_symlink(folderOfPid / "exe", error).filename() == "cat" && cmdline.peek() != EOF;
    };
    for (int wait = 0; wait < 500 && !runs(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto processes = list.Snapshot();
    const auto reader =
        std::find_if(processes.begin(), processes.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
    ASSERT_NE(reader, processes.end());
    EXPECT_EQ(reader->comm, "sleep");
    EXPECT_EQ(reader->exeName, "cat");
    EXPECT_EQ(reader->argv0Name, "sleep");
    EXPECT_EQ(OpenCommFilesOf("/proc", pid), openFiles ? 1u : 0u);
  }
}

// Past the limit, processes are read through their stat lines, opened for
// each snapshot and closed again; a kept file that ends leaves room for another.
TEST(ProcessList, KeepsNoMoreCommFilesOpenThanItsLimit) {
  testing_support::TempFolder proc;
  for (int pid = 1; pid <= 300; ++pid) AddFakeProcess(proc.Path(), pid, "/usr/bin/sleep", "sleep", "sleep");
  const size_t before = OpenFiles().size();
  const ProcProcessList list(proc.Path(), 10);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(list.Snapshot().size(), 300u);
    EXPECT_EQ(OpenFiles().size(), before + 10 + 1) << "ten comm files and the folder";
  }
  int kept = 0;
  int notKept = 0;
  for (int pid = 1; pid <= 300; ++pid) (OpenCommFilesOf(proc.Path(), pid) ? kept : notKept) = pid;
  ASSERT_TRUE(kept && notKept);
  // Another process under a number past the limit: only its start time tells.
  WriteArgv0(proc.Path(), notKept, std::string("other\0", 6));
  WriteStat(proc.Path() / std::to_string(notKept), notKept, "sleep", 300);
  EndFakeProcess(proc.Path(), kept);
  const auto processes = list.Snapshot();
  EXPECT_EQ(processes.size(), 299u);
  const auto other =
      std::find_if(processes.begin(), processes.end(), [=](const ProcessInfo& p) { return p.pid == notKept; });
  ASSERT_NE(other, processes.end());
  EXPECT_EQ(other->argv0Name, "other") << "a process past the limit is still read each time";
  EXPECT_EQ(list.Snapshot().size(), 299u);
  EXPECT_EQ(OpenFiles().size(), before + 10 + 1) << "the room an ended process left is taken by another";
}

namespace {

// The read system calls the calling thread made so far.
uint64_t ReadCallsOfThisThread() {
  std::ifstream io("/proc/thread-self/io");
  for (std::string line; std::getline(io, line);)
    if (line.starts_with("syscr:")) return std::stoull(line.substr(6));
  return 0;
}

}  // namespace

// Past the limit of kept files, the processes of the real /proc are known to
// live by the numbers they hold: a snapshot reads the stat lines of only a
// few of them in turn (and of what started meanwhile), however many run. One
// that ends is gone from the next snapshot, and one that execs once settled
// is seen by its new name when its turn comes.
TEST(ProcessList, ProcessesPastItsLimitOfKeptFilesCostOnlyWhatChanged) {
  constexpr size_t kSleepers = 50;
  std::vector<std::unique_ptr<ChildWithInput>> sleepers;
  for (size_t i = 0; i < kSleepers; ++i) sleepers.push_back(std::make_unique<ChildWithInput>("exec sleep 30"));
  ChildWithInput execer("read line; exec sleep 30");
  ASSERT_GT(execer.Pid(), 0);
  const ProcProcessList list("/proc", 8, ProcProcessList::Pidfds::IfAvailable, std::chrono::milliseconds(0));
  ASSERT_TRUE(WaitFor(list, execer.Pid(), [](const ProcessInfo& p) { return p.comm == "sh"; }));
  ASSERT_TRUE(WaitFor(list, sleepers.back()->Pid(), [](const ProcessInfo& p) { return p.comm == "sleep"; }));
  // The machine is shared: the fewest reads of a few snapshots are those of a quiet moment.
  uint64_t fewestReads = UINT64_MAX;
  for (int round = 0; round < 5; ++round) {
    const uint64_t before = ReadCallsOfThisThread();
    list.Snapshot();
    fewestReads = std::min(fewestReads, ReadCallsOfThisThread() - before);
  }
  EXPECT_LT(fewestReads, kSleepers / 2) << "a snapshot reads each process past the limit";
  const pid_t ended = sleepers.back()->Pid();
  sleepers.pop_back();
  EXPECT_FALSE(Listed(list, ended));
  execer.Say("go\n");
  EXPECT_TRUE(
      WaitFor(list, execer.Pid(), [](const ProcessInfo& p) { return p.comm == "sleep" && p.exeName == "sleep"; }));
}

namespace {

// A folder that stands for this process's own /proc (its "self" names this
// process) but holds only the processes shown in it, each a link to its
// folder in /proc, and a loadavg the test writes: the list reads those
// processes' real files, and nothing else that starts or ends on the machine
// reaches it.
class MirroredProc {
 public:
  MirroredProc() { fs::create_symlink(std::to_string(::getpid()), Path() / "self"); }
  const fs::path& Path() const { return m_folder.Path(); }
  void Show(pid_t pid) const {
    fs::create_directory_symlink("/proc/" + std::to_string(pid), Path() / std::to_string(pid));
  }
  // As the kernel removes the folder of a process that ended.
  void Hide(pid_t pid) const { fs::remove(Path() / std::to_string(pid)); }
  void WriteLoadavg(uint64_t tasks, pid_t lastPid) const {
    std::ofstream(Path() / "loadavg") << "0.00 0.01 0.05 1/" << tasks << " " << lastPid << "\n";
  }

 private:
  testing_support::TempFolder m_folder;
};

// The descriptor of this process that has the folder open: the list's.
std::optional<int> DescriptorOfFolder(const fs::path& folder) {
  std::optional<int> found;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == folder) found = std::stoi(fd.path().filename().string());
  }
  return found;
}

// A child that runs sleep, once it does (its shell has execed).
std::unique_ptr<ChildWithInput> StartSleeper() {
  auto sleeper = std::make_unique<ChildWithInput>("exec sleep 30");
  const fs::path exe = "/proc/" + std::to_string(sleeper->Pid()) + "/exe";
  std::error_code error;
  for (int wait = 0; wait < 500 && fs::read_symlink(exe, error).filename() != "sleep"; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return sleeper;
}

std::vector<pid_t> PidsIn(const std::vector<ProcessInfo>& processes) {
  std::vector<pid_t> pids;
  for (const ProcessInfo& process : processes) pids.push_back(process.pid);
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Eight sleepers in a mirrored /proc with a loadavg that stays as it is until
// told otherwise, and a list of it that keeps two files and takes two
// snapshots: the first reads every sleeper, the second reads the first four
// past the limit again in turn, so that the next snapshot reads none of them.
class SleepersInAMirror {
 public:
  static constexpr uint64_t kTasks = 1000;

  explicit SleepersInAMirror(std::chrono::milliseconds checkUnkeptAtLeastEvery) {
    for (int i = 0; i < 8; ++i) m_sleepers.push_back(StartSleeper());
    for (const pid_t pid : Pids()) m_proc.Show(pid);
    m_lastPid = Pids().back();
    m_proc.WriteLoadavg(kTasks, m_lastPid);
    m_list.emplace(m_proc.Path(), 2, ProcProcessList::Pidfds::IfAvailable, std::chrono::milliseconds(0),
                   checkUnkeptAtLeastEvery);
    m_list->Snapshot();
    m_list->Snapshot();
  }

  const MirroredProc& Proc() const { return m_proc; }
  const ProcProcessList& List() const { return *m_list; }
  pid_t LastPid() const { return m_lastPid; }
  // The pids of the sleepers that run, in order.
  std::vector<pid_t> Pids() const {
    std::vector<pid_t> pids;
    for (const auto& sleeper : m_sleepers) pids.push_back(sleeper->Pid());
    std::sort(pids.begin(), pids.end());
    return pids;
  }
  // Ends the first sleeper past the limit of kept files, whose turn to be
  // read again has passed: no file of it tells that it is gone.
  void EndOnePastTheLimit() {
    const pid_t pid = Pids()[2];
    std::erase_if(m_sleepers, [pid](const auto& sleeper) { return sleeper->Pid() == pid; });
    m_proc.Hide(pid);
  }
  pid_t StartOne() {
    m_sleepers.push_back(StartSleeper());
    m_proc.Show(m_sleepers.back()->Pid());
    return m_sleepers.back()->Pid();
  }

 private:
  MirroredProc m_proc;
  std::vector<std::unique_ptr<ChildWithInput>> m_sleepers;
  pid_t m_lastPid { 0 };
  std::optional<ProcProcessList> m_list;
};

}  // namespace

// Processes past the list's limit of kept files are known to live without a
// listing of the folder: a number the kernel handed out to no task since the
// last snapshot is the same process while a task has it, asked after where
// loadavg tells that a task may have ended (fewer tasks, or pids handed
// out). Only pids that wrapped around leave the list nothing to go by but a
// listing. A listing moves the folder's position, which the test sets to 0.
// Where pids were handed out, the machine's own may be too many to probe, so
// whether it listed is left open. An end that loadavg does not tell (a task
// started in another pid namespace as it ended) is seen by the asking made at
// least every so often, however quiet loadavg is.
TEST(ProcessList, KnowsProcessesPastItsLimitOfKeptFilesLiveWithoutListingItsFolder) {
  enum class LastPid { Same, OfTheNewOne, WrappedAround };
  struct Case {
    const char* name;
    int tasksChange;
    LastPid lastPid;
    bool endOne;
    bool startOne;
    std::optional<bool> listed;
  };
  const Case cases[] = {
    { "nothing started or ended", 0, LastPid::Same, false, false, false },
    { "one ended", -1, LastPid::Same, true, false, false },
    { "one started as another ended", 0, LastPid::OfTheNewOne, true, true, std::nullopt },
    { "one started as another ended, the pids wrapped around", 0, LastPid::WrappedAround, true, true, true },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SleepersInAMirror mirror(std::chrono::hours(1));
    const std::optional<int> folder = DescriptorOfFolder(mirror.Proc().Path());
    ASSERT_TRUE(folder);
    ASSERT_EQ(::lseek(*folder, 0, SEEK_SET), 0);
    if (c.endOne) mirror.EndOnePastTheLimit();
    const pid_t started = c.startOne ? mirror.StartOne() : 0;
    // Past a wrap, the last pid handed out is below the one before.
    const pid_t lastPid = c.lastPid == LastPid::Same          ? mirror.LastPid()
                          : c.lastPid == LastPid::OfTheNewOne ? started
                                                              : 300;
    mirror.Proc().WriteLoadavg(SleepersInAMirror::kTasks + c.tasksChange, lastPid);
    EXPECT_EQ(PidsIn(mirror.List().Snapshot()), mirror.Pids());
    if (c.listed) EXPECT_EQ(::lseek(*folder, 0, SEEK_CUR) != 0, *c.listed) << "whether the folder was listed";
  }
  constexpr std::chrono::milliseconds kCheckAtLeastEvery(200);
  SleepersInAMirror mirror(kCheckAtLeastEvery);
  mirror.EndOnePastTheLimit();
  std::this_thread::sleep_for(kCheckAtLeastEvery);
  EXPECT_EQ(PidsIn(mirror.List().Snapshot()), mirror.Pids()) << "with nothing told by loadavg";
}

namespace {

// The thread of this process, other than the caller, that waits in openat().
std::optional<std::string> ThreadWaitingInOpen() {
  constexpr std::string_view kOpenat = "257 ";  // the system call's number on x86-64
  const std::string caller = std::to_string(::gettid());
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == caller) continue;
    std::string call;
    std::getline(std::ifstream(task.path() / "syscall"), call);
    if (call.starts_with(kOpenat)) return task.path().filename().string();
  }
  return std::nullopt;
}

// The signals a thread of this process blocks, from its status.
std::optional<uint64_t> BlockedSignalsOf(const std::string& thread) {
  std::ifstream status("/proc/self/task/" + thread + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  return std::nullopt;
}

}  // namespace

// The kernel hands a process's signal to any thread that does not block it:
// the thread that reads the first snapshot while the windows are made leaves
// the stop signals to the others, so that the main thread sees a stop at once.
// The thread is held in its read by a comm file that is a FIFO with no writer.
TEST(ProcessList, TheFirstReadInTheBackgroundLeavesTheStopSignalsToTheOtherThreads) {
  testing_support::TempFolder proc;
  fs::create_directories(proc.Path() / "7");
  const fs::path comm = proc.Path() / "7" / "comm";
  ASSERT_EQ(::mkfifo(comm.c_str(), 0600), 0);
  ProcProcessList list(proc.Path());
  list.ReadFirstInBackground();
  std::optional<std::string> reader;
  for (int wait = 0; wait < 10000 && !(reader = ThreadWaitingInOpen()); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(reader) << "the first read never reached the comm file";
  const std::optional<uint64_t> blocked = BlockedSignalsOf(*reader);
  // A writer lets the read go on; it finds no name there and ends.
  const UniqueFd writer(::open(comm.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_TRUE(writer.Valid());
  EXPECT_TRUE(list.Snapshot().empty());
  ASSERT_TRUE(blocked);
  for (const int signal : { SIGTERM, SIGINT, SIGHUP })
    EXPECT_TRUE(*blocked & (uint64_t(1) << (signal - 1))) << strsignal(signal) << " is left to the other threads";
}

// A first read on a thread of its own stands for a snapshot taken before:
// the next snapshot shows the processes as they are when it is taken, as a
// list that read nothing before would. The changes are made once the first
// read has kept the comm file of the last process, when it reads nothing
// more of the others.
TEST(ProcessList, ASnapshotAfterAFirstReadInTheBackgroundSeesWhatChangedMeanwhile) {
  testing_support::TempFolder proc;
  AddFakeProcess(proc.Path(), 10, "", std::string("wine\0", 5), "wine-preloader");
  AddFakeProcess(proc.Path(), 11, "/usr/bin/sleep", std::string("sleep\0", 6), "sleep");
  AddFakeProcess(proc.Path(), 12, "/usr/bin/cat", std::string("cat\0", 4), "cat");
  ProcProcessList list(proc.Path());
  list.ReadFirstInBackground();
  for (int wait = 0; wait < 10000 && !OpenCommFilesOf(proc.Path(), 12); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(OpenCommFilesOf(proc.Path(), 12), 1u) << "the first read did not reach the last process";
  WriteArgv0(proc.Path(), 10, std::string("C:\\CAD\\icad.exe\0", 16));
  Rename(proc.Path(), 10, "icad.exe");
  EndFakeProcess(proc.Path(), 11);
  AddFakeProcess(proc.Path(), 13, "", std::string("C:\\CAD\\icad.exe\0", 16), "icad.exe");
  const auto names = [](const std::vector<ProcessInfo>& processes) {
    std::vector<std::string> lines;
    for (const ProcessInfo& p : processes)
      lines.push_back(std::to_string(p.pid) + " " + p.exeName + " " + p.argv0Name + " " + p.comm);
    return lines;
  };
  const std::vector<std::string> expected { "10  icad.exe icad.exe", "12 cat cat cat", "13  icad.exe icad.exe" };
  EXPECT_EQ(names(list.Snapshot()), expected);
  EXPECT_EQ(names(ProcProcessList(proc.Path()).Snapshot()), expected) << "as a list that read nothing before";
  EXPECT_EQ(names(list.Snapshot()), expected);
}

// A list may go while its first read still runs: the read ends first.
TEST(ProcessList, AListGoneDuringItsFirstReadWaitsForIt) {
  testing_support::TempFolder proc;
  for (int pid = 1; pid <= 1000; ++pid) AddFakeProcess(proc.Path(), pid, "/usr/bin/sleep", "sleep", "sleep");
  const size_t before = OpenFiles().size();
  for (int round = 0; round < 3; ++round) ProcProcessList(proc.Path()).ReadFirstInBackground();
  EXPECT_EQ(OpenFiles().size(), before) << "every file the reads kept is closed";
}

TEST(ProcessList, SeesThisProcessInTheRealProc) {
  const auto processes = ProcProcessList().Snapshot();
  const auto self =
      std::find_if(processes.begin(), processes.end(), [](const ProcessInfo& p) { return p.pid == ::getpid(); });
  ASSERT_NE(self, processes.end());
  EXPECT_EQ(self->exeName, fs::read_symlink("/proc/self/exe").filename().string());
}

TEST(ProgramRunner, RunsWithAnArgumentVectorAndPumpsWhileWaiting) {
  int pumps = 0;
  const auto exited = RunAndWait(
      "/bin/sh", { "-c", "sleep 0.3; exit 5" }, [&] { ++pumps; }, std::chrono::milliseconds(20));
  EXPECT_EQ(exited.outcome, RunResult::Outcome::Exited);
  EXPECT_EQ(exited.exitCode, 5);
  EXPECT_GE(pumps, 5);
  // An argument is one argument, whatever it holds: no shell splits or expands it.
  testing_support::TempFolder folder;
  const auto marker = folder.Path() / "touched";
  const auto literal = RunAndWait("/bin/echo", { "; touch " + marker.string() }, nullptr);
  EXPECT_EQ(literal.exitCode, 0);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(RunAndWait(folder.Path() / "missing", {}, nullptr).outcome, RunResult::Outcome::NotFound);
  EXPECT_EQ(RunAndWait(folder.Path(), {}, nullptr).outcome, RunResult::Outcome::NotFound);
}

// A program ignoring a closed pipe, or holding its stop signals while it
// starts, hands neither on: what it starts meets each signal as from a shell.
TEST(ProgramRunner, AStartedProgramHasTheDefaultSignalActions) {
  struct ScopedIgnore {
    int signal;
    void (*saved)(int) { std::signal(signal, SIG_IGN) };
    ~ScopedIgnore() { std::signal(signal, saved); }
  } ignorePipe { SIGPIPE }, ignoreFileSize { SIGXFSZ };
  const platform::SignalsHeld held;
  const struct {
    const char* signal;
    int code;
  } cases[] = { { "PIPE", 128 + SIGPIPE },
                { "XFSZ", 128 + SIGXFSZ },
                { "TERM", 128 + SIGTERM },
                { "INT", 128 + SIGINT },
                { "HUP", 128 + SIGHUP } };
  for (const auto& c : cases) {
    const auto run = RunAndWait("/bin/sh", { "-c", std::string("kill -") + c.signal + " $$; exit 0" }, nullptr);
    EXPECT_EQ(run.outcome, RunResult::Outcome::Exited) << c.signal;
    EXPECT_EQ(run.exitCode, c.code) << c.signal;
  }
}

TEST(ProgramRunner, WebAddressesAreOnlyEverAddresses) {
  EXPECT_TRUE(FindInSearchPath("sh"));
  EXPECT_FALSE(FindInSearchPath("../sh"));
  // A stand-in opener on PATH records how it was called, so a refusal is
  // told apart from an opener that is not installed.
  testing_support::TempFolder folder;
  const fs::path record = folder.Path() / "opened.txt";
  const fs::path opener =
      folder.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.string() +
                                           ".part'\n"
                                           "/bin/mv '" +
                                           record.string() + ".part' '" + record.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  const ScopedSearchPath path(folder.Path() / "bin");
  for (const char* refused : { "--help", "file:///etc/passwd", "https://example.com/ x", "https://example.com/\n" })
    EXPECT_FALSE(OpenWebAddress(refused)) << refused;
  ASSERT_TRUE(OpenWebAddress("https://example.com/a?b=c&d=e"));
  for (int wait = 0; wait < 500 && !fs::exists(record); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream opened(record);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), "1|https://example.com/a?b=c&d=e")
      << "one argument, the address alone";
}
