#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/machine/StopSignals.h"

using namespace platform;

// In a child process of its own, since the handlers and the request are the process's.
TEST(StopSignals, EachSignalIsRecordedAndWakesTheLoop) {
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    const pid_t child = fork();
    if (child == 0) {
      InstallStopSignalHandlers();
      if (StopRequested() || StopSignal() != 0) _exit(10);
      pollfd wake { StopWakeFd(), POLLIN, 0 };
      if (poll(&wake, 1, 0) != 0) _exit(11);
      raise(signal);
      if (!StopRequested() || StopSignal() != signal) _exit(12);
      if (poll(&wake, 1, 0) != 1) _exit(13);
      raise(SIGTERM);  // a second signal does not hide the first
      _exit(StopSignal() == signal ? 0 : 14);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << strsignal(signal) << ": the signal ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << strsignal(signal);
  }
}
