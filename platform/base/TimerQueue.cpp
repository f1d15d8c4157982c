#include "platform/base/TimerQueue.h"

#include <algorithm>

namespace platform {

TimerId TimerQueue::Add(uint32_t intervalMs, TimerCallback callback, int64_t now) {
  return AddLenient(intervalMs, 0, std::move(callback), now);
}

TimerId TimerQueue::AddLenient(uint32_t intervalMs, uint32_t earlyMs, TimerCallback callback, int64_t now) {
  if (intervalMs == 0 || !callback) return 0;
  const TimerId id = ++m_lastId;
  m_timers.emplace(id, Entry { intervalMs, now + intervalMs, std::min(earlyMs, intervalMs),
                               std::make_shared<TimerCallback>(std::move(callback)) });
  return id;
}

bool TimerQueue::Remove(TimerId id) { return m_timers.erase(id) > 0; }

std::optional<int64_t> TimerQueue::NextDue() const {
  std::optional<int64_t> earliest;
  for (const auto& [id, entry] : m_timers)
    if (!earliest || entry.due < *earliest) earliest = entry.due;
  return earliest;
}

bool TimerQueue::FireOne(int64_t now) {
  auto earliest = m_timers.end();
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
    if (it->second.due - it->second.early <= now &&
        (earliest == m_timers.end() || it->second.due < earliest->second.due))
      earliest = it;
  if (earliest == m_timers.end()) return false;

  ++m_fired;
  Entry& entry = earliest->second;
  entry.due += entry.interval;
  // A lenient tick, early or late, counts its next interval from now: else the
  // same turn could find it early-due again.
  if (entry.due <= now || entry.early > 0) entry.due = now + entry.interval;
  // Rescheduled before the call, so a loop pumped from inside the callback does
  // not fire it again; the copy keeps the callback alive if it kills its timer.
  const std::shared_ptr<TimerCallback> callback = entry.callback;
  (*callback)(earliest->first);
  return true;
}

}  // namespace platform
