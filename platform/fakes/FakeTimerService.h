#pragma once

#include "platform/base/TimerQueue.h"
#include "platform/base/TimerService.h"

namespace platform {

// A headless timer service on a virtual clock that only Advance moves, for tests.
class FakeTimerService final : public TimerService {
 public:
  int64_t NowMs() const override { return m_now; }
  TimerId SetTimer(uint32_t intervalMs, TimerCallback callback) override;
  bool KillTimer(TimerId id) override;

  // Moves the clock forward by ms, stopping at each due tick in time order to fire it.
  void Advance(int64_t ms);
  size_t ActiveTimers() const { return m_queue.Count(); }
  uint64_t TicksFired() const { return m_queue.FiredCount(); }

 private:
  TimerQueue m_queue;
  int64_t m_now { 0 };
};

}  // namespace platform
