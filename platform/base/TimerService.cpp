/*
 * Keeps the timer service installed by the innermost ScopedTimerService and reads the host's
 * monotonic clock.
 */
#include "platform/base/TimerService.h"

#include <ctime>

namespace platform {

TimerService* TimerService::s_current = nullptr;

TimerService* TimerService::Current() { return s_current; }

// Nested scopes restore in reverse order: each destructor reinstates the service that was current
// when it was made.
ScopedTimerService::ScopedTimerService(TimerService& service) : m_previous(TimerService::s_current) {
  TimerService::s_current = &service;
}

ScopedTimerService::~ScopedTimerService() { TimerService::s_current = m_previous; }

int64_t MonotonicMs() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace platform
