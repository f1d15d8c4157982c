/*
 * Checks that a child window, created with its parent's id, is placed relative to that parent on
 * the headless window system, and that presses over its area reach it only while the parent is
 * shown. ChildSetup shows both windows and runs the message queue, then empties both listeners, so
 * each test starts with nothing recorded.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RecordingListener.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

using namespace platform;

namespace {

// A parent at (100, 100) 200 x 200 with a 50 x 40 child at (20, 30) in it.
struct ChildSetup {
  ChildSetup() {
    WindowOptions options;
    options.bounds = IntRect::OfSize(100, 100, 200, 200);
    parent = system.CreateWindow(options, parentEvents);
    options.bounds = IntRect::OfSize(20, 30, 50, 40);
    options.parent = parent->Id();
    child = system.CreateWindow(options, childEvents);
    child->Show();
    parent->Show();
    // The queue is run before the two Take calls so that the events of showing are already
    // recorded and get discarded with them.
    system.ProcessMessages();
    parentEvents.Take();
    childEvents.Take();
  }
  HeadlessWindowSystem system;
  RecordingListener parentEvents;
  RecordingListener childEvents;
  std::unique_ptr<Window> parent;
  std::unique_ptr<Window> child;
};

}  // namespace

TEST(ChildWindow, LiesInItsParentAndMovesWithIt) {
  ChildSetup s;
  EXPECT_EQ(s.child->Parent(), s.parent->Id());
  // The child's client origin is the parent's left 100 plus 20 and the parent's top 100 plus 30.
  EXPECT_EQ(s.child->ClientToScreen({ 0, 0 }), (IntPoint { 120, 130 }));
  s.parent->SetBounds(IntRect::OfSize(300, 50, 200, 200));
  // After the parent moves to (300, 50), the point is 300 + 20 + 5 = 325 and 50 + 30 + 5 = 85,
  // while the child's own Bounds stay relative to the parent.
  EXPECT_EQ(s.child->ClientToScreen({ 5, 5 }), (IntPoint { 325, 85 }));
  EXPECT_EQ(s.child->ScreenToClient({ 325, 85 }), (IntPoint { 5, 5 }));
  EXPECT_EQ(s.child->Bounds(), IntRect::OfSize(20, 30, 50, 40));
}

TEST(ChildWindow, TakesThePointerOverItsAreaWhileItsParentShows) {
  ChildSetup s;  // the child was shown first, yet it stays above its parent
  s.system.PressMouse(mbLeft, { 125, 135 });
  s.system.ReleaseMouse(mbLeft, { 125, 135 });
  // (125, 135) minus the child's screen origin (120, 130) gives client point 5,5.
  EXPECT_EQ(s.childEvents.Take().back(), "up L 5,5");
  s.system.PressMouse(mbLeft, { 110, 110 });
  s.system.ReleaseMouse(mbLeft, { 110, 110 });
  // (110, 110) lies in the parent but left of and above the child, which starts at (120, 130).
  EXPECT_EQ(s.parentEvents.Take().back(), "up L 10,10");
  s.parent->Hide();
  s.childEvents.Take();
  s.system.PressMouse(mbLeft, { 125, 135 });
  // Once the parent is hidden, a press over the child's old area records nothing for it.
  EXPECT_TRUE(s.childEvents.Take().empty());
}
