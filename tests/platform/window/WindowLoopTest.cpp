/*
 * Tests the headless window system's loop. It checks scoped installation as the current window
 * system, timer service and clipboard, and posted messages keyed by window id and dropped for dead
 * windows. It checks deferred deletion that waits for running handlers and drops queued events,
 * and timers on a 64-bit virtual millisecond clock, including timers that stop or start timers. It
 * also checks Run ending on Terminate or when idle, and paints that are coalesced once per turn,
 * clipped, and collapsed to a union. OwnedWindow makes the listener own its window, so destroying
 * the listener destroys the window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "RecordingListener.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

using namespace platform;

namespace {

// A listener that owns its window, as a form owns its native window.
struct OwnedWindow : RecordingListener {
  // window is a member, so it is destroyed before the RecordingListener base and never outlives
  // the listener it reports to.
  explicit OwnedWindow(WindowSystem& system, IntRect bounds = IntRect::OfSize(0, 0, 100, 80)) {
    WindowOptions options;
    options.bounds = bounds;
    window = system.CreateWindow(options, *this);
  }
  std::unique_ptr<Window> window;
};

}  // namespace

// Code that needs the window system (popups, deferred frees, the clipboard)
// finds the one installed, and nothing once its scope has ended.
TEST(WindowLoop, AnInstalledWindowSystemIsCurrentUntilItsScopeEnds) {
  HeadlessWindowSystem outer, inner;
  // With nothing installed, Current is null. Scopes nest like a stack, and leaving the inner scope
  // brings back the outer system.
  EXPECT_EQ(WindowSystem::Current(), nullptr);
  EXPECT_EQ(Clipboard::Current(), nullptr);
  {
    const ScopedWindowSystem installOuter(outer);
    {
      const ScopedWindowSystem installInner(inner);
      EXPECT_EQ(WindowSystem::Current(), &inner);
      EXPECT_EQ(TimerService::Current(), &inner);
      EXPECT_EQ(Clipboard::Current(), &inner.GetClipboard());
    }
    EXPECT_EQ(WindowSystem::Current(), &outer);
    EXPECT_EQ(TimerService::Current(), &outer);
  }
  EXPECT_EQ(WindowSystem::Current(), nullptr);
  EXPECT_EQ(TimerService::Current(), nullptr);
  // Installed as a timer service alone, a window system would not be found as one.
  static_assert(!std::is_constructible_v<ScopedTimerService, HeadlessWindowSystem&>);
}

TEST(WindowLoop, PostedMessagesAreKeyedByWindowAndDroppedForDeadWindows) {
  HeadlessWindowSystem system;
  OwnedWindow first(system);
  auto second = std::make_unique<OwnedWindow>(system);
  const WindowId secondId = second->window->Id();
  system.Post(first.window->Id(), 1147, 1);
  system.Post(secondId, 1147, 2);
  system.Post(first.window->Id(), 1147, 3);
  system.Post(first.window->Id(), 7, 4);
  second.reset();
  system.Post(secondId, 1147, 5);  // after its death: the id finds nobody

  // The two 1147 messages for the first window are removed and counted, leaving message 7. Both
  // messages for the second window reach nobody.
  EXPECT_EQ(system.RemovePosted(first.window->Id(), 1147), 2);
  system.ProcessMessages();
  EXPECT_EQ(first.Take(), std::vector<std::string>({ "posted 7 4" }));
  EXPECT_EQ(system.FindWindow(secondId), nullptr);
}

TEST(WindowLoop, DeferredDeletionWaitsForEveryHandlerOnTheStack) {
  HeadlessWindowSystem system;
  auto doomed = std::make_unique<OwnedWindow>(system);
  OwnedWindow* raw = doomed.get();
  const WindowId id = raw->window->Id();
  bool aliveAfterNestedLoop = false;
  raw->window->Show();
  // On the press, the handler schedules its own window's deletion, posts to it and runs a nested
  // loop. The window must survive and hear the post, and it is freed only after the outer press
  // handling returns.
  raw->onEvent = [&](const std::string& event) {
    if (!event.starts_with("down")) return;
    system.DeleteLater(std::move(doomed));
    system.Post(id, 1, 0);
    system.ProcessMessages();  // a long operation lets events through
    aliveAfterNestedLoop = system.FindWindow(id) != nullptr &&
                           std::find(raw->events.begin(), raw->events.end(), "posted 1 0") != raw->events.end();
  };
  system.PressMouse(mbLeft, { 10, 10 });
  EXPECT_TRUE(aliveAfterNestedLoop);
  EXPECT_EQ(system.FindWindow(id), nullptr);
}

TEST(WindowLoop, EventsQueuedForAWindowDeletedByAnEarlierHandlerAreDropped) {
  HeadlessWindowSystem system;
  auto doomed = std::make_unique<OwnedWindow>(system);
  const WindowId id = doomed->window->Id();
  int heard = 0;
  // The first message schedules the deletion, so the second is dropped and heard stays 1. The move
  // also leaves doomed null.
  doomed->onEvent = [&](const std::string&) {
    ++heard;
    system.DeleteLater(std::move(doomed));
  };
  system.Post(id, 1, 0);
  system.Post(id, 2, 0);  // would reach freed memory under ASan
  system.ProcessMessages();
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(heard, 1);
}

TEST(WindowLoop, TimersFireAtTheirDueTimesOnTheVirtualClock) {
  HeadlessWindowSystem system(1000);
  std::vector<int64_t> ticks;
  // A 33 ms timer started at 1000 fires at 1033, 1066 and 1099; the next, 1132, is past 1100.
  const TimerId id = system.SetTimer(33, [&](TimerId) { ticks.push_back(system.NowMs()); });
  ASSERT_NE(id, 0u);
  system.Advance(100);
  EXPECT_EQ(ticks, std::vector<int64_t>({ 1033, 1066, 1099 }));
  EXPECT_EQ(system.NowMs(), 1100);
  EXPECT_TRUE(system.KillTimer(id));
  // A second kill of the same id finds nothing and returns false.
  EXPECT_FALSE(system.KillTimer(id));
  system.Advance(100);
  EXPECT_EQ(ticks.size(), 3u);
  // A zero interval or an empty callback is refused with id 0.
  EXPECT_EQ(system.SetTimer(0, [](TimerId) {}), 0u);
  EXPECT_EQ(system.SetTimer(10, {}), 0u);
}

TEST(WindowLoop, TheClockKeepsCountingPastThirtyTwoBits) {
  // The start is 2^32 - 100, so the clock crosses 2^32 between the second and third tick and must
  // keep counting in 64 bits.
  const int64_t start = (int64_t(1) << 32) - 100;
  HeadlessWindowSystem system(start);
  std::vector<int64_t> ticks;
  system.SetTimer(60, [&](TimerId) { ticks.push_back(system.NowMs() - start); });
  system.Advance(200);
  EXPECT_EQ(ticks, std::vector<int64_t>({ 60, 120, 180 }));
}

TEST(WindowLoop, ATimerMayStopItselfAndStartAnother) {
  HeadlessWindowSystem system;
  std::vector<std::string> log;
  TimerId first = 0;
  // first is captured by reference so the callback reads the id assigned after SetTimer returns.
  // It fires at 10 and stops itself, and the new 5 ms timer fires at 15 and 20; 21 ms ends before
  // 25.
  first = system.SetTimer(10, [&](TimerId) {
    log.push_back("first " + std::to_string(system.NowMs()));
    system.KillTimer(first);
    system.SetTimer(5, [&](TimerId) { log.push_back("second " + std::to_string(system.NowMs())); });
  });
  system.Advance(21);
  EXPECT_EQ(log, std::vector<std::string>({ "first 10", "second 15", "second 20" }));
}

TEST(WindowLoop, RunEndsOnTerminateOrWhenNothingCanHappen) {
  HeadlessWindowSystem system;
  int ticks = 0;
  // Run moves the virtual clock from timer to timer, 50, 100 and 150. The third tick calls
  // Terminate(2), which sets the exit code and ends Run at 150.
  system.SetTimer(50, [&](TimerId) {
    if (++ticks == 3) system.Terminate(2);
  });
  system.Run();
  EXPECT_TRUE(system.Terminated());
  EXPECT_EQ(system.ExitCode(), 2);
  EXPECT_EQ(system.NowMs(), 150);

  HeadlessWindowSystem idle;
  idle.Run();  // no timers, no events: returns instead of waiting for ever
  EXPECT_FALSE(idle.Terminated());
}

TEST(WindowLoop, PaintsComeOncePerTurnWithTheInvalidRegionClippedToTheWindow) {
  HeadlessWindowSystem system;
  OwnedWindow owner(system);
  owner.window->Invalidate(IntRect::OfSize(0, 0, 10, 10));
  system.ProcessMessages();
  EXPECT_TRUE(owner.paints.empty()) << "hidden windows are not painted";

  // Showing invalidates the whole 100 x 80 client area, which comes as one paint.
  owner.window->Show();
  system.ProcessMessages();
  ASSERT_EQ(owner.paints.size(), 1u);
  EXPECT_EQ(owner.paints[0], std::vector<IntRect>({ IntRect::OfSize(0, 0, 100, 80) }));

  // These braces give left, top, right, bottom. {90,70,200,200} is clipped to {90,70,100,80},
  // {6,6,7,7} is dropped inside {5,5,8,8}, and the last rectangle lies outside the window. The
  // second ProcessMessages adds no paint.
  owner.window->Invalidate({ 90, 70, 200, 200 });
  owner.window->Invalidate({ 5, 5, 8, 8 });
  owner.window->Invalidate({ 6, 6, 7, 7 });          // inside the previous one
  owner.window->Invalidate({ 200, 200, 300, 300 });  // outside the window
  system.ProcessMessages();
  system.ProcessMessages();
  ASSERT_EQ(owner.paints.size(), 2u);
  EXPECT_EQ(owner.paints[1], std::vector<IntRect>({ { 90, 70, 100, 80 }, { 5, 5, 8, 8 } }));
}

TEST(WindowLoop, ManyInvalidRectanglesCollapseIntoTheirUnion) {
  HeadlessWindowSystem system;
  OwnedWindow owner(system, IntRect::OfSize(0, 0, 200, 200));
  owner.window->Show();
  system.ProcessMessages();
  // The last 2 x 2 rectangle starts at (128, 64), so the union ends at (130, 66). This many
  // rectangles arrive as that single union instead of 33.
  for (int i = 0; i < 33; ++i) owner.window->Invalidate(IntRect::OfSize(i * 4, i * 2, 2, 2));
  system.ProcessMessages();
  ASSERT_EQ(owner.paints.size(), 2u);
  EXPECT_EQ(owner.paints[1].size(), 1u);
  EXPECT_EQ(owner.paints[1][0], (IntRect { 0, 0, 130, 66 }));
}
