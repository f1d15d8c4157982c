/*
 * Tests pointer and keyboard routing on one shown headless window: the hold a pressed button
 * keeps, explicit capture, cancelling on a real loss, the rule that only one window captures,
 * double-click detection, shift states, key and input method delivery, and the minimum size. The
 * fixture's window sits at (100, 100), so each client point is the screen point minus 100 on both
 * axes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RecordingListener.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

using namespace platform;

namespace {

using Lines = std::vector<std::string>;

// A shown window at (100, 100), 200 x 100, with the events of showing it already taken.
struct PointerFixture : ::testing::Test {
  PointerFixture() {
    WindowOptions options;
    options.bounds = IntRect::OfSize(100, 100, 200, 100);
    window = system.CreateWindow(options, listener);
    window->Show();
    system.ProcessMessages();
    listener.Take();
  }
  HeadlessWindowSystem system;
  RecordingListener listener;
  std::unique_ptr<Window> window;
};

}  // namespace

TEST_F(PointerFixture, LeavingWhileAButtonIsHeldKeepsThePointerUntilTheRelease) {
  system.MoveMouse({ 110, 110 });
  system.PressMouse(mbLeft, { 110, 110 });
  system.MoveMouse({ 400, 50 });  // outside: still ours, no leave
  system.ReleaseMouse(mbLeft, { 400, 50 });
  // The outside move and release report (400 - 100, 50 - 100) = 300,-50. The leave comes only
  // after the release, and a later outside move records nothing.
  EXPECT_EQ(listener.Take(),
            Lines({ "move 10,10", "down L 10,10 [Left]", "move 300,-50 [Left]", "up L 300,-50", "leave" }));
  system.MoveMouse({ 410, 60 });
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(PointerFixture, ACaptureHoldsThePointerWithoutAButtonUntilReleased) {
  system.MoveMouse({ 110, 110 });
  // A capture keeps reporting moves outside without a held button, as -50,-50. Releasing it queues
  // a leave that only arrives once the queue is run.
  ASSERT_TRUE(window->SetCapture(true));
  system.MoveMouse({ 50, 50 });
  EXPECT_EQ(listener.Take(), Lines({ "move 10,10", "move -50,-50" }));
  window->SetCapture(false);
  system.ProcessMessages();
  EXPECT_EQ(listener.Take(), Lines({ "leave" }));
}

TEST_F(PointerFixture, ReleasingTheCaptureWhileAButtonIsHeldKeepsThatRelease) {
  ASSERT_TRUE(window->SetCapture(true));
  system.PressMouse(mbLeft, { 110, 110 });
  window->SetCapture(false);
  system.ReleaseMouse(mbLeft, { 500, 500 });
  // The release at (500, 500) still arrives as 400,400 although the capture ended before it,
  // because the held button keeps the pointer. The leave follows it.
  EXPECT_EQ(listener.Take(), Lines({ "down L 10,10 [Left]", "up L 400,400", "leave" }));
  EXPECT_FALSE(window->HoldsPointer());
}

TEST_F(PointerFixture, ARealLossCancelsAndTheLateReleaseReachesNobody) {
  struct Case {
    const char* name;
    std::function<void(PointerFixture&)> lose;
    Lines expected;
  };
  // Each case holds a button over the shown window, then loses the pointer for real. Capture lost
  // and leave come before the release, and the release then records nothing. Hiding also adds
  // hidden and focus out.
  const Case cases[] = {
    { "pointer taken", [](PointerFixture& f) { f.system.TakePointer(); }, { "capture lost", "leave" } },
    { "hidden", [](PointerFixture& f) { f.window->Hide(); }, { "capture lost", "leave", "hidden", "focus out" } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shows the window again if an earlier case left it hidden, so each case starts from a shown
    // window.
    if (!window->IsVisible()) window->Show();
    system.MoveMouse({ 150, 150 });
    system.PressMouse(mbLeft, { 150, 150 });
    listener.Take();
    c.lose(*this);
    system.ReleaseMouse(mbLeft, { 150, 150 });
    EXPECT_EQ(listener.Take(), c.expected);
    EXPECT_FALSE(window->HoldsPointer());
    // A move to (0, 0), outside the window, and a Take clear what is left before the next case.
    system.MoveMouse({ 0, 0 });
    listener.Take();
  }
}

TEST_F(PointerFixture, LosingTheFocusToAnotherWindowCancelsTheCapture) {
  RecordingListener otherListener;
  WindowOptions options;
  options.bounds = IntRect::OfSize(600, 600, 50, 50);
  auto other = system.CreateWindow(options, otherListener);
  window->SetFocus();
  ASSERT_TRUE(window->SetCapture(true));
  system.ProcessMessages();
  listener.Take();
  // Showing the other window takes the focus, which cancels the capture; capture lost is recorded
  // before focus out.
  other->Show();  // takes the focus
  system.ProcessMessages();
  EXPECT_EQ(listener.Take(), Lines({ "capture lost", "focus out" }));
  EXPECT_FALSE(window->HasCapture());
}

TEST_F(PointerFixture, OnlyOneWindowCanCaptureThePointer) {
  RecordingListener otherListener;
  auto other = system.CreateWindow({}, otherListener);
  other->Show();
  ASSERT_TRUE(window->SetCapture(true));
  EXPECT_FALSE(other->SetCapture(true));
}

TEST_F(PointerFixture, DoubleClicksNeedTheSameButtonCloseInTimeAndPlace) {
  struct Case {
    const char* name;
    TMouseButton second;
    int64_t delayMs;
    IntPoint secondAt;
    bool isDouble;
  };
  // The limits are the same button, at most 500 ms apart, and at most 2 pixels off on each axis,
  // so (152, 148) still counts. 501 ms, 3 pixels, or the right button gives a plain press.
  const Case cases[] = {
    { "quick, same place", mbLeft, 200, { 150, 150 }, true }, { "at the limit", mbLeft, 500, { 152, 148 }, true },
    { "too late", mbLeft, 501, { 150, 150 }, false },         { "too far", mbLeft, 100, { 153, 150 }, false },
    { "other button", mbRight, 100, { 150, 150 }, false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Advancing 10 seconds first keeps this click from pairing with the previous case's clicks.
    system.Advance(10000);
    system.PressMouse(mbLeft, { 150, 150 });
    system.ReleaseMouse(mbLeft, { 150, 150 });
    system.Advance(c.delayMs);
    listener.Take();
    system.PressMouse(c.second, c.secondAt);
    const std::string down = listener.Take().at(0);
    EXPECT_EQ(down.find("Double") != std::string::npos, c.isDouble) << down;
    system.ReleaseMouse(c.second, c.secondAt);
  }
}

TEST_F(PointerFixture, TheThirdQuickPressStartsAFreshClick) {
  for (int i = 0; i < 3; ++i) {
    system.PressMouse(mbLeft, { 150, 150 });
    system.ReleaseMouse(mbLeft, { 150, 150 });
  }
  const Lines events = listener.Take();
  // Down and up lines alternate, so indexes 0, 2 and 4 are the three presses. The third is plain
  // because a double click does not pair again.
  EXPECT_EQ(events[0], "down L 50,50 [Left]");
  EXPECT_EQ(events[2], "down L 50,50 [Left Double]");
  EXPECT_EQ(events[4], "down L 50,50 [Left]");
}

TEST_F(PointerFixture, ShiftStatesCarryModifiersAndTheButtonsStillHeld) {
  // Modifiers are listed in Shift, Alt, Ctrl order, then the buttons still held. An up line leaves
  // out its own button, and the wheel reports the screen point 151,150 rather than a client point.
  system.PressMouse(mbLeft, { 150, 150 }, { ssCtrl });
  system.PressMouse(mbRight, { 150, 150 });
  system.MoveMouse({ 151, 150 }, { ssShift });
  system.ReleaseMouse(mbLeft, { 151, 150 });
  system.TurnWheel(-120, { 151, 150 }, { ssAlt });
  system.ReleaseMouse(mbRight, { 151, 150 });
  EXPECT_EQ(listener.Take(),
            Lines({ "down L 50,50 [Ctrl Left]", "down R 50,50 [Left Right]", "move 51,50 [Shift Left Right]",
                    "up L 51,50 [Right]", "wheel -120 151,150 [Alt Right]", "up R 51,50" }));
}

TEST_F(PointerFixture, KeysGoToTheFocusedWindowWithTheirCharacters) {
  window->SetFocus();
  system.ProcessMessages();
  listener.Take();
  // 'a' is 97 and Ctrl+A gives character 1 with Ctrl. The input method line gives the committed
  // length, 2 UTF-16 units.
  system.PressKey(vk::LetterA, {}, u"a");
  system.PressKey(vk::LetterA, { ssCtrl }, u"\x01");
  system.ReleaseKey(vk::LetterA, { ssCtrl });
  system.CommitIme(u"\u65e5\u672c");
  EXPECT_EQ(listener.Take(),
            Lines({ "key down 65", "char 97", "key down 65 [Ctrl]", "char 1 [Ctrl]", "key up 65 [Ctrl]", "ime 2" }));
}

TEST_F(PointerFixture, WindowsAreNeverSizedBelowTheirMinimum) {
  // Negative or zero sizes become 1 x 1. SetMinSize grows the current bounds at once, and a later
  // 10-wide request is raised to 60 while the height of 400 is kept.
  window->SetBounds(IntRect::OfSize(100, 100, -40, 0));
  EXPECT_EQ(window->Bounds(), IntRect::OfSize(100, 100, 1, 1));
  window->SetMinSize(60, 30);
  EXPECT_EQ(window->Bounds(), IntRect::OfSize(100, 100, 60, 30));
  window->SetBounds(IntRect::OfSize(0, 0, 10, 400));
  EXPECT_EQ(window->Bounds(), IntRect::OfSize(0, 0, 60, 400));
}
