// What an idle wizard page costs: the installer left on its welcome page, on
// its target page and on the target page with the typed folder's box focused
// (its caret blinking) for 10 seconds each (1 with --smoke, a check that both
// still run), in processor time (percent of one core) and wake-ups a second;
// then the welcome page again with at least 500 processes on the machine,
// which its guard against a running CAD program watches four times a second.
// Needs DISPLAY and WINEPREFIX (a prefix with an installation, as the run
// command makes one).
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

size_t ProcessesOnTheMachine() {
  size_t count = 0;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc))
      if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') ++count;
    closedir(proc);
  }
  return count;
}

// Sleeping processes enough to make the machine's count up to `total`, ended
// with the object.
class Sleepers {
 public:
  explicit Sleepers(size_t total) {
    for (size_t have = ProcessesOnTheMachine(); have < total; ++have) {
      char sleep[] = "sleep", seconds[] = "3600";
      char* argv[] = { sleep, seconds, nullptr };
      pid_t pid = 0;
      if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) != 0) break;
      m_pids.push_back(pid);
    }
  }
  ~Sleepers() {
    for (const pid_t pid : m_pids) kill(pid, SIGKILL);
    for (const pid_t pid : m_pids) waitpid(pid, nullptr, 0);
  }
  Sleepers(const Sleepers&) = delete;
  Sleepers& operator=(const Sleepers&) = delete;

 private:
  std::vector<pid_t> m_pids;
};

// A desktop session starts programs with 1024 descriptors at most, whatever
// a build machine allows: the wizard's watch of many processes keeps files open.
void LimitOpenFilesAsADesktopDoes() {
  constexpr rlim_t kDesktopLimit = 1024;
  rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= kDesktopLimit) return;
  limit.rlim_cur = kDesktopLimit;
  setrlimit(RLIMIT_NOFILE, &limit);
}

struct Idle {
  double percent { -1 };
  double wakeups { -1 };
};

Idle RunPage(const char* page, double seconds) {
  const std::string command = std::string("'") + IDLE_WIZARD + "' " + page + " " + std::to_string(seconds);
  Idle idle;
  FILE* output = popen(command.c_str(), "r");
  if (!output) return idle;
  if (std::fscanf(output, "%lf %lf", &idle.percent, &idle.wakeups) != 2) idle = {};
  if (pclose(output) != 0) idle = {};
  return idle;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "idle_bench: needs an X server on DISPLAY\n");
    return 1;
  }
  const bool smoke = argc > 1 && std::string_view(argv[1]) == "--smoke";
  LimitOpenFilesAsADesktopDoes();
  const double seconds = smoke ? 1 : 10;
  constexpr size_t kManyProcesses = 500;
  struct Row {
    const char* page;
    size_t processes;  // at least this many on the machine; 0: as it is
  };
  bool ran = true;
  for (const Row row :
       { Row { "welcome", 0 }, Row { "target", 0 }, Row { "manual", 0 }, Row { "welcome", kManyProcesses } }) {
    const Sleepers sleepers(row.processes);
    const size_t processes = ProcessesOnTheMachine();
    const Idle idle = RunPage(row.page, seconds);
    if (idle.percent < 0) {
      std::fprintf(stderr, "idle_bench: the wizard did not stay on its %s page (is WINEPREFIX set?)\n", row.page);
      ran = false;
      continue;
    }
    std::printf(
        "idle %-7s page, %4zu processes, %4.0f s: %6.2f %% of one core (goal <= 0.5)%s, %5.1f wake-ups a "
        "second\n",
        row.page, processes, seconds, idle.percent, idle.percent <= 0.5 ? "" : "  MISSED", idle.wakeups);
  }
  return ran ? 0 : 1;
}
