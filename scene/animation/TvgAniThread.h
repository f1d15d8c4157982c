#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/TimerService.h"

namespace scene {

class TvgAnimation;

// The one clock that drives every running animation: a 33 ms timer on the
// current timer service, stopped while no animation runs. Time is read from the service's 64-bit monotonic
// clock as seconds since the clock was made, so it never wraps. While only
// text carets run, which step on every third tick, the clock sleeps through
// the ticks that would change nothing and counts them on waking.
class TvgAniThread {
 public:
  static constexpr uint32_t kInterval = 33;

  TvgAniThread();
  TvgAniThread(const TvgAniThread&) = delete;
  TvgAniThread& operator=(const TvgAniThread&) = delete;
  ~TvgAniThread();

  // The running list, in the order animations joined it.
  void Add(TvgAnimation* animation);
  void Remove(TvgAnimation* animation);
  int Count() const { return int(m_running.size()); }

  // Seconds since the clock was made at the last tick that advanced, and the
  // step between the last two such ticks.
  double GetLastTime() const { return m_lastTime; }
  double GetDelta() const { return m_delta; }

  // One step of every running animation, newest first.
  void Tick();

 private:
  friend void FreeAniThread();
  void StartTimer();
  // After the outermost tick: pause, sleep or keep ticking.
  void Settle();
  void Pause();
  void Resume();
  // Replaces the one-off timer `first` by the 33 ms beat, and ticks.
  void BeatFrom(platform::TimerId first);
  // Ticks until the next one that steps an animation: 1 unless only carets run.
  int64_t TicksToNextStep() const;
  void Sleep(int64_t ticks);
  // An animation joined the sleeping clock: back on the beat at once.
  void WakeEarly();
  // Counts ticks slept through on every running caret, as if they had come.
  void CountSkippedTicks(int64_t ticks);
  int64_t CurrentBeat() const;
  // Leaves every animation out of the list; the clock stays until freed.
  void Detach();
  double Now() const;

  platform::TimerService* m_service { nullptr };
  platform::TimerId m_timerId { 0 };
  int64_t m_startMs { 0 };
  double m_lastTime { 0 };
  double m_delta { 0 };
  std::vector<TvgAnimation*> m_running;
  int m_tickDepth { 0 };  // ticks nested through wait loops
  bool m_asleep { false };
  int64_t m_sleptFromBeat { 0 };  // the beat of the last tick before sleeping
  int64_t m_wakeBeat { 0 };       // the beat of the next step
  bool m_freeAfterTick { false };
};

// The clock; nullptr until the first animation starts in a scene.
TvgAniThread* GetAniThread();
// The clock, made when there is none.
TvgAniThread& EnsureAniThread();
// The scene layer frees the clock with its last scene. Inside the clock's own
// tick the clock stops stepping at once and goes when the tick returns.
void FreeAniThread();

}  // namespace scene
