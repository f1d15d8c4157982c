#include "scene/animation/TvgAniThread.h"

#include <algorithm>
#include <utility>

#include "platform/base/UnicodeText.h"
#include "scene/animation/TvgAnimation.h"
#include "scene/core/TWeakRef.h"

namespace scene {

namespace {

TvgAniThread* g_aniThread = nullptr;

bool IsCaret(const TvgAnimation& animation) { return platform::SameText(animation.GetBindingName(), u"caret"); }

int32_t NextCaretTag(int32_t tag) { return int32_t(uint32_t(tag) + 1); }

// The text caret blinks at a third of the clock's rate.
bool SkipsThisTick(TvgAnimation& animation) {
  if (!IsCaret(animation)) return false;
  const int32_t tag = NextCaretTag(animation.GetTag());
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

void TvgAniThread::Settle() {
  if (m_running.empty()) Pause();
  else if (const int64_t ticks = TicksToNextStep(); ticks > 1) Sleep(ticks);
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
  m_timerId = m_service->SetTimer(toNextBeat, [this](platform::TimerId first) { BeatFrom(first); });
}

void TvgAniThread::BeatFrom(platform::TimerId first) {
  m_service->KillTimer(first);
  m_timerId = m_service->SetTimer(kInterval, [this](platform::TimerId) { Tick(); });
  Tick();
}

int64_t TvgAniThread::TicksToNextStep() const {
  int64_t nearest = 0;
  for (const TvgAnimation* animation : m_running) {
    if (!IsCaret(*animation) || !animation->GetRunning()) return 1;
    int64_t ticks = 1;
    for (int32_t tag = NextCaretTag(animation->GetTag()); tag % 3 != 0; tag = NextCaretTag(tag)) ++ticks;
    nearest = nearest ? std::min(nearest, ticks) : ticks;
  }
  return std::max<int64_t>(nearest, 1);
}

// Wakes on the beat of the next step, which then steps with one tick's delta
// as it would on a clock that never slept.
void TvgAniThread::Sleep(int64_t ticks) {
  m_service->KillTimer(m_timerId);
  m_asleep = true;
  m_sleptFromBeat = CurrentBeat();
  m_wakeBeat = m_sleptFromBeat + ticks;
  const int64_t wakeMs = m_startMs + m_wakeBeat * kInterval;
  const auto delay = uint32_t(std::max<int64_t>(wakeMs - m_service->NowMs(), 1));
  m_timerId = m_service->SetTimer(delay, [this](platform::TimerId wake) {
    m_asleep = false;
    CountSkippedTicks(m_wakeBeat - 1 - m_sleptFromBeat);
    m_lastTime = double((m_wakeBeat - 1) * kInterval) / 1000.0;
    BeatFrom(wake);
  });
}

void TvgAniThread::WakeEarly() {
  m_service->KillTimer(std::exchange(m_timerId, 0));
  m_asleep = false;
  CountSkippedTicks(std::min(CurrentBeat(), m_wakeBeat - 1) - m_sleptFromBeat);
  Resume();
}

void TvgAniThread::CountSkippedTicks(int64_t ticks) {
  for (TvgAnimation* animation : m_running) {
    if (!IsCaret(*animation) || !animation->GetRunning()) continue;
    int32_t tag = animation->GetTag();
    for (int64_t i = 0; i < ticks; ++i) tag = NextCaretTag(tag);
    animation->SetTag(tag);
  }
}

int64_t TvgAniThread::CurrentBeat() const { return (m_service->NowMs() - m_startMs) / kInterval; }

void TvgAniThread::Add(TvgAnimation* animation) {
  if (!animation || animation->m_inClock) return;
  // Woken before the newcomer joins: the ticks slept through were not its own.
  if (m_asleep) WakeEarly();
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
  else Settle();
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
