// Animations in a real scene window on the headless window layer: state
// triggers of visual objects start them, the window system's clock runs them,
// and the clock goes with the last scene.
#include <gtest/gtest.h>

#include "scene/animation/TvgAniThread.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

TvgFloatAnimation* AddHoverFade(TvgVisualObject* object, const char16_t* trigger, float stopValue) {
  auto* fade = new TvgFloatAnimation(object);
  fade->SetParent(object);
  fade->SetPropertyName(u"Opacity");
  fade->SetTrigger(trigger);
  fade->SetStartFromCurrent(true);
  fade->SetStopValue(stopValue);
  fade->SetDuration(0.2f);
  return fade;
}

TEST(SceneAnimation, HoverTriggersRunOnTheWindowSystemsClock) {
  SceneFixture fixture;
  TTestBox* root = fixture.AddBox(nullptr, 0, 0, 200, 150, "Root");
  TTestBox* box = fixture.AddBox(root, 0, 0, 100, 100, "Box");
  box->SetOpacity(0.5f);
  TvgFloatAnimation* in = AddHoverFade(box, u"IsMouseOver=true", 1);
  TvgFloatAnimation* out = AddHoverFade(box, u"IsMouseOver=false", 0.25f);

  fixture.System.MoveMouse({ 50, 50 });
  fixture.Pump();
  EXPECT_TRUE(in->GetRunning());
  fixture.System.Advance(99);
  EXPECT_NEAR(box->GetOpacity(), 0.5 + 0.5 * 0.495, 1e-4);

  fixture.System.MoveMouse({ 150, 120 });  // leaves: the hover fade ends at its end value first
  fixture.Pump();
  EXPECT_FALSE(in->GetRunning());
  EXPECT_TRUE(out->GetRunning());
  EXPECT_EQ(out->GetStartValue(), 1);
  fixture.System.Advance(231);
  EXPECT_EQ(box->GetOpacity(), 0.25f);
  EXPECT_FALSE(out->GetRunning());
}

TEST(SceneAnimation, HidingTheObjectEndsItsAnimationOnTheNextTick) {
  SceneFixture fixture;
  TTestBox* box = fixture.AddBox(nullptr, 0, 0, 100, 100, "Box");
  TvgFloatAnimation* fade = AddHoverFade(box, u"", 0);
  fade->Start();
  fixture.System.Advance(33);
  box->SetVisible(false);
  fixture.System.Advance(33);
  EXPECT_FALSE(fade->GetRunning());
  EXPECT_EQ(box->GetOpacity(), 0);
}

TEST(SceneAnimation, TheClockGoesWithTheLastScene) {
  {
    SceneFixture fixture;
    TTestBox* box = fixture.AddBox(nullptr, 0, 0, 100, 100, "Box");
    AddHoverFade(box, u"", 0)->Start();
    ASSERT_NE(GetAniThread(), nullptr);
  }
  EXPECT_EQ(GetAniThread(), nullptr);
}

}  // namespace
}  // namespace scene::testing
