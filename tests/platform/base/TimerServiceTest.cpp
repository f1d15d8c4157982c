#include <gtest/gtest.h>

#include <string>
#include <vector>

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
