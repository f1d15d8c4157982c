// The test seams act on the settings read at start-up, never on the
// environment as it is at each pass.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

#include "platform/base/SafeFiles.h"
#include "platform/machine/TestPausePoints.h"
#include "tests/support/TempFolder.h"

namespace {

// How a child process that runs `body` ended: stopped, killed by a signal, or exited.
struct ChildEnd {
  // stopped is true if the child was stopped rather than ended. signal holds the terminating
  // signal, or 0 if the child exited.
  bool stopped { false };
  int signal { 0 };
};

// body runs in the child, and _exit(0) keeps the child from returning into the test runner.
// WUNTRACED lets waitpid report a stop; a stopped child is then killed and reaped, so signal stays
// 0 for it.
ChildEnd RunInChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  ChildEnd end;
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    end.stopped = true;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

}  // namespace

TEST(TestPoints, APauseComesFromTheSettingsReadAtStartUp) {
  // The child changes the environment only after start-up, so the pause point must not stop it.
  EXPECT_FALSE(RunInChild([] {
                 setenv("DBINSTALL_TEST_PAUSE_AT", "here", 1);
                 platform::PauseAtTestPoint("here");
               }).stopped)
      << "a variable set after start-up is not seen";
  EXPECT_TRUE(RunInChild([] {
                platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_PAUSE_AT", "here" } }));
                platform::PauseAtTestPoint("elsewhere");
                platform::PauseAtTestPoint("here");
              }).stopped);
}

// With "3", the third change is replaced by SIGKILL: two changes run to a normal exit, while three
// are killed after two folders. The settings "", "0", "2x" and "-1" are not taken, so all five
// folders are made.
TEST(TestPoints, TheKillComesInPlaceOfTheNumberedChange) {
  struct Case {
    const char* setting;
    int changes;
    int signal;
    int made;
  } cases[] = { { "3", 2, 0, 2 }, { "3", 3, SIGKILL, 2 }, { "", 5, 0, 5 },
                { "0", 5, 0, 5 }, { "2x", 5, 0, 5 },      { "-1", 5, 0, 5 } };
  for (const Case& c : cases) {
    // Each case gets a fresh folder, so the count below covers only that case's changes.
    const testing_support::TempFolder folder;
    const ChildEnd end = RunInChild([&] {
      platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_KILL_AT_CHANGE", c.setting } }));
      for (int change = 0; change < c.changes; ++change) platform::MakeFolder(folder.Path() / std::to_string(change));
    });
    EXPECT_EQ(end.signal, c.signal) << "'" << c.setting << "' with " << c.changes << " changes";
    const auto made = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
    EXPECT_EQ(made, c.made) << "'" << c.setting << "': the killed change is never made";
  }
}

// A test that stops a run twice names both points: the run stops at each the
// first time it passes it.
TEST(TestPoints, EachOfSeveralNamedPointsPausesOnce) {
  const pid_t child = fork();
  if (child == 0) {
    // The run passes "moved" three times and "discarding" twice, yet it should stop only twice,
    // once at the first pass of each.
    platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_PAUSE_AT", "moved,discarding" } }));
    for (const char* point : { "install", "moved", "moved", "fixups", "discarding", "discarding", "moved" })
      platform::PauseAtTestPoint(point);
    _exit(0);
  }
  int stops = 0;
  int status = 0;
  // Each stop that waitpid reports is counted and resumed with SIGCONT. The loop ends when waitpid
  // reports anything other than a stop.
  while (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
    ++stops;
    kill(child, SIGCONT);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(stops, 2);
}

// These checks run in the test process itself. The error is given by name or number, and the test
// expects "2:13" to mean EACCES. A missing or empty error, a change that is not a number, an
// unknown name, or change 0 make no change fail.
TEST(TestPoints, TheNumberedChangeFailsWithTheNamedError) {
  struct Case {
    const char* setting;
    int failedChange;  // 0: none
    int error;
  } cases[] = { { "3:EIO", 3, EIO },     { "1:ENOSPC", 1, ENOSPC }, { "2:13", 2, EACCES },
                { "4:EXDEV", 4, EXDEV }, { "3:EMLINK", 3, EMLINK }, { "3", 0, 0 },
                { "3:", 0, 0 },          { "x:EIO", 0, 0 },         { "3:ENOTANERROR", 0, 0 },
                { "0:EIO", 0, 0 } };
  for (const Case& c : cases) {
    const testing_support::TempFolder folder;
    platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_FAIL_AT_CHANGE", c.setting } }));
    for (int change = 1; change <= 5; ++change) {
      const std::filesystem::path made = folder.Path() / std::to_string(change);
      // errno is cleared, so the value read after MakeFolder comes from that call alone.
      errno = 0;
      const bool done = platform::MakeFolder(made);
      const int error = errno;
      const bool fails = change == c.failedChange;
      EXPECT_EQ(done, !fails) << "'" << c.setting << "', change " << change;
      EXPECT_EQ(std::filesystem::exists(made), !fails) << "'" << c.setting << "', change " << change;
      if (fails) EXPECT_EQ(error, c.error) << "'" << c.setting << "'";
    }
  }
  // Empty settings are read here, so no later test in this process has a change fail.
  platform::ReadTestPoints(platform::Environment::FromValues({}));
}
