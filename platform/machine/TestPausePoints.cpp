/*
 * Parses the test variables once into a list of pause points, held in a function-local static, and
 * a FileSystemSeam handed to SetFileSystemSeam. PauseAtTestPoint then reports each point to an
 * optional observer. At a listed point it stops the process and removes that name, so each name
 * stops the run at most once.
 */
#include "platform/machine/TestPausePoints.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace platform {

namespace {

std::vector<std::string>& PauseAt() {
  static std::vector<std::string> pauseAt;
  return pauseAt;
}

std::function<void(std::string_view)>& Observer() {
  static std::function<void(std::string_view)> observer;
  return observer;
}

// The whole text must be a decimal number above zero; "12x", "0", "-3", an empty text and a value
// too large for long long all give 0.
long long PositiveNumber(const std::string& text) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number > 0 ? number : 0;
}

// Always gives at least one item, empty ones included: "" gives {""}, "a,,b" gives {"a", "", "b"},
// and "a," gives {"a", ""}.
std::vector<std::string> CommaSeparated(const std::string& text) {
  std::vector<std::string> items;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(',', start), text.size());
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// An errno by its name ("EIO") or number; 0 when it names none.
int ErrorNamed(const std::string& text) {
  // A number counts only below 4096. Otherwise each errno from 1 to 4095 is named with
  // strerrorname_np and compared, so "EIO" gives its number and "0" gives 0.
  if (const long long number = PositiveNumber(text)) return number < 4096 ? int(number) : 0;
  for (int error = 1; error < 4096; ++error)
    if (const char* name = ::strerrorname_np(error); name && text == name) return error;
  return 0;
}

// The calls DBINSTALL_TEST_REFUSE names, comma-separated: "rename-flags"
// (RENAME_NOREPLACE and RENAME_EXCHANGE), "link" (hard links).
void ReadRefusedCalls(const std::string& text, FileSystemSeam& seam) {
  // Flags are only ever set here, never cleared, and unknown names are ignored.
  for (const std::string& call : CommaSeparated(text)) {
    seam.refuseRenameFlags = seam.refuseRenameFlags || call == "rename-flags";
    seam.refuseLinks = seam.refuseLinks || call == "link";
  }
}

// DBINSTALL_TEST_FAIL_AT_CHANGE, "N:ERROR"; anything else fails nothing.
void ReadFailedChange(const std::string& text, FileSystemSeam& seam) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return;
  const long long change = PositiveNumber(text.substr(0, colon));
  const int error = ErrorNamed(text.substr(colon + 1));
  // "12:EIO" sets change 12. "12:", "0:EIO" and a name strerrorname_np never gives all leave the
  // seam's fields as they were.
  if (change == 0 || error == 0) return;
  seam.failAtChange = change;
  seam.failError = error;
}

}  // namespace

void ReadTestPoints(const Environment& environment) {
  PauseAt() = CommaSeparated(environment.Get("DBINSTALL_TEST_PAUSE_AT").value_or(""));
  // A fresh seam on each call, so a second call replaces every earlier setting. An unset variable
  // reads as "" and sets nothing.
  FileSystemSeam seam;
  ReadRefusedCalls(environment.Get("DBINSTALL_TEST_REFUSE").value_or(""), seam);
  seam.killAtChange = PositiveNumber(environment.Get("DBINSTALL_TEST_KILL_AT_CHANGE").value_or(""));
  ReadFailedChange(environment.Get("DBINSTALL_TEST_FAIL_AT_CHANGE").value_or(""), seam);
  SetFileSystemSeam(seam);
}

void PauseAtTestPoint(std::string_view point) {
  // The observer hears every point, listed or not, before the pause list is checked.
  if (Observer()) Observer()(point);
  {
    // The archive library's threads pass points too.
    static std::mutex pausing;
    const std::lock_guard lock(pausing);
    std::vector<std::string>& pauseAt = PauseAt();
    const auto named = std::find(pauseAt.begin(), pauseAt.end(), point);
    if (named == pauseAt.end()) return;
    // Once per point, so that a continued run is not stopped again at its next pass.
    pauseAt.erase(named);
  }
  ::raise(SIGSTOP);
}

// Replaces any earlier observer; an empty function makes the check in PauseAtTestPoint false.
void ObserveTestPoints(std::function<void(std::string_view)> observer) { Observer() = std::move(observer); }

}  // namespace platform
