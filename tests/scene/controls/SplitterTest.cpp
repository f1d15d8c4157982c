/*
 * Drives a TvgSplitter inside a 300 x 200 layout and checks where its grip lies, how dragging
 * resizes the panel within min and max size, the change event, the cursor and the grip's
 * visibility. SplitScene adds the panel and the splitter with the same side alignment, then a
 * client layout that fills the rest. Drag sends a press, a move and a release straight to the
 * splitter, then pumps so the layout realigns before the test reads any sizes.
 */
#include <gtest/gtest.h>

#include "scene/controls/TvgSplitter.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

using platform::mbLeft;
using platform::ssLeft;

// A 300 x 200 area: a panel aligned to one side, the splitter beside it and a
// client area filling the rest.
struct SplitScene : StyledScene {
  // The panel shares the splitter's alignment and is added before it. A panel aligned vaNone, as
  // in WithoutANeighbourADragDoesNothing, gives the drag nothing to resize.
  explicit SplitScene(TvgAlign side) {
    Area = Add<TvgLayout>(0, 0, 300, 200, "Area");
    Panel = new TvgLayout(nullptr);
    Panel->SetBounds(0, 0, 100, 100);
    Panel->SetAlign(side);
    Area->AddObject(Panel);
    Splitter = new TvgSplitter(nullptr);
    Splitter->SetName(u"Split");
    Splitter->SetAlign(side);
    // The name "Split" set above is what the log records, so a drag shows up as "Split.Change".
    Splitter->SetOnSplitChange(Log.OnChange());
    Area->AddObject(Splitter);
    auto* client = new TvgLayout(nullptr);
    client->SetAlign(vaClient);
    Area->AddObject(client);
    Pump();
  }
  // Drags the splitter by dx, dy from its middle.
  void Drag(float dx, float dy) {
    // Coordinates are local to the splitter. The middle is used so the press lands on it whatever
    // its size or direction.
    const float x = Splitter->GetWidth() / 2, y = Splitter->GetHeight() / 2;
    Splitter->MouseDown(mbLeft, { ssLeft }, x, y);
    // The move carries both the new position and the deltas dx and dy.
    Splitter->MouseMove({ ssLeft }, x + dx, y + dy, dx, dy);
    Splitter->MouseUp(mbLeft, {}, x + dx, y + dy);
    Pump();
  }
  TvgLayout* Area;
  TvgLayout* Panel;
  TvgSplitter* Splitter;
};

// The default style's grip lies along the bar and inside it, whichever
// way the bar runs, also once the bar is turned.
TEST(Splitter, TheGripLiesAlongTheBar) {
  struct {
    const char* Name;
    TvgAlign Side, TurnedTo;
  } cases[] = {
    { "left", vaLeft, vaLeft },       { "right", vaRight, vaRight },           { "top", vaTop, vaTop },
    { "bottom", vaBottom, vaBottom }, { "left turned to top", vaLeft, vaTop },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SplitScene s(c.Side);
    s.Splitter->SetAlign(c.TurnedTo);
    // A bar turned to top or bottom keeps the height it had as a side bar, so it is made 5 high to
    // run across.
    const bool across = c.TurnedTo == vaTop || c.TurnedTo == vaBottom;
    if (across) s.Splitter->SetHeight(5);
    s.Pump();
    TvgVisualObject* grip = AsVisual(s.Splitter->FindResource(u"grip"));
    ASSERT_NE(grip, nullptr);
    const TvgRect g = grip->GetAbsoluteRect();
    const TvgRect bar = s.Splitter->GetAbsoluteRect();
    // The grip's absolute rectangle must lie inside the bar's on all four edges.
    EXPECT_TRUE(g.Left >= bar.Left && g.Right <= bar.Right && g.Top >= bar.Top && g.Bottom <= bar.Bottom)
        << "grip (" << g.Left << "," << g.Top << ")-(" << g.Right << "," << g.Bottom << ")";
    // The grip is wider than it is high exactly when the bar runs across.
    EXPECT_EQ(vgRectWidth(g) > vgRectHeight(g), across);
  }
}

// The panel starts 100 wide or high, so "left, 30 right" gives 100 + 30 = 130. "right, 30 left"
// also grows it to 130, because a right-hand panel grows leftwards.
TEST(Splitter, ResizesItsNeighbourWithinMinAndMaxSize) {
  struct {
    const char* Name;
    TvgAlign Side;
    float Dx, Dy, Expected;
  } cases[] = {
    { "left, 30 right", vaLeft, 30, 0, 130 },
    { "left, far left stops at MinSize", vaLeft, -500, 0, 20 },
    // 300 wide less MinSize 20, the panel and the splitter, plus the panel again.
    { "left, far right stops at MaxSize", vaLeft, 500, 0, 275 },
    { "right, 30 left", vaRight, -30, 0, 130 },
    { "top, 20 down", vaTop, 0, 20, 120 },
    { "bottom, 20 up", vaBottom, 0, -20, 120 },
  };
  for (const auto& c : cases) {
    SplitScene s(c.Side);
    const bool horizontal = c.Side == vaLeft || c.Side == vaRight;
    // The panel's far edge before the drag. For a right-aligned panel this edge must stay put
    // while the width changes.
    const float farEdge = horizontal ? s.Panel->GetPosition()->GetX() + s.Panel->GetWidth()
                                     : s.Panel->GetPosition()->GetY() + s.Panel->GetHeight();
    s.Drag(c.Dx, c.Dy);
    EXPECT_EQ(horizontal ? s.Panel->GetWidth() : s.Panel->GetHeight(), c.Expected) << c.Name;
    // Each clamped or unclamped drag fires exactly one change.
    EXPECT_EQ(s.Log.Take(), "Split.Change") << c.Name;
    if (c.Side == vaRight)  // the right-hand neighbour keeps its right edge
      EXPECT_EQ(s.Panel->GetPosition()->GetX() + s.Panel->GetWidth(), farEdge) << c.Name;
  }
}

// The panel is unaligned and moved away, so its width stays 10 and no change is logged.
TEST(Splitter, WithoutANeighbourADragDoesNothing) {
  SplitScene s(vaLeft);
  s.Panel->SetAlign(vaNone);
  s.Panel->SetBounds(200, 150, 10, 10);
  s.Pump();
  s.Drag(30, 0);
  EXPECT_EQ(s.Panel->GetWidth(), 10);
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(Splitter, TheCursorFollowsTheDirectionAndShowGripTheGrip) {
  SplitScene s(vaTop);
  // A top splitter shows crVSplit, and turning it to the right switches the cursor to crHSplit.
  EXPECT_EQ(s.Splitter->GetCursor(), platform::crVSplit);
  s.Splitter->SetAlign(vaRight);
  EXPECT_EQ(s.Splitter->GetCursor(), platform::crHSplit);
  // ApplyResource builds the style's parts, so FindResource can find the grip.
  s.Splitter->ApplyResource();
  TvgVisualObject* grip = AsVisual(s.Splitter->FindResource(u"grip"));
  ASSERT_NE(grip, nullptr);
  s.Splitter->SetShowGrip(false);
  EXPECT_FALSE(grip->GetVisible());
}

}  // namespace
}  // namespace scene::testing
