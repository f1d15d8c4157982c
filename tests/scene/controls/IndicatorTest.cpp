/*
 * Tests of two dial-like controls on the program's own styles. For the busy indicator, they tie
 * the sweep animation to Enabled, including while the indicator is outside a scene, and check the
 * pixels it paints. For the angle button, they cover rounding to Frequency, refusing values that
 * are not finite or that overflow, the degree text and tick, and dragging. DialScene logs each
 * OnChange, and Drag feeds mouse events to the dial in its own coordinates. The headless clock
 * drives the animations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/animation/TvgFloatAnimation.h"
#include "scene/controls/TvgAngleButton.h"
#include "scene/controls/TvgAniIndicator.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

using platform::mbLeft;
using platform::ssLeft;

TEST(AniIndicator, EnabledStartsAndStopsTheSweepOnlyOnAChange) {
  StyledScene s;
  auto* indicator = s.Add<TvgAniIndicator>(10, 10, 40, 40, "Busy");
  s.Pump();
  TvgFloatAnimation* sweep = indicator->GetAnimation();
  ASSERT_NE(sweep, nullptr);
  EXPECT_FALSE(sweep->GetRunning());
  indicator->SetEnabled(true);
  EXPECT_TRUE(sweep->GetRunning());
  // After one second the phase part is expected to have turned about 36 degrees.
  s.System.Advance(1000);
  EXPECT_NEAR(indicator->GetPhaseObject()->GetRotateAngle(), 36, 1);
  indicator->SetEnabled(true);  // the current value: no restart
  EXPECT_NEAR(indicator->GetPhaseObject()->GetRotateAngle(), 36, 1);
  indicator->SetEnabled(false);
  EXPECT_FALSE(sweep->GetRunning());
  s.Pump();
}

TEST(AniIndicator, EnabledOutsideASceneSweepsOnceShownInOne) {
  StyledScene s;
  auto* indicator = new TvgAniIndicator(nullptr);
  indicator->SetEnabled(true);
  // Outside a scene, Enabled is recorded but the sweep waits; it is expected to run once the
  // indicator is shown in a scene and the loop has turned.
  EXPECT_FALSE(indicator->GetAnimation()->GetRunning());
  indicator->SetBounds(10, 10, 30, 30);
  s.Root->AddObject(indicator);
  s.Pump();
  EXPECT_TRUE(indicator->GetAnimation()->GetRunning());
}

TEST(AniIndicator, PaintsGreyWhenIdleAndAShadedRingWhileSweeping) {
  StyledScene s;
  auto* indicator = s.Add<TvgAniIndicator>(10, 10, 40, 20, "Busy");
  indicator->SetStyle(vgAniIndicatorCircle);
  s.Pump();
  const auto* window = static_cast<const platform::HeadlessWindow*>(s.Scene->GetWindow());
  // R = 10 from the smaller side, centred at (20, 10): dot 0 sits at (20 + 7.3, 10).
  const uint32_t idle = window->PixelAt(10 + 27, 10 + 10);
  // The dot must paint something other than the empty centre, so the later comparison means
  // something.
  EXPECT_NE(idle, window->PixelAt(10 + 20, 10 + 10));
  indicator->SetEnabled(true);
  s.System.Advance(100);
  s.Pump();
  // Only the low byte of each pixel is compared: the dot is expected to get darker once the sweep
  // shades it.
  EXPECT_LT(window->PixelAt(10 + 27, 10 + 10) & 0xFF, idle & 0xFF);  // darker
}

// A 30 x 30 dial at (100, 100): its centre is client (115, 115).
struct DialScene : StyledScene {
  DialScene() {
    Dial = Add<TvgAngleButton>(100, 100, 30, 30, "Dial");
    Dial->SetOnChange(Log.OnChange());
    Pump();
  }
  // The dial gets a press at the first point, a move to every point including the first, and a
  // release at the last. With one point, all three happen at the same spot.
  void Drag(std::initializer_list<TvgPoint> points) {
    auto first = *points.begin();
    Dial->MouseDown(mbLeft, { ssLeft }, first.X, first.Y);
    for (TvgPoint p : points) Dial->MouseMove({ ssLeft }, p.X, p.Y, 0, 0);
    auto last = *(points.end() - 1);
    Dial->MouseUp(mbLeft, {}, last.X, last.Y);
  }
  TvgAngleButton* Dial;
};

TEST(AngleButton, ValuesRoundToTheFrequencyWithHalvesToEven) {
  DialScene s;
  s.Dial->SetFrequency(15);
  struct {
    float In, Out;
  } cases[] = { { 52, 45 }, { 7.5f, 0 }, { 22.5f, 30 }, { -44, -45 } };
  for (const auto& c : cases) {
    s.Dial->SetValue(c.In);
    EXPECT_EQ(s.Dial->GetValue(), c.Out) << c.In;
  }
}

TEST(AngleButton, HostileValuesAndStepsKeepTheOldValue) {
  DialScene s;
  s.Dial->SetValue(30);
  // Clears the Change logged for 30, so the log afterwards shows that the rejected inputs told no
  // one.
  s.Log.Take();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  s.Dial->SetValue(nan);
  s.Dial->SetValue(std::numeric_limits<float>::infinity());
  s.Dial->SetData(Variant(1e300));
  EXPECT_EQ(s.Dial->GetValue(), 30);
  s.Dial->SetFrequency(2e38f);  // 3e38 rounds to 4e38, beyond a float
  s.Dial->SetValue(3e38f);
  EXPECT_EQ(s.Dial->GetValue(), 30);
  EXPECT_EQ(s.Log.Take(), "");
  s.Dial->SetFrequency(1e-45f);  // v / Frequency lies far beyond any integer
  s.Dial->SetValue(3e38f);
  // A frequency this small leaves the value unrounded, and 3e38 is taken as it is.
  EXPECT_FLOAT_EQ(s.Dial->GetValue(), 3e38f);
  s.Dial->SetShowValue(true);  // the text rounds in floating point too
  auto* text = dynamic_cast<TvgText*>(s.Dial->FindResource(u"text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText().size(), 40u);  // 39 digits and the degree sign
  EXPECT_EQ(s.Log.Take(), "Dial.Change");
}

TEST(AngleButton, TheTextPartShowsTheRoundedValueWithADegreeSign) {
  DialScene s;
  s.Dial->SetShowValue(true);
  s.Dial->SetValue(-44.6f);
  auto* text = dynamic_cast<TvgText*>(s.Dial->FindResource(u"text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), u"-45\u00B0");
  EXPECT_TRUE(text->GetVisible());
  s.Dial->SetValue(-0.4f);
  // -0.4 rounds to 0 and is shown without a minus sign.
  EXPECT_EQ(text->GetText(), u"0\u00B0");
  auto* tick = AsVisual(s.Dial->FindResource(u"tick"));
  ASSERT_NE(tick, nullptr);
  // The tick is expected at 0.4 for a value of -0.4: unrounded, with the sign turned.
  EXPECT_EQ(tick->GetRotateAngle(), 0.4f);
}

TEST(AngleButton, DraggingTurnsTowardsThePointerAndTrackingDecidesWhenOnChangeComes) {
  DialScene s;
  // Points are local to the dial, whose centre is (15, 15).
  s.Drag({ { 15, 30 }, { 15, 0 } });  // straight below the centre, then straight above
  EXPECT_NEAR(s.Dial->GetValue(), 90, 1e-3);
  // With tracking on, each move and the release tell OnChange.
  EXPECT_EQ(s.Log.Take(), "Dial.Change Dial.Change Dial.Change");  // two steps and the release
  s.Drag({ { 15, 0 } });                                           // ends where it began
  EXPECT_EQ(s.Log.Take(), "");
  s.Dial->SetTracking(false);
  s.Drag({ { 0, 15 }, { 15, 30 } });  // left, then below
  EXPECT_NEAR(s.Dial->GetValue(), -90, 1e-3);
  // With tracking off, only the release tells OnChange, once.
  EXPECT_EQ(s.Log.Take(), "Dial.Change");
}

}  // namespace
}  // namespace scene::testing
