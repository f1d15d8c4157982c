/*
 * Tests for popups and message popups, run against a scene with one target button and one popup
 * that the form owns. Each test builds a fresh `PopupScene`, opens the popup with `SetIsOpen`,
 * `Popup` or `PopupModal`, and checks the separate popup window, or the popup's place on the root
 * in target-scene mode. `Later` schedules input or destruction from inside a modal loop.
 * `FindMessagePopup` and `FindButton` locate a message popup's buttons so that the test can click
 * them by screen position.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgMessagePopup.h"
#include "scene/controls/TvgPopup.h"
#include "scene/controls/TvgPopupForm.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A target button at (20, 20), 80 x 22, and a 100 x 50 popup on the root.
struct PopupScene : ControlScene {
  PopupScene() {
    Target = Add<TvgButton>(20, 20, 80, 22, "Target");
    Popup = AddPopup<TvgPopup>(0, 0, 100, 50, u"Popup");
    Popup->SetPlacementTarget(Target);
  }
  // Owned by the form, as a window stream makes them: an open popup is not a
  // child of the root, so the root cannot free it.
  template <class T>
  T* AddPopup(float x, float y, float width, float height, const char16_t* name) {
    // The form is the owner and the root is the parent; the tests expect the parent to be the root
    // again after every close.
    auto* popup = new T(Form);
    popup->SetName(name);
    popup->SetBounds(x, y, width, height);
    Root->AddObject(popup);
    return popup;
  }
  platform::Window* PopupWindow() const {
    TvgPopupForm* form = Popup->GetForm();
    // Null whenever no popup form exists, which is the case while the popup is closed and while it
    // opens in target-scene mode.
    return form ? form->GetScene()->GetWindow() : nullptr;
  }
  // Runs `action` once from the loop, `ms` from now: a user acting while a modal loop runs.
  void Later(int64_t ms, std::function<void()> action) {
    // The id lives in a shared cell because it is only known once `SetTimer` returns, while the
    // callback needs it to kill itself.
    auto id = std::make_shared<platform::TimerId>();
    *id = System.SetTimer(uint32_t(ms), [this, id, action](platform::TimerId) {
      // The timer is killed before `action` runs, so it fires once even if the action throws or
      // starts another loop.
      System.KillTimer(*id);
      action();
    });
  }
  TvgButton* Target;
  TvgPopup* Popup;
};

// The screen point at the centre of an object of any scene window.
platform::IntPoint ScreenCentre(TvgVisualObject& object) {
  // Half the object's size, in its own coordinates, is mapped to root coordinates and then to the
  // screen. The fractions are truncated to whole pixels.
  const TvgPoint p = object.LocalToAbsolute({ object.GetWidth() / 2, object.GetHeight() / 2 });
  const TvgPoint screen = object.GetScene()->LocalToScreen(p);
  return { int(screen.X), int(screen.Y) };
}

// Depth-first in child order, recursing through non-buttons as well, and returning the first
// button whose text matches exactly. Returns null when none matches.
TvgButton* FindButton(TvgObject& object, std::u16string_view text) {
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    TvgObject* child = object.GetChild(i);
    auto* button = dynamic_cast<TvgButton*>(child);
    if (button && button->GetText() == text) return button;
    if (TvgButton* found = FindButton(*child, text)) return found;
  }
  return nullptr;
}

// Searches the components the owner holds, not the visual children, because a message popup is
// found through its owner. Returns the first match or null.
TvgMessagePopup* FindMessagePopup(TComponent& owner) {
  for (int i = 0; i < owner.GetComponentCount(); ++i)
    if (auto* popup = dynamic_cast<TvgMessagePopup*>(owner.GetComponent(i))) return popup;
  return nullptr;
}

struct PlacementCase {
  const char* name;
  TvgPlacement placement;
  platform::IntPoint window;  // New mode: the popup window's screen position
  TvgPoint position;          // Target mode: the popup's position on the root
};

TEST(Popup, EveryPlacementModePutsThePopupWhereItsTableSays) {
  // Offsets 3 and 5; the rectangle (200, 100)-(260, 140) serves Absolute; the pointer rests at (150, 120).
  const PlacementCase cases[] = {
    { "bottom", vgPlacementBottom, { 23, 47 }, { 23, 47 } },
    { "top", vgPlacementTop, { 23, -35 }, { 23, -35 } },
    { "left", vgPlacementLeft, { -83, 25 }, { -83, 25 } },
    { "right", vgPlacementRight, { 103, 25 }, { 103, 25 } },
    { "center", vgPlacementCenter, { 13, 11 }, { 13, 11 } },
    { "absolute", vgPlacementAbsolute, { 200, 100 }, { 7, 9 } },  // Target mode leaves it where it is
    { "mouse", vgPlacementMouse, { 153, 125 }, { 7, 9 } },
  };
  for (const PlacementCase& c : cases) {
    // A fresh scene for each case, so no placement, offset or target carries over.
    PopupScene s;
    // The screen reaches past the window on every side, so no place is moved onto it.
    s.System.SetScreenBounds(platform::IntRect::OfSize(-200, -200, 1400, 1000));
    s.Hover(150, 120);
    s.Popup->SetPlacement(c.placement);
    s.Popup->SetHorizontalOffset(3);
    s.Popup->SetVerticalOffset(5);
    if (c.placement == vgPlacementAbsolute) {
      // With no target, Absolute reads its place from the placement rectangle.
      s.Popup->SetPlacementTarget(nullptr);
      s.Popup->GetPlacementRectangle()->SetRect({ 200, 100, 260, 140 });
    }
    s.Popup->SetIsOpen(true);
    ASSERT_NE(s.PopupWindow(), nullptr) << c.name;
    EXPECT_TRUE(s.PopupWindow()->IsVisible()) << c.name;
    EXPECT_EQ(s.PopupWindow()->Bounds(), platform::IntRect::OfSize(c.window.x, c.window.y, 100, 50)) << c.name;
    // Closing must destroy the window and put the popup back under the root.
    s.Popup->SetIsOpen(false);
    EXPECT_EQ(s.PopupWindow(), nullptr) << c.name;
    EXPECT_EQ(s.Popup->GetParent(), s.Root) << c.name;

    // Second half: in target-scene mode the popup stays in the root instead of getting a window.
    // Absolute and Mouse leave the preset (7, 9) untouched.
    s.Popup->SetPlacementScene(vgPlacementSceneTarget);
    s.Popup->GetPosition()->SetPoint({ 7, 9 });
    s.Popup->SetIsOpen(true);
    EXPECT_EQ(s.PopupWindow(), nullptr) << c.name;
    EXPECT_TRUE(s.Popup->GetVisible()) << c.name;
    EXPECT_EQ(s.Popup->GetPosition()->GetPoint(), c.position) << c.name;
    EXPECT_EQ(s.Popup->GetParent(), s.Root) << c.name;
    s.Popup->SetIsOpen(false);
    EXPECT_FALSE(s.Popup->GetVisible()) << c.name;
  }
}

TEST(Popup, AWindowThatWouldPassAnEdgeOfTheScreenIsMovedOntoIt) {
  struct Case {
    const char* name;
    TvgPlacement placement;
    platform::IntRect screen;
    platform::IntPoint window;
  };
  // The target covers (20, 20)-(100, 42); the popup is 100 x 50.
  const Case cases[] = {
    { "top", vgPlacementTop, platform::IntRect::OfSize(0, 0, 400, 300), { 20, 0 } },
    { "left", vgPlacementLeft, platform::IntRect::OfSize(0, 0, 400, 300), { 0, 20 } },
    { "right", vgPlacementRight, platform::IntRect::OfSize(0, 0, 150, 300), { 50, 20 } },
    { "bottom", vgPlacementBottom, platform::IntRect::OfSize(0, 0, 400, 80), { 20, 30 } },
    { "top, on a screen that starts lower", vgPlacementTop, platform::IntRect::OfSize(10, 15, 400, 300), { 20, 15 } },
    { "larger than the screen", vgPlacementBottom, platform::IntRect::OfSize(0, 0, 60, 30), { 0, 0 } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupScene s;
    s.System.SetScreenBounds(c.screen);
    s.Popup->SetPlacement(c.placement);
    s.Popup->SetIsOpen(true);
    ASSERT_NE(s.PopupWindow(), nullptr);
    EXPECT_EQ(s.PopupWindow()->Bounds(), platform::IntRect::OfSize(c.window.x, c.window.y, 100, 50));
  }
}

TEST(Popup, OpeningTwiceOpensOnceAndPopupOnAnOpenPopupClosesIt) {
  PopupScene s;
  s.Popup->SetIsOpen(true);
  s.Popup->SetIsOpen(true);
  // The second `SetIsOpen(true)` must not open another window; `OpenPopupCount` counts every open
  // popup.
  EXPECT_EQ(OpenPopupCount(), 1);
  // `Popup()` toggles: it closes an open popup and opens a closed one.
  s.Popup->Popup();
  EXPECT_FALSE(s.Popup->GetIsOpen());
  EXPECT_EQ(OpenPopupCount(), 0);
  s.Popup->Popup();
  EXPECT_TRUE(s.Popup->GetIsOpen());
}

TEST(Popup, APressOutsideClosesItAndAPressInsideDoesNot) {
  PopupScene s;
  s.Popup->SetIsOpen(true);
  // (50, 60) falls inside the open popup's window, so the press must not close it.
  s.System.PressMouse(platform::mbLeft, { 50, 60 });
  s.System.ReleaseMouse(platform::mbLeft, { 50, 60 });
  EXPECT_TRUE(s.Popup->GetIsOpen());
  s.Target->SetOnClick(s.Log.OnClick());
  // (60, 31) is the centre of the target: 20 + 80 / 2 and 20 + 22 / 2.
  s.Click(60, 31);  // on the owner's button: the press closes the popup and reaches nobody
  EXPECT_FALSE(s.Popup->GetIsOpen());
  EXPECT_EQ(s.Log.Take(), "");
  // Now closed, the same click reaches the button.
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "Target.Click");
}

TEST(Popup, AScaledParentSizesTheWindowWithoutCompoundingAcrossOpenings) {
  PopupScene s;
  auto* zoomed = s.Add<TvgLayout>(0, 0, 100, 100, "Zoomed");
  zoomed->GetScale()->SetPoint({ 2, 2 });
  zoomed->AddObject(s.Popup);
  for (int opening = 0; opening < 2; ++opening) {
    s.Popup->SetIsOpen(true);
    ASSERT_NE(s.PopupWindow(), nullptr);
    // 100 x 50 scaled by 2 gives 200 x 100 on both openings; a scale applied twice would give 400
    // x 200 on the second.
    EXPECT_EQ(s.PopupWindow()->Width(), 200) << opening;
    EXPECT_EQ(s.PopupWindow()->Height(), 100) << opening;
    s.Popup->SetIsOpen(false);
  }
}

TEST(Popup, AChildPopupKeepsItsParentOpenAndThePopupOfTheFocusedWindowDecides) {
  PopupScene s;
  auto* second = s.AddPopup<TvgPopup>(0, 0, 60, 40, u"Second");
  second->SetPlacementTarget(s.Target);
  second->SetPlacement(vgPlacementRight);
  s.Popup->SetIsOpen(true);
  second->SetIsOpen(true);  // opened from the first: takes the focus
  // Focus changes are handled from the loop, so the pump must run before checking.
  s.Pump();
  EXPECT_TRUE(s.Popup->GetIsOpen());
  EXPECT_TRUE(second->GetIsOpen());
  s.PopupWindow()->SetFocus();  // back to the first: the second closes alone
  s.Pump();
  EXPECT_TRUE(s.Popup->GetIsOpen());
  EXPECT_FALSE(second->GetIsOpen());
  second->SetIsOpen(true);
  s.Scene->GetWindow()->SetFocus();  // a normal window: both close
  s.Pump();
  EXPECT_FALSE(s.Popup->GetIsOpen());
  EXPECT_FALSE(second->GetIsOpen());
  EXPECT_EQ(OpenPopupCount(), 0);
}

TEST(Popup, HidingTheOwnersWindowClosesThePopup) {
  PopupScene s;
  s.Popup->SetIsOpen(true);
  s.Scene->Hide();
  // The close follows the hide through the loop, hence the pump.
  s.Pump();
  EXPECT_FALSE(s.Popup->GetIsOpen());
  EXPECT_EQ(s.PopupWindow(), nullptr);
}

// ---- closing from inside the popup's own events ----

TEST(PopupLifetime, AButtonThatClosesItsPopupFromItsClickOutlivesTheClick) {
  PopupScene s;
  // The button is owned by the popup, so it lives in the popup's window while the popup is open.
  auto* button = new TvgButton(s.Popup);
  button->SetBounds(10, 10, 80, 30);
  s.Popup->AddObject(button);
  struct Closer : TObject {
    TvgPopup* popup;
    void Close(TObject*) { popup->SetIsOpen(false); }
  } closer;
  closer.popup = s.Popup;
  button->SetOnClick(TNotifyEvent::Bind<&Closer::Close>(&closer));
  for (int round = 0; round < 2; ++round) {
    s.Popup->SetIsOpen(true);
    const platform::IntPoint at = ScreenCentre(*button);
    s.System.Advance(1000);
    s.System.PressMouse(platform::mbLeft, at);
    s.System.ReleaseMouse(platform::mbLeft, at);
    EXPECT_FALSE(s.Popup->GetIsOpen()) << round;
    // The pump lets anything queued by the close finish before the second round reopens the same
    // popup and clicks again.
    s.Pump();
  }
}

TEST(PopupLifetime, EscapeInAPopupThatClosesOnKeysFreesNothingUnderway) {
  PopupScene s;
  struct Closer : TObject {
    TvgPopup* popup;
    void KeyDown(uint16_t&, char16_t&, TShiftState) { popup->SetIsOpen(false); }
  } closer;
  closer.popup = s.Popup;
  // The popup must be able to take focus to receive the Escape key.
  s.Popup->SetCanFocused(true);
  s.Popup->SetOnKeyDown(TvgKeyEvent::Bind<&Closer::KeyDown>(&closer));
  s.Popup->SetIsOpen(true);
  s.System.PressKey(vk::Escape);
  EXPECT_FALSE(s.Popup->GetIsOpen());
}

TEST(PopupLifetime, APopupDestroyedWhileOpenTakesItsWindowWith) {
  PopupScene s;
  s.Popup->SetIsOpen(true);
  const platform::WindowId id = s.PopupWindow()->Id();
  s.Popup->Free();
  // The pump lets the window's teardown complete before the id is looked up.
  s.Pump();
  EXPECT_EQ(s.System.FindWindow(id), nullptr);
  EXPECT_EQ(OpenPopupCount(), 0);
}

// ---- modal runs ----

TEST(PopupModal, ALoopThatCanSeeNothingMoreEndsAsCancelled) {
  PopupScene s;
  // With no timer and no input, the loop has nothing left to wait for.
  EXPECT_EQ(s.Popup->PopupModal(), 2);
  EXPECT_FALSE(s.Popup->GetIsOpen());
}

TEST(PopupModal, ThePopupFreedDuringItsLoopEndsTheLoop) {
  PopupScene s;
  s.Popup->SetDragWithParent(true);  // a ticking timer: the loop would never run dry
  s.Later(300, [&] { s.Popup->Free(); });
  EXPECT_EQ(s.Popup->PopupModal(), 2);
  // Runs whatever was queued by the free after the loop returned.
  s.Pump();
}

TEST(PopupModal, ClosingThePopupEndsTheLoop) {
  PopupScene s;
  s.Popup->SetDragWithParent(true);
  s.Later(300, [&] { s.Popup->SetIsOpen(false); });
  EXPECT_EQ(s.Popup->PopupModal(), 2);
}

TEST(PopupModal, AnErrorInAHandlerClosesThePopupAndGoesOn) {
  PopupScene s;
  s.Popup->SetDragWithParent(true);
  s.Later(300, [] { throw std::runtime_error("handler failed"); });
  // The exception leaves `PopupModal`, but only after the popup has been closed and its window
  // destroyed.
  EXPECT_THROW(s.Popup->PopupModal(), std::runtime_error);
  EXPECT_FALSE(s.Popup->GetIsOpen());
  EXPECT_EQ(s.PopupWindow(), nullptr);
}

struct MessageCase {
  const char* name;
  TvgMessageButtons buttons;
  uint16_t key;
  TModalResult result;
};

TEST(MessagePopup, EnterAndEscapeChooseTheDefaultAndCancelButtons) {
  const MessageCase cases[] = {
    { "yes/no enter", { vgButtonYes, vgButtonNo }, vk::Return, 6 },
    { "yes/no escape", { vgButtonYes, vgButtonNo }, vk::Escape, 7 },
    { "ok enter", { vgButtonOK }, vk::Return, 1 },
    { "ok escape", { vgButtonOK }, vk::Escape, 1 },
    { "abort/retry/ignore enter", { vgButtonAbort, vgButtonRetry, vgButtonIgnore }, vk::Return, 4 },
    { "abort/retry/ignore escape: no cancel button, dismissed",
      { vgButtonAbort, vgButtonRetry, vgButtonIgnore },
      vk::Escape,
      2 },
    { "no buttons get OK", {}, vk::Return, 1 },
    { "help alone gets OK", { vgButtonHelp }, vk::Return, 1 },
  };
  for (const MessageCase& c : cases) {
    PopupScene s;
    // The key is pressed from inside the message popup's modal loop, which returns the chosen
    // result.
    s.Later(200, [&] { s.System.PressKey(c.key); });
    EXPECT_EQ(MessagePopup(u"Caption", u"Message", vgMessageWarning, c.buttons, s.Scene), c.result) << c.name;
    // The owner is re-enabled once the loop ends, whichever key ended it.
    EXPECT_TRUE(s.Root->GetEnabled()) << c.name;
  }
}

TEST(MessagePopup, ClickingAButtonReturnsItsResultAndTheOwnerIsDisabledMeanwhile) {
  for (TvgMessageButton chosen : { vgButtonYes, vgButtonNo, vgButtonCancel, vgButtonAll, vgButtonYesToAll }) {
    PopupScene s;
    bool disabledMeanwhile = false;
    s.Later(200, [&] {
      // Runs while the modal loop is active, so this records whether the owner was disabled at
      // that moment.
      disabledMeanwhile = !s.Root->GetEnabled();
      TvgMessagePopup* popup = FindMessagePopup(*s.Form);
      ASSERT_NE(popup, nullptr);
      // Buttons are found by caption, so the click lands on the button whose result is expected.
      TvgButton* button = FindButton(*popup, MessageButtonCaption(chosen));
      ASSERT_NE(button, nullptr);
      const platform::IntPoint at = ScreenCentre(*button);
      s.System.MoveMouse(at);
      s.System.PressMouse(platform::mbLeft, at);
      s.System.ReleaseMouse(platform::mbLeft, at);
    });
    const TModalResult result =
        MessagePopup(u"Caption", u"Message", vgMessageConfirmation,
                     { vgButtonYes, vgButtonNo, vgButtonCancel, vgButtonAll, vgButtonYesToAll }, s.Scene, s.Target);
    EXPECT_EQ(result, MessageButtonResult(chosen)) << int(chosen);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(s.Root->GetEnabled());
  }
}

TEST(MessagePopup, TheOwnerSceneDestroyedDuringTheLoopEndsItCleanly) {
  PopupScene s;
  s.Later(200, [&] {
    // The form owns the scene that owns the message popup, so this destroys the popup mid-loop.
    delete s.Form;
    s.Form = nullptr;
  });
  // Ends with the same result as the dismissed runs above instead of failing.
  EXPECT_EQ(MessagePopup(u"Caption", u"Message", vgMessageError, { vgButtonOK }, s.Scene, s.Target), 2);
  s.Pump();
}

}  // namespace
}  // namespace scene::testing
