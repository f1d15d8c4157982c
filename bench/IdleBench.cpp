// What an idle wizard page costs: the installer left on its welcome page, on
// its target page and on the target page with the typed folder's box focused
// (its caret blinking) for 10 seconds each (1 with --smoke, a check that both
// still run), in processor time (percent of one core) and wake-ups a second.
// Needs DISPLAY and WINEPREFIX (a prefix with an installation, as the run
// command makes one).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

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
  const double seconds = smoke ? 1 : 10;
  bool ran = true;
  for (const char* page : { "welcome", "target", "manual" }) {
    const Idle idle = RunPage(page, seconds);
    if (idle.percent < 0) {
      std::fprintf(stderr, "idle_bench: the wizard did not stay on its %s page (is WINEPREFIX set?)\n", page);
      ran = false;
      continue;
    }
    std::printf("idle %-7s page, %4.0f s: %6.2f %% of one core (goal <= 0.5)%s, %5.1f wake-ups a second\n", page,
                seconds, idle.percent, idle.percent <= 0.5 ? "" : "  MISSED", idle.wakeups);
  }
  return ran ? 0 : 1;
}
