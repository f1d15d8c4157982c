// How soon a stopped installation ends, and what a kill that follows its stop
// leaves, on the full-size stand-in catalogue installed over itself:
// dbinstall-run (built with that catalogue embedded) gets SIGTERM during the
// unpacking and during the move of its files, and the time to its exit is
// taken; then SIGKILL follows a SIGTERM during the move after 50, 200 and
// 400 ms, and after 5 s as a shutdown's kill follows its stop (where the run
// is still there then), and what is left is counted before a next run, which
// must clear it and install.
//   stop_exit_bench [--smoke] [ROUNDS]
// --smoke: one round with the small catalogue of dbinstall-run.
// Make the program first: cmake --build BUILD --target dbinstall-run-fullsize
// The runs see a /dev/shm of their own where the system lets the benchmark
// make a user and mount namespace.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/InstallPrefix.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

bool WriteSmallFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return written;
}

// A /dev/shm of this process and its children, so that the blocks counted are
// their runs' alone.
bool EnterPrivateSharedMemory() {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  WriteSmallFile("/proc/self/setgroups", "deny");
  if (!WriteSmallFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteSmallFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return false;
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("none", "/dev/shm", "tmpfs", 0, nullptr) == 0;
}

class Bench {
 public:
  Bench(fs::path program, fs::path work)
      : m_program(std::move(program)), m_work(std::move(work)), m_prefix(bench::MakeInstallPrefix(m_work)) {
    fs::create_directories(Temp());
  }

  fs::path Target() const { return m_prefix / "drive_c/Cad"; }
  fs::path Temp() const { return m_work / "temp"; }

  // Starts a run, paused at each of the comma-separated points.
  pid_t Start(const std::string& pauseAt) const {
    std::fflush(stdout);  // not printed again by the child
    const pid_t child = fork();
    if (child != 0) return child;
    setenv("WINEPREFIX", m_prefix.c_str(), 1);
    setenv("TMPDIR", Temp().c_str(), 1);
    setenv("XDG_DATA_HOME", (m_work / "data").c_str(), 1);
    setenv("DBINSTALL_TEST_PAUSE_AT", pauseAt.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl(m_program.c_str(), "dbinstall-run", nullptr);
    _exit(127);
  }

  // True when the run stopped at its next point, false when it ended.
  static bool WaitPaused(pid_t run) {
    int status = 0;
    waitpid(run, &status, WUNTRACED);
    return WIFSTOPPED(status);
  }

  // The exit code, or 128 + the signal that ended the run.
  static int WaitEnd(pid_t run) {
    int status = 0;
    waitpid(run, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The exit code as WaitEnd gives it once the run ended within `limit`, else nullopt.
  static std::optional<int> WaitEndWithin(pid_t run, Clock::duration limit) {
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(run, &status, WNOHANG) == run)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (Clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  int Install() const { return WaitEnd(Start("")); }

 private:
  fs::path m_program;
  fs::path m_work;
  fs::path m_prefix;
};

// What a killed run left of its working files.
struct Left {
  int blocks { 0 };        // progress blocks in /dev/shm
  int privateFiles { 0 };  // files in the private temporary folder (the archive copy among them)
  int staging { 0 };       // staging folders in the target
  int discarded { 0 };     // discarded staging folders in the target
  long filesInThem { 0 };
  long setAside { 0 };  // replaced files set aside in staging folders (not discarded ones), for a later run to put back

  bool operator==(const Left&) const = default;
};

long FilesBelow(const fs::path& folder) {
  long files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) files += !entry.is_directory();
  return files;
}

Left WhatIsLeft(const fs::path& target, const fs::path& temp) {
  Left left;
  for (const auto& entry : fs::directory_iterator("/dev/shm"))
    left.blocks += entry.path().filename().string().starts_with("CAD_");
  left.privateFiles = int(FilesBelow(temp));
  for (auto entry = fs::recursive_directory_iterator(target); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(".dbinstall-")) continue;
    const bool discarded = name.starts_with(".dbinstall-discarded-");
    (discarded ? left.discarded : left.staging) += 1;
    left.filesInThem += FilesBelow(entry->path());
    if (!discarded)
      for (const auto& inside : fs::directory_iterator(entry->path()))
        if (inside.path().filename().string().starts_with(".dbinstall-replaced-")) left.setAside += FilesBelow(inside);
    entry.disable_recursion_pending();
  }
  return left;
}

struct Durations {
  double unpacking { 0 };
  double move { 0 };
};

// The unpacking and the move of a whole run, timed between its points.
Durations TimeSteps(const Bench& bench) {
  const pid_t run = bench.Start("install,rename,moved");
  Durations steps;
  if (!Bench::WaitPaused(run)) return steps;
  Clock::time_point start = Clock::now();
  kill(run, SIGCONT);
  if (!Bench::WaitPaused(run)) return steps;
  steps.unpacking = Milliseconds(Clock::now() - start);
  start = Clock::now();
  kill(run, SIGCONT);
  if (!Bench::WaitPaused(run)) return steps;
  steps.move = Milliseconds(Clock::now() - start);
  kill(run, SIGCONT);
  Bench::WaitEnd(run);
  return steps;
}

// Starts a run, lets it go from `point`, and sends SIGTERM `after` later.
pid_t StopAfter(const Bench& bench, const char* point, double after) {
  const pid_t run = bench.Start(point);
  if (!Bench::WaitPaused(run)) return run;
  kill(run, SIGCONT);
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(after));
  kill(run, SIGTERM);
  return run;
}

struct ExitTime {
  double milliseconds;
  int code;
};

ExitTime TimeStop(const Bench& bench, const char* point, double after) {
  const pid_t run = StopAfter(bench, point, after);
  const Clock::time_point signalled = Clock::now();
  const int code = Bench::WaitEnd(run);
  return { Milliseconds(Clock::now() - signalled), code };
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

constexpr double kExitGoalMs = 1000;

int OverTheGoal(const std::vector<double>& milliseconds) {
  return int(std::count_if(milliseconds.begin(), milliseconds.end(), [](double ms) { return ms > kExitGoalMs; }));
}

void PrintExitTimes(const char* when, const std::vector<ExitTime>& times, bool& ok) {
  std::vector<double> milliseconds;
  int stopped = 0;
  for (const ExitTime& time : times) {
    milliseconds.push_back(time.milliseconds);
    stopped += time.code == 2;
  }
  const double slowest = *std::max_element(milliseconds.begin(), milliseconds.end());
  std::printf(
      "exit after SIGTERM during the %s: %.0f ms median, %.0f ms slowest of %zu, %d over the goal; exit code 2 "
      "in %d\n",
      when, Median(milliseconds), slowest, times.size(), OverTheGoal(milliseconds), stopped);
  ok = ok && stopped == int(times.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const int rounds = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path program = smoke ? DBI_INSTALL_RUN : DBI_INSTALL_RUN_FULLSIZE;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "make the program first: cmake --build BUILD --target dbinstall-run-fullsize\n");
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("dbi-stop-bench-" + std::to_string(getpid()));
  fs::remove_all(work);
  const bool privateBlocks = EnterPrivateSharedMemory();
  const Bench bench(program, work);
  // The installation that every run goes over (the 7-Zip library placed with it).
  if (bench.Install() != 0) {
    std::fprintf(stderr, "the first installation failed\n");
    fs::remove_all(work);
    return 1;
  }
  std::printf("%ld files installed, /dev/shm %s, %d rounds\n", FilesBelow(bench.Target() / "Plytki"),
              privateBlocks ? "of the runs alone" : "shared with the machine", rounds);

  std::vector<double> unpackings, moves;
  for (int round = 0; round < std::max(3, rounds); ++round) {
    const Durations steps = TimeSteps(bench);
    unpackings.push_back(steps.unpacking);
    moves.push_back(steps.move);
  }
  const double unpacking = Median(unpackings);
  const double move = Median(moves);
  std::printf("unpacking %.0f ms, move %.0f ms (medians)\n", unpacking, move);

  // The stops come at instants spread evenly over the step.
  const auto instant = [rounds](double step, int round) { return step * (round + 0.5) / rounds; };
  bool ok = true;
  std::vector<ExitTime> duringUnpacking, duringMove;
  for (int round = 0; round < rounds; ++round) {
    duringUnpacking.push_back(TimeStop(bench, "install", instant(unpacking, round)));
    duringMove.push_back(TimeStop(bench, "rename", instant(move, round)));
  }
  PrintExitTimes("unpacking", duringUnpacking, ok);
  PrintExitTimes("move", duringMove, ok);

  for (const int killAfter : { 50, 200, 400, 5000 }) {
    int endedFirst = 0, withStaging = 0, withDiscarded = 0, cleared = 0;
    int blocks = 0, privateFiles = 0;
    long setAside = 0;
    std::vector<double> filesLeft, exits;
    for (int round = 0; round < rounds; ++round) {
      const pid_t run = StopAfter(bench, "rename", instant(move, round));
      const Clock::time_point signalled = Clock::now();
      // A shutdown kills what is still there when its time is up.
      std::optional<int> code = Bench::WaitEndWithin(run, std::chrono::milliseconds(killAfter));
      if (code) {
        exits.push_back(Milliseconds(Clock::now() - signalled));
      } else {
        kill(run, SIGKILL);
        Bench::WaitEnd(run);
      }
      endedFirst += code == 2;
      const Left left = WhatIsLeft(bench.Target(), bench.Temp());
      blocks = std::max(blocks, left.blocks);
      privateFiles = std::max(privateFiles, left.privateFiles);
      setAside = std::max(setAside, left.setAside);
      withStaging += left.staging > 0;
      withDiscarded += left.discarded > 0;
      filesLeft.push_back(double(left.filesInThem));
      cleared += bench.Install() == 0 && WhatIsLeft(bench.Target(), bench.Temp()) == Left {};
    }
    std::printf(
        "SIGKILL %d ms after SIGTERM during the move: %d of %d runs had ended with exit code 2 (in %.0f ms median, "
        "%.0f ms slowest, %d over the goal); at most %d blocks, %d private files and %ld set-aside files outside "
        "discarded folders "
        "left; a staging folder left by %d, a discarded one by %d, with %.0f files (median); the next run cleared "
        "it and installed %d of %d times\n",
        killAfter, endedFirst, rounds, Median(exits), exits.empty() ? 0 : *std::max_element(exits.begin(), exits.end()),
        OverTheGoal(exits), blocks, privateFiles, setAside, withStaging, withDiscarded, Median(filesLeft), cleared,
        rounds);
    ok = ok && cleared == rounds;
    // Given a second or more, every stopped run has ended and left nothing but discarded folders.
    if (killAfter >= 1000) ok = ok && endedFirst == rounds && blocks == 0 && privateFiles == 0 && setAside == 0;
  }
  fs::remove_all(work);
  std::printf("goal: each exit within %.0f ms%s\n", kExitGoalMs, ok ? "" : "; SOME RUN FAILED");
  return ok ? 0 : 1;
}
