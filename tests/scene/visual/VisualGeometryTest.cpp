/*
 * Tests where visual objects sit in the scene and how state reaches their descendants. Covered are
 * hit-testing through rotation, scale, clipping, visibility and stacking, absolute rectangles and
 * scale, opacity clamping, and disabling. HitCase rows each build a subtree into a fresh HitScene
 * and probe one point, so the cases never share state. LongList counts how often rows recompute
 * opacity or enabled state, to show that a container deferring child geometry updates its rows
 * only when they are asked, while every row still answers the final value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/visual/UpdateHold.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

namespace scene::testing {
namespace {

// A scene of 200 x 150 whose root (the first root object) lets the mouse through.
struct HitScene : SceneFixture {
  HitScene() {
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    // With the root out of hit-testing, a point over no box yields no object, which HitAt reports
    // as an empty name; every case expecting "" relies on this.
    Root->SetHitTest(false);
  }
  std::string HitAt(float x, float y) {
    TvgVisualObject* hit = Scene->ObjectByPoint(x, y);
    return hit ? platform::Utf16ToUtf8(hit->GetName()) : "";
  }
  TTestBox* Root;
};

// One probe: Build adds boxes under the root, then the point is tested against Expected, the name
// of the deepest object hit or "" for none.
struct HitCase {
  const char* Name;
  std::function<void(HitScene&)> Build;
  TvgPoint Point;
  const char* Expected;
};

// Worked numbers: the 40 x 20 box at (50, 50) turns about its centre (70, 60) to cover x 60..80, y
// 40..80, so (70, 45) hits while (55, 60), inside the unturned box, misses. For (90, 30) to hit
// under scale (2, 0.5), the box must grow from its top-left, covering x 20..100, y 20..40.
const HitCase kHitCases[] = {
  { "rotated 90 about its centre: inside the turned box",
    [](HitScene& s) { s.AddBox(s.Root, 50, 50, 40, 20, "A")->SetRotateAngle(90); },
    { 70, 45 },
    "A" },
  { "rotated 90: outside where the box was before turning",
    [](HitScene& s) { s.AddBox(s.Root, 50, 50, 40, 20, "A")->SetRotateAngle(90); },
    { 55, 60 },
    "" },
  { "rotated 45: the upper corner of the diamond",
    [](HitScene& s) { s.AddBox(s.Root, 100, 50, 40, 40, "A")->SetRotateAngle(45); },
    { 120, 45 },
    "A" },
  { "rotated 45: the old corner is cut off",
    [](HitScene& s) { s.AddBox(s.Root, 100, 50, 40, 40, "A")->SetRotateAngle(45); },
    { 102, 52 },
    "" },
  { "scaled (2, 0.5): stretched to the right",
    [](HitScene& s) {
      s.AddBox(s.Root, 20, 20, 40, 40, "A")->GetScale()->SetPoint({ 2, 0.5f });
    },
    { 90, 30 },
    "A" },
  { "scaled (2, 0.5): squeezed in height",
    [](HitScene& s) {
      s.AddBox(s.Root, 20, 20, 40, 40, "A")->GetScale()->SetPoint({ 2, 0.5f });
    },
    { 30, 50 },
    "" },
  { "child of a parent scaled by 2",
    [](HitScene& s) {
      TTestBox* parent = s.AddBox(s.Root, 0, 0, 50, 50, "P");
      parent->GetScale()->SetPoint({ 2, 2 });
      s.AddBox(parent, 10, 10, 10, 10, "C");
    },
    { 30, 30 },
    "C" },
  { "rotated child of a rotated parent",
    [](HitScene& s) {
      // The child's local centre (90, 20) lands at (100, 110) after the parent's turn, so the
      // probe (95, 110) falls inside it; its own 180 turn leaves the square where it was.
      TTestBox* parent = s.AddBox(s.Root, 50, 50, 100, 40, "P");
      parent->SetRotateAngle(90);  // now covers x 80..120, y 20..120
      s.AddBox(parent, 80, 10, 20, 20, "C")->SetRotateAngle(180);
    },
    { 95, 110 },
    "C" },
  { "the left edge is outside", [](HitScene& s) { s.AddBox(s.Root, 10, 10, 20, 20, "A"); }, { 10, 20 }, "" },
  { "just inside the left edge", [](HitScene& s) { s.AddBox(s.Root, 10, 10, 20, 20, "A"); }, { 10.5f, 20 }, "A" },
  { "the later of two overlapping siblings",
    [](HitScene& s) {
      s.AddBox(s.Root, 10, 10, 40, 40, "Under");
      s.AddBox(s.Root, 30, 30, 40, 40, "Over");
    },
    { 40, 40 },
    "Over" },
  { "a box squashed to nothing does not take the click",
    [](HitScene& s) {
      s.AddBox(s.Root, 10, 10, 40, 40, "Under");
      s.AddBox(s.Root, 10, 10, 40, 40, "Flat")->GetScale()->SetPoint({ 0, 1 });
    },
    { 30, 30 },
    "Under" },
  { "a box at a position that is no number is never hit",
    [](HitScene& s) {
      s.AddBox(s.Root, 10, 10, 40, 40, "Under");
      s.AddBox(s.Root, 10, 10, 40, 40, "Lost")->GetPosition()->SetPoint({ kNaN, 10 });
    },
    { 30, 30 },
    "Under" },
  { "a child outside its clipping parent",
    [](HitScene& s) {
      TTestBox* parent = s.AddBox(s.Root, 10, 10, 30, 30, "P");
      parent->SetClipChildren(true);
      s.AddBox(parent, 25, 25, 30, 30, "C");
    },
    { 50, 50 },
    "" },
  { "an invisible box", [](HitScene& s) { s.AddBox(s.Root, 10, 10, 40, 40, "A")->SetVisible(false); }, { 30, 30 }, "" },
};

// Each row of kHitCases becomes its own test, named from the case's Name.
class HitTesting : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTesting, FindsTheDeepestObjectUnderThePoint) {
  HitScene scene;
  GetParam().Build(scene);
  EXPECT_EQ(scene.HitAt(GetParam().Point.X, GetParam().Point.Y), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Scene, HitTesting, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// The centre (70, 60) stays put and the 40 x 20 box becomes 20 x 40 (60..80, 40..80). The scene
// point (70, 45), 15 above the centre, maps to local (5, 10), 15 left of the local centre (20,
// 10).
TEST(VisualGeometry, RotationKeepsTheCentreAndReportsTheTurnedBox) {
  HitScene scene;
  TTestBox* box = scene.AddBox(scene.Root, 50, 50, 40, 20, "A");
  box->SetRotateAngle(90);
  const TvgRect r = box->GetAbsoluteRect();
  EXPECT_NEAR(r.Left, 60, 1e-4);
  EXPECT_NEAR(r.Top, 40, 1e-4);
  EXPECT_NEAR(r.Right, 80, 1e-4);
  EXPECT_NEAR(r.Bottom, 80, 1e-4);
  const TvgPoint local = box->AbsoluteToLocal({ 70, 45 });
  EXPECT_NEAR(local.X, 5, 1e-4);
  EXPECT_NEAR(local.Y, 10, 1e-4);
}

// A local rectangle's box in the scene holds all four of its turned corners,
// each placed as a single point would be.
TEST(VisualGeometry, AbsoluteBoundsOfALocalRectangleHoldEachPlacedCorner) {
  struct Case {
    float Angle;
    TvgPoint Scale;
  };
  // The cases include a negative scale and an angle past 180, so the placed corners come out in
  // any order, and the bounds must match the rectangle normalized from all four.
  const Case cases[] = { { 30, { 1, 1 } }, { 90, { 2, 0.5f } }, { 200, { -1, 1 } }, { 0, { 1, -2 } } };
  for (const Case& c : cases) {
    HitScene scene;
    TTestBox* box = scene.AddBox(scene.Root, 50, 40, 40, 20, "A");
    box->SetRotateAngle(c.Angle);
    box->GetScale()->SetPoint(c.Scale);
    const TvgRect local { 5, 2, 15, 8 };
    const TvgPoint corners[4] = { box->LocalToAbsolute({ local.Left, local.Top }),
                                  box->LocalToAbsolute({ local.Right, local.Top }),
                                  box->LocalToAbsolute({ local.Right, local.Bottom }),
                                  box->LocalToAbsolute({ local.Left, local.Bottom }) };
    EXPECT_EQ(box->LocalToAbsoluteBounds(local), vgNormalizeRect(corners)) << c.Angle;
  }
}

TEST(VisualGeometry, AbsoluteScaleMultipliesTheAncestors) {
  HitScene scene;
  TTestBox* parent = scene.AddBox(scene.Root, 0, 0, 50, 50, "P");
  parent->GetScale()->SetPoint({ 2, 2 });
  TTestBox* child = scene.AddBox(parent, 0, 0, 10, 10, "C");
  child->GetScale()->SetPoint({ 0.5f, 1 });
  // Scales multiply per axis down the tree: (2 * 0.5, 2 * 1) = (1, 2).
  EXPECT_EQ(child->GetAbsoluteScale(), (TvgPoint { 1, 2 }));
}

TEST(VisualGeometry, OpacityIsClampedAndAnUnchangedValueRepaintsNothing) {
  HitScene scene;
  TTestBox* box = scene.AddBox(scene.Root, 10, 10, 20, 20, "A");
  // Values above 1 are stored as 1, and negatives and NaN as 0; 0.25 is kept as given.
  const std::pair<float, float> cases[] = { { 1.5f, 1 }, { -0.2f, 0 }, { kNaN, 0 }, { 0.25f, 0.25f } };
  for (auto [given, stored] : cases) {
    box->SetOpacity(given);
    EXPECT_EQ(box->GetOpacity(), stored) << given;
  }
  scene.Pump();
  // Setting the opacity already held (0.25) must put no pixels to the window.
  scene.Window().ResetPutCounters();
  box->SetOpacity(0.25f);
  scene.Pump();
  EXPECT_EQ(scene.Window().PutArea(), 0);
}

TEST(VisualGeometry, DisablingAPanelDropsItsFocusAndDimsEachLevel) {
  HitScene scene;
  TTestBox* panel = scene.AddBox(scene.Root, 0, 0, 100, 100, "Panel");
  TTestBox* inner = scene.AddBox(panel, 0, 0, 50, 50, "Inner");
  TTestBox* edit = scene.AddBox(inner, 0, 0, 20, 20, "Edit");
  edit->SetCanFocused(true);
  edit->SetFocus();
  ASSERT_EQ(scene.Scene->GetFocused(), edit);
  panel->SetEnabled(false);
  // Disabling does not move focus at once; asking the edit for its absolute enabled state is what
  // drops it, so the next two checks must stay in this order.
  EXPECT_EQ(scene.Scene->GetFocused(), edit) << "the focus moves lazily";
  EXPECT_FALSE(edit->GetAbsoluteEnabled());
  EXPECT_EQ(scene.Scene->GetFocused(), nullptr);
  // Each disabled level below the panel multiplies by 0.8: inner gets 0.8 and edit 0.64.
  EXPECT_FLOAT_EQ(panel->GetAbsoluteOpacity(), 1.0f) << "a direct child of the root is not dimmed";
  EXPECT_FLOAT_EQ(inner->GetAbsoluteOpacity(), 0.8f);
  EXPECT_FLOAT_EQ(edit->GetAbsoluteOpacity(), 0.8f * 0.8f);
}

// A row that counts the walks that reach it.
class TCountingRow final : public TTestBox {
 public:
  using TTestBox::TTestBox;
  // Each recompute of opacity or enabled state counts one visit before doing the base work.
  void RecalcOpacity() override {
    ++Visits;
    TTestBox::RecalcOpacity();
  }
  void RecalcEnabled() override {
    ++Visits;
    TTestBox::RecalcEnabled();
  }
  int Visits { 0 };
};

// A panel holding a long list of rows whose container, as a list box's
// content, lets them take in its changes when they are next asked.
struct LongList : HitScene {
  // A thousand rows of 10 high under a content box that defers child geometry, so a change above
  // reaches a row only when that row is asked.
  static constexpr int kRows = 1000;
  LongList() {
    Panel = AddBox(Root, 0, 0, 100, 100, "Panel");
    TTestBox* content = AddBox(Panel, 0, 0, 100, 100, "Content");
    content->DeferChildGeometry();
    for (int i = 0; i < kRows; ++i) {
      auto* row = new TCountingRow(nullptr);
      row->SetBounds(0, float(i) * 10, 100, 10);
      content->AddObject(row);
      Rows.push_back(row);
    }
    // Painted once: every row has taken in all there was.
    Pump();
  }
  // The rows a paint of the top of the list asks.
  void AskTopRows() {
    // Only the first three rows are asked, for absolute opacity and matrix, as a paint of the
    // list's top would ask.
    for (int i = 0; i < 3; ++i) {
      Rows[size_t(i)]->GetAbsoluteOpacity();
      Rows[size_t(i)]->GetAbsoluteMatrix();
    }
  }
  int Visits() const {
    int visits = 0;
    for (const TCountingRow* row : Rows) visits += row->Visits;
    return visits;
  }
  void ResetVisits() {
    for (TCountingRow* row : Rows) row->Visits = 0;
  }
  TTestBox* Panel;
  std::vector<TCountingRow*> Rows;
};

// A fade or a disabled panel above a long list costs the rows asked for, not
// every row; each row, asked or not, still answers what its ancestors make it.
TEST(VisualGeometry, OpacityAndEnabledReachTheRowsOfALongListWhenAsked) {
  LongList list;
  list.AskTopRows();
  list.ResetVisits();
  for (float opacity : { 0.9f, 0.6f, 0.3f }) {
    list.Panel->SetOpacity(opacity);
    list.AskTopRows();
  }
  list.Panel->SetEnabled(false);
  // The bound is 3 rows x 4 changes (three fades and one disable) x 2 states. Rows 500 and 999,
  // never asked, still get 0.3 * 0.8 * 0.8 = 0.192 from the panel's fade and the dimming of the
  // content and the row.
  EXPECT_LE(list.Visits(), 3 * 4 * 2) << "the rows at the top, at most once a change and state";
  for (int row : { 0, 500, LongList::kRows - 1 }) {
    EXPECT_FLOAT_EQ(list.Rows[size_t(row)]->GetAbsoluteOpacity(), 0.3f * 0.8f * 0.8f) << row;
    EXPECT_FALSE(list.Rows[size_t(row)]->GetAbsoluteEnabled()) << row;
  }
  // Re-enabling drops both dimming factors, so a row not asked since shows only the panel's 0.3.
  list.Panel->SetEnabled(true);
  EXPECT_FLOAT_EQ(list.Rows[500]->GetAbsoluteOpacity(), 0.3f);
  EXPECT_TRUE(list.Rows[500]->GetAbsoluteEnabled());
}

// A row painted elsewhere at an opacity of its own, while the scene draws,
// keeps it, and so do its children, until it is told to work its own out
// again.
TEST(VisualGeometry, ARowOfALongListKeepsTheOpacityItTook) {
  LongList list;
  TTestBox* row = list.Rows[7];
  TTestBox* part = list.AddBox(row, 0, 0, 5, 5, "Part");
  part->SetOpacity(0.5f);
  {
    // While the hold lasts, the row keeps the 0.9 it took even though the panel changes to 0.6,
    // and its part shows 0.9 * 0.5 = 0.45.
    const TUpdateHold drawing(list.Scene.get());
    list.Panel->SetOpacity(0.6f);
    row->TakeAbsoluteOpacity(0.9f);
    EXPECT_FLOAT_EQ(row->GetAbsoluteOpacity(), 0.9f);
    EXPECT_FLOAT_EQ(part->GetAbsoluteOpacity(), 0.45f);
  }
  // Recomputing ties the row back to the panel: 0.6, and 0.3 for the part.
  row->RecalcOpacity();
  EXPECT_FLOAT_EQ(row->GetAbsoluteOpacity(), 0.6f);
  EXPECT_FLOAT_EQ(part->GetAbsoluteOpacity(), 0.3f);
}

// The local rectangle (5, 5)-(25, 15) gives 20 x 10 in local units. Under scale 2 the box sits at
// 10 + 5 * 2 = 20 and spans 40 x 20 in the scene, ending at (60, 40).
TEST(VisualGeometry, SetBoundsRectMapsALocalRectangleBack) {
  HitScene scene;
  TTestBox* box = scene.AddBox(scene.Root, 10, 10, 40, 20, "A");
  box->GetScale()->SetPoint({ 2, 2 });
  box->SetBoundsRect({ 5, 5, 25, 15 });
  EXPECT_EQ(box->GetWidth(), 20);
  EXPECT_EQ(box->GetHeight(), 10);
  const TvgRect r = box->GetAbsoluteRect();
  EXPECT_NEAR(r.Left, 20, 1e-4);
  EXPECT_NEAR(r.Top, 20, 1e-4);
  EXPECT_NEAR(r.Right, 60, 1e-4);
  EXPECT_NEAR(r.Bottom, 40, 1e-4);
}

}  // namespace
}  // namespace scene::testing
