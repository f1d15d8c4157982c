#include "platform/machine/TestPausePoints.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <string>

#include "platform/base/SafeFiles.h"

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

// The calls DBINSTALL_TEST_REFUSE names, comma-separated: "rename-flags"
// (RENAME_NOREPLACE and RENAME_EXCHANGE), "link" (hard links).
FileSystemSeam RefusedCalls(const std::string& text) {
  FileSystemSeam seam;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string_view call = std::string_view(text).substr(start, end - start);
    seam.refuseRenameFlags = seam.refuseRenameFlags || call == "rename-flags";
    seam.refuseLinks = seam.refuseLinks || call == "link";
    start = end + 1;
  }
  return seam;
}

}  // namespace

void ReadTestPoints(const Environment& environment) {
  Settings() = { environment.Get("DBINSTALL_TEST_PAUSE_AT").value_or(""),
                 PositiveNumber(environment.Get("DBINSTALL_TEST_KILL_AT_CHANGE").value_or("")) };
  SetFileSystemSeam(RefusedCalls(environment.Get("DBINSTALL_TEST_REFUSE").value_or("")));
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
