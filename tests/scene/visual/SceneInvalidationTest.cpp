#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

namespace scene::testing {
namespace {

constexpr TvgColor kGround = 0xFF808080;

// Root (grey, not hit-testable) with two boxes, painted once and counted from here on.
struct TwoBoxes : SceneFixture {
  explicit TwoBoxes(bool transparent = false) : SceneFixture(200, 150, transparent) {
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    Root->Color = kGround;
    Root->SetHitTest(false);
    A = AddBox(Root, 10, 10, 20, 20, "A");
    B = AddBox(Root, 100, 100, 30, 30, "B");
    B->Color = 0xFFCC3333;
    Pump();
    Reset();
  }
  void Reset() {
    Window().ResetPutCounters();
    Root->PaintCount = A->PaintCount = B->PaintCount = 0;
  }
  uint32_t Pixel(int x, int y) const { return Window().PixelAt(x, y); }
  uint32_t BufferPixel(int x, int y) const {
    return Scene->GetCanvas()->GetBufferBits()[size_t(y) * size_t(Scene->GetWidth()) + size_t(x)];
  }
  TTestBox* Root;
  TTestBox* A;
  TTestBox* B;
};

TEST(SceneInvalidation, MovingAnObjectRepaintsExactlyItsOldAndNewRectangles) {
  TwoBoxes scene;
  scene.A->GetPosition()->SetPoint({ 50, 10 });
  scene.Pump();
  // Each rectangle is widened to whole pixels: 21 x 21, twice.
  EXPECT_EQ(scene.Window().PutArea(), 2 * 21 * 21);
  EXPECT_EQ(scene.Window().PutRectCount(), 2);
  EXPECT_EQ(scene.A->PaintCount, 1);
  EXPECT_EQ(scene.B->PaintCount, 0) << "an object outside the dirty area is not painted";
  EXPECT_EQ(scene.Pixel(15, 15), kGround);
  EXPECT_EQ(scene.Pixel(55, 15), scene.A->Color);
}

// A child's change marks its parent's rectangle out of date; the parent's
// move that follows must still reach the other children, or their repaints
// go to where they stood before (a check mark left drawn on a page that was
// laid out while hidden).
TEST(SceneInvalidation, AMoveAfterAChildsChangeRepaintsTheOtherChildrenWhereTheyNowAre) {
  TwoBoxes scene;
  TTestBox* first = scene.AddBox(scene.A, 0, 0, 5, 5, "First");
  TTestBox* second = scene.AddBox(scene.A, 10, 0, 5, 5, "Second");
  scene.Pump();
  scene.A->SetVisible(false);  // hidden, a move asks for no repaint that would refresh it
  second->SetWidth(6);
  scene.A->GetPosition()->SetPoint({ 50, 10 });
  scene.A->SetVisible(true);
  scene.Pump();
  first->Color = 0xFF3333CC;
  first->Repaint();
  scene.Pump();
  EXPECT_EQ(first->GetUpdateRect(), first->GetAbsoluteRect());
  EXPECT_EQ(scene.Pixel(52, 12), first->Color);
}

// A parent that defers its children's geometry has them catch up when its
// rectangle is next worked out; the union it keeps then must be where the
// children now are, and must follow a child's change after that.
TEST(SceneInvalidation, ADeferringParentsUnionFollowsItsMovesAndItsChildren) {
  TwoBoxes scene;
  TTestBox* rows = scene.AddBox(scene.Root, 20, 40, 60, 10, "Rows");
  rows->DeferChildGeometry();
  std::vector<TTestBox*> children;
  for (int i = 0; i < 12; ++i) children.push_back(scene.AddBox(rows, 5, float(10 + 10 * i), 50, 10));
  scene.Pump();
  const auto expected = [&] {
    TvgRect united = rows->GetAbsoluteRect();
    for (TTestBox* child : children) united = vgUnionRect(united, child->GetAbsoluteRect());
    return united;
  };
  for (const float y : { 30.f, 55.f, 12.f }) {
    rows->GetPosition()->SetPoint({ 20, y });
    EXPECT_EQ(rows->GetUpdateRect(), expected()) << "after the move to " << y;
    EXPECT_EQ(rows->GetUpdateRect(), expected()) << "asked again at " << y;
    children.back()->SetWidth(children.back()->GetWidth() + 7);
    EXPECT_EQ(rows->GetUpdateRect(), expected()) << "after the last child grew, at " << y;
  }
  scene.Pump();
  scene.Reset();
  children.front()->Color = 0xFF3333CC;
  children.front()->Repaint();
  scene.Pump();
  EXPECT_EQ(scene.Pixel(27, 24), children.front()->Color);
}

// A child that joins a parent whose union is current is taken into that
// union (and its ancestors') without the other children being walked again;
// wherever it lands, the unions are the ones worked out afresh.
struct JoinCase {
  const char* Name;
  TvgRect Child;  // in the parent's coordinates
};

class SceneInvalidationJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(SceneInvalidationJoin, AJoiningChildIsTakenIntoEveryUnionAbove) {
  TwoBoxes scene;
  TTestBox* parent = scene.AddBox(scene.Root, 40, 40, 30, 30, "Parent");
  scene.AddBox(parent, 5, 5, 10, 10, "Old");
  scene.Pump();
  const auto united = [](TvgVisualObject& object) {
    TvgRect r = object.GetAbsoluteRect();
    for (int i = 0; i < object.GetChildrenCount(); ++i)
      if (TvgVisualObject* child = AsVisual(object.GetChild(i))) r = vgUnionRect(r, child->GetAbsoluteRect());
    return r;
  };
  ASSERT_EQ(parent->GetUpdateRect(), united(*parent));
  ASSERT_EQ(scene.Root->GetUpdateRect(), scene.Root->GetAbsoluteRect());
  const TvgRect c = GetParam().Child;
  TTestBox* joined = scene.AddBox(parent, c.Left, c.Top, c.Right - c.Left, c.Bottom - c.Top, "Joined");
  const TvgRect expected = united(*parent);
  EXPECT_EQ(parent->GetUpdateRect(), expected);
  EXPECT_EQ(scene.Root->GetUpdateRect(), vgUnionRect(scene.Root->GetAbsoluteRect(), expected));
  joined->SetWidth(joined->GetWidth() + 3);
  EXPECT_EQ(parent->GetUpdateRect(), united(*parent)) << "the joined child's own change still reaches the union";
}

const JoinCase kJoinCases[] = {
  { "inside the union", { 10, 10, 20, 20 } },
  { "beyond its right and bottom", { 25, 28, 45, 50 } },
  { "beyond its left and top", { -20, -30, 2, 2 } },
  { "beyond the root", { 150, 100, 180, 130 } },
};

INSTANTIATE_TEST_SUITE_P(Scene, SceneInvalidationJoin, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

TEST(SceneInvalidation, AWiderObjectRepaintsItsNewArea) {
  TwoBoxes scene;
  scene.A->SetWidth(60);
  scene.Pump();
  // The old area lies inside the new one and is put with it.
  EXPECT_EQ(scene.Window().PutArea(), 61 * 21);
  EXPECT_EQ(scene.Pixel(65, 20), scene.A->Color);
  scene.Reset();
  scene.A->SetWidth(20);
  scene.Pump();
  EXPECT_EQ(scene.Pixel(65, 20), kGround);
  EXPECT_EQ(scene.B->PaintCount, 0);
}

TEST(SceneInvalidation, HidingAndShowingRepaintTheObjectsArea) {
  TwoBoxes scene;
  scene.B->SetVisible(false);
  scene.Pump();
  EXPECT_EQ(scene.Window().PutArea(), 31 * 31);
  EXPECT_EQ(scene.Pixel(110, 110), kGround);
  scene.B->SetVisible(true);
  scene.Pump();
  EXPECT_EQ(scene.Pixel(110, 110), scene.B->Color);
}

TEST(SceneInvalidation, UpdatesHeldOffAreDroppedOrRepaintedWhole) {
  TwoBoxes scene;
  scene.Scene->BeginUpdate();
  scene.Scene->BeginUpdate();
  scene.A->SetOpacity(0.5f);
  scene.Scene->EndUpdateWOInvalidate();
  scene.Pump();
  EXPECT_EQ(scene.Window().PutArea(), 0);
  scene.Scene->BeginUpdate();
  scene.Scene->EndUpdate();
  scene.Pump();
  EXPECT_EQ(scene.Window().PutArea(), 200 * 150);
}

struct QueuedCase {
  const char* Name;
  TvgRect Given;
  int Queued;
  TvgRect Stored;
};

const QueuedCase kQueuedCases[] = {
  { "negative coordinates are cut toward zero", { -5.5f, -5.5f, -0.2f, -0.2f }, 1, { -5, -5, 1, 1 } },
  { "touching the right edge still meets the window", { 200, 0, 210, 10 }, 1, { 200, 0, 211, 11 } },
  { "wholly outside is dropped", { 205, 0, 210, 10 }, 0, {} },
  { "a rectangle that is no number is dropped", { kNaN, 0, 10, 10 }, 0, {} },
  { "huge values are clamped, not wrapped",
    { -1e30f, -1e30f, 1e30f, 1e30f },
    1,
    { -4194304, -4194304, 4194305, 4194305 } },
};

class QueuedRectangles : public ::testing::TestWithParam<QueuedCase> {};

TEST_P(QueuedRectangles, AreWidenedToWholePixelsAndKeptWhenTheyMeetTheWindow) {
  TwoBoxes scene(true);
  scene.Scene->AddUpdateRect(GetParam().Given);
  ASSERT_EQ(scene.Scene->GetUpdateRectsCount(), GetParam().Queued) << GetParam().Name;
  if (GetParam().Queued) EXPECT_EQ(scene.Scene->GetUpdateRect(0), GetParam().Stored) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Scene, QueuedRectangles, ::testing::ValuesIn(kQueuedCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

TEST(SceneInvalidation, QueuedRequestsOfOneTurnCostOneDrawAndMoreThanTwentyAreUnited) {
  for (int count : { 5, 20, 21 }) {
    TwoBoxes scene(true);
    const int draws = scene.Scene->GetDrawCount();
    for (int i = 0; i < count; ++i) scene.Scene->AddUpdateRect({ float(i * 9), 0, float(i * 9) + 3, 3 });
    scene.Pump();
    EXPECT_EQ(scene.Scene->GetDrawCount() - draws, 1) << count;
    if (count <= 20) {
      EXPECT_EQ(scene.Window().PutRectCount(), count);
      EXPECT_EQ(scene.Window().PutArea(), count * 4 * 4);
    } else {
      EXPECT_EQ(scene.Window().PutRectCount(), 1);
      EXPECT_EQ(scene.Window().PutArea(), (20 * 9 + 4) * 4);
    }
  }
}

// Asks for a repaint of another box from inside its own painting, once.
class RepaintingBox : public TTestBox {
 public:
  using TTestBox::TTestBox;
  void Paint() override {
    TTestBox::Paint();
    if (!Other) return;
    Other->Color = 0xFF00AA00;
    Other->Repaint();
    Other = nullptr;
    // A wait that runs the loop inside the pass (as a long operation does).
    if (Loop) Loop->ProcessMessages();
  }
  TTestBox* Other { nullptr };
  platform::WindowSystem* Loop { nullptr };
};

TEST(SceneInvalidation, ARepaintAskedForWhileDrawingIsNotLost) {
  for (int variant = 0; variant < 4; ++variant) {
    const bool transparent = variant & 1;
    TwoBoxes scene(transparent);
    auto* painter = new RepaintingBox(nullptr);
    painter->SetBounds(60, 60, 10, 10);
    painter->Other = scene.B;
    if (variant & 2) painter->Loop = &scene.System;
    scene.Root->AddObject(painter);
    scene.Pump();
    scene.Pump();
    EXPECT_EQ(scene.Pixel(110, 110), 0xFF00AA00u) << "transparent " << transparent << " loop " << (variant & 2);
  }
}

TEST(SceneInvalidation, AnOpaqueSceneWithoutFillIsFlushedOpaque) {
  SceneFixture fixture(50, 40);
  fixture.Scene->UpdateBuffer();
  const uint32_t corner = fixture.Scene->GetCanvas()->GetBufferBits()[0];
  EXPECT_EQ(corner >> 24, 0xFFu);
  SceneFixture seeThrough(50, 40, true);
  seeThrough.Scene->UpdateBuffer();
  EXPECT_EQ(seeThrough.Scene->GetCanvas()->GetBufferBits()[0], 0u);
}

TEST(SceneInvalidation, AnInvisibleRootOnlyClearsTheBackground) {
  TwoBoxes scene;
  scene.Root->SetVisible(false);
  scene.Pump();
  EXPECT_EQ(scene.Root->PaintCount + scene.A->PaintCount + scene.B->PaintCount, 0);
  EXPECT_EQ(scene.Pixel(15, 15), 0xFF000000u);
}

TEST(SceneInvalidation, AFillRepaintsTheWholeScene) {
  TwoBoxes scene;
  scene.Root->SetVisible(false);
  TvgBrush fill(vgBrushSolid, 0xFF112233);
  scene.Scene->SetFill(&fill);
  scene.Pump();
  EXPECT_EQ(scene.Window().PutArea(), 200 * 150);
  EXPECT_EQ(scene.Pixel(199, 149), 0xFF112233u);
}

TEST(SceneInvalidation, AnObjectSquashedToNothingPaintsNothingAndTheFrameGoesOn) {
  TwoBoxes scene;
  scene.A->GetScale()->SetPoint({ 0, 0 });
  scene.B->GetPosition()->SetPoint({ kNaN, kNaN });
  scene.Scene->AddUpdateRect({ 0, 0, 200, 150 });
  scene.Pump();
  EXPECT_EQ(scene.A->PaintCount, 0);
  EXPECT_EQ(scene.B->PaintCount, 0);
  EXPECT_EQ(scene.Root->PaintCount, 1);
  EXPECT_EQ(scene.Pixel(15, 15), kGround);
}

// A repaint adds nothing while the window's region holds the whole scene. A
// transparent scene queues its own rectangles, which no window region holds.
TEST(SceneInvalidation, OnlyAWindowRegionHoldingTheWholeSceneLeavesNothingToAdd) {
  struct Case {
    const char* Name;
    bool Transparent;
    std::vector<platform::IntRect> Invalid;
    bool WhollyDue;
  };
  const Case cases[] = {
    { "nothing due", false, {}, false },
    { "a part due", false, { { 0, 0, 200, 149 } }, false },
    { "the whole window due", false, { { 0, 0, 200, 150 } }, true },
    { "a part, then more than the window", false, { { 5, 5, 8, 8 }, { -5, -5, 300, 300 } }, true },
    { "the whole of a transparent scene's window due", true, { { 0, 0, 200, 150 } }, false },
  };
  for (const Case& c : cases) {
    SceneFixture scene(200, 150, c.Transparent);
    scene.Pump();
    for (const platform::IntRect& r : c.Invalid) scene.Window().Invalidate(r);
    EXPECT_EQ(scene.Scene->IsWhollyDue(), c.WhollyDue) << c.Name;
  }
}

// A see-through window is given every change as a request of the scene's
// own: shown again or uncovered it gets its buffer's pixels back, and
// nothing is painted; a change still due is painted as ever.
TEST(SceneInvalidation, ASeeThroughWindowShownOrUncoveredPutsItsBufferBack) {
  TwoBoxes scene(true);
  scene.Scene->Hide();
  scene.Pump();
  scene.Scene->Show();
  scene.Window().InvalidateAll();
  scene.Pump();
  EXPECT_EQ(scene.Root->PaintCount, 0);
  EXPECT_EQ(scene.A->PaintCount, 0);
  EXPECT_EQ(scene.Window().PutArea(), 2 * 200 * 150) << "the shown window and the uncovered one";
  EXPECT_EQ(scene.Pixel(15, 15), scene.A->Color);
  EXPECT_EQ(scene.Pixel(115, 115), scene.B->Color);

  scene.Reset();
  scene.A->GetPosition()->SetPoint({ 50, 10 });
  scene.Window().InvalidateAll();
  scene.Pump();
  EXPECT_EQ(scene.A->PaintCount, 1);
  EXPECT_EQ(scene.Pixel(55, 15), scene.A->Color);
  EXPECT_EQ(scene.Pixel(15, 15), kGround);
}

TEST(SceneInvalidation, AQueuedRepaintForADestroyedSceneIsDropped) {
  platform::HeadlessWindowSystem system;
  platform::ScopedWindowSystem timers(system);
  RegisterSceneTestClasses();
  auto scene = std::make_unique<TvgScene>(nullptr);
  scene->SetTransparency(true);
  scene->CreateHandle(system);
  scene->Show();
  scene->Loaded();  // starts the one-shot full repaint
  scene->AddUpdateRect({ 0, 0, 10, 10 });
  scene.reset();
  EXPECT_EQ(vgSceneCount(), 0);
  system.Advance(10);  // under AddressSanitizer: nothing reaches the freed scene
}

}  // namespace
}  // namespace scene::testing
