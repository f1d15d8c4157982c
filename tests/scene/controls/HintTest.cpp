/*
 * Tests of the scene's hints: when the tooltip appears, where its popup window sits, and what
 * hides it. HintScene places two buttons, but only Hinted has ShowHint set. RestOver hovers, then
 * advances the headless clock by the scene's hint delay. Each check reads the tooltip through the
 * scene's hint window and its platform window.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgHintWindow.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A button at (20, 20), 80 x 22, with a hint, and one without.
struct HintScene : ControlScene {
  HintScene() {
    Hinted = Add<TvgButton>(20, 20, 80, 22, "Hinted");
    Hinted->SetHint(u"Press me");
    Hinted->SetShowHint(true);
    Plain = Add<TvgButton>(20, 60, 80, 22, "Plain");
    Plain->SetHint(u"Never shown");
  }
  TvgHintWindow* Tooltip() const { return dynamic_cast<TvgHintWindow*>(Scene->GetHintWindow()); }
  void RestOver(int x, int y) {
    Hover(float(x), float(y));
    System.Advance(TvgCustomScene::kHintDelayMs);
  }
  TvgButton* Hinted;
  TvgButton* Plain;
};

TEST(Hint, ShowsBelowThePointerAfterHalfASecondOfRestWithoutTakingTheFocus) {
  HintScene s;
  s.Hover(60, 31);
  // 499 ms of rest is one short of the delay, so no tooltip yet.
  s.System.Advance(499);
  EXPECT_EQ(s.Tooltip(), nullptr);
  s.Hover(61, 31);  // a move starts the rest again
  s.System.Advance(499);
  EXPECT_EQ(s.Tooltip(), nullptr);
  s.System.Advance(1);
  ASSERT_NE(s.Tooltip(), nullptr);
  EXPECT_EQ(s.Tooltip()->GetHintText(), u"Press me");
  const platform::Window* window = s.Tooltip()->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(window->IsPopup());
  // Placed at the pointer's x of 61, with its top at 51, which is 20 below the pointer's y of 31.
  EXPECT_EQ(window->Bounds().left, 61);
  EXPECT_EQ(window->Bounds().top, 51);
  // Showing the hint must leave the focus on the scene window.
  EXPECT_TRUE(s.Scene->GetWindow()->IsFocused());
  s.Hover(70, 35);  // moving within the object keeps it
  EXPECT_NE(s.Tooltip(), nullptr);
}

TEST(Hint, LeavingPressingTypingAndTheWheelHideIt) {
  const std::pair<const char*, std::function<void(HintScene&)>> endings[] = {
    { "leave", [](HintScene& s) { s.Hover(300, 250); } },
    { "other object", [](HintScene& s) { s.Hover(60, 70); } },
    { "press", [](HintScene& s) { s.Press(60, 31); } },
    { "key", [](HintScene& s) { s.System.PressKey(vk::Down); } },
    { "wheel",
      [](HintScene& s) {
        s.System.TurnWheel(120, { 60, 31 });
      } },
    { "window hidden", [](HintScene& s) { s.Scene->Hide(); } },
  };
  // Each ending gets a fresh scene. The tooltip's window id is kept so the test can check that the
  // platform window itself is gone, not just the scene's pointer to it.
  for (const auto& [name, ending] : endings) {
    HintScene s;
    s.RestOver(60, 31);
    ASSERT_NE(s.Tooltip(), nullptr) << name;
    const platform::WindowId tooltip = s.Tooltip()->GetWindow()->Id();
    ending(s);
    s.Pump();
    EXPECT_EQ(s.Tooltip(), nullptr) << name;
    EXPECT_EQ(s.System.FindWindow(tooltip), nullptr) << name;
  }
}

TEST(Hint, AnObjectWithoutShowHintShowsNone) {
  HintScene s;
  // (60, 71) lies on Plain, whose hint is set but not ShowHint.
  s.RestOver(60, 71);
  EXPECT_EQ(s.Tooltip(), nullptr);
}

TEST(Hint, TheTooltipStaysOnTheScreen) {
  HintScene s;
  // A screen of 100 x 50 with the pointer at (95, 40) leaves no room to the right or below.
  s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 100, 50));
  s.RestOver(95, 40);
  ASSERT_NE(s.Tooltip(), nullptr);
  const platform::IntRect bounds = s.Tooltip()->GetWindow()->Bounds();
  EXPECT_LE(bounds.right, 100);
  EXPECT_LE(bounds.bottom, 40);  // no room below: above the pointer
  EXPECT_GE(bounds.left, 0);
}

}  // namespace
}  // namespace scene::testing
