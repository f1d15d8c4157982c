#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/shapes/TvgRectangle.h"
#include "tests/scene/controls/ContainerStyles.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// A 200 x 200 scroll box at the scene's origin; its bars are 16 thick, so a
// shown bar leaves a 184 wide or high viewport.
struct ScrollScene : ControlScene {
  ScrollScene() : ControlScene(kContainerStyles) {
    Box = Add<TvgScrollBox>(0, 0, 200, 200, "Box");
    Box->ApplyResource();
  }
  // A rectangle of that size in the content, at the content's origin.
  TvgRectangle* AddBlock(float width, float height) {
    auto* block = new TvgRectangle(nullptr);
    block->SetBounds(0, 0, width, height);
    Box->AddObject(block);
    Box->Realign();
    return block;
  }
  TvgScrollBar& V() { return *Box->GetVScrollBar(); }
  TvgScrollBar& H() { return *Box->GetHScrollBar(); }
  bool Wheel(int delta) {
    bool handled = false;
    Box->MouseWheel({}, delta, handled);
    return handled;
  }
  int AnimationsOn(TvgObject& bar) {
    int count = 0;
    for (int i = 0; i < bar.GetChildrenCount(); ++i) count += dynamic_cast<TvgFloatAnimation*>(bar.GetChild(i)) ? 1 : 0;
    return count;
  }
  TvgScrollBox* Box;
};

TEST(ScrollBox, ChildrenGoIntoTheContentAndTheStyleBindsItsParts) {
  ScrollScene s;
  TvgRectangle* block = s.AddBlock(100, 100);
  EXPECT_EQ(block->GetParent(), s.Box->GetContent());
  ASSERT_NE(s.Box->GetContentLayout(), nullptr);
  ASSERT_NE(s.Box->GetVScrollBar(), nullptr);
  ASSERT_NE(s.Box->GetHScrollBar(), nullptr);
  // Content that fits: both bars off and hidden, the content on the viewport.
  EXPECT_FALSE(s.V().GetEnabled());
  EXPECT_FALSE(s.V().GetVisible());
  EXPECT_FALSE(s.H().GetVisible());
  EXPECT_EQ(s.V().GetValue(), 0);
  EXPECT_EQ(s.Box->GetContent()->GetPosition()->GetY(), s.Box->GetContentLayout()->GetPosition()->GetY());
  EXPECT_FALSE(s.Wheel(-120));
}

TEST(ScrollBox, BarsFollowTheContentSize) {
  ScrollScene s;
  TvgRectangle* block = s.AddBlock(100, 500);
  EXPECT_TRUE(s.V().GetEnabled());
  EXPECT_TRUE(s.V().GetVisible());
  EXPECT_EQ(s.V().GetMax(), 500);
  EXPECT_EQ(s.V().GetViewportSize(), 200);
  EXPECT_EQ(s.V().GetSmallChange(), 40);
  EXPECT_FALSE(s.H().GetVisible());
  EXPECT_EQ(s.H().GetPadding()->GetRight(), 0);
  EXPECT_EQ(s.Box->GetContentLayout()->GetWidth(), 184);
  // Both bars: the horizontal one stops short of the vertical one.
  block->SetWidth(500);  // a content child's resize realigns the box
  EXPECT_TRUE(s.H().GetVisible());
  EXPECT_EQ(s.H().GetPadding()->GetRight(), 16);
  EXPECT_EQ(s.V().GetViewportSize(), 184);
}

TEST(ScrollBox, TheWheelStepsThreeSmallChangesPerNotch) {
  ScrollScene s;
  s.Box->SetAnimated(false);
  s.AddBlock(100, 500);
  EXPECT_TRUE(s.Wheel(-120));
  EXPECT_EQ(s.V().GetValue(), 120);
  EXPECT_EQ(s.Box->GetContent()->GetPosition()->GetY(), -120);
  EXPECT_TRUE(s.Wheel(120));
  EXPECT_EQ(s.V().GetValue(), 0);
  s.Box->SetDisableMouseWheel(true);
  EXPECT_FALSE(s.Wheel(-120));
}

TEST(ScrollBox, WithoutAVerticalBarTheWheelMovesTheHorizontalOne) {
  ScrollScene s;
  s.Box->SetAnimated(false);
  s.AddBlock(500, 100);
  EXPECT_FALSE(s.V().GetVisible());
  EXPECT_TRUE(s.Wheel(-120));
  EXPECT_EQ(s.H().GetValue(), 3 * s.H().GetSmallChange());
  EXPECT_LT(s.Box->GetContent()->GetPosition()->GetX(), 0);
}

TEST(ScrollBox, AnAnimatedWheelStepEndsAtItsTargetOnTheClock) {
  ScrollScene s;
  s.AddBlock(100, 500);
  s.System.TurnWheel(-120, { 100, 100 });
  s.Pump();
  EXPECT_LT(s.V().GetValue(), 120);
  s.System.Advance(1000);
  EXPECT_EQ(s.V().GetValue(), 120);
  s.System.TurnWheel(-120, { 100, 100 });
  s.System.Advance(1000);
  EXPECT_EQ(s.V().GetValue(), 240);
  EXPECT_EQ(s.AnimationsOn(s.V()), 1);
  // Binding the same style again keeps one animation per bar.
  s.Box->SetShowSizeGrip(true);
  s.System.TurnWheel(120, { 100, 100 });
  s.System.Advance(1000);
  EXPECT_EQ(s.V().GetValue(), 120);
  EXPECT_EQ(s.AnimationsOn(s.V()), 1);
}

TEST(ScrollBox, DraggingScrollsAndAQuickReleaseFlings) {
  ScrollScene s;
  s.Box->SetMouseTracking(true);
  s.AddBlock(100, 1000);
  s.Hover(100, 150);
  s.Press(100, 150);
  s.Move(100, 110);
  EXPECT_EQ(s.V().GetValue(), 40);
  s.System.Advance(10);
  s.Move(100, 106);  // the last move: 4 up
  EXPECT_EQ(s.V().GetValue(), 44);
  s.System.Advance(49);
  s.Release(100, 106);
  s.System.Advance(1000);
  EXPECT_EQ(s.V().GetValue(), 44 + 28);
}

TEST(ScrollBox, ASlowReleaseLeavesTheContentWhereItIs) {
  ScrollScene s;
  s.Box->SetMouseTracking(true);
  s.AddBlock(100, 1000);
  s.Hover(100, 150);
  s.Press(100, 150);
  s.Move(100, 146);
  s.System.Advance(50);
  s.Release(100, 146);
  s.System.Advance(1000);
  EXPECT_EQ(s.V().GetValue(), 4);
}

TEST(ScrollBox, HiddenBarsStillScroll) {
  ScrollScene s;
  s.Box->SetAnimated(false);
  s.Box->SetShowScrollBars(false);
  s.AddBlock(500, 500);
  for (TvgScrollBar* bar : { &s.V(), &s.H() }) {
    EXPECT_EQ(bar->GetOpacity(), 0);
    EXPECT_EQ(bar->GetAlign(), vaNone);
    EXPECT_TRUE(bar->GetVisible());
  }
  EXPECT_GE(s.V().GetPosition()->GetX(), 200);
  EXPECT_GE(s.H().GetPosition()->GetY(), 200);
  EXPECT_EQ(s.Box->GetContentLayout()->GetWidth(), 200);
  EXPECT_TRUE(s.Wheel(-120));
  EXPECT_EQ(s.Box->GetContent()->GetPosition()->GetY(), -120);
}

TEST(ScrollBox, UpdatesWaitForTheOutermostEndUpdate) {
  ScrollScene s;
  s.Box->EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(s.Box->GetUpdateCount(), 0);
  s.Box->BeginUpdate();
  s.Box->BeginUpdate();
  s.AddBlock(100, 500);
  s.Box->EndUpdate();
  EXPECT_FALSE(s.V().GetEnabled());
  s.Box->EndUpdate();
  EXPECT_TRUE(s.V().GetEnabled());
}

TEST(ScrollBox, ItemsScrolledOutOfViewCannotBeHit) {
  ScrollScene s;
  s.Box->SetAnimated(false);
  TvgRectangle* block = s.AddBlock(100, 500);
  EXPECT_EQ(s.Scene->ObjectByPoint(50, 50), block);
  s.Wheel(-120);
  s.Wheel(-120);
  s.Wheel(-120);  // the viewport shows 300..500 of the content
  EXPECT_EQ(s.V().GetValue(), 300);
  EXPECT_EQ(s.Scene->ObjectByPoint(50, 50), block);
  EXPECT_EQ(s.Box->GetContent()->ObjectByPoint(50, 250), nullptr);  // below the viewport
}

// The content's update rectangle is kept between asks; after each kind of
// change it must still be the content's own cut to where the viewport is now.
TEST(ScrollBox, TheContentsUpdateRectFollowsEveryChangeOfTheViewportAndTheRows) {
  struct Case {
    const char* change;
    float rowHeight;  // 500 needs a scroll bar, 100 leaves room below the row
    std::function<void(ScrollScene&, TvgRectangle&)> apply;
    bool movesTheCut;  // a scroll does not: the content fills the viewport before and after
  };
  const Case cases[] = {
    { "scroll", 500, [](ScrollScene& s, TvgRectangle&) { s.V().SetValue(120); }, false },
    { "resize the box", 500, [](ScrollScene& s, TvgRectangle&) { s.Box->SetHeight(150); }, true },
    { "add a row", 100, [](ScrollScene& s, TvgRectangle&) { s.AddBlock(300, 40); }, true },
    { "move a row", 500, [](ScrollScene& s, TvgRectangle& row) { row.GetPosition()->SetY(60); }, false },
    { "move the content", 500, [](ScrollScene& s, TvgRectangle&) { s.Box->GetContent()->GetPosition()->SetX(50); },
      true },
    { "move the viewport", 500,
      [](ScrollScene& s, TvgRectangle&) { s.Box->GetContentLayout()->GetPosition()->SetY(30); }, true },
  };
  for (const Case& c : cases) {
    ScrollScene s;
    s.Box->SetAnimated(false);
    TvgRectangle* row = s.AddBlock(100, c.rowHeight);
    TvgScrollContent* content = s.Box->GetContent();
    TvgVisualObject* viewport = s.Box->GetContentLayout();
    const auto uncached = [&] {
      TvgRect cut;
      vgIntersectRect(cut, content->TvgContent::GetUpdateRect(),
                      viewport->LocalToAbsoluteBounds(viewport->GetLocalRect()));
      return cut;
    };
    const TvgRect before = content->GetUpdateRect();
    ASSERT_EQ(before, uncached()) << c.change;
    c.apply(s, *row);
    const TvgRect after = uncached();
    if (c.movesTheCut) EXPECT_NE(after, before) << c.change << ": the case changes nothing";
    EXPECT_EQ(content->GetUpdateRect(), after) << c.change;
  }
}

TEST(ScrollBox, SmallBarsAreUsedOnlyWhenTheStyleHasBoth) {
  ScrollScene s;
  s.Box->SetUseSmallScrollBars(true);  // the style lacks "hsmallscrollbar"
  s.AddBlock(100, 500);
  EXPECT_EQ(s.Box->GetVScrollBar(), s.Box->FindResource(u"vscrollbar"));
  EXPECT_FALSE(AsVisual(s.Box->FindResource(u"vsmallscrollbar"))->GetVisible());
  EXPECT_TRUE(s.V().GetVisible());
}

TEST(ScrollBox, AVerticalBoxGivesItsContentTheViewportWidth) {
  ScrollScene s;
  auto* box = s.Add<TvgVertScrollBox>(210, 0, 150, 150, "Vert");
  box->ApplyResource();
  auto* row = new TvgRectangle(nullptr);
  row->SetAlign(vaTop);
  row->SetHeight(400);
  box->AddObject(row);
  box->Realign();
  EXPECT_EQ(row->GetWidth(), box->GetContentLayout()->GetWidth());
  EXPECT_EQ(row->GetWidth(), 134);
  EXPECT_FALSE(box->GetHScrollBar()->GetEnabled());
}

}  // namespace
}  // namespace scene::testing

namespace scene::testing {
namespace {

// The focus that Tab, or Shift+Tab, moves through a scroll box's items, read
// by the items' captions.
std::string TabWalk(ScrollScene& s, bool backwards, int steps) {
  std::string walked;
  s.Scene->SetFocused(nullptr);
  for (int i = 0; i < steps; ++i) {
    s.System.PressKey(platform::vk::Tab, backwards ? TShiftState { platform::ssShift } : TShiftState {});
    const auto* focused = dynamic_cast<TvgButton*>(s.Scene->GetFocused());
    walked += focused ? platform::Utf16ToUtf8(focused->GetText()) : "-";
  }
  return walked;
}

// Items made A to D and put in the tab order C A D B keep that order in the
// box they were designed in and in one read back from a stream, whose items
// are read into the box's content and remember their order until loading ends.
TEST(ScrollBox, TabAndShiftTabFollowTheItemsTabOrderAlsoAfterLoading) {
  ScrollScene s;
  std::vector<TvgButton*> items;
  for (const char* caption : { "A", "B", "C", "D" }) {
    auto* item = new TvgButton(nullptr);
    item->SetText(platform::FromAscii(caption));
    item->SetBounds(0, float(items.size()) * 30, 80, 25);
    s.Box->AddObject(item);
    items.push_back(item);
  }
  items[2]->SetTabOrder(0);
  items[3]->SetTabOrder(2);
  ASSERT_EQ(items[1]->GetTabOrder(), 3);
  s.Pump();
  EXPECT_EQ(TabWalk(s, false, 5), "CADBC");
  EXPECT_EQ(TabWalk(s, true, 5), "BDACB");

  platform::TMemoryStream saved;
  s.Box->SaveToBinStream(saved);
  delete s.Box;
  saved.SetPosition(0);
  s.Box = s.Add<TvgScrollBox>(0, 0, 200, 200, "Loaded");
  s.Box->LoadFromBinStream(saved);
  s.Box->ApplyResource();
  s.Pump();
  ASSERT_EQ(s.Box->GetContent()->GetChildrenCount(), 4);
  EXPECT_EQ(TabWalk(s, false, 5), "CADBC");
  EXPECT_EQ(TabWalk(s, true, 5), "BDACB");
}

}  // namespace
}  // namespace scene::testing
