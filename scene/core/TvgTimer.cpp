/*
 * Keeps at most one platform timer per object, stopped and restarted by UpdateTimer whenever a
 * setting changes or loading ends. Each tick calls Timer, which checks Enabled and Interval again
 * before it runs the handler.
 */
#include "scene/core/TvgTimer.h"

namespace scene {

TvgTimer::TvgTimer(TComponent* owner) : TComponent(owner) {}

TvgTimer::~TvgTimer() {
  m_onTimer = {};
  m_enabled = false;
  KillTimer();
}

void TvgTimer::SetInterval(uint32_t milliseconds) {
  if (milliseconds == m_interval) return;
  m_interval = milliseconds;
  UpdateTimer();
}

void TvgTimer::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  UpdateTimer();
}

void TvgTimer::SetOnTimer(const TNotifyEvent& handler) {
  if (handler == m_onTimer) return;
  m_onTimer = handler;
  UpdateTimer();
}

void TvgTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TvgTimer::Timer() {
  if (m_enabled && m_interval > 0) DoOnTimer();
}

void TvgTimer::DoOnTimer() { m_onTimer(this); }

void TvgTimer::UpdateTimer() {
  KillTimer();
  if (!m_enabled || m_interval == 0 || !m_onTimer) return;
  // While loading, nothing starts; Loaded calls UpdateTimer again once the properties are in.
  if (IsLoading() || IsDesigning() || IsDestroying()) return;
  platform::TimerService* service = platform::TimerService::Current();
  if (!service) return;
  // The timer stops before this object goes away, so the callback never outlives it.
  m_timerId = service->SetTimer(m_interval, [this](platform::TimerId) { Timer(); });
  // A zero id means the service started nothing. m_service is kept only for a running timer, so
  // KillTimer knows which service to ask.
  if (m_timerId != 0) m_service = service;
}

void TvgTimer::KillTimer() {
  if (m_timerId == 0) return;
  m_service->KillTimer(m_timerId);
  m_timerId = 0;
  m_service = nullptr;
}

}  // namespace scene
