/*
 * Tests a selection rectangle inside a 300 x 200 parent. Dragging inside it moves it, and dragging
 * its grips resizes it, within MinSize, the parent's edges and, when Proportional is set, the
 * starting aspect ratio. TEvents counts OnChange and OnTrack. Drag moves the mouse to the start
 * point, presses, moves while holding the matching button state, releases and pumps, so each case
 * is one full gesture. Other tests check grip repainting, setter clamps, resizing without a
 * parent, and the selection point's size, hit test, clamped dragging and survival of a handler
 * that frees it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgSelection.h"
#include "scene/shapes/TvgSelectionPoint.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

// Counts the selection's events.
struct TEvents : TObject {
  void Change(TObject*) { ++Changes; }
  void Track(TObject*) { ++Tracks; }
  int Changes { 0 };
  int Tracks { 0 };
};

// A 300 x 200 parent at the window's origin holding a selection.
struct SelectionScene : SceneFixture {
  SelectionScene() : SceneFixture(300, 200) {
    RegisterSceneTestClasses();
    Parent = AddBox(nullptr, 0, 0, 300, 200, "Parent");
    Selection = new TvgSelection(nullptr);
    // Bounds start at 50, 50, 150, 100, so the bottom-right grip sits at (150, 100) and the centre
    // at (100, 75).
    Selection->SetBounds(50, 50, 100, 50);
    Parent->AddObject(Selection);
    Selection->SetOnChange(TNotifyEvent::Bind<&TEvents::Change>(&Events));
    Selection->SetOnTrack(TNotifyEvent::Bind<&TEvents::Track>(&Events));
    Pump();
  }
  void Drag(platform::IntPoint from, platform::IntPoint to, platform::TMouseButton button = platform::mbLeft) {
    System.MoveMouse(from);
    System.PressMouse(button, from);
    // The held-button state must match the pressed button, or the move would not count as a drag.
    System.MoveMouse(to, { button == platform::mbLeft ? platform::ssLeft : platform::ssRight });
    System.ReleaseMouse(button, to);
    Pump();
  }
  // Returns Left, Top, Right, Bottom: the position plus the width and height.
  TvgRect Bounds() const {
    const TvgPoint p = Selection->GetPosition()->GetPoint();
    return { p.X, p.Y, p.X + Selection->GetWidth(), p.Y + Selection->GetHeight() };
  }

  TTestBox* Parent;
  TvgSelection* Selection;
  TEvents Events;
};

// Grown while updates are held, the grips are painted by the next repaint
// that meets only their new area.
TEST(Selection, GrownGripsArePaintedWhereTheyNowReach) {
  SelectionScene scene;
  scene.Scene->BeginUpdate();
  scene.Selection->SetGripSize(15);
  // Ending without invalidating leaves only the 1-pixel rectangle added next to be repainted, so
  // the grip drawn there must already use the new size.
  scene.Scene->EndUpdateWOInvalidate();
  scene.Scene->AddUpdateRect({ 40, 40, 41, 41 });  // in the top-left grip, 35 to 65
  scene.Pump();
  EXPECT_EQ(scene.Window().PixelAt(40, 40), 0xFFFFFFFFu);
}

struct TDragCase {
  const char* Name;
  bool Proportional;
  platform::IntPoint From, To;
  TvgRect Expected;
};

TEST(Selection, GripsResizeAndTheInsideMoves) {
  // Worked cases: bottom-right dragged to (0, 0) stops at 50 + 15 = 65 each way. Proportional to
  // width 60 keeps the 100:50 ratio, giving height 30 and bottom 80. A proportional drag to width
  // 20 would make height 10, below 15, so the result is 30 x 15. A drag far right ends with the
  // 100-wide box flush at 200..300.
  const TDragCase cases[] = {
    { "inside moves", false, { 100, 75 }, { 110, 80 }, { 60, 55, 160, 105 } },
    { "bottom-right grows", false, { 150, 100 }, { 170, 130 }, { 50, 50, 170, 130 } },
    { "bottom-right stops at MinSize", false, { 150, 100 }, { 0, 0 }, { 50, 50, 65, 65 } },
    { "top-left keeps the far corner", false, { 51, 51 }, { 31, 41 }, { 32, 42, 150, 100 } },
    { "past the parent's right edge stays flush", false, { 100, 75 }, { 400, 75 }, { 200, 50, 300, 100 } },
    { "proportional to width 60", true, { 150, 100 }, { 110, 100 }, { 50, 50, 110, 80 } },
    { "proportional below MinSize", true, { 150, 100 }, { 70, 100 }, { 50, 50, 80, 65 } },
  };
  for (const TDragCase& c : cases) {
    SelectionScene s;
    s.Selection->SetProportional(c.Proportional);
    s.Drag(c.From, c.To);
    const TvgRect r = s.Bounds();
    EXPECT_NEAR(r.Left, c.Expected.Left, 0.5) << c.Name;
    EXPECT_NEAR(r.Top, c.Expected.Top, 0.5) << c.Name;
    EXPECT_NEAR(r.Right, c.Expected.Right, 0.5) << c.Name;
    EXPECT_NEAR(r.Bottom, c.Expected.Bottom, 0.5) << c.Name;
    // Each gesture raises OnChange exactly once, and OnTrack at least once while it moves.
    EXPECT_EQ(s.Events.Changes, 1) << c.Name;
    EXPECT_GE(s.Events.Tracks, 1) << c.Name;
  }
}

TEST(Selection, APressWithoutMovingChangesAndARightDragDoesNothing) {
  SelectionScene s;
  // A press and release without motion still raises one change. The right-button drag adds none
  // and leaves Left at 50.
  s.Drag({ 100, 75 }, { 100, 75 });
  EXPECT_EQ(s.Events.Changes, 1);
  s.Drag({ 100, 75 }, { 120, 75 }, platform::mbRight);
  EXPECT_EQ(s.Events.Changes, 1);
  EXPECT_EQ(s.Bounds().Left, 50);
}

TEST(Selection, SettersClampAndAFlatProportionalSelectionStaysFinite) {
  SelectionScene s;
  // The test expects 50 to be clamped to 20 and 0 to be clamped up to 1.
  s.Selection->SetGripSize(50);
  EXPECT_EQ(s.Selection->GetGripSize(), 20);
  s.Selection->SetGripSize(3);
  s.Selection->SetMinSize(0);
  EXPECT_EQ(s.Selection->GetMinSize(), 1);
  // A zero height gives no aspect to keep: the ratio is taken as 1.
  s.Selection->SetHeight(0);
  s.Selection->SetProportional(true);
  // The drag starts on the top-right corner of the now flat selection.
  s.Drag({ 150, 50 }, { 170, 60 });
  EXPECT_TRUE(std::isfinite(s.Selection->GetWidth()));
  EXPECT_EQ(s.Selection->GetWidth(), s.Selection->GetHeight());
}

TEST(Selection, WithoutAParentItResizesInSceneCoordinates) {
  SceneFixture fixture(300, 200);
  RegisterSceneTestClasses();
  fixture.AddBox(nullptr, 0, 0, 300, 200, "Ground");
  auto* selection = new TvgSelection(nullptr);
  selection->SetBounds(50, 50, 100, 50);
  // Added straight to the scene, the selection's coordinates are scene pixels. Dragging the
  // bottom-right grip by (30, 20) makes the box 130 x 70.
  fixture.Scene->AddObject(selection);
  fixture.Pump();
  fixture.System.MoveMouse({ 150, 100 });
  fixture.System.PressMouse(platform::mbLeft, { 150, 100 });
  fixture.System.MoveMouse({ 180, 120 }, { platform::ssLeft });
  fixture.System.ReleaseMouse(platform::mbLeft, { 180, 120 });
  fixture.Pump();
  EXPECT_NEAR(selection->GetWidth(), 130, 0.5);
  EXPECT_NEAR(selection->GetHeight(), 70, 0.5);
}

TEST(SelectionPoint, IsMadeTwiceItsGripSizeEachWay) {
  TvgSelectionPoint point(nullptr);
  // A 6 x 6 size is twice the point's grip size each way.
  EXPECT_EQ(point.GetWidth(), 6);
  EXPECT_EQ(point.GetHeight(), 6);
}

// Frees the point it hears from, as a handler that ends an edit may.
struct TPointFreer : TObject {
  // The signature matches TvgMouseMoveEvent. The sender is the point being dragged.
  void Move(TObject* sender, TShiftState, float, float, float, float) { static_cast<TComponent*>(sender)->Free(); }
};

TEST(SelectionPoint, AMoveHandlerMayFreeThePointWhileItIsDragged) {
  SelectionScene s;
  auto* point = new TvgSelectionPoint(nullptr);
  point->GetPosition()->SetPoint({ 20, 20 });
  s.Parent->AddObject(point);
  s.Pump();
  TPointFreer freer;
  point->SetOnMouseMove(TvgMouseMoveEvent::Bind<&TPointFreer::Move>(&freer));
  const TWeakRef<TvgSelectionPoint> alive(point);
  // The point is freed mid-drag, and the drag must still finish. Afterwards the weak reference is
  // empty.
  s.Drag({ 20, 20 }, { 60, 60 });
  EXPECT_FALSE(alive);
}

TEST(SelectionPoint, IsHitInsideItsOpenSquareAndFollowsTheMouseWithinItsParent) {
  SelectionScene s;
  auto* point = new TvgSelectionPoint(nullptr);
  point->GetPosition()->SetPoint({ 20, 20 });
  s.Parent->AddObject(point);
  point->SetWidth(100);
  // The point's size is fixed, so SetWidth(100) leaves it at 6.
  EXPECT_EQ(point->GetWidth(), 6);
  // The hit square is open on its far edge: 22.9 is inside, while 23 is not.
  EXPECT_TRUE(point->PointInObject(22.9f, 17.1f));
  EXPECT_FALSE(point->PointInObject(23, 20));
  point->SetOnChange(TNotifyEvent::Bind<&TEvents::Change>(&s.Events));
  // The drag ends at x 400, but the point stops at 300, the parent's right edge. The drag raises
  // one change.
  s.Drag({ 20, 20 }, { 400, 60 });
  EXPECT_EQ(point->GetPosition()->GetPoint(), (TvgPoint { 300, 60 }));
  EXPECT_EQ(s.Events.Changes, 1);
}

}  // namespace
}  // namespace scene::testing
