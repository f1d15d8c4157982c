/*
 * Tests track bars and scroll bars driven by the mouse, keys, setters and a timer. Each test
 * checks the value, the thumb position and the order of OnTracking and OnChange reports in the
 * scene's log. TrackScene and ScrollScene fix the geometry so that client x coordinates map to
 * known values. Drag hovers and presses at the thumb centre, moves through the given points and
 * may release. Further cases cover rounding to Frequency, ignored non-finite input, a track of
 * zero length, a change handler that frees the bar, bound controls, and range setters that keep
 * the value inside the range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/controls/TvgCustomTrack.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgThumb.h"
#include "scene/core/TWeakRef.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

using platform::mbLeft;
namespace vk = platform::vk;

// NaN and both infinities are fed to every setter to show they are ignored.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A 200 x 20 track bar at (10, 100), range 0..100: value v sits at client
// x = 10 + 2v, under a 14-wide thumb.
struct TrackScene : ControlScene {
  TrackScene() {
    Bar = Add<TvgTrackBar>(10, 100, 200, 20, "Track");
    Bar->SetOnChange(Log.OnChange());
    Bar->SetOnTracking(Log.OnTracking());
  }
  // The thumb rect is relative to the bar, so this adds the bar's x of 10 and half of the 14-wide
  // thumb. At value 0 Left is 0, so the centre is at 17.
  float ThumbCentre() { return 10 + Bar->GetThumbRect().Left + 7; }
  // Drags the thumb from where it is to each client x in turn, then releases.
  void Drag(std::initializer_list<float> xs, bool release = true) {
    // Starting at the thumb centre makes the press grab the thumb rather than the track.
    float x = ThumbCentre();
    Hover(x, 110);
    Press(x, 110);
    // x keeps the last point, so the release happens where the drag ended, or where it began if xs
    // is empty.
    for (float to : xs) Move(x = to, 110);
    if (release) Release(x, 110);
  }
  TvgTrackBar* Bar;
};

TEST(Track, TrackBarFollowsItsThumbDraggedUnderTheMouse) {
  TrackScene s;
  ASSERT_NE(s.Bar->GetThumb(), nullptr);
  EXPECT_EQ(s.Bar->GetThumbRect().Left, 0);  // a 14-wide marker pushed inside
  EXPECT_EQ(s.Bar->GetThumb()->GetWidth(), 14);

  // Moving to x 110 gives (110 - 10) / 2 = 50.
  s.Drag({ 110 }, false);
  EXPECT_EQ(s.Bar->GetValue(), 50);
  EXPECT_TRUE(s.Bar->GetIsTracking());
  // The thumb's x is relative to the bar: its centre at 100 minus half its width of 7 gives 93.
  EXPECT_EQ(s.Bar->GetThumb()->GetPosition()->GetX(), 93);  // centred on 100
  s.Move(160, 110);
  // Moving to x 160 gives (160 - 10) / 2 = 75.
  EXPECT_EQ(s.Bar->GetValue(), 75);
  s.Move(400, 110);  // beyond the end
  EXPECT_EQ(s.Bar->GetValue(), 100);
  // At the end the thumb stops at 200 - 14 = 186 and does not overhang.
  EXPECT_EQ(s.Bar->GetThumb()->GetPosition()->GetX(), 186);  // pushed inside at the end
  s.Release(400, 110);
  EXPECT_FALSE(s.Bar->GetIsTracking());
  // Each of the three moves logs Tracking then Change, and with tracking on the release adds
  // nothing.
  EXPECT_EQ(s.Log.Take(), "Track.Tracking Track.Change Track.Tracking Track.Change Track.Tracking Track.Change");
}

TEST(Track, WithTrackingOffADragReportsOnChangeOnceAtTheRelease) {
  TrackScene s;
  s.Bar->SetTracking(false);
  s.Drag({ 50, 90, 130 }, false);
  // With tracking off, each move logs only Tracking, and x 130 leaves the value at (130 - 10) / 2
  // = 60.
  EXPECT_EQ(s.Log.Take(), "Track.Tracking Track.Tracking Track.Tracking");
  s.Release(130, 110);
  EXPECT_FLOAT_EQ(s.Bar->GetValue(), 60);
  // The release logs one more Tracking and then the single Change.
  EXPECT_EQ(s.Log.Take(), "Track.Tracking Track.Change");
}

TEST(Track, AReleaseAtTheOldSentinelValueStillReportsTheChange) {
  TrackScene s;
  s.Bar->SetTracking(false);
  // With range 0..131070, the track's middle at x 110 maps to 65535, and the change at release
  // must still be reported.
  s.Bar->SetMax(131070);  // the middle of the track is 65535
  s.Drag({ 110 });
  EXPECT_EQ(s.Bar->GetValue(), 65535);
  EXPECT_EQ(s.Log.Take(), "Track.Tracking Track.Tracking Track.Change");
}

TEST(Track, AChangeHandlerMayFreeTheTrackWhenTheThumbIsReleased) {
  TrackScene s;
  s.Bar->SetTracking(false);
  s.Bar->SetOnChange(s.Log.OnFreeSender());
  // The weak reference turns false once the handler frees the bar.
  const TWeakRef<TvgTrackBar> bar(s.Bar);
  s.Drag({ 60, 110 });
  EXPECT_FALSE(bar);
  EXPECT_EQ(s.Log.Take(), "Track.Tracking Track.Tracking Track.Tracking Track.Free");
  // A click after the bar is freed shows the scene still handles input.
  s.Click(100, 110);  // the scene goes on working
}

TEST(Track, BoundControlsFollowLiveOrAtTheReleaseWithTrackingOff) {
  TrackScene s;
  auto* shown = s.Add<TvgProgressBar>(10, 150, 200, 20);
  shown->SetBindingSource(s.Bar);
  s.Drag({ 110 }, false);
  EXPECT_EQ(shown->GetValue(), 50);
  s.Release(110, 110);
  s.Bar->SetTracking(false);
  s.Bar->SetOnChange({});  // bound controls hear of the release all the same
  s.Drag({ 160 }, false);
  // With tracking off, the bound progress bar keeps 50 during the drag and takes 75 only at the
  // release.
  EXPECT_EQ(shown->GetValue(), 50);
  s.Release(160, 110);
  EXPECT_EQ(shown->GetValue(), 75);
}

TEST(Track, ValuesRoundToTheFrequencyInFloatingPoint) {
  struct Case {
    float Frequency, Value, Expected;
  };
  // Worked cases: 7.5 / 5 = 1.5 rounds to 2, giving 10. 12.5 / 5 = 2.5 rounds to even 2, also
  // giving 10. 1e30 clamps to Max 100, and a frequency of 1e-30 leaves 42 as it is.
  const Case cases[] = {
    { 5, 7.4f, 5 },       { 5, 7.5f, 10 },    { 5, 12.5f, 10 },  // halves go to even
    { 0.5f, 1e30f, 100 },                                        // far beyond any integer: clamped, no overflow
    { 0.5f, -1e30f, 0 },  { 1e-30f, 42, 42 },
  };
  for (const Case& c : cases) {
    TrackScene s;
    s.Bar->SetFrequency(c.Frequency);
    s.Bar->SetValue(c.Value);
    EXPECT_FLOAT_EQ(s.Bar->GetValue(), c.Expected) << c.Frequency << " " << c.Value;
  }
}

TEST(Track, NonFiniteInputIsIgnored) {
  TrackScene s;
  s.Bar->SetValue(30);
  s.Log.Take();
  // Each bad value goes to each setter; afterwards all settings are unchanged and no change is
  // logged.
  for (float bad : { kNaN, kInfinity, -kInfinity }) {
    s.Bar->SetValue(bad);
    s.Bar->SetMax(bad);
    s.Bar->SetMin(bad);
    s.Bar->SetFrequency(bad);
  }
  EXPECT_EQ(s.Bar->GetValue(), 30);
  EXPECT_EQ(s.Bar->GetMax(), 100);
  EXPECT_EQ(s.Bar->GetMin(), 0);
  EXPECT_EQ(s.Bar->GetFrequency(), 0);
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(Track, ATrackOfNoLengthTakesNoStepFromThePointer) {
  TrackScene s;
  s.Bar->SetValue(30);
  TvgThumb* thumb = s.Bar->GetThumb();
  ASSERT_NE(thumb, nullptr);
  // The thumb is pressed at local (3, 3) and the bar is then made zero wide. Neither the following
  // thumb move nor a press on the bar may change the value.
  thumb->MouseDown(mbLeft, { platform::ssLeft }, 3, 3);
  s.Bar->SetWidth(0);
  thumb->MouseMove({ platform::ssLeft }, 50, 3, 47, 0);
  s.Bar->MouseDown(mbLeft, { platform::ssLeft }, 0, 3);
  EXPECT_EQ(s.Bar->GetValue(), 30);
  // Releases the thumb so no drag stays active after the test.
  thumb->MouseUp(mbLeft, {}, 50, 3);
}

TEST(Track, KeysStepByFrequencyAndReportEachChangeOnce) {
  TrackScene s;
  s.Bar->SetValue(50);
  s.Bar->SetFocus();
  s.Log.Take();
  struct Step {
    uint16_t Key;
    float Frequency;
    float Expected;
  };
  // With frequency 0, Right steps by 1 (50 to 51) and Up steps back by 1. With frequency 5, Down
  // adds 5 and Left takes 5 away. End and Home go to Max and Min, and each key logs exactly one
  // Change.
  const Step steps[] = {
    { vk::Right, 0, 51 }, { vk::Up, 0, 50 },   { vk::Down, 5, 55 },
    { vk::Left, 5, 50 },  { vk::End, 0, 100 }, { vk::Home, 0, 0 },
  };
  for (const Step& step : steps) {
    s.Bar->SetFrequency(step.Frequency);
    s.Key(step.Key);
    EXPECT_EQ(s.Bar->GetValue(), step.Expected) << step.Key;
    EXPECT_EQ(s.Log.Take(), "Track.Change") << step.Key;
  }
  s.Bar->SetTracking(false);  // outside a drag nothing waits for a release
  s.Key(vk::Right);
  EXPECT_EQ(s.Log.Take(), "Track.Change");
}

TEST(Track, ATimerIntervalGathersABurstOfChangesIntoOneReport) {
  TrackScene s;
  // Ten changes 10 ms apart span 100 ms and report nothing yet. One Change comes 200 ms after the
  // first change, and nothing comes after that.
  s.Bar->SetTimerInterval(200);
  for (int i = 1; i <= 10; ++i) {
    s.Bar->SetValue(float(i));
    s.System.Advance(10);
  }
  EXPECT_EQ(s.Log.Take(), "");
  // 100 + 99 = 199 ms after the first change, one short of the interval.
  s.System.Advance(99);  // 199 ms after the first change
  EXPECT_EQ(s.Log.Take(), "");
  s.System.Advance(1);
  EXPECT_EQ(s.Log.Take(), "Track.Change");
  s.System.Advance(1000);
  EXPECT_EQ(s.Log.Take(), "");
  // An interval of 0 turns the grouping off.
  s.Bar->SetTimerInterval(0);  // reports come at once again
  s.Bar->SetValue(90);
  EXPECT_EQ(s.Log.Take(), "Track.Change");
}

TEST(Track, SetMaxKeepsTheRangeOpenAndTheValueInside) {
  TrackScene s;
  s.Bar->SetMin(10);
  s.Bar->SetValue(80);
  // A Max below Min 10 is raised to Min + 0.001, and the value 80 is clamped down to that new Max.
  s.Bar->SetMax(5);
  EXPECT_FLOAT_EQ(s.Bar->GetMax(), 10.001f);
  EXPECT_FLOAT_EQ(s.Bar->GetValue(), 10.001f);
}

// ---- scroll bar ----

// A 200 x 20 bar at (10, 200) with 20-wide step buttons at both ends and the
// track between them (client x 30..190), range 0..100, viewport 20.
struct ScrollScene : ControlScene {
  // The track runs from client x 30 to 190, so 160 units cover the range of 100: each value is 1.6
  // units.
  ScrollScene() {
    Bar = Add<TvgScrollBar>(10, 200, 200, 20, "Scroll");
    Bar->SetViewportSize(20);
    Bar->SetOnChange(Log.OnChange());
    Pump();
  }
  TvgScrollBar* Bar;
};

TEST(ScrollBar, APressOnTheTrackPagesOneViewportTowardsThePress) {
  ScrollScene s;
  ASSERT_NE(s.Bar->Track(), nullptr);
  for (float expected : { 20.0f, 40.0f, 60.0f }) {
    // Each press at x 180 is past the thumb, so the value pages forward one viewport of 20.
    s.Click(180, 210);
    EXPECT_EQ(s.Bar->GetValue(), expected);
  }
  // x 40 is before the thumb at 60, so the value pages back 20.
  s.Click(40, 210);
  EXPECT_EQ(s.Bar->GetValue(), 40);
  EXPECT_EQ(s.Log.Take(), "Scroll.Change Scroll.Change Scroll.Change Scroll.Change");
  s.Bar->SetValue(1000);
  // The value stops at Max 100 minus viewport 20, which is 80.
  EXPECT_EQ(s.Bar->GetValue(), 80);  // never beyond Max - ViewportSize
}

TEST(ScrollBar, ADragThatGoesOnFromAPageStepMovesFromWhereTheThumbIs) {
  ScrollScene s;
  s.Hover(180, 210);
  s.Press(180, 210);  // pages to 20: the thumb now spans track x 32..64
  EXPECT_EQ(s.Bar->GetValue(), 20);
  s.Move(196, 210);  // 16 units = 10 values further
  EXPECT_FLOAT_EQ(s.Bar->GetValue(), 30);
  s.Move(212, 210);
  EXPECT_FLOAT_EQ(s.Bar->GetValue(), 40);
  s.Release(212, 210);
}

TEST(ScrollBar, StepButtonsMoveBySmallChange) {
  ScrollScene s;
  s.Bar->SetSmallChange(5);
  // x 200 falls in the right step button (190..210), and x 15 falls in the left one (10..30).
  s.Click(200, 210);
  s.Click(200, 210);
  EXPECT_EQ(s.Bar->GetValue(), 10);
  s.Click(15, 210);
  EXPECT_EQ(s.Bar->GetValue(), 5);
  // The vertical parts of the style stay hidden on a horizontal bar.
  EXPECT_FALSE(AsVisual(s.Bar->FindResource(u"topbutton"))->GetVisible());
  EXPECT_FALSE(AsVisual(s.Bar->FindResource(u"vtrack"))->GetVisible());
}

TEST(ScrollBar, RangeSettersKeepValueAndViewportInside) {
  ScrollScene s;
  s.Bar->SetValue(70);
  // With a viewport of 20, Max 50 pulls the value 70 down to 50 - 20 = 30.
  s.Bar->SetMax(50);
  EXPECT_EQ(s.Bar->GetValue(), 30);
  s.Bar->SetMin(60);
  EXPECT_FLOAT_EQ(s.Bar->GetMax(), 50);
  EXPECT_EQ(s.Bar->GetValue(), 60);
  // A Max below Min 60 becomes 60.001, and the viewport shrinks to fit within that 0.001 range.
  s.Bar->SetMax(40);
  EXPECT_FLOAT_EQ(s.Bar->GetMax(), 60.001f);
  EXPECT_LE(s.Bar->GetViewportSize(), 0.001f + 1e-6f);
  // NaN is ignored, so the value stays 60.
  s.Bar->SetValue(kNaN);
  EXPECT_EQ(s.Bar->GetValue(), 60);
}

}  // namespace
}  // namespace scene::testing
