// Exec to the first painted frame of the wizard, against two minimal programs
// started in the same run: one that maps a window and puts one frame with Xlib
// alone, and one that also starts Cairo, Pango and fontconfig and draws a line
// of text into its frame. Each program says when its frame is on the server,
// so that its exit is not timed. Needs DISPLAY and WINEPREFIX (a prefix with an
// installation, as the run command makes one); prints the median of 15 starts
// of each, the three started in turn (of 1 with --smoke, a check that all three
// still start).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

// Gives every program the write end of a pipe to say when its first frame is
// shown (bench/FirstFrameSignal.h), so that its exit is not timed.
class FrameSignalSpawn {
 public:
  FrameSignalSpawn() {
    for (char** variable = environ; *variable; ++variable) m_environment.push_back(*variable);
    m_environment.push_back(const_cast<char*>("FIRST_FRAME_FD=3"));
    m_environment.push_back(nullptr);
  }

  // Milliseconds from the spawn to the program's signal; -1 when it gave none
  // or did not end well.
  double Run(const char* program) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    char* argv[] = { const_cast<char*>(program), nullptr };
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, program, &actions, nullptr, argv, m_environment.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    char byte = 0;
    const bool signalled = spawned && read(ends[0], &byte, 1) == 1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(ends[0]);
    int status = 0;
    if (spawned) waitpid(child, &status, 0);
    return signalled && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
  }

 private:
  std::vector<char*> m_environment;
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Milliseconds of each start of each program. The three are started in turn,
// round by round, so that the machine's speed, which drifts over the seconds
// of a run, is the same for each of them; false when a start failed.
bool StartInTurn(const std::vector<const char*>& programs, int rounds, std::vector<std::vector<double>>& times) {
  FrameSignalSpawn spawn;
  times.assign(programs.size(), {});
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < programs.size(); ++i) {
      const double ms = spawn.Run(programs[i]);
      if (ms < 0) return false;
      times[i].push_back(ms);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "startup_bench: needs an X server on DISPLAY\n");
    return 1;
  }
  const bool smoke = argc > 1 && std::string_view(argv[1]) == "--smoke";
  const int runs = smoke ? 1 : 15;
  std::vector<std::vector<double>> times;
  // The first start fills the page cache and font caches.
  if (!StartInTurn({ FIRST_FRAME_WIZARD }, 1, times) ||
      !StartInTurn({ FIRST_FRAME_XLIB, FIRST_FRAME_TEXT, FIRST_FRAME_WIZARD }, runs, times)) {
    std::fprintf(stderr, "startup_bench: a program did not reach its first frame (is WINEPREFIX set?)\n");
    return 1;
  }
  const double xlib = Median(times[0]);
  const double text = Median(times[1]);
  const double wizard = Median(times[2]);
  std::printf("minimal Xlib program, exec to first frame:       %8.1f ms (median of %d)\n", xlib, runs);
  std::printf("Xlib, Cairo, Pango and one line of text:         %8.1f ms (median of %d)\n", text, runs);
  std::printf("installer wizard, exec to first frame:           %8.1f ms (median of %d)\n", wizard, runs);
  std::printf("ratio to the Xlib program:                       %8.2f\n", wizard / xlib);
  std::printf("ratio to the program with text (goal <= 1.5):    %8.2f\n", wizard / text);
  return 0;
}
