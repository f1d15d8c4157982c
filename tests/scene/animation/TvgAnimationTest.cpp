/*
 * Drives float and colour animations on the fixture's fake time, where Run(ms) moves the clock
 * forward and its timer ticks every 33 ms. At each tick, each running animation advances by the
 * tick's delta. The tests cover the start frame, the end and finish notice, delay, loop,
 * auto-reverse, inverse, Stop and StopAtCurrent, Enabled, and trigger strings. They also cover the
 * clock: it sleeps while nothing runs, keeps its beat across the 32-bit millisecond wrap, and
 * steps caret animations only on every third tick.
 */
#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "scene/animation/TvgColorAnimation.h"
#include "scene/animation/TvgFloatAnimation.h"

namespace scene::testing {
namespace {

// Adds a helper that builds fades which report to the fixture's finish counter.
class TvgAnimationTest : public AnimationTest {
 protected:
  // A fade of the widget's opacity from 0 to 1 over duration seconds.
  TvgFloatAnimation* Fade(TTestWidget* widget, float duration = 0.2f) {
    // Binds the animation to the widget's Opacity property with the given duration.
    auto* animation = AddAnimation<TvgFloatAnimation>(widget, u"Opacity", duration);
    animation->SetStartValue(0);
    animation->SetStopValue(1);
    // Each fade reports to the shared counter, so a test can check that a finish is reported
    // exactly once.
    animation->SetOnFinish(CountFinish());
    return animation;
  }
};

TEST_F(TvgAnimationTest, RunsOnTheClockAndFinishesOnce) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->Start();
  // Start applies the start value at once, overriding the widget's default before any tick.
  EXPECT_EQ(widget->GetOpacity(), 0);  // the first frame is applied at once
  EXPECT_TRUE(fade->GetRunning());
  EXPECT_TRUE(fade->GetEnabled());
  ASSERT_NE(GetAniThread(), nullptr);
  // The running animation is registered with the clock exactly once.
  EXPECT_EQ(GetAniThread()->Count(), 1);

  Run(99);  // three ticks of 33 ms
  // 0.099 s of 0.2 s is 0.495 of the way from 0 to 1.
  EXPECT_NEAR(widget->GetOpacity(), 0.495, 1e-4);
  EXPECT_EQ(FinishCount(), 0);

  // Seven ticks give 0.231 s, which is past 0.2 s, so the value is clamped to the stop value and
  // the animation leaves the clock.
  Run(132);  // 0.231 s: past the end
  EXPECT_EQ(widget->GetOpacity(), 1);
  EXPECT_FALSE(fade->GetRunning());
  EXPECT_TRUE(fade->GetEnabled());  // a natural end leaves it enabled
  EXPECT_EQ(FinishCount(), 1);
  EXPECT_EQ(GetAniThread()->Count(), 0);

  // Further ticks no longer reach the finished animation, so the finish count stays at 1.
  Run(330);
  EXPECT_EQ(FinishCount(), 1);
}

// Each case must end inside Start: it applies its end value, ends neither running nor enabled,
// leaves the time at 0 and the duration as set, reports its finish once, and leaves nothing on the
// clock.
TEST_F(TvgAnimationTest, EndsAtOnceWithoutDurationSceneOrOutsideDesignMode) {
  struct Case {
    const char* name;
    float duration;
    bool inScene;
    bool designing;
    bool inverse;
    float expected;
  };
  // A duration of 0.0009 s, below one millisecond, behaves like zero, and an inverse fade ends at
  // its start value of 0.
  const Case cases[] = {
    { "zero duration", 0, true, false, false, 1 },
    { "duration below a millisecond", 0.0009f, true, false, false, 1 },
    { "zero duration inverse ends at the start value", 0, true, false, true, 0 },
    { "no scene", 0.2f, false, false, false, 1 },
    { "design mode", 0.2f, true, true, false, 1 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fake scene built with true serves as the design-mode scene for the design-mode case.
    TFakeScene designScene(true);
    auto* widget = new TTestWidget(nullptr);
    widget->SetOpacity(0.5f);
    // In the no-scene case the widget stays without a scene.
    if (c.inScene) widget->SetNewScene(c.designing ? static_cast<IvgScene*>(&designScene) : &m_scene);
    TvgFloatAnimation* fade = Fade(widget, c.duration);
    fade->SetInverse(c.inverse);
    const int finishedBefore = FinishCount();
    fade->Start();
    EXPECT_EQ(widget->GetOpacity(), c.expected);
    EXPECT_FALSE(fade->GetRunning());
    EXPECT_FALSE(fade->GetEnabled());
    EXPECT_EQ(fade->GetCurrentTime(), 0);
    EXPECT_EQ(fade->GetDuration(), c.duration);
    EXPECT_EQ(FinishCount(), finishedBefore + 1);
    // The clock may not exist yet; if it does, it holds nothing.
    EXPECT_TRUE(!GetAniThread() || GetAniThread()->Count() == 0);
    // The widget has no owner, so each pass frees it by hand.
    widget->Free();
  }
}

TEST_F(TvgAnimationTest, DelayHoldsTheStartValueUntilItHasRunOut) {
  TTestWidget* widget = AddWidget(m_root);
  widget->SetOpacity(0.5f);
  TvgFloatAnimation* fade = Fade(widget);
  fade->SetDelay(0.1f);
  fade->Start();
  // The start value is applied while the delay still runs, replacing the 0.5.
  EXPECT_EQ(widget->GetOpacity(), 0);
  EXPECT_EQ(fade->NormalizedTime(), 0);
  // 99 ms of the 0.1 s delay have passed, so 0.001 s of delay remains.
  Run(99);  // 0.001 s of delay left
  EXPECT_EQ(widget->GetOpacity(), 0);
  EXPECT_GT(fade->GetDelayTime(), 0);
  // The tick that ends the delay brings a 32 ms overshoot, which is dropped, so the run begins at
  // time 0.
  Run(33);  // the delay runs out; the overshoot is not carried
  EXPECT_EQ(fade->GetCurrentTime(), 0);
  Run(33);
  // Only the next full tick counts: 0.033 / 0.2 = 0.165.
  EXPECT_NEAR(widget->GetOpacity(), 0.165, 1e-4);
}

TEST_F(TvgAnimationTest, LoopRestartsAndNeverFinishes) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget, 0.1f);
  fade->SetLoop(true);
  fade->Start();
  Run(99);
  // With a 0.1 s duration, 0.099 s gives 0.99.
  EXPECT_NEAR(widget->GetOpacity(), 0.99, 1e-4);
  Run(33);  // reaches the end and jumps back in the same step
  EXPECT_EQ(widget->GetOpacity(), 0);
  EXPECT_EQ(fade->GetCurrentTime(), 0);
  // Twenty more ticks keep it looping, with no finish reported.
  Run(33 * 20);
  EXPECT_TRUE(fade->GetRunning());
  EXPECT_EQ(FinishCount(), 0);
}

TEST_F(TvgAnimationTest, AutoReverseTurnsAtBothEnds) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget, 0.1f);
  fade->SetLoop(true);
  fade->SetAutoReverse(true);
  fade->Start();
  // At 0.132 s the time is clamped to the 0.1 s duration, and the fade flips to inverse instead of
  // restarting.
  Run(132);  // the top: stays at the end and turns
  EXPECT_EQ(widget->GetOpacity(), 1);
  EXPECT_TRUE(fade->GetInverse());
  EXPECT_EQ(fade->GetCurrentTime(), fade->GetDuration());
  Run(33);
  // Running back by one tick leaves 0.1 - 0.033 = 0.067 s, which gives 0.67.
  EXPECT_NEAR(widget->GetOpacity(), 0.67, 1e-3);
  // Another 0.099 s would take the time below 0, so it is clamped at 0 and flips forward again.
  Run(99);  // the bottom
  EXPECT_EQ(widget->GetOpacity(), 0);
  EXPECT_FALSE(fade->GetInverse());
  Run(33 * 20);
  EXPECT_EQ(FinishCount(), 0);
}

TEST_F(TvgAnimationTest, InverseRunsFromTheStopValueBack) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->SetInverse(true);
  fade->Start();
  // Inverse starts from the stop value, 1.
  EXPECT_EQ(widget->GetOpacity(), 1);
  Run(99);
  // 1 - 0.099 / 0.2 = 0.505.
  EXPECT_NEAR(widget->GetOpacity(), 0.505, 1e-4);
  Run(132);
  EXPECT_EQ(widget->GetOpacity(), 0);
  EXPECT_EQ(FinishCount(), 1);
}

TEST_F(TvgAnimationTest, StartWhileRunningRestartsFromTheStartValue) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->Start();
  Run(99);
  // A second Start resets the value to the start value without adding a second entry to the clock.
  fade->Start();
  EXPECT_EQ(widget->GetOpacity(), 0);
  EXPECT_EQ(GetAniThread()->Count(), 1);
  Run(33);  // still one step per tick
  // 0.165 is one tick of progress; two entries on the clock would have doubled it.
  EXPECT_NEAR(widget->GetOpacity(), 0.165, 1e-4);
}

TEST_F(TvgAnimationTest, HiddenParent) {
  TTestWidget* widget = AddWidget(m_root);
  widget->SetOpacity(0.5f);
  TvgFloatAnimation* fade = Fade(widget);
  widget->SetVisible(false);
  // Start is refused under a hidden parent: the value is untouched and the fade is neither running
  // nor enabled.
  fade->Start();  // under a hidden parent nothing happens
  EXPECT_EQ(widget->GetOpacity(), 0.5f);
  EXPECT_FALSE(fade->GetRunning());
  EXPECT_FALSE(fade->GetEnabled());

  widget->SetVisible(true);
  fade->Start();
  Run(33);
  widget->SetVisible(false);  // ends at its end value on the next tick
  Run(33);
  EXPECT_EQ(widget->GetOpacity(), 1);
  EXPECT_FALSE(fade->GetRunning());
  // Unlike a natural end, an end caused by a hidden parent also clears Enabled.
  EXPECT_FALSE(fade->GetEnabled());
  EXPECT_EQ(FinishCount(), 1);
}

TEST_F(TvgAnimationTest, StopAppliesTheEndValueStopAtCurrentKeepsTheValue) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  // Stop on a fade that never ran reports no finish.
  fade->Stop();  // never started: ignored
  EXPECT_EQ(FinishCount(), 0);
  fade->Start();
  Run(99);
  // StopAtCurrent keeps the 0.495 reached, disables the fade and reports a finish.
  fade->StopAtCurrent();
  EXPECT_NEAR(widget->GetOpacity(), 0.495, 1e-4);
  EXPECT_FALSE(fade->GetEnabled());
  EXPECT_EQ(FinishCount(), 1);
  fade->Start();
  Run(99);
  fade->Stop();
  // Stop jumps to the stop value and reports the second finish.
  EXPECT_EQ(widget->GetOpacity(), 1);
  EXPECT_EQ(FinishCount(), 2);
  EXPECT_EQ(GetAniThread()->Count(), 0);
}

TEST_F(TvgAnimationTest, EnabledStartsAndStopsExceptWhileLoadingOrDesigning) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  // Setting Enabled to true starts the fade; setting it to false stops it at its end value, 1.
  fade->SetEnabled(true);
  EXPECT_TRUE(fade->GetRunning());
  fade->SetEnabled(false);
  EXPECT_FALSE(fade->GetRunning());
  EXPECT_EQ(widget->GetOpacity(), 1);

  // While loading, enabling only marks the fade; Loaded starts it.
  fade->SetLoading(true);
  fade->SetEnabled(true);
  EXPECT_FALSE(fade->GetRunning());
  fade->Loaded();
  EXPECT_TRUE(fade->GetRunning());

  TFakeScene designScene(true);
  auto* designed = new TTestWidget(nullptr);
  designed->SetNewScene(&designScene);
  TvgFloatAnimation* still = Fade(designed);
  // In design mode Enabled is stored but nothing runs.
  still->SetEnabled(true);
  EXPECT_TRUE(still->GetEnabled());
  EXPECT_FALSE(still->GetRunning());
  EXPECT_EQ(designed->GetOpacity(), 1);  // untouched
  designed->Free();
}

TEST_F(TvgAnimationTest, ClockKeepsRunningPastThe32BitMillisecondWrap) {
  // The fake clock starts 100 ms before 2^32 ms, so the ticks below cross the point where a 32-bit
  // millisecond count would wrap.
  m_time.Advance((int64_t(1) << 32) - 100);
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->Start();
  Run(99);
  EXPECT_NEAR(widget->GetOpacity(), 0.495, 1e-4);
  Run(132);  // the tick count has passed 2^32 ms
  EXPECT_EQ(widget->GetOpacity(), 1);
  EXPECT_EQ(FinishCount(), 1);
  // The clock's time counts from its own start, 0.231 s here, not from the wrapped system count,
  // and its delta stays one 33 ms tick.
  EXPECT_NEAR(GetAniThread()->GetLastTime(), 0.231, 1e-9);
  EXPECT_NEAR(GetAniThread()->GetDelta(), 0.033, 1e-9);
}

// An idle page should not wake the program 30 times a second: with nothing
// running the clock's timer stops, and an animation started later steps on the
// beat of the clock that never stopped, by whole ticks.
TEST_F(TvgAnimationTest, ClockSleepsWhileNothingRunsAndWakesOnItsOwnBeat) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->Start();
  Run(231);
  ASSERT_EQ(FinishCount(), 1);
  // After the only animation finishes, the clock's timer is stopped.
  EXPECT_EQ(m_time.ActiveTimers(), 0u);
  Run(50);  // 281 ms: between the beats at 264 and 297
  fade->Start();
  // Starting the fade wakes the timer again.
  EXPECT_EQ(m_time.ActiveTimers(), 1u);
  Run(16);
  // At 297 ms, the next beat, the fade steps one whole 33 ms tick, not the 16 ms since it started.
  EXPECT_NEAR(fade->GetCurrentTime(), 0.033, 1e-6);
  Run(33);
  EXPECT_NEAR(fade->GetCurrentTime(), 0.066, 1e-6);
  // 0.330 s is ten beats after the clock started, so the beat never moved while the clock slept.
  EXPECT_NEAR(GetAniThread()->GetLastTime(), 0.330, 1e-9);
}

TEST_F(TvgAnimationTest, ATickWithoutElapsedTimeAdvancesNothing) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->Start();
  Run(33);
  const float before = fade->GetCurrentTime();
  // A direct Tick with no fake time passed has a zero delta.
  GetAniThread()->Tick();
  EXPECT_EQ(fade->GetCurrentTime(), before);
}

TEST_F(TvgAnimationTest, CaretStepsOnEveryThirdTick) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* caret = Fade(widget, 1);
  // The binding name marks this fade as a caret, which steps only on every third tick.
  caret->SetBindingName(u"Caret");
  TvgFloatAnimation* other = Fade(widget, 1);
  caret->Start();
  other->Start();
  Run(99);
  // Three ticks give the caret one step of 0.033 s, while the other fade gets all three.
  EXPECT_NEAR(caret->GetCurrentTime(), 0.033, 1e-6);  // one step, of one tick's delta
  EXPECT_NEAR(other->GetCurrentTime(), 0.099, 1e-6);
  Run(99);
  EXPECT_NEAR(caret->GetCurrentTime(), 0.066, 1e-6);
}

// Alone on the clock, a caret wakes it only for its own steps, and each step
// still comes on every third tick with one tick's delta.
TEST_F(TvgAnimationTest, ACaretAloneWakesTheClockOnlyForItsSteps) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* caret = Fade(widget, 10);
  // A lower-case name also counts as a caret.
  caret->SetBindingName(u"caret");
  caret->Start();
  const uint64_t before = m_time.TicksFired();
  for (int tick = 1; tick <= 60; ++tick) {
    Run(33);
    // tick / 3 is integer division: after ticks 1 and 2 the caret has not moved, and after tick 3
    // it has 0.033 s.
    ASSERT_NEAR(caret->GetCurrentTime(), 0.033 * (tick / 3), 1e-5) << "after tick " << tick;
  }
  // Sixty beats pass, yet the timer fires at most 21 times.
  EXPECT_LE(m_time.TicksFired() - before, 21u);  // the first tick and one for each of its 20 steps
}

// An animation that starts while the caret has the clock asleep steps on the
// next beat, as on a clock that never slept, and the caret keeps its own beat.
TEST_F(TvgAnimationTest, AnAnimationJoiningASleepingClockKeepsEveryonesBeat) {
  // Join times fall on, just after and between beats (33, 66, 99, 132 ms), so the case being on a
  // beat and the case between beats are both covered.
  for (const int joinMs : { 40, 66, 70, 99, 100, 131 }) {
    // Each pass starts on a fresh clock, so its beats count from this caret's start.
    FreeAniThread();
    TTestWidget* widget = AddWidget(m_root);
    TvgFloatAnimation* caret = Fade(widget, 10);
    caret->SetBindingName(u"caret");
    TvgFloatAnimation* other = Fade(widget, 10);
    const int64_t start = m_time.NowMs();
    caret->Start();
    Run(joinMs);
    other->Start();
    // joinTick is the number of whole beats before the join; for 70 ms it is 2, so the other fade
    // first steps at beat 3 (99 ms) with 0.033 s.
    const int joinTick = joinMs / 33;
    for (int tick = joinTick + 1; tick <= joinTick + 12; ++tick) {
      // Runs exactly to beat number tick counted from start, whatever time has already passed.
      Run(start + tick * 33 - m_time.NowMs());
      ASSERT_NEAR(caret->GetCurrentTime(), 0.033 * (tick / 3), 1e-5) << "join at " << joinMs << ", tick " << tick;
      ASSERT_NEAR(other->GetCurrentTime(), 0.033 * (tick - joinTick), 1e-5)
          << "join at " << joinMs << ", tick " << tick;
    }
    // Freeing the widget takes its fades with it before the next pass.
    widget->Free();
  }
}

// A trigger is a list of Property=Value conditions separated by semicolons. It starts the fade
// only if the changed property is named in it and every condition it can check holds.
TEST_F(TvgAnimationTest, TriggerConditions) {
  struct Case {
    const char* name;
    const char16_t* trigger;
    const char16_t* changed;
    bool mouseOver;
    bool pressed;
    bool starts;
  };
  // A condition on an unknown property, or on one that is not an enumeration, is skipped. A
  // trigger made only of skipped conditions starts nothing.
  const Case cases[] = {
    { "every condition holds", u"IsMouseOver=true;IsPressed=false", u"IsPressed", true, false, true },
    { "one condition fails", u"IsMouseOver=true;IsPressed=false", u"IsPressed", false, false, false },
    { "a change the trigger does not name", u"IsMouseOver=true;IsPressed=false", u"IsFocused", true, false, false },
    { "the last condition fails", u"IsMouseOver=true;IsPressed=true", u"IsMouseOver", true, false, false },
    { "only an unknown property", u"IsHovered=true", u"IsHovered", true, false, false },
    { "an unknown property is skipped", u"IsHovered=false;IsMouseOver=true", u"IsMouseOver", true, false, true },
    { "a property that is no enumeration", u"Opacity=1;IsMouseOver=true", u"IsMouseOver", true, false, true },
    { "case and spaces do not matter", u" ismouseover = TRUE ;", u"ISMOUSEOVER", true, false, true },
    { "an enumeration value", u"Size=tsBig", u"Size", false, false, true },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestWidget* widget = AddWidget(m_root);
    widget->SetIsMouseOver(c.mouseOver);
    widget->SetIsPressed(c.pressed);
    // Size is always tsBig, so the enumeration case matches.
    widget->SetSize(TTestSize::tsBig);
    TvgFloatAnimation* fade = Fade(widget);
    fade->SetTrigger(c.trigger);
    fade->StartTrigger(widget, c.changed);
    EXPECT_EQ(fade->GetRunning(), c.starts);
  }
}

TEST_F(TvgAnimationTest, TriggerStopsTheOppositeStateBeforeStartingTheMatchingOne) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* over = Fade(widget);
  over->SetTrigger(u"IsMouseOver=true");
  auto* out = AddAnimation<TvgFloatAnimation>(widget, u"Opacity");
  out->SetTrigger(u"IsMouseOver=false");
  // out takes its start from the current value, so its start value shows where over left the
  // opacity.
  out->SetStartFromCurrent(true);
  // A locked style part passes triggers on to its own animations.
  auto* part = new TTestStylePart(m_root);
  part->SetParent(widget);
  auto* partFade = AddAnimation<TvgColorAnimation>(part, u"Parent.Color");
  partFade->SetTrigger(u"IsMouseOver=true");
  // A plain child does not.
  TTestWidget* plain = AddWidget(widget);
  TvgFloatAnimation* plainFade = Fade(plain);
  plainFade->SetTrigger(u"IsMouseOver=true");

  widget->SetIsMouseOver(true);
  widget->StartTriggerAnimation(widget, u"IsMouseOver");
  EXPECT_TRUE(over->GetRunning());
  EXPECT_TRUE(partFade->GetRunning());
  EXPECT_FALSE(out->GetRunning());
  EXPECT_FALSE(plainFade->GetRunning());
  // over is partway when the mouse leaves.
  Run(99);

  widget->SetIsMouseOver(false);
  widget->StartTriggerAnimation(widget, u"IsMouseOver");
  EXPECT_FALSE(over->GetRunning());
  EXPECT_FALSE(partFade->GetRunning());
  EXPECT_TRUE(out->GetRunning());
  EXPECT_EQ(out->GetStartValue(), 1);  // over ended at its end value first
  // Only over reports to the counter; out and partFade were added without the counting handler.
  EXPECT_EQ(FinishCount(), 1);
}

TEST_F(TvgAnimationTest, StartAndStopByName) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->SetName(u"FadeIn");
  // Names match without regard to case.
  widget->StartAnimation(u"fadein");
  EXPECT_TRUE(fade->GetRunning());
  // Stopping another name leaves this fade running.
  widget->StopAnimation(u"Other");
  EXPECT_TRUE(fade->GetRunning());
  widget->StopAnimation(u"FADEIN");
  EXPECT_FALSE(fade->GetRunning());
  // Stopping by name applies the end value, as Stop does.
  EXPECT_EQ(widget->GetOpacity(), 1);
}

}  // namespace
}  // namespace scene::testing
