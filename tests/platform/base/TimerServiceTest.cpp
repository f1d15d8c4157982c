#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/TimerQueue.h"
#include "platform/fakes/FakeTimerService.h"

using namespace platform;

namespace {

// Records "name@time" for every tick.
struct TickLog {
  FakeTimerService& clock;
  std::vector<std::string> ticks;
  TimerCallback Recorder(std::string name) {
    return [this, name](TimerId) { ticks.push_back(name + "@" + std::to_string(clock.NowMs())); };
  }
};

}  // namespace

TEST(FakeTimerService, AdvanceFiresDueTicksInTimeOrder) {
  FakeTimerService clock;
  TickLog log { clock, {} };
  clock.SetTimer(50, log.Recorder("fast"));
  clock.SetTimer(120, log.Recorder("slow"));
  clock.SetTimer(100, log.Recorder("tie"));
  clock.Advance(49);
  EXPECT_TRUE(log.ticks.empty());
  clock.Advance(151);
  const std::vector<std::string> expected = { "fast@50",  "fast@100", "tie@100", "slow@120",
                                              "fast@150", "fast@200", "tie@200" };
  EXPECT_EQ(log.ticks, expected);
  EXPECT_EQ(clock.NowMs(), 200);
}

TEST(FakeTimerService, RefusesWhatCannotRun) {
  FakeTimerService clock;
  EXPECT_EQ(clock.SetTimer(0, [](TimerId) {}), 0u);
  EXPECT_EQ(clock.SetTimer(10, nullptr), 0u);
  EXPECT_FALSE(clock.KillTimer(0));
  EXPECT_FALSE(clock.KillTimer(12345));
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

TEST(FakeTimerService, CallbacksMayKillAndStartTimers) {
  FakeTimerService clock;
  int selfStopping = 0, started = 0, victim = 0;
  TimerId self = 0, other = 0;
  self = clock.SetTimer(10, [&](TimerId id) {
    EXPECT_EQ(id, self);
    if (++selfStopping == 2) clock.KillTimer(id);
  });
  other = clock.SetTimer(30, [&](TimerId) { ++victim; });
  clock.SetTimer(25, [&](TimerId id) {
    clock.KillTimer(other);  // kills a timer due later
    clock.KillTimer(id);
    clock.SetTimer(5, [&](TimerId) { ++started; });
  });
  clock.Advance(40);
  EXPECT_EQ(selfStopping, 2);
  EXPECT_EQ(victim, 0);
  EXPECT_EQ(started, 3);  // at 30, 35 and 40
  EXPECT_EQ(clock.ActiveTimers(), 1u);
}

TEST(TimerQueue, LateLoopsDropMissedTicks) {
  TimerQueue queue;
  int ticks = 0;
  queue.Add(
      100, [&](TimerId) { ++ticks; }, 0);
  EXPECT_EQ(queue.NextDue(), 100);
  EXPECT_FALSE(queue.FireOne(99));
  EXPECT_TRUE(queue.FireOne(450));  // three intervals late: one tick
  EXPECT_FALSE(queue.FireOne(450));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(queue.NextDue(), 550);
}

// A lenient timer rides on the wakes of others from its early time on, never
// wakes the loop before it is due, and fires once per turn even when the turn
// comes after its early time.
TEST(TimerQueue, ALenientTimerFiresOnAnotherTimersWakeFromItsEarlyTime) {
  TimerQueue queue;
  int fired = 0;
  queue.AddLenient(
      100, 50, [&](TimerId) { ++fired; }, 0);
  EXPECT_EQ(queue.NextDue(), 100);  // the wait still ends at its due time
  EXPECT_FALSE(queue.FireOne(49));
  EXPECT_TRUE(queue.FireOne(60));  // a wake for something else, past its early time
  EXPECT_FALSE(queue.FireOne(60));
  EXPECT_EQ(queue.NextDue(), 160);
  EXPECT_FALSE(queue.FireOne(109));
  EXPECT_TRUE(queue.FireOne(185));  // a late turn, past its early time: once
  EXPECT_FALSE(queue.FireOne(185));
  EXPECT_EQ(queue.NextDue(), 285);
  EXPECT_EQ(fired, 2);
}

TEST(TimerQueue, ALenientTimerAndAStrictOneShareTheWakes) {
  // A caret's 99 ms step and a 100 ms check that may come 50 ms early: after
  // the first, the check always rides on the step, so the loop wakes once a step.
  TimerQueue queue;
  std::vector<std::string> log;
  queue.Add(
      99, [&](TimerId) { log.push_back("step"); }, 0);
  queue.AddLenient(
      100, 50, [&](TimerId) { log.push_back("check"); }, 0);
  std::vector<int64_t> wakes;
  for (int turn = 0; turn < 10; ++turn) {
    const int64_t now = *queue.NextDue();
    wakes.push_back(now);
    while (queue.FireOne(now)) {
    }
  }
  EXPECT_EQ(wakes, std::vector<int64_t>({ 99, 198, 297, 396, 495, 594, 693, 792, 891, 990 }));
  EXPECT_EQ(std::count(log.begin(), log.end(), "check"), 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "step"), 10);
}

TEST(TimerService, ScopedInstallation) {
  EXPECT_EQ(TimerService::Current(), nullptr);
  FakeTimerService outer, inner;
  {
    ScopedTimerService installOuter(outer);
    {
      ScopedTimerService installInner(inner);
      EXPECT_EQ(TimerService::Current(), &inner);
    }
    EXPECT_EQ(TimerService::Current(), &outer);
  }
  EXPECT_EQ(TimerService::Current(), nullptr);
  const int64_t before = MonotonicMs();
  EXPECT_GE(MonotonicMs(), before);
}
