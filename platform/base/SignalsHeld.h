#pragma once

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace platform {

// While it lives, the calling thread handles no signal: what it guards runs to
// its end, and a signal that came meanwhile is handled after it. Short steps
// only, such as naming a finished file and renaming it into place.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &m_saved);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t m_saved {};
};

// Leaves the signals that ask a run to stop (SIGTERM, SIGINT, SIGHUP) to the
// process's other threads, for the rest of the calling thread's life. A worker
// that runs behind the others calls it first: the kernel hands such a signal
// to any thread, and one taken here would be recorded only once the worker
// runs again, while the main thread, which acts on it, goes on without it.
inline void LeaveStopSignalsToOtherThreads() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

}  // namespace platform
