// Exec to the first painted frame of the wizard, against a minimal Xlib
// program that maps a window and paints one frame, in the same run. Needs
// DISPLAY and WINEPREFIX (a prefix with an installation, as the run command
// makes one); prints the median of 15 starts of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

double StartOnce(const char* program) {
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  char* argv[] = { const_cast<char*>(program), nullptr };
  if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(const char* program, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = StartOnce(program);
    if (ms < 0) return -1;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "startup_bench: needs an X server on DISPLAY\n");
    return 1;
  }
  constexpr int kRuns = 15;
  Median(FIRST_FRAME_WIZARD, 1);  // the first start fills the page cache and font caches
  const double xlib = Median(FIRST_FRAME_XLIB, kRuns);
  const double wizard = Median(FIRST_FRAME_WIZARD, kRuns);
  if (xlib < 0 || wizard < 0) {
    std::fprintf(stderr, "startup_bench: a program did not reach its first frame (is WINEPREFIX set?)\n");
    return 1;
  }
  std::printf("minimal Xlib program, exec to first frame: %8.1f ms (median of %d)\n", xlib, kRuns);
  std::printf("installer wizard, exec to first frame:     %8.1f ms (median of %d)\n", wizard, kRuns);
  std::printf("ratio: %.2f\n", wizard / xlib);
  return 0;
}
