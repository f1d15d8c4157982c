/*
 * Lazily makes the one-second type-ahead timer under owner, and restarts it by switching it off
 * and on.
 */
#include "scene/controls/TypeAheadTimer.h"

namespace scene {

namespace {
constexpr uint32_t kTypeAheadMs = 1000;
}  // namespace

void TTypeAheadTimer::Restart(TComponent* owner, const TNotifyEvent& onExpired) {
  // Through the weak reference a timer its owner has freed reads as null, so a new one is made.
  if (!m_timer) {
    auto* timer = new TvgTimer(owner);
    timer->SetInterval(kTypeAheadMs);
    timer->SetOnTimer(onExpired);
    m_timer = timer;
  }
  m_timer->SetEnabled(false);
  m_timer->SetEnabled(true);
}

void TTypeAheadTimer::Stop() {
  if (m_timer) m_timer->SetEnabled(false);
}

}  // namespace scene
