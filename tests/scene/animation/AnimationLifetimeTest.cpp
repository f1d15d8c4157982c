// Handlers that free what is being animated, the animation itself, or the
// clock, while the clock or a start is still at work. Run under ASan.
#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/core/MessagePump.h"
#include "scene/core/TWeakRef.h"

namespace scene::testing {
namespace {

class AnimationLifetimeTest : public AnimationTest {
 protected:
  ~AnimationLifetimeTest() override { SetProcessMessages(nullptr); }

  TvgFloatAnimation* Fade(TTestWidget* widget, float duration = 0.2f) {
    auto* animation = AddAnimation<TvgFloatAnimation>(widget, u"Opacity", duration);
    animation->SetStopValue(1);
    return animation;
  }
  // A message loop whose every turn is one tick of the clock.
  void PumpTicks() {
    SetProcessMessages([this] { Run(33); });
  }
};

TEST_F(AnimationLifetimeTest, HelperAnimationFreesItselfWhenItEndsAtOnce) {
  auto* loose = new TTestWidget(nullptr);  // no scene: the start ends at once
  loose->SetOpacity(0);
  loose->AnimateFloat(u"Opacity", 0.5f, 0.2f);
  EXPECT_EQ(loose->GetOpacity(), 0.5f);
  EXPECT_EQ(loose->GetChildrenCount(), 0);
  loose->Free();
}

TEST_F(AnimationLifetimeTest, HelperAnimationsFreeThemselvesAtTheEndOfTheirRun) {
  TTestWidget* widget = AddWidget(m_root);
  widget->SetOpacity(0);
  widget->AnimateFloat(u"Opacity", 0.5f, 0.2f);
  widget->AnimateColor(u"Fill.Color", u"#FFFFFFFF", 0.1f);
  EXPECT_EQ(widget->GetChildrenCount(), 2);
  Run(132);
  EXPECT_EQ(widget->GetFill()->GetColor(), u"#FFFFFFFF");
  EXPECT_EQ(widget->GetChildrenCount(), 1);
  Run(99);
  EXPECT_EQ(widget->GetOpacity(), 0.5f);
  EXPECT_EQ(widget->GetChildrenCount(), 0);
}

TEST_F(AnimationLifetimeTest, HelperAnimationFreesItselfWhenItsParentHides) {
  TTestWidget* widget = AddWidget(m_root);
  widget->SetOpacity(0);
  widget->AnimateFloat(u"Opacity", 0.5f, 0.2f);
  Run(33);
  widget->SetVisible(false);
  Run(33);
  EXPECT_EQ(widget->GetOpacity(), 0.5f);
  EXPECT_EQ(widget->GetChildrenCount(), 0);
}

TEST_F(AnimationLifetimeTest, DelayedHelperAnimationStays) {
  TTestWidget* widget = AddWidget(m_root);
  widget->AnimateFloatDelay(u"Opacity", 0.5f, 0.1f, 0.1f);
  Run(330);
  EXPECT_EQ(widget->GetOpacity(), 0.5f);
  EXPECT_EQ(widget->GetChildrenCount(), 1);
}

TEST_F(AnimationLifetimeTest, FinishHandlerFreesAnAnimationTheWalkHasNotReached) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* older = Fade(widget, 1);
  TvgFloatAnimation* newer = Fade(widget, 0.03f);  // walked first, ends on the first tick
  newer->SetOnFinish(Do([older](TObject*) { older->Free(); }));
  older->Start();
  newer->Start();
  Run(33);
  EXPECT_EQ(widget->GetChildrenCount(), 1);
  EXPECT_EQ(GetAniThread()->Count(), 0);
}

TEST_F(AnimationLifetimeTest, FinishHandlerFreesTheWholeTree) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget, 0.03f);
  Fade(AddWidget(m_root), 1)->Start();
  fade->SetOnFinish(Do([this](TObject*) {
    m_root->Free();
    m_root = nullptr;
  }));
  fade->Start();
  Run(66);
  EXPECT_EQ(m_root, nullptr);
  EXPECT_EQ(GetAniThread()->Count(), 0);
}

TEST_F(AnimationLifetimeTest, FinishHandlerFreesTheClockItRunsIn) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* last = Fade(widget, 0.03f);
  TvgFloatAnimation* older = Fade(widget, 1);
  last->SetOnFinish(Do([](TObject*) { FreeAniThread(); }));  // the last window closed
  older->Start();
  last->Start();
  Run(33);
  EXPECT_EQ(GetAniThread(), nullptr);
  EXPECT_EQ(older->GetCurrentTime(), 0);  // the freed clock stepped nothing more
  EXPECT_EQ(m_time.ActiveTimers(), 0u);

  older->Start();  // the next start makes a new clock
  ASSERT_NE(GetAniThread(), nullptr);
  Run(33);
  EXPECT_GT(older->GetCurrentTime(), 0);
}

TEST_F(AnimationLifetimeTest, AnimationFreedWhileRunningLeavesTheClock) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->Start();
  fade->Free();
  EXPECT_EQ(GetAniThread()->Count(), 0);
  Run(66);
}

TEST_F(AnimationLifetimeTest, FinishHandlerOfTheOppositeStateFreesTheObject) {
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* over = Fade(widget);
  over->SetTrigger(u"IsMouseOver=true");
  TvgFloatAnimation* out = Fade(widget);
  out->SetTrigger(u"IsMouseOver=false");
  over->SetOnFinish(Do([widget](TObject*) { widget->Free(); }));
  widget->SetIsMouseOver(true);
  widget->StartTriggerAnimation(widget, u"IsMouseOver");
  const TWeakRef<TvgObject> watched(widget);
  widget->SetIsMouseOver(false);
  widget->StartTriggerAnimation(widget, u"IsMouseOver");  // stops over first, whose handler frees widget
  EXPECT_FALSE(watched);
  EXPECT_EQ(GetAniThread()->Count(), 0);
}

TEST_F(AnimationLifetimeTest, AnimateFloatWaitReturnsOnceTheRunHasEnded) {
  PumpTicks();
  TTestWidget* widget = AddWidget(m_root);
  widget->SetOpacity(0);
  widget->AnimateFloatWait(u"Opacity", 0.5f, 0.2f);
  EXPECT_EQ(widget->GetOpacity(), 0.5f);
  EXPECT_EQ(widget->GetChildrenCount(), 0);
  EXPECT_EQ(m_time.NowMs(), 231);
}

TEST_F(AnimationLifetimeTest, TriggerWaitReturnsOnceTheStartedAnimationHasEnded) {
  PumpTicks();
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->SetTrigger(u"IsMouseOver=true");
  widget->SetIsMouseOver(true);
  widget->StartTriggerAnimationWait(widget, u"IsMouseOver");
  EXPECT_FALSE(fade->GetRunning());
  EXPECT_EQ(widget->GetOpacity(), 1);
}

TEST_F(AnimationLifetimeTest, WaitEndsWhenAHandlerFreesTheAnimation) {
  PumpTicks();
  TTestWidget* widget = AddWidget(m_root);
  TvgFloatAnimation* fade = Fade(widget);
  fade->SetTrigger(u"IsMouseOver=true");
  fade->SetOnFinish(Do([](TObject* sender) { static_cast<TvgFloatAnimation*>(sender)->Free(); }));
  widget->SetIsMouseOver(true);
  widget->StartTriggerAnimationWait(widget, u"IsMouseOver");
  EXPECT_EQ(widget->GetChildrenCount(), 0);
}

}  // namespace
}  // namespace scene::testing
