/*
 * Tests for a progress bar, checking the size and visibility of its named indicator parts after
 * changes to range and value. The horizontal indicator's width is the value's share of [Min, Max],
 * clamped to 0..1, times `kRoom`, and it is hidden when that width is 2 units or less.
 * `ProgressScene` looks up these parts by resource name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/controls/TvgProgressBar.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// The test style gives the horizontal indicator 194 units of room in a
// 200-wide bar (track margins 1, indicator padding 2 on each side).
constexpr float kRoom = 194;

struct ProgressScene : ControlScene {
  ProgressScene() { Bar = Add<TvgProgressBar>(10, 10, 200, 20, "Bar"); }
  // Parts are looked up by resource name in the bar's style tree.
  TvgVisualObject* Part(const char16_t* name) { return AsVisual(Bar->FindResource(name)); }
  float IndicatorWidth() { return Part(u"hindicator")->GetWidth(); }
  bool IndicatorShown() { return Part(u"hindicator")->GetVisible(); }
  TvgProgressBar* Bar;
};

TEST(ProgressBar, IndicatorIsExactlyTheValuesShareOfItsTrack) {
  struct Case {
    const char* Name;
    float Min, Max, Value;
    float Share;
  };
  const Case cases[] = {
    { "half", 0, 100, 50, 0.5f },
    { "a quarter of a shifted range", 100, 500, 200, 0.25f },
    { "negative minimum", -50, 50, 0, 0.5f },
    { "fraction", 10, 20, 12.5f, 0.25f },
    { "full", 0, 100, 100, 1 },
    { "above the maximum is clamped", 0, 100, 150, 1 },
    { "below the minimum is clamped", 0, 100, -5, 0 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ProgressScene s;
    s.Bar->SetMin(c.Min);
    s.Bar->SetMax(c.Max);
    s.Bar->SetValue(c.Value);
    // For example, the fraction case gives (12.5 - 10) / (20 - 10) = 0.25 and a width of 48.5.
    EXPECT_FLOAT_EQ(s.IndicatorWidth(), c.Share * kRoom);
    // Shown only when wider than 2 units.
    EXPECT_EQ(s.IndicatorShown(), c.Share * kRoom > 2);
    // A horizontal bar hides the vertical track.
    EXPECT_FALSE(s.Part(u"vtrack")->GetVisible());
  }
}

TEST(ProgressBar, ValueIsClampedIntoTheRangeAsStoredAndNaNChangesNothing) {
  ProgressScene s;
  s.Bar->SetValue(150);
  EXPECT_EQ(s.Bar->GetValue(), 100);
  s.Bar->SetValue(-5);
  EXPECT_EQ(s.Bar->GetValue(), 0);
  s.Bar->SetValue(40);
  // NaN is ignored, so 40 stays.
  s.Bar->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(s.Bar->GetValue(), 40);
  // Min above Max: Max wins.
  s.Bar->SetMin(80);
  s.Bar->SetMax(60);
  s.Bar->SetValue(70);
  EXPECT_EQ(s.Bar->GetValue(), 60);
}

TEST(ProgressBar, RangeChangesRealignAtOnceButKeepTheStoredValue) {
  ProgressScene s;
  s.Bar->SetValue(100);
  s.Bar->SetMax(50);  // the value stays until the next SetValue
  EXPECT_EQ(s.Bar->GetValue(), 100);
  EXPECT_EQ(s.Bar->GetMax(), 50);
  // 100 in the range 0..50 is a share above one, clamped to the full room.
  EXPECT_FLOAT_EQ(s.IndicatorWidth(), kRoom);  // never wider than its track

  // The installer's restart: SetMin(0), SetMax(total), SetValue(0) with the
  // value already at 0 must still leave an empty indicator.
  s.Bar->SetValue(0);
  s.Bar->SetMax(100);
  s.Bar->SetValue(60);
  s.Bar->SetMin(0);
  s.Bar->SetMax(1000);
  // 60 of 0..1000 is 0.06, giving 11.64 units.
  EXPECT_FLOAT_EQ(s.IndicatorWidth(), 0.06f * kRoom);
  s.Bar->SetMin(80);  // the value now lies below the range
  // Below the minimum, the share clamps to 0.
  EXPECT_FLOAT_EQ(s.IndicatorWidth(), 0);
  EXPECT_FALSE(s.IndicatorShown());
}

TEST(ProgressBar, AnEmptyOrReversedRangeShowsAnEmptyIndicator) {
  // A Max of 0 gives an empty range from 0; a Max of -10 gives a reversed one.
  for (float max : { 0.0f, -10.0f }) {
    ProgressScene s;
    s.Bar->SetValue(70);
    ASSERT_TRUE(s.IndicatorShown());
    s.Bar->SetMin(0);
    s.Bar->SetMax(max);
    EXPECT_FLOAT_EQ(s.IndicatorWidth(), 0) << max;
    EXPECT_FALSE(s.IndicatorShown()) << max;
  }
}

TEST(ProgressBar, ATinyShareHidesTheIndicator) {
  ProgressScene s;
  s.Bar->SetValue(1);  // 1.94 units
  EXPECT_FALSE(s.IndicatorShown());
  s.Bar->SetValue(2);  // 3.88 units
  EXPECT_TRUE(s.IndicatorShown());
}

TEST(ProgressBar, VerticalBarSizesTheVerticalIndicatorAndHidesTheOther) {
  ControlScene s;
  auto* bar = new TvgProgressBar(nullptr);
  bar->SetOrientation(vgVertical);
  bar->SetBounds(10, 10, 20, 101);
  s.Root->AddObject(bar);
  s.Pump();
  bar->SetValue(25);
  // A value of 25 in the default 0..100 range gives a quarter of the 101-unit height: 25.25.
  EXPECT_FLOAT_EQ(AsVisual(bar->FindResource(u"vindicator"))->GetHeight(), 25.25f);
  EXPECT_FALSE(AsVisual(bar->FindResource(u"htrack"))->GetVisible());
  EXPECT_FALSE(AsVisual(bar->FindResource(u"hindicator"))->GetVisible());
}

}  // namespace
}  // namespace scene::testing
