/*
 * Checks when a TvgTimer runs and ticks, with time driven by hand through a fake timer service
 * that the fixture installs for each test. A timer ticks only once it has a nonzero interval and a
 * handler, and while it is neither loading nor designing. Each tick reaches the handler bound to a
 * TickReceiver, whose counter the tests read after advancing the clock. Re-enabling restarts a
 * full interval, and replacing a handler drops the old bound object. Destroying a timer, directly
 * or through its owner, leaves no active timer in the service, and without an installed service
 * nothing starts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/fakes/FakeTimerService.h"
#include "scene/core/TvgTimer.h"

using namespace scene;
using platform::FakeTimerService;
using platform::ScopedTimerService;

namespace {

// Receives ticks and counts them.
class TickReceiver : public TObject {
 public:
  int ticks { 0 };
  void OnTick(TObject*) { ++ticks; }
  // The handler binds OnTick to this object, so the receiver has to outlive every timer that holds
  // it.
  TNotifyEvent Handler() { return TNotifyEvent::Bind<&TickReceiver::OnTick>(this); }
};

struct TimerFixture : testing::Test {
  FakeTimerService clock;
  // Members are built in declaration order, so the clock exists before install takes it and is
  // destroyed only after install.
  ScopedTimerService install { clock };
  TickReceiver receiver;
};

}  // namespace

TEST_F(TimerFixture, TicksOnlyWithAnIntervalAndAHandler) {
  TvgTimer timer(nullptr);
  // With a zero interval no tick comes, even after 5000 ms of fake time.
  timer.SetInterval(0);
  timer.SetOnTimer(receiver.Handler());
  clock.Advance(5000);
  EXPECT_EQ(receiver.ticks, 0);
  timer.SetInterval(50);
  // At 50 ms, 120 ms hold two whole intervals (at 50 and 100), so exactly two ticks.
  clock.Advance(120);
  EXPECT_EQ(receiver.ticks, 2);

  TvgTimer silent(nullptr);
  EXPECT_FALSE(silent.IsRunning());  // enabled, but no handler yet
  silent.SetOnTimer(receiver.Handler());
  EXPECT_TRUE(silent.IsRunning());
}

TEST_F(TimerFixture, EachChangeRestartsAFullInterval) {
  TvgTimer timer(nullptr);
  timer.SetInterval(100);
  timer.SetOnTimer(receiver.Handler());
  clock.Advance(60);
  // 60 of the first 100 ms have passed; if that part were kept, re-enabling would tick after 40
  // ms, but the checks below expect nothing at 99 ms and one tick at 100.
  timer.SetEnabled(false);
  clock.Advance(500);
  EXPECT_EQ(receiver.ticks, 0);  // disabling stops the ticks at once
  timer.SetEnabled(true);
  clock.Advance(99);
  EXPECT_EQ(receiver.ticks, 0);
  clock.Advance(1);
  EXPECT_EQ(receiver.ticks, 1);
}

TEST_F(TimerFixture, LoadingTimersStartWhenLoaded) {
  TvgTimer timer(nullptr);
  timer.SetLoading(true);
  timer.SetInterval(10);
  timer.SetOnTimer(receiver.Handler());
  // While loading, the handler and interval are set but no tick comes in 100 ms; Loaded then
  // starts a fresh 10 ms interval.
  clock.Advance(100);
  EXPECT_EQ(receiver.ticks, 0);
  timer.Loaded();
  clock.Advance(10);
  EXPECT_EQ(receiver.ticks, 1);

  TvgTimer designed(nullptr);
  // A designing timer stays stopped even after it is given a handler.
  designed.SetDesigning(true);
  designed.SetOnTimer(receiver.Handler());
  EXPECT_FALSE(designed.IsRunning());
}

TEST_F(TimerFixture, SameMethodOnAnotherObjectIsAnotherHandler) {
  auto first = std::make_unique<TickReceiver>();
  TickReceiver second;
  TvgTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer(first->Handler());
  // Both handlers bind the same method; if they compared equal, the first binding could stay and
  // the next tick would reach the freed object.
  timer.SetOnTimer(second.Handler());
  first.reset();  // ticks must not reach the freed object
  clock.Advance(10);
  EXPECT_EQ(second.ticks, 1);
}

TEST_F(TimerFixture, DestroyingARunningTimerStopsIt) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* timer = new TvgTimer(owner.get());
  timer->SetInterval(10);
  timer->SetOnTimer(receiver.Handler());
  auto* standalone = new TvgTimer(nullptr);
  standalone->SetOnTimer(receiver.Handler());
  // The standalone timer has no interval set, yet it is active, so it runs at its default
  // interval.
  EXPECT_EQ(clock.ActiveTimers(), 2u);
  // Deleting the owner also destroys the timer it owns.
  owner.reset();
  delete standalone;
  EXPECT_EQ(clock.ActiveTimers(), 0u);
  clock.Advance(100);
  EXPECT_EQ(receiver.ticks, 0);
}

// This test has no fixture, so no timer service is installed and the timer cannot start.
TEST(TvgTimerWithoutService, StartsNothing) {
  TickReceiver receiver;
  TvgTimer timer(nullptr);
  timer.SetOnTimer(receiver.Handler());
  EXPECT_FALSE(timer.IsRunning());
}
