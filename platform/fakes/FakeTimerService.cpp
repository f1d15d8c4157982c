/*
 * Runs the fake timer service's calls on a TimerQueue against the virtual clock m_now, which only
 * Advance moves.
 */
#include "platform/fakes/FakeTimerService.h"

#include <algorithm>

namespace platform {

TimerId FakeTimerService::SetTimer(uint32_t intervalMs, TimerCallback callback) {
  return m_queue.Add(intervalMs, std::move(callback), m_now);
}

bool FakeTimerService::KillTimer(TimerId id) { return m_queue.Remove(id); }

void FakeTimerService::Advance(int64_t ms) {
  // A negative step counts as zero, so the clock never goes back. For example, with the clock at
  // 100, Advance(50) and ticks due at 120 and 140 sets the clock to 120 and fires, then 140 and
  // fires, and ends at 150.
  const int64_t target = m_now + std::max<int64_t>(ms, 0);
  // NextDue is asked again after each tick, so a timer set by a callback that falls due before the
  // target fires in the same Advance.
  for (std::optional<int64_t> due = m_queue.NextDue(); due && *due <= target; due = m_queue.NextDue()) {
    m_now = std::max(m_now, *due);
    m_queue.FireOne(m_now);
  }
  m_now = std::max(m_now, target);
}

}  // namespace platform
