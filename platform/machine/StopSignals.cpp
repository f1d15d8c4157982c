#include "platform/machine/StopSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

// Signal handlers can only reach the process's own state: the request and the
// pipe that wakes a waiting loop.
std::atomic<int> g_stopSignal { 0 };
std::atomic<bool> g_stopAsked { false };
int g_wakePipe[2] { -1, -1 };

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  int expected = 0;
  g_stopSignal.compare_exchange_strong(expected, signal);
  if (g_wakePipe[1] >= 0) (void)!::write(g_wakePipe[1], "s", 1);
  errno = savedErrno;
}

sigset_t StopSignalSet() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) sigaddset(&signals, signal);
  return signals;
}

}  // namespace

void HoldStopSignals() {
  const sigset_t signals = StopSignalSet();
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void InstallStopSignalHandlers() {
  if (g_wakePipe[0] < 0 && ::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wakePipe[0] = g_wakePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep the archive library's reads and writes from failing half-way.
  action.sa_flags = SA_RESTART;
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) ::sigaction(signal, &action, nullptr);
  // A signal held since the start is handled now, as a request like any other.
  const sigset_t signals = StopSignalSet();
  ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void RequestStop() {
  g_stopAsked.store(true);
  if (g_wakePipe[1] >= 0) (void)!::write(g_wakePipe[1], "s", 1);
}

bool StopRequested() { return g_stopAsked.load() || g_stopSignal.load() != 0; }

int StopSignal() { return g_stopSignal.load(); }

int StopWakeFd() { return g_wakePipe[0]; }

}  // namespace platform
