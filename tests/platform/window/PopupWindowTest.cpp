/*
 * Tests popups that belong to an owner window. A popup is hit first where it covers the owner, and
 * it hides when the owner hides or is destroyed. Its grab turns a press outside every popup into
 * one outside-press notice. A popup made with takesFocus false leaves the focus where it is.
 * PopupSetup shows only the owner and leaves each test to show the popup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RecordingListener.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

using namespace platform;

namespace {

// An owner window at (0, 0) 200 x 200 with a 50 x 40 popup at (100, 100).
struct PopupSetup {
  PopupSetup(bool popupTakesFocus = true) {
    WindowOptions options;
    options.bounds = IntRect::OfSize(0, 0, 200, 200);
    owner = system.CreateWindow(options, ownerEvents);
    owner->Show();
    options.bounds = IntRect::OfSize(100, 100, 50, 40);
    options.popup = true;
    options.owner = owner->Id();
    options.takesFocus = popupTakesFocus;
    popup = system.CreateWindow(options, popupEvents);
    system.ProcessMessages();
    ownerEvents.Take();
  }
  HeadlessWindowSystem system;
  RecordingListener ownerEvents;
  RecordingListener popupEvents;
  std::unique_ptr<Window> owner;
  std::unique_ptr<Window> popup;
};

}  // namespace

TEST(PopupWindow, StaysAboveItsOwnerAndHidesWithIt) {
  PopupSetup s;
  s.popup->Show();
  // (110, 110) lies in both windows, and the popup takes it at client 10,10.
  s.system.PressMouse(mbLeft, { 110, 110 });
  s.system.ReleaseMouse(mbLeft, { 110, 110 });
  EXPECT_EQ(s.popupEvents.Take().back(), "up L 10,10");

  s.owner->Hide();
  s.system.ProcessMessages();
  EXPECT_FALSE(s.popup->IsVisible());
  const std::vector<std::string> events = s.popupEvents.Take();
  EXPECT_NE(std::find(events.begin(), events.end(), "hidden"), events.end());
  s.owner->Show();
  s.popup->Show();
  // Destroying the owner hides the popup that outlives it.
  s.owner.reset();
  EXPECT_FALSE(s.popup->IsVisible());
}

TEST(PopupWindow, TheGrabTurnsPressesOutsideEveryPopupIntoOneNotice) {
  PopupSetup s;
  s.popup->Show();
  s.popup->SetPopupGrab(true);
  s.system.ProcessMessages();
  s.popupEvents.Take();
  // On the owner, and outside every window: neither window gets the press.
  for (IntPoint outside : { IntPoint { 20, 20 }, IntPoint { 500, 500 } }) {
    s.system.PressMouse(mbLeft, outside);
    s.system.ReleaseMouse(mbLeft, outside);
    // Each press and release pair outside yields exactly that one line, with no up.
    EXPECT_EQ(s.popupEvents.Take(), std::vector<std::string> { "outside press" });
    for (const std::string& event : s.ownerEvents.Take()) EXPECT_EQ(event.find("down"), std::string::npos) << event;
  }
  // On the popup the press goes through.
  s.system.PressMouse(mbLeft, { 120, 120 });
  EXPECT_EQ(s.popupEvents.Take().back(), "down L 20,20 [Left]");
  s.system.ReleaseMouse(mbLeft, { 120, 120 });
  // Hiding ends the grab: the owner hears its presses again.
  s.popup->Hide();
  EXPECT_FALSE(s.popup->HasPopupGrab());
  s.system.PressMouse(mbLeft, { 20, 20 });
  EXPECT_EQ(s.ownerEvents.Take().back(), "down L 20,20 [Left]");
}

TEST(PopupWindow, ATooltipNeverTakesTheFocus) {
  PopupSetup s(false);
  s.owner->SetFocus();
  s.popup->Show();
  EXPECT_TRUE(s.owner->IsFocused());
  EXPECT_EQ(s.system.FocusedWindow(), s.owner.get());
}
