#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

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

}  // namespace

TEST(ProcessList, FindsTheCadProgramByAnyOfItsThreeNames) {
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

// Between snapshots only the stat line of a known process is read; its other
// names are read again when its short name or its start time (a pid taken by
// a new process) changed, and a process that is gone is forgotten.
TEST(ProcessList, ReadsTheLongNamesOfAProcessOnlyWhenItMayHaveChanged) {
  testing_support::TempFolder proc;
  AddFakeProcess(proc.Path(), 10, "", std::string("wine\0", 5), "wine-preloader");
  AddFakeProcess(proc.Path(), 11, "", std::string("sleep\0", 6), "sleep");
  const ProcProcessList list(proc.Path());
  const auto argv0Of = [&list](pid_t pid) {
    for (const ProcessInfo& process : list.Snapshot())
      if (process.pid == pid) return process.argv0Name;
    return std::string("(none)");
  };
  EXPECT_EQ(argv0Of(10), "wine");
  // Wine renames its process once the program starts: the new name makes the
  // long names worth reading again.
  WriteArgv0(proc.Path(), 10, std::string("C:\\CAD\\icad.exe\0", 16));
  EXPECT_EQ(argv0Of(10), "wine") << "an unchanged stat line keeps what was read";
  WriteStat(proc.Path() / "10", 10, "icad.exe", 100);
  EXPECT_EQ(argv0Of(10), "icad.exe");
  // The same short name with another start time is another process.
  WriteArgv0(proc.Path(), 11, std::string("/bin/other\0", 11));
  WriteStat(proc.Path() / "11", 11, "sleep", 200);
  EXPECT_EQ(argv0Of(11), "other");
  fs::remove_all(proc.Path() / "11");
  EXPECT_EQ(argv0Of(11), "(none)");
  AddFakeProcess(proc.Path(), 11, "", std::string("again\0", 6), "sleep", 200);
  EXPECT_EQ(argv0Of(11), "again") << "a pid that came back after a gap is read afresh";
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
