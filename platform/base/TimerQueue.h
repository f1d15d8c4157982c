#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/base/TimerService.h"

namespace platform {

// The bookkeeping of running timers that every timer back end shares: due
// times, order and firing. Event loops ask NextDue() how long they may wait.
class TimerQueue {
 public:
  TimerId Add(uint32_t intervalMs, TimerCallback callback, int64_t now);
  // A timer that may also fire up to `earlyMs` before it is due, when the loop
  // wakes anyway: a periodic check rides on another timer's wake-up instead of
  // waking the loop itself. It is next due a whole interval after it fired.
  TimerId AddLenient(uint32_t intervalMs, uint32_t earlyMs, TimerCallback callback, int64_t now);
  bool Remove(TimerId id);
  size_t Count() const { return m_timers.size(); }
  // The earliest due time; nothing when no timer runs.
  std::optional<int64_t> NextDue() const;
  // Fires the earliest timer due at or before now (the one started first on a
  // tie; a lenient timer counts as due from its early time) and schedules its next tick; ticks missed by a late loop
  // are dropped, as a message loop coalesces them. False when no timer was due.
  bool FireOne(int64_t now);
  // Ticks fired since the queue was made: how often the loop woke for a timer.
  uint64_t FiredCount() const { return m_fired; }

 private:
  struct Entry {
    uint32_t interval;
    int64_t due;
    uint32_t early;                           // 0: fires only when due
    std::shared_ptr<TimerCallback> callback;  // kept alive while it runs, even if killed meanwhile
  };
  std::map<TimerId, Entry> m_timers;
  TimerId m_lastId { 0 };
  uint64_t m_fired { 0 };
};

}  // namespace platform
