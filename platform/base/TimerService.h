#pragma once

#include <cstdint>
#include <functional>

namespace platform {

class WindowSystem;

using TimerId = uint64_t;  // 0 is never a running timer
using TimerCallback = std::function<void(TimerId)>;

// Periodic window-less timers, served on the GUI thread by whatever runs the
// event loop, and the clock they run on.
class TimerService {
 public:
  TimerService() = default;
  TimerService(const TimerService&) = delete;
  TimerService& operator=(const TimerService&) = delete;
  virtual ~TimerService() = default;

  // Monotonic milliseconds; only differences mean anything.
  virtual int64_t NowMs() const = 0;
  // Starts a timer whose first tick comes one interval from now; 0 when it
  // cannot start (an interval of 0 or no callback).
  virtual TimerId SetTimer(uint32_t intervalMs, TimerCallback callback) = 0;
  // Stops a timer; false when it does not run. A timer may stop itself from its callback.
  virtual bool KillTimer(TimerId id) = 0;

  // The service that the running event loop installed; nullptr when none runs,
  // in which case no timer can start.
  static TimerService* Current();

 private:
  friend class ScopedTimerService;
  static TimerService* s_current;
};

// Installs a service as the current one for its lifetime, restoring the previous one.
class ScopedTimerService {
 public:
  explicit ScopedTimerService(TimerService& service);
  // A window system is installed with ScopedWindowSystem, which makes it the
  // current window system as well.
  explicit ScopedTimerService(WindowSystem&) = delete;
  ScopedTimerService(const ScopedTimerService&) = delete;
  ScopedTimerService& operator=(const ScopedTimerService&) = delete;
  ~ScopedTimerService();

 private:
  TimerService* m_previous;
};

// The host's monotonic clock in milliseconds.
int64_t MonotonicMs();

}  // namespace platform
