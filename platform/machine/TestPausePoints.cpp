#include "platform/machine/TestPausePoints.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace platform {

void PauseAtTestPoint(std::string_view point) {
  const char* wanted = std::getenv("DBINSTALL_TEST_PAUSE_AT");
  if (wanted == nullptr || point != wanted) return;
  // Once per run, so that a continued run is not stopped again at the next pass.
  static std::atomic<bool> paused { false };
  if (!paused.exchange(true)) ::raise(SIGSTOP);
}

}  // namespace platform
