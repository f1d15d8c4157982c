// Animations of value objects: gradients, bounds and bitmaps.
#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "scene/animation/TvgBitmapAnimation.h"
#include "scene/animation/TvgGradientAnimation.h"
#include "scene/animation/TvgRectAnimation.h"

namespace scene::testing {
namespace {

using ValueAnimationTest = AnimationTest;

// Replaces the points with one per colour, at offsets 0.25, 0.5, 0.75 and so on, because += adds
// before the value is used.
void SetPoints(TvgGradient& gradient, std::initializer_list<TvgColor> colours) {
  gradient.GetPoints()->Clear();
  float offset = 0;
  for (TvgColor colour : colours) gradient.GetPoints()->AddPoint(colour, offset += 0.25f);
}

// The widget has three points, the start gradient two and the stop gradient three. Only indices 0
// and 1 exist in all three, so only they are faded.
TEST_F(ValueAnimationTest, GradientFadesThePointsAllThreeHave) {
  TTestWidget* widget = AddWidget(m_root);
  SetPoints(*widget->GetGradient(), { 0xFF0000FF, 0xFF0000FF, 0xFF0000FF });
  widget->GetGradient()->SetOnChange(CountFinish());  // counts the owner's notices
  auto* fade = AddAnimation<TvgGradientAnimation>(widget, u"Gradient", 0.066f);
  SetPoints(*fade->GetStartGradient(), { 0xFF000000, 0xFF000000 });
  SetPoints(*fade->GetStopGradient(), { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF });
  fade->Start();
  // 33 of 66 ms is halfway, so each channel moves from 0x00 halfway to 0xFF, giving 0x7F.
  Run(33);
  const TvgGradientPoints& points = *widget->GetGradient()->GetPoints();
  EXPECT_EQ(points.GetPoint(0)->GetColor(), u"#FF7F7F7F");
  EXPECT_EQ(points.GetPoint(1)->GetColor(), u"#FF7F7F7F");
  // Index 2 has no start point, so it keeps the widget's own colour.
  EXPECT_EQ(points.GetPoint(2)->GetColor(), u"#FF0000FF");
  // Offsets are not disturbed; point 1 keeps 0.5.
  EXPECT_EQ(points.GetPoint(1)->GetOffset(), 0.5f);
  EXPECT_EQ(FinishCount(), 2);  // the first frame and this one
}

TEST_F(ValueAnimationTest, GradientStartsFromTheCurrentGradient) {
  TTestWidget* widget = AddWidget(m_root);
  SetPoints(*widget->GetGradient(), { 0xFF336699, 0xFF000000 });
  auto* fade = AddAnimation<TvgGradientAnimation>(widget, u"Gradient");
  fade->SetStartFromCurrent(true);
  fade->Start();
  // With StartFromCurrent, Start copies the widget's two points into the start gradient.
  ASSERT_EQ(fade->GetStartGradient()->GetPoints()->GetCount(), 2);
  EXPECT_EQ(fade->GetStartGradient()->GetPoints()->GetPoint(0)->GetColor(), u"#FF336699");
}

TEST_F(ValueAnimationTest, BoundsMoveEachSideFromTheCurrentPadding) {
  TTestWidget* widget = AddWidget(m_root);
  widget->GetPadding()->SetRect(vgRect(1, 2, 3, 4));
  auto* move = AddAnimation<TvgRectAnimation>(widget, u"Padding", 0.066f);
  move->SetStartFromCurrent(true);
  move->GetStopValue()->SetRect(vgRect(11, 12, 13, 14));
  move->Start();
  EXPECT_EQ(move->GetStartValue()->GetRect(), vgRect(1, 2, 3, 4));
  Run(33);
  // Halfway, each side moves half of its 10: 1 to 6, 2 to 7, 3 to 8, 4 to 9.
  EXPECT_EQ(widget->GetPadding()->GetRect(), vgRect(6, 7, 8, 9));
  Run(33);
  EXPECT_EQ(widget->GetPadding()->GetRect(), vgRect(11, 12, 13, 14));
}

TEST_F(ValueAnimationTest, BoundsLeaveObjectsOfOtherClassesAlone) {
  TTestWidget* widget = AddWidget(m_root);
  // Fill is not a bounds object. The zero duration ends the fade inside Start, so any write to the
  // fill would show at once.
  auto* move = AddAnimation<TvgRectAnimation>(widget, u"Fill", 0);
  move->SetStartFromCurrent(true);
  move->GetStopValue()->SetRect(vgRect(1, 1, 1, 1));
  EXPECT_NO_THROW(move->Start());
  EXPECT_EQ(widget->GetFill()->GetColor(), u"#FF000000");
}

class BitmapAnimationTest : public AnimationTest {
 protected:
  // Both pictures are 4 x 3 and filled with one colour, so any pixel shows the blend.
  TvgBitmapAnimation* CrossFade(TTestWidget* widget, TvgColor from, TvgColor to) {
    auto* fade = AddAnimation<TvgBitmapAnimation>(widget, u"Bitmap", 0.2f);
    fade->GetStartValue()->SetSize(4, 3);
    fade->GetStartValue()->Clear(from);
    fade->GetStopValue()->SetSize(4, 3);
    fade->GetStopValue()->Clear(to);
    return fade;
  }
};

TEST_F(BitmapAnimationTest, CrossFadesFromTheStartPictureToTheStopPicture) {
  TTestWidget* widget = AddWidget(m_root);
  TvgBitmapAnimation* fade = CrossFade(widget, 0xFFFF0000, 0xFF0000FF);
  fade->Start();
  TvgBitmap& shown = *widget->GetBitmap();
  EXPECT_EQ(shown.GetWidth(), 4);
  EXPECT_EQ(shown.GetHeight(), 3);
  // The first frame is the start picture unchanged.
  EXPECT_EQ(shown.GetPixels(1, 1), 0xFFFF0000u);
  Run(99);  // both pictures show through
  const TvgColor middle = shown.GetPixels(1, 1);
  // The low byte is set only in the stop colour and bits 16 to 23 only in the start colour, so
  // both being above zero shows a mix.
  EXPECT_GT(middle & 0xFF, 0u);
  EXPECT_GT((middle >> 16) & 0xFF, 0u);
  // Stop shows the stop picture in full.
  fade->Stop();
  EXPECT_EQ(shown.GetPixels(2, 2), 0xFF0000FFu);
}

TEST_F(BitmapAnimationTest, ANewCrossFadeStopsTheRunningOneWhereItIs) {
  TTestWidget* widget = AddWidget(m_root);
  TvgBitmapAnimation* first = CrossFade(widget, 0xFFFF0000, 0xFF0000FF);
  first->SetOnFinish(CountFinish());
  TvgBitmapAnimation* second = CrossFade(widget, 0xFF00FF00, 0xFF00FF00);
  first->Start();
  Run(33);
  // Starting the second cross-fade on the same property stops the first where it is and reports
  // its finish.
  second->Start();
  EXPECT_FALSE(first->GetRunning());
  EXPECT_EQ(FinishCount(), 1);
  EXPECT_TRUE(second->GetRunning());
  // The second one's first frame is shown at once.
  EXPECT_EQ(widget->GetBitmap()->GetPixels(0, 0), 0xFF00FF00u);
}

TEST_F(BitmapAnimationTest, AStoppedCrossFadeThatFreesTheNewOneEndsItsFrame) {
  TTestWidget* widget = AddWidget(m_root);
  TvgBitmapAnimation* first = CrossFade(widget, 0xFFFF0000, 0xFF0000FF);
  TvgBitmapAnimation* second = CrossFade(widget, 0xFF00FF00, 0xFF00FF00);
  // The first fade's finish handler frees the second while the second is still inside its own
  // Start.
  first->SetOnFinish(Do([second](TObject*) { second->Free(); }));
  first->Start();
  second->Start();
  // Only the first animation remains as the widget's child.
  EXPECT_EQ(widget->GetChildrenCount(), 1);
  // The freed fade applies no frame, so the bitmap keeps the first fade's start picture.
  EXPECT_EQ(widget->GetBitmap()->GetPixels(0, 0), 0xFFFF0000u);  // untouched by the freed one
}

}  // namespace
}  // namespace scene::testing
