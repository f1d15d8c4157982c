// The test seams act on the settings read at start-up, never on the
// environment as it is at each pass.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "platform/machine/TestPausePoints.h"

namespace {

// How a child process that runs `body` ended: stopped, killed by a signal, or exited.
struct ChildEnd {
  bool stopped { false };
  int signal { 0 };
};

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

TEST(TestPoints, TheKillComesInPlaceOfTheNumberedChange) {
  struct Case {
    const char* setting;
    int changes;
    int signal;
  } cases[] = { { "3", 2, 0 }, { "3", 3, SIGKILL }, { "", 5, 0 }, { "0", 5, 0 }, { "2x", 5, 0 }, { "-1", 5, 0 } };
  for (const Case& c : cases) {
    const ChildEnd end = RunInChild([&] {
      platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_KILL_AT_CHANGE", c.setting } }));
      for (int change = 0; change < c.changes; ++change) platform::BeforeTargetChange();
    });
    EXPECT_EQ(end.signal, c.signal) << "'" << c.setting << "' with " << c.changes << " changes";
  }
}

// A test that stops a run twice names both points: the run stops at each the
// first time it passes it.
TEST(TestPoints, EachOfSeveralNamedPointsPausesOnce) {
  const pid_t child = fork();
  if (child == 0) {
    platform::ReadTestPoints(platform::Environment::FromValues({ { "DBINSTALL_TEST_PAUSE_AT", "moved,discarding" } }));
    for (const char* point : { "install", "moved", "moved", "fixups", "discarding", "discarding", "moved" })
      platform::PauseAtTestPoint(point);
    _exit(0);
  }
  int stops = 0;
  int status = 0;
  while (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
    ++stops;
    kill(child, SIGCONT);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(stops, 2);
}
