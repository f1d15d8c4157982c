/*
 * Drives the scene designer through the DesignScene fixture, which sends presses, moves, releases,
 * clicks, drags and keys to a headless window and reads painted pixels back. The tests cover the
 * primary and extra selection, handle drags and rotation, grid and line snapping, moving objects
 * into new parents, deleting and inserting, the design hit test and the popup menu. Each test
 * reads the fixture's TDesignerLog: Take returns what was logged since the last Take, and CountOf
 * counts one kind of entry. A Take before the action under test therefore drops whatever the setup
 * logged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/core/ClassRegistry.h"
#include "scene/visual/IvgDesignMenu.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/support/DesignSceneFixture.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/PrivateFonts.h"

namespace scene::testing {
namespace {

using platform::IntPoint;
using platform::mbLeft;
using platform::mbRight;
using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;

TvgRect BoundsOf(TvgVisualObject& object) {
  const float x = object.GetPosition()->GetX(), y = object.GetPosition()->GetY();
  return { x, y, x + object.GetWidth(), y + object.GetHeight() };
}

// Each edge is rounded to the nearest whole number, so 149.9999 prints as 150 and float error
// cannot break the string compare.
std::string BoundsText(const TvgRect& r) {
  const auto n = [](float v) { return std::to_string(int(std::lround(v))); };
  return "(" + n(r.Left) + "," + n(r.Top) + "," + n(r.Right) + "," + n(r.Bottom) + ")";
}

TEST(SceneDesign, SnappingToTheGridCutsTowardsZero) {
  SceneFixture s;
  TvgScene& scene = *s.Scene;
  scene.SetSnapGridSize(2);
  scene.Design().SetSnapToGrid(true);
  // With a grid size of 2, 7.9 / 2 = 3.95 is cut to 3 steps, giving 6, and -7.9 gives -6 rather
  // than -8.
  EXPECT_FLOAT_EQ(scene.SnapToGridValue(7.9f), 6);
  EXPECT_FLOAT_EQ(scene.SnapToGridValue(-7.9f), -6);
  scene.Design().SetSnapToGrid(false);
  EXPECT_FLOAT_EQ(scene.SnapToGridValue(7.9f), 7.9f);
  // A grid size below 0.01 is raised to 0.01.
  scene.SetSnapGridSize(0.001f);
  EXPECT_FLOAT_EQ(scene.Design().GetSnapGridSize(), 0.01f);
}

TEST(SceneDesign, TheDesignerKnowsTheScenesWhileTheyLive) {
  TDesignerLog designer;
  auto scene = std::make_unique<TvgScene>(nullptr);
  // The scene made after the log was created already shows up in the log's list.
  ASSERT_EQ(designer.GetScenes().size(), 1u);
  EXPECT_EQ(designer.GetScenes()[0], static_cast<IvgScene*>(scene.get()));
  // Adding the scene a second time does not list it twice.
  designer.AddScene(scene.get());
  EXPECT_EQ(designer.GetScenes().size(), 1u);
  auto* box = new TTestBox(nullptr);
  scene->AddObject(box);
  // CallDesignSelect reaches the scene that holds the box and makes the box that scene's
  // selection.
  designer.CallDesignSelect(box);
  EXPECT_EQ(scene->GetSelected(), box);
  scene.reset();
  EXPECT_TRUE(designer.GetScenes().empty());
}

TEST(SceneDesign, APressSelectsAndReportsTheObject) {
  DesignScene d;
  TTestBox* a = d.Add(d.Root, 10, 10, 40, 40, "A");
  int changes = 0;
  // A local TObject subclass whose Changed can be bound as a TNotifyEvent; it counts into the
  // test's changes through Count.
  struct Counter : TObject {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter;
  counter.Count = &changes;
  d.Scene->Design().SetOnDesignSelectionChange(TNotifyEvent::Bind<&Counter::Changed>(&counter));
  d.Designer.Take();
  d.Click(30, 30);
  EXPECT_EQ(d.Scene->GetSelected(), a);
  EXPECT_EQ(changes, 1);
  // A click selects and moves nothing: the designer hears of no change.
  EXPECT_EQ(d.Designer.Take(), "Select(A)");
}

TEST(SceneDesign, AReleaseReportsAChangeOnlyWhenTheDragChangedSomething) {
  struct Case {
    const char* name;
    std::vector<TvgPoint> path;  // pressed at the first point, released at the last
    int modified;
  };
  // B is 100 x 60 at (50, 50) and selected: its bottom-right handle is at (150, 110).
  const Case cases[] = {
    { "a click inside", { { 100, 80 } }, 0 },
    { "a click on a handle", { { 150, 110 } }, 0 },
    { "a move", { { 100, 80 }, { 110, 85 } }, 1 },
    { "a move there and back", { { 100, 80 }, { 130, 90 }, { 100, 80 } }, 0 },
    { "a resize", { { 150, 110 }, { 160, 120 } }, 1 },
  };
  // Each case starts from a fresh scene and zeroes Realigns after selecting B, so the counts cover
  // only the drag under test. A move that ends where it started reports no change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignScene d;
    TTestBox* b = d.Add(d.Root, 50, 50, 100, 60, "B");
    d.Scene->SetSelected(b);
    d.Root->Realigns = 0;
    d.Designer.Take();
    d.Press(c.path.front().X, c.path.front().Y);
    for (size_t i = 1; i < c.path.size(); ++i) d.Move(c.path[i].X, c.path[i].Y);
    d.Release(c.path.back().X, c.path.back().Y);
    EXPECT_EQ(d.Designer.CountOf("Modified"), c.modified);
    // The parent realigns after every drag all the same.
    EXPECT_GE(d.Root->Realigns, 1);
  }
}

TEST(SceneDesign, EachHandleDragsItsEdges) {
  struct Case {
    const char* name;
    TvgPoint press, to;
    const char* bounds;
  };
  // B is 100 x 60 at (50, 50): handles at x 50, 100, 150 and y 50, 80, 110.
  const Case cases[] = {
    { "top-left", { 50, 50 }, { 40, 45 }, "(40,45,150,110)" },
    { "top-right", { 150, 50 }, { 170, 40 }, "(50,40,170,110)" },
    { "bottom-left", { 50, 110 }, { 60, 130 }, "(60,50,150,130)" },
    { "bottom-right", { 150, 110 }, { 160, 120 }, "(50,50,160,120)" },
    { "top-centre", { 100, 50 }, { 100, 30 }, "(50,30,150,110)" },
    { "bottom-centre", { 100, 110 }, { 100, 100 }, "(50,50,150,100)" },
    { "left-centre", { 50, 80 }, { 20, 80 }, "(20,50,150,110)" },
    { "right-centre", { 150, 80 }, { 130, 80 }, "(50,50,130,110)" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignScene d;
    TTestBox* b = d.Add(d.Root, 50, 50, 100, 60, "B");
    // A click inside B selects it, so the press below lands on one of its handles.
    d.Click(100, 80);
    d.Root->Realigns = 0;
    d.Designer.Take();
    // Corner handles move two edges and centre handles move one. Top-left dragged to (40, 45) sets
    // left 40 and top 45 and keeps right 150 and bottom 110. Top-centre dragged to (100, 30)
    // changes only the top.
    d.Drag(c.press, c.to);
    EXPECT_EQ(BoundsText(BoundsOf(*b)), c.bounds);
    EXPECT_EQ(d.Scene->GetSelected(), b);
    // Every handle's release realigns the parent and reports the change.
    EXPECT_GE(d.Root->Realigns, 1);
    EXPECT_EQ(d.Designer.CountOf("Modified"), 1);
  }
}

TEST(SceneDesign, TheCentreHandlesOfANarrowObjectAreNotDrawnButStillGrabbed) {
  DesignScene d;
  TTestBox* narrow = d.Add(d.Root, 50, 50, 10, 40, "N");
  TTestBox* wide = d.Add(d.Root, 150, 50, 100, 40, "W");
  // 155 lies inside W, which spans x 150 to 250.
  d.Click(255 - 100, 70);  // inside W
  ASSERT_EQ(d.Scene->GetSelected(), wide);
  // The top-centre square of W is drawn white at its middle's left side.
  EXPECT_EQ(d.Pixel(198, 48), 0xFFFFFFFFu);
  d.Click(55, 70);
  ASSERT_EQ(d.Scene->GetSelected(), narrow);
  // N is only 10 wide, and at its middle, x 53 just above its top, no white handle square shows.
  EXPECT_NE(d.Pixel(53, 48), 0xFFFFFFFFu);
  // Pressing N's top-centre point still grabs the handle: the top moves from 50 to 40 and the
  // bottom stays at 90.
  d.Drag({ 55, 50 }, { 55, 40 });
  EXPECT_EQ(BoundsText(BoundsOf(*narrow)), "(50,40,60,90)");
}

TEST(SceneDesign, AHoveredHandleTurnsRed) {
  DesignScene d;
  d.Add(d.Root, 50, 50, 100, 60, "B");
  d.Click(100, 80);
  EXPECT_EQ(d.Pixel(150, 110), 0xFFFFFFFFu);
  // Moving onto the bottom-right handle marks it hovered, and the same pixel changes from white to
  // the hover colour.
  d.Move(150, 110);
  EXPECT_TRUE(d.Scene->Design().GetDesignHandleHover(SceneDesignEditor::dhBottomRight));
  EXPECT_EQ(d.Pixel(150, 110), 0xFFFF0000u);
}

TEST(SceneDesign, RotatingFollowsThePointerAndIgnoresTheCentre) {
  DesignScene d;
  TTestBox* b = d.Add(d.Root, 50, 50, 100, 60, "B");
  d.Click(100, 80);
  d.Designer.Take();
  // The rotation handle sits 10 above the middle of the top edge.
  d.Press(100, 40);
  EXPECT_EQ(d.Scene->Design().GetDesignDragHandle(), SceneDesignEditor::dhRotate);
  // The turn from straight above the centre, where the rotate handle was pressed, to straight
  // right of it is 90 degrees.
  d.Move(140, 80);  // a quarter turn clockwise around the centre (100, 80)
  EXPECT_NEAR(b->GetRotateAngle(), 90, 0.01);
  d.Move(100, 80);  // onto the centre: no direction, no change
  EXPECT_NEAR(b->GetRotateAngle(), 90, 0.01);
  d.Release(100, 80);
  // The angle stays finite after a release on the centre, and the rotation is reported as one
  // change.
  EXPECT_TRUE(std::isfinite(b->GetRotateAngle()));
  EXPECT_EQ(d.Designer.CountOf("Modified"), 1);
}

TEST(SceneDesign, CtrlClicksBuildTheExtraSelection) {
  DesignScene d;
  d.Add(d.Root, 10, 10, 30, 30, "A");
  d.Add(d.Root, 60, 10, 30, 30, "B");
  d.Add(d.Root, 110, 10, 30, 30, "C");
  d.Click(20, 20);
  d.Designer.Take();
  // In each log entry the primary selection comes before the semicolon and the extra selection
  // after it.
  d.Click(70, 20, { ssCtrl });
  d.Click(120, 20, { ssCtrl });
  EXPECT_EQ(d.SelectionNames(), (std::vector<std::string> { "B", "C" }));
  // Ctrl-clicking a listed object puts the primary selection in its place.
  d.Click(70, 20, { ssCtrl });
  EXPECT_EQ(d.SelectionNames(), (std::vector<std::string> { "A", "C" }));
  EXPECT_EQ(platform::Utf16ToUtf8(d.Scene->GetSelected()->GetName()), "A");
  EXPECT_EQ(d.Designer.Take(), "Select(A;B) Select(A;B,C) Select(A;A,C)");
}

TEST(SceneDesign, CtrlClicksWithNothingSelectedMakeThePrimarySelection) {
  DesignScene d;
  TTestBox* a = d.Add(d.Root, 10, 10, 30, 30, "A");
  // The first Ctrl-click makes A primary; the second, on the primary itself, leaves the extra
  // selection empty.
  d.Click(20, 20, { ssCtrl });
  d.Click(20, 20, { ssCtrl });
  EXPECT_EQ(d.Scene->GetSelected(), a);
  EXPECT_TRUE(d.Scene->Design().GetDesignSelection().empty());
}

TEST(SceneDesign, MovingSnapsToTheGrid) {
  DesignScene d;
  TTestBox* a = d.Add(d.Root, 10, 10, 30, 30, "A");
  d.Scene->Design().SetSnapToLines(false);
  d.Scene->Design().SetSnapToGrid(true);
  d.Scene->SetSnapGridSize(10);
  // A is pressed 10 inside its corner, so the drag by (37, 24) would put it at (47, 34); the grid
  // of 10 cuts that to (40, 30). Line snapping is off, so no edge can pull A elsewhere.
  d.Drag({ 20, 20 }, { 57, 44 });
  EXPECT_EQ(BoundsText(BoundsOf(*a)), "(40,30,70,60)");
}

TEST(SceneDesign, LineSnappingCatchesEdgesCloserThanTwo) {
  struct Case {
    float x;
    float expectedX;
    bool guide;
  };
  // C's left edge is at 100; S (10 wide) lies far below it, so only the left edges can meet.
  for (const Case c : { Case { 101.5f, 100, true }, Case { 98.5f, 100, true }, Case { 102, 102, false } }) {
    SCOPED_TRACE(c.x);
    DesignScene d;
    TTestBox* guide = d.Add(d.Root, 100, 20, 40, 40, "C");
    TTestBox* s = d.Add(d.Root, c.x, 150, 10, 10, "S");
    d.Scene->SetSelected(s);
    d.Scene->SnapToGridLines(true);
    EXPECT_FLOAT_EQ(s->GetPosition()->GetX(), c.expectedX);
    EXPECT_EQ(d.Scene->Design().GetSnapGuides(),
              c.guide ? std::vector<TvgVisualObject*> { guide } : std::vector<TvgVisualObject*> {});
  }
}

TEST(SceneDesign, AHandleSnapsOntoTheEdgeOfAGuide) {
  DesignScene d;
  d.Add(d.Root, 200, 50, 40, 40, "C");
  TTestBox* b = d.Add(d.Root, 50, 51, 100, 60, "B");  // top edges 1 apart: C is a guide
  d.Scene->SetSelected(b);
  // (197, 80) in the scene is 3 left of C's left edge.
  const TvgPoint local = d.Scene->SnapPointToGridLines(b->AbsoluteToLocal({ 197, 80 }));
  EXPECT_FLOAT_EQ(b->LocalToAbsolute(local).X, 200);
}

TEST(SceneDesign, ADragShowsItsGuidesAndTheOfferedParentUntilTheRelease) {
  DesignScene d;
  TTestBox* guide = d.Add(d.Root, 100, 120, 60, 60, "C");
  TTestBox* target = d.Add(d.Root, 200, 40, 80, 50, "T");
  d.Add(d.Root, 10, 10, 20, 20, "S");
  // S spans 10 to 30, so pressing at (20, 20) and moving to (111, 60) would put its left edge at
  // 101.
  d.Press(20, 20);
  // S's left edge ends 1 right of C's: it snaps there, C is a guide.
  d.Move(111, 60);
  EXPECT_EQ(d.Scene->Design().GetSnapGuides(), std::vector<TvgVisualObject*> { guide });
  EXPECT_FLOAT_EQ(d.Scene->GetSelected()->GetPosition()->GetX(), 100);
  // Over T without Alt: T is offered, with its label above it.
  d.Move(230, 70);
  EXPECT_EQ(d.Scene->GetDesignPlaceObject(), target);
  // The pixel at (290, 22), above and right of T's top-right corner at (280, 40), shows the
  // label's colour while T is offered and loses it after the release.
  EXPECT_EQ(d.Pixel(290, 22), 0xFF5B91DEu);
  d.Release(230, 70);
  EXPECT_TRUE(d.Scene->Design().GetSnapGuides().empty());
  EXPECT_EQ(d.Scene->GetDesignPlaceObject(), nullptr);
  EXPECT_NE(d.Pixel(290, 22), 0xFF5B91DEu);
}

TEST(SceneDesign, DraggingWithAltOrCtrlShiftPutsTheObjectIntoANewParent) {
  for (const TShiftState shift : { TShiftState { ssAlt }, TShiftState { ssCtrl, ssShift } }) {
    DesignScene d;
    TTestBox* a = d.Add(d.Root, 10, 10, 40, 40, "A");
    TTestBox* b = d.Add(d.Root, 100, 100, 150, 80, "B");
    d.Press(30, 30);
    // The object changes parent during the move, not at the release.
    d.Move(130, 130, shift);
    EXPECT_EQ(a->GetParent(), b);
    const TvgPoint origin = a->LocalToAbsolute({ 0, 0 });
    // A keeps its place on screen: pressed 20 inside its corner and moved to (130, 130), its
    // origin is at (110, 110) even though it now lies in B.
    EXPECT_FLOAT_EQ(origin.X, 110);
    EXPECT_FLOAT_EQ(origin.Y, 110);
    d.Release(130, 130, shift);
    EXPECT_EQ(d.Scene->GetDesignPlaceObject(), nullptr);
  }
}

TEST(SceneDesign, AnObjectIsNeverOfferedItsOwnChildAsParent) {
  DesignScene d;
  TTestBox* p = d.Add(d.Root, 100, 100, 150, 80, "P");
  TTestBox* k = d.Add(p, 60, 10, 80, 60, "K");
  d.Scene->Design().SetSnapToLines(false);
  d.Scene->Design().SetSnapToGrid(true);
  d.Scene->SetSnapGridSize(100);
  d.Press(120, 150);
  ASSERT_EQ(d.Scene->GetSelected(), p);
  // The grid holds P back while the pointer runs ahead over its child K.
  d.Move(165, 150, { ssAlt });
  // The move of 45 would put P at x 145, which the grid of 100 cuts back to 100. The pointer at x
  // 165 is meanwhile over K, which spans 160 to 240.
  EXPECT_FLOAT_EQ(p->GetPosition()->GetX(), 100);
  EXPECT_EQ(d.Scene->GetDesignPlaceObject(), nullptr);
  d.Release(165, 150, { ssAlt });
  EXPECT_EQ(p->GetParent(), d.Root);
  EXPECT_EQ(k->GetParent(), p);
  d.Pixel(0, 0);  // the tree still paints: no cycle
}

TEST(SceneDesign, DeleteFreesTheSelectionButNeverTheRoot) {
  DesignScene d;
  TTestBox* p = d.Add(d.Root, 100, 100, 150, 80, "P");
  TTestBox* k = d.Add(p, 10, 10, 40, 40, "K");
  TTestBox* other = d.Add(d.Root, 10, 10, 30, 30, "O");
  const TWeakRef<TTestBox> doomed(k);
  d.Click(130, 130);
  // The first click selects K, the topmost object under (130, 130), and the Ctrl-click adds O as
  // the extra selection.
  d.Click(20, 20, { ssCtrl });
  ASSERT_EQ(d.Scene->GetSelected(), k);
  d.Designer.Take();
  d.System.PressKey(platform::vk::Delete);
  d.System.ReleaseKey(platform::vk::Delete);
  EXPECT_FALSE(doomed);
  // K is freed and its parent P becomes the selection. O stays in the tree, and the extra
  // selection is emptied.
  EXPECT_EQ(d.Scene->GetSelected(), p);
  EXPECT_TRUE(d.Scene->Design().GetDesignSelection().empty());
  EXPECT_EQ(d.Designer.Take(), "Select(P) Delete(K) Modified");
  EXPECT_EQ(other->GetParent(), d.Root);

  d.Scene->SetSelected(d.Root);
  d.System.PressKey(platform::vk::Delete);
  d.System.ReleaseKey(platform::vk::Delete);
  // With the root selected, Delete frees nothing and logs nothing.
  EXPECT_EQ(d.Scene->GetRoot(), d.Root);
  EXPECT_EQ(d.Scene->GetSelected(), d.Root);
  EXPECT_EQ(d.Designer.Take(), "");
}

TEST(SceneDesign, InsertingAddsANamedObjectToTheSelection) {
  DesignScene d;
  d.Scene->SetSelected(d.Root);
  d.Designer.Take();
  d.Scene->InsertObject(u"TvgLabel");
  TvgVisualObject* label = d.Scene->GetSelected();
  ASSERT_NE(label, d.Root);
  EXPECT_EQ(label->GetParent(), d.Root);
  // The new label goes under the selected root, is owned by the design form, takes the name
  // UniqueName returned and has the default text Label.
  EXPECT_EQ(label->GetOwner(), &d.Form);
  EXPECT_EQ(platform::Utf16ToUtf8(label->GetName()), "TvgLabel1");
  const TPropInfo* text = GetPropInfo(*label, u"Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(text->GetString(*label)), "Label");
  EXPECT_EQ(d.Designer.Take(), "UniqueName(TvgLabel)=TvgLabel1 Add(TvgLabel1) Select(TvgLabel1) Modified");

  // An unknown class name inserts nothing and logs nothing, and the selection stays on the label.
  d.Scene->InsertObject(u"TNoSuchClass");
  d.Scene->InsertObject(u"TvgScene");  // registered, but no scene object
  EXPECT_EQ(d.Scene->GetSelected(), label);
  EXPECT_EQ(d.Designer.Take(), "");
}

TEST(SceneDesign, APressOnAnEmptySceneMakesARoot) {
  testing_support::UsePrivateFonts();
  RegisterSceneTestClasses();
  platform::HeadlessWindowSystem system;
  platform::ScopedWindowSystem timers(system);
  TDesignerLog designer;
  TComponent form(nullptr);
  form.SetDesigning(true);
  auto* scene = new TvgScene(&form);
  scene->SetBounds(0, 0, 100, 80);
  scene->CreateHandle(system);
  scene->Show();
  system.ProcessMessages();
  system.MoveMouse({ 20, 20 });
  system.PressMouse(mbLeft, { 20, 20 });
  system.ReleaseMouse(mbLeft, { 20, 20 });
  TvgObject* root = scene->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ClassName(), u"TvgBackground");
  EXPECT_EQ(platform::Utf16ToUtf8(root->GetName()), "Root1");
  // A press and release on the empty scene creates a TvgBackground root named Root1 and selects
  // it.
  EXPECT_EQ(scene->GetSelected(), root);
}

TEST(SceneDesign, TheDesignHitTestLeavesEmptySpotsToTheEnvironment) {
  DesignScene d;
  d.Root->SetLocked(true);  // the root answers no hit test
  TTestBox* a = d.Add(d.Root, 10, 10, 40, 40, "A");
  // A hit on A returns 1 and an empty spot returns 0, leaving that spot to the environment. A
  // locked A that is selected still returns 1.
  EXPECT_EQ(d.Scene->Design().DesignHitTest({ 20, 20 }), 1);
  EXPECT_EQ(d.Scene->Design().DesignHitTest({ 200, 150 }), 0);
  a->SetLocked(true);
  d.Scene->SetSelected(a);
  EXPECT_EQ(d.Scene->Design().DesignHitTest({ 20, 20 }), 1);
}

TEST(SceneDesign, TheRightButtonOpensTheEnvironmentsMenu) {
  struct Menu : IvgDesignMenu {
    void OpenDesignPopup(TvgCustomScene& scene) override {
      ++Opened;
      At = scene.Design().GetDesignPopupPos();
    }
    int Opened { 0 };
    TvgPoint At;
  } menu;
  // The global points at the local menu and is reset to nullptr at the end, because menu goes out
  // of scope with the test.
  vgDesignMenu = &menu;
  DesignScene d;
  d.Add(d.Root, 10, 10, 40, 40, "A");
  d.Press(20, 30, {}, mbRight);
  d.Release(20, 30, {}, mbRight);
  EXPECT_EQ(menu.Opened, 1);
  // The popup position is the press point (20, 30).
  EXPECT_FLOAT_EQ(menu.At.X, 20);
  EXPECT_FLOAT_EQ(menu.At.Y, 30);
  d.Scene->Design().SetDesignPopupEnabled(false);
  d.Press(20, 30, {}, mbRight);
  d.Release(20, 30, {}, mbRight);
  // With popups disabled, a second right-click opens nothing.
  EXPECT_EQ(menu.Opened, 1);
  vgDesignMenu = nullptr;
}

TEST(SceneDesign, ARootThatLeavesTheSceneIsNeitherOfferedNorSelected) {
  DesignScene d;
  // T is a second root, added to the scene directly rather than under Root.
  auto* second = new TTestBox(&d.Form);
  second->SetName(u"T");
  second->SetBounds(200, 40, 80, 50);
  d.Scene->AddObject(second);
  d.Add(d.Root, 10, 10, 20, 20, "S");
  d.Press(20, 20);
  d.Move(230, 70);
  ASSERT_EQ(d.Scene->GetDesignPlaceObject(), second);
  d.Scene->RemoveObject(second);
  // Removing the offered root in the middle of the drag drops it as the place object at once.
  EXPECT_EQ(d.Scene->GetDesignPlaceObject(), nullptr);
  d.Release(230, 70);
  d.Scene->SetSelected(d.Root);
  d.Scene->RemoveObject(d.Root);
  // Removing the selected root also clears the selection.
  EXPECT_EQ(d.Scene->GetSelected(), nullptr);
}

TEST(SceneDesign, TheDesignersOwnSelectionIsOutlined) {
  DesignScene d;
  TTestBox* a = d.Add(d.Root, 20, 20, 60, 60, "A");
  a->Color = 0xFF000000;
  const auto outlined = [&] {
    int count = 0;
    // Samples the column at x 21, one pixel inside A's left edge, and counts the pixels that
    // differ from A's black fill.
    for (int y = 22; y < 78; ++y)
      if (d.Pixel(21, y) != 0xFF000000u) ++count;
    return count;
  };
  EXPECT_EQ(outlined(), 0);
  d.Designer.Marked = { a };
  // The whole area is marked for repaint, so the new outline is painted before the pixels are
  // read.
  d.Scene->AddUpdateRect({ 0, 0, 300, 200 });
  EXPECT_GT(outlined(), 10);
}

}  // namespace
}  // namespace scene::testing
