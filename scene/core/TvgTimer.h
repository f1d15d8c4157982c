#pragma once

#include <cstdint>

#include "platform/base/TimerService.h"
#include "scene/core/TComponent.h"

namespace scene {

// A periodic timer that needs no window: OnTimer fires on the GUI thread every
// Interval milliseconds while the timer is enabled, has a handler, and is not
// being loaded, designed or destroyed. Every change restarts it, so the first
// tick after a change comes one full interval later.
class TvgTimer : public TComponent {
 public:
  explicit TvgTimer(TComponent* owner);
  ~TvgTimer() override;

  uint32_t GetInterval() const { return m_interval; }
  virtual void SetInterval(uint32_t milliseconds);
  bool GetEnabled() const { return m_enabled; }
  virtual void SetEnabled(bool enabled);
  const TNotifyEvent& GetOnTimer() const { return m_onTimer; }
  // A handler of the same method on another object is a different handler.
  virtual void SetOnTimer(const TNotifyEvent& handler);
  // Whether a system timer runs for this one.
  bool IsRunning() const { return m_timerId != 0; }

  void Loaded() override;
  // One tick.
  void Timer();

 protected:
  virtual void DoOnTimer();
  virtual void UpdateTimer();
  virtual void KillTimer();

 private:
  uint32_t m_interval { 1000 };
  bool m_enabled { true };
  TNotifyEvent m_onTimer;
  platform::TimerService* m_service { nullptr };  // the one that runs m_timerId
  platform::TimerId m_timerId { 0 };
};

}  // namespace scene
