#include "platform/machine/TestPausePoints.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

std::function<void(std::string_view)>& Observer() {
  static std::function<void(std::string_view)> observer;
  return observer;
}

}  // namespace

void PauseAtTestPoint(std::string_view point) {
  if (Observer()) Observer()(point);
  const char* wanted = std::getenv("DBINSTALL_TEST_PAUSE_AT");
  if (wanted == nullptr || point != wanted) return;
  // Once per run, so that a continued run is not stopped again at the next pass.
  static std::atomic<bool> paused { false };
  if (!paused.exchange(true)) ::raise(SIGSTOP);
}

void ObserveTestPoints(std::function<void(std::string_view)> observer) { Observer() = std::move(observer); }

}  // namespace platform
