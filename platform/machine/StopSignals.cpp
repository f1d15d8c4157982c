#include "platform/machine/StopSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace platform {
namespace {

// Signal handlers can only reach the process's own state: the request. Lock-free
// atomics are all a handler may touch.
std::atomic<int> g_stopSignal { 0 };
std::atomic<bool> g_stopAsked { false };
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int signal) {
  int expected = 0;
  g_stopSignal.compare_exchange_strong(expected, signal);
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

void RequestStop() { g_stopAsked.store(true); }

bool StopRequested() { return g_stopAsked.load() || g_stopSignal.load() != 0; }

int StopSignal() { return g_stopSignal.load(); }

}  // namespace platform
