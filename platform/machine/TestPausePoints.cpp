#include "platform/machine/TestPausePoints.h"

#include <signal.h>

#include <atomic>
#include <charconv>
#include <string>

namespace platform {

namespace {

struct TestPointSettings {
  std::string pauseAt;
  long long killAtChange { 0 };  // 0: never
};

TestPointSettings& Settings() {
  static TestPointSettings settings;
  return settings;
}

std::function<void(std::string_view)>& Observer() {
  static std::function<void(std::string_view)> observer;
  return observer;
}

long long PositiveNumber(const std::string& text) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number > 0 ? number : 0;
}

}  // namespace

void ReadTestPoints(const Environment& environment) {
  Settings() = { environment.Get("DBINSTALL_TEST_PAUSE_AT").value_or(""),
                 PositiveNumber(environment.Get("DBINSTALL_TEST_KILL_AT_CHANGE").value_or("")) };
}

void PauseAtTestPoint(std::string_view point) {
  if (Observer()) Observer()(point);
  if (Settings().pauseAt.empty() || point != Settings().pauseAt) return;
  // Once per run, so that a continued run is not stopped again at the next pass.
  static std::atomic<bool> paused { false };
  if (!paused.exchange(true)) ::raise(SIGSTOP);
}

void BeforeTargetChange() {
  if (Settings().killAtChange == 0) return;
  static std::atomic<long long> changes { 0 };
  if (++changes == Settings().killAtChange) ::raise(SIGKILL);
}

void ObserveTestPoints(std::function<void(std::string_view)> observer) { Observer() = std::move(observer); }

}  // namespace platform
