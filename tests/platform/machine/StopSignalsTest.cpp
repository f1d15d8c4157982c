#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/machine/StopSignals.h"

using namespace platform;

// In a child process of its own, since the handlers and the request are the process's.
TEST(StopSignals, EachSignalIsRecordedAsTheRunsStop) {
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    const pid_t child = fork();
    if (child == 0) {
      InstallStopSignalHandlers();
      if (StopRequested() || StopSignal() != 0) _exit(10);
      raise(signal);
      if (!StopRequested() || StopSignal() != signal) _exit(12);
      raise(SIGTERM);  // a second signal does not hide the first
      _exit(StopSignal() == signal ? 0 : 14);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << strsignal(signal) << ": the signal ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << strsignal(signal);
  }
}

// The program's own stop (a Cancel answered Yes, the display gone) is the same
// stop, and names no signal.
TEST(StopSignals, TheProgramsOwnRequestIsTheSameStop) {
  const pid_t child = fork();
  if (child == 0) {
    InstallStopSignalHandlers();
    RequestStop();
    if (!StopRequested() || StopSignal() != 0) _exit(10);
    raise(SIGINT);
    _exit(StopRequested() && StopSignal() == SIGINT ? 0 : 11);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
