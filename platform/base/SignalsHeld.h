#pragma once

#include <pthread.h>
#include <signal.h>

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

}  // namespace platform
