#include "platform/machine/TestPausePoints.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace platform {

namespace {

struct TestPointSettings {
  std::vector<std::string> pauseAt;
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

std::vector<std::string> CommaSeparated(const std::string& text) {
  std::vector<std::string> items;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(',', start), text.size());
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The calls DBINSTALL_TEST_REFUSE names, comma-separated: "rename-flags"
// (RENAME_NOREPLACE and RENAME_EXCHANGE), "link" (hard links).
FileSystemSeam RefusedCalls(const std::string& text) {
  FileSystemSeam seam;
  for (const std::string& call : CommaSeparated(text)) {
    seam.refuseRenameFlags = seam.refuseRenameFlags || call == "rename-flags";
    seam.refuseLinks = seam.refuseLinks || call == "link";
  }
  return seam;
}

}  // namespace

void ReadTestPoints(const Environment& environment) {
  Settings() = { CommaSeparated(environment.Get("DBINSTALL_TEST_PAUSE_AT").value_or("")),
                 PositiveNumber(environment.Get("DBINSTALL_TEST_KILL_AT_CHANGE").value_or("")) };
  SetFileSystemSeam(RefusedCalls(environment.Get("DBINSTALL_TEST_REFUSE").value_or("")));
}

void PauseAtTestPoint(std::string_view point) {
  if (Observer()) Observer()(point);
  {
    // The archive library's threads pass points too.
    static std::mutex pausing;
    const std::lock_guard lock(pausing);
    std::vector<std::string>& pauseAt = Settings().pauseAt;
    const auto named = std::find(pauseAt.begin(), pauseAt.end(), point);
    if (named == pauseAt.end()) return;
    // Once per point, so that a continued run is not stopped again at its next pass.
    pauseAt.erase(named);
  }
  ::raise(SIGSTOP);
}

void BeforeTargetChange() {
  if (Settings().killAtChange == 0) return;
  static std::atomic<long long> changes { 0 };
  if (++changes == Settings().killAtChange) ::raise(SIGKILL);
}

void ObserveTestPoints(std::function<void(std::string_view)> observer) { Observer() = std::move(observer); }

}  // namespace platform
