#include "scene/animation/TvgAniThread.h"

#include <algorithm>
#include <utility>

#include "platform/base/UnicodeText.h"
#include "scene/animation/TvgAnimation.h"
#include "scene/core/TWeakRef.h"

namespace scene {

namespace {

TvgAniThread* g_aniThread = nullptr;

// The text caret blinks at a third of the clock's rate.
bool SkipsThisTick(TvgAnimation& animation) {
  if (!platform::SameText(animation.GetBindingName(), u"caret")) return false;
  const int32_t tag = int32_t(uint32_t(animation.GetTag()) + 1);
  animation.SetTag(tag);
  return tag % 3 != 0;
}

}  // namespace

TvgAniThread::TvgAniThread() {
  m_startMs = platform::MonotonicMs();
  StartTimer();
}

TvgAniThread::~TvgAniThread() {
  if (m_timerId) m_service->KillTimer(m_timerId);
  Detach();
}

void TvgAniThread::StartTimer() {
  if (m_timerId) return;
  platform::TimerService* service = platform::TimerService::Current();
  if (!service) return;
  if (service == m_service) {
    Resume();
    return;
  }
  m_service = service;
  m_startMs = service->NowMs();
  m_lastTime = 0;
  m_timerId = service->SetTimer(kInterval, [this](platform::TimerId) { Tick(); });
}

// A clock with nothing to run stops waking its thread until an animation joins.
void TvgAniThread::Pause() {
  if (!m_timerId || !m_running.empty()) return;
  m_service->KillTimer(std::exchange(m_timerId, 0));
}

// Ticks again on the 33 ms beat it started on, from the beat it would have
// passed last, so that an animation steps as it would on a clock never paused.
void TvgAniThread::Resume() {
  const int64_t sinceStart = m_service->NowMs() - m_startMs;
  const int64_t lastBeat = sinceStart - sinceStart % kInterval;
  m_lastTime = double(lastBeat) / 1000.0;
  const auto toNextBeat = uint32_t(lastBeat + kInterval - sinceStart);
  m_timerId = m_service->SetTimer(toNextBeat, [this](platform::TimerId first) {
    m_service->KillTimer(first);
    m_timerId = m_service->SetTimer(kInterval, [this](platform::TimerId) { Tick(); });
    Tick();
  });
}

void TvgAniThread::Add(TvgAnimation* animation) {
  if (!animation || animation->m_inClock) return;
  m_running.push_back(animation);
  animation->m_inClock = true;
  // A clock made while no event loop ran starts ticking with the first loop.
  StartTimer();
}

void TvgAniThread::Remove(TvgAnimation* animation) {
  if (!animation || !animation->m_inClock) return;
  m_running.erase(std::remove(m_running.begin(), m_running.end(), animation), m_running.end());
  animation->m_inClock = false;
}

void TvgAniThread::Detach() {
  for (TvgAnimation* animation : m_running) animation->m_inClock = false;
  m_running.clear();
}

double TvgAniThread::Now() const { return double(m_service->NowMs() - m_startMs) / 1000.0; }

void TvgAniThread::Tick() {
  if (!m_service) return;
  const double now = Now();
  if (now <= m_lastTime) return;
  m_delta = now - m_lastTime;
  m_lastTime = now;

  ++m_tickDepth;
  // Handlers may start, stop or free animations: walk a snapshot, newest
  // first, skipping what left the list or died meanwhile. Animations that
  // join during the walk wait for the next tick.
  std::vector<TWeakRef<TvgAnimation>> snapshot;
  snapshot.reserve(m_running.size());
  for (auto it = m_running.rbegin(); it != m_running.rend(); ++it) snapshot.emplace_back(*it);
  for (const TWeakRef<TvgAnimation>& entry : snapshot) {
    if (m_freeAfterTick) break;
    TvgAnimation* animation = entry.Get();
    if (!animation || !animation->m_inClock || !animation->GetRunning() || SkipsThisTick(*animation)) continue;
    animation->ProcessTick(m_lastTime, m_delta);
  }
  --m_tickDepth;
  if (m_tickDepth > 0) return;
  if (m_freeAfterTick) delete this;
  else Pause();
}

TvgAniThread* GetAniThread() { return g_aniThread; }

TvgAniThread& EnsureAniThread() {
  if (!g_aniThread) g_aniThread = new TvgAniThread();
  return *g_aniThread;
}

void FreeAniThread() {
  TvgAniThread* clock = std::exchange(g_aniThread, nullptr);
  if (!clock) return;
  if (clock->m_tickDepth > 0) {
    // Freed by a handler inside its own tick: the walk stops here and the
    // clock goes once the outermost tick returns.
    clock->Detach();
    clock->m_freeAfterTick = true;
    return;
  }
  delete clock;
}

}  // namespace scene
