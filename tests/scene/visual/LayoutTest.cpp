/*
 * Checks how TvgLayout places its children by their Align, inside a 400 x 300 scene whose root box
 * holds a 200 x 150 layout. LayoutScene::Child makes a named TTestBox with its own position, size
 * and Align and adds it to that layout, and PlacedOf reads back position and size. The table cases
 * build their children while the layout is loading and compare every named child after Loaded. The
 * other tests resize the layout afterwards: anchored and scaled children, grandchildren, and
 * children whose Align or parent changes after they join.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/base/UnicodeText.h"
#include "scene/visual/TvgLayout.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

namespace scene::testing {
namespace {

// A 200 x 150 layout inside a scene, and children placed by their Align.
struct LayoutScene : SceneFixture {
  LayoutScene() : SceneFixture(400, 300) {
    TTestBox* root = AddBox(nullptr, 0, 0, 400, 300, "Root");
    Parent = new TvgLayout(nullptr);
    Parent->SetBounds(0, 0, 200, 150);
    root->AddObject(Parent);
  }
  // Position, size and Align are all set before the box joins Parent, so the layout sees them from
  // the start.
  TTestBox* Child(const char* name, TvgAlign align, float x, float y, float width, float height) {
    TTestBox* child = AddBox(nullptr, x, y, width, height, name);
    child->SetAlign(align);
    Parent->AddObject(child);
    return child;
  }
  TvgLayout* Parent;
};

// Stored as position and size, not edges; the defaulted == compares the floats exactly, and
// operator<< lets gtest print both sides of a mismatch.
struct Placed {
  float X, Y, W, H;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "(" << p.X << ", " << p.Y << ", " << p.W << ", " << p.H << ")";
}

TvgVisualObject* ChildNamed(TvgObject& parent, const std::string& name) {
  for (int i = 0; i < parent.GetChildrenCount(); ++i)
    if (platform::Utf16ToUtf8(parent.GetChild(i)->GetName()) == name) return AsVisual(parent.GetChild(i));
  return nullptr;
}

Placed PlacedOf(TvgVisualObject& object) {
  const TvgPoint p = object.GetPosition()->GetPoint();
  return { p.X, p.Y, object.GetWidth(), object.GetHeight() };
}

struct LayoutCase {
  const char* Name;
  std::function<void(LayoutScene&)> Build;
  std::map<std::string, Placed> Expected;
};

const LayoutCase kLayoutCases[] = {
  { "two top children go by their Y, the higher first",
    [](LayoutScene& s) {
      // Low is added first, but High's Y of 10 is above Low's 40, so High docks at y 0 with its
      // height of 30 and Low follows at y 30.
      s.Child("Low", vaTop, 0, 40, 50, 20);
      s.Child("High", vaTop, 0, 10, 50, 30);
    },
    { { "High", { 0, 0, 200, 30 } }, { "Low", { 0, 30, 200, 20 } } } },
  { "client fills what the docked siblings leave, wherever it is in the list",
    [](LayoutScene& s) {
      // Client is added first yet gets what is left: top and bottom take the full width and left
      // and right fit between them from y 20. Client therefore spans 200 - 40 - 50 = 110 by 150 -
      // 20 - 30 = 100, starting at (40, 20).
      s.Child("Client", vaClient, 0, 0, 10, 10);
      s.Child("Top", vaTop, 0, 0, 10, 20);
      s.Child("Bottom", vaBottom, 0, 0, 10, 30);
      s.Child("Left", vaLeft, 0, 0, 40, 10);
      s.Child("Right", vaRight, 0, 0, 50, 10);
    },
    { { "Client", { 40, 20, 110, 100 } },
      { "Top", { 0, 0, 200, 20 } },
      { "Bottom", { 0, 120, 200, 30 } },
      { "Left", { 0, 20, 40, 100 } },
      { "Right", { 150, 20, 50, 100 } } } },
  { "client keeps to the margins, contents covers the whole parent",
    [](LayoutScene& s) {
      // Margins of 10 on each side shrink the client to 180 x 130 at (10, 10); contents ignores
      // them.
      s.Parent->GetMargins()->SetRect({ 10, 10, 10, 10 });
      s.Child("Client", vaClient, 0, 0, 10, 10);
      s.Child("Contents", vaContents, 0, 0, 10, 10);
    },
    { { "Client", { 10, 10, 180, 130 } }, { "Contents", { 0, 0, 200, 150 } } } },
  { "padding keeps room around a docked child",
    [](LayoutScene& s) {
      // First's padding of 5 puts it at (5, 5) and 140 high, and uses 5 + 20 + 5 = 30 of the
      // width, so Second starts at x 30 at the full height.
      s.Child("First", vaLeft, 0, 0, 20, 10)->GetPadding()->SetRect({ 5, 5, 5, 5 });
      s.Child("Second", vaLeft, 50, 0, 20, 10);
    },
    { { "First", { 5, 5, 20, 140 } }, { "Second", { 30, 0, 20, 150 } } } },
  { "an invisible top child takes no room",
    [](LayoutScene& s) {
      s.Child("Hidden", vaTop, 0, 0, 10, 20)->SetVisible(false);
      s.Child("Shown", vaTop, 0, 50, 10, 20);
    },
    { { "Hidden", { 0, 0, 10, 20 } }, { "Shown", { 0, 0, 200, 20 } } } },
  { "centre, and the centred axes alone",
    [](LayoutScene& s) {
      // (200 - 50) / 2 = 75 and (150 - 30) / 2 = 60. The odd sizes give 74.5 and 59.5, which come
      // out as 74 and 59, and each single-axis align stretches the other axis to the parent's full
      // size.
      s.Child("Center", vaCenter, 0, 0, 50, 30);
      s.Child("Horz", vaHorzCenter, 0, 0, 51, 30);
      s.Child("Vert", vaVertCenter, 0, 0, 50, 31);
    },
    { { "Center", { 75, 60, 50, 30 } }, { "Horz", { 74, 0, 51, 150 } }, { "Vert", { 0, 59, 200, 31 } } } },
  { "horizontal keeps its own top whatever its padding",
    [](LayoutScene& s) {
      // Padding of 7 above and 3 below leaves H at y 40 and 20 high; only its x and width follow
      // the parent.
      s.Child("H", vaHorizontal, 0, 40, 10, 20)->GetPadding()->SetRect({ 0, 7, 0, 3 });
    },
    { { "H", { 0, 40, 200, 20 } } } },
  { "fit scales a child up to the limiting side and centres it",
    [](LayoutScene& s) { s.Child("Fit", vaFit, 0, 0, 100, 50); },
    { { "Fit", { 0, 25, 200, 100 } } } },
  { "fit right puts it against the right edge",
    [](LayoutScene& s) { s.Child("Fit", vaFitRight, 0, 0, 50, 75); },
    { { "Fit", { 100, 0, 100, 150 } } } },
  { "fit leaves a child of no size where it is",
    [](LayoutScene& s) { s.Child("Empty", vaFit, 7, 9, 0, 40); },
    { { "Empty", { 7, 9, 0, 40 } } } },
  { "a parent 1.5 wide lays nothing out",
    [](LayoutScene& s) {
      s.Parent->SetWidth(1.5f);
      s.Child("Client", vaClient, 3, 4, 10, 10);
    },
    { { "Client", { 3, 4, 10, 10 } } } },
};

class AlignedChildren : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AlignedChildren, ArePlacedByTheirAlign) {
  // Built as a stream builds it: the positions as given, then one pass.
  LayoutScene scene;
  scene.Parent->SetLoading(true);
  GetParam().Build(scene);
  scene.Parent->Loaded();
  for (const auto& [name, expected] : GetParam().Expected) {
    TvgVisualObject* child = ChildNamed(*scene.Parent, name);
    ASSERT_NE(child, nullptr) << name;
    EXPECT_EQ(PlacedOf(*child), expected) << GetParam().Name << ": " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, AlignedChildren, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

TEST(Layout, CornerAnchorsFollowTheParentButNotOnTheFirstPassAfterLoading) {
  LayoutScene scene;
  scene.Parent->SetLoading(true);
  TTestBox* anchored = scene.Child("Anchored", vaTopRight, 150, 10, 30, 20);
  TTestBox* bottom = scene.Child("Bottom", vaBottomRight, 150, 100, 30, 20);
  scene.Parent->SetWidth(220);  // recorded while loading, never placed
  scene.Parent->Loaded();
  EXPECT_EQ(PlacedOf(*anchored), (Placed { 150, 10, 30, 20 }));
  // The width of 220 given while loading is the starting size: 280 - 220 = 60 moves both
  // right-anchored boxes from x 150 to 210. 170 - 150 = 20 moves Bottom from y 100 to 120, while
  // the top-anchored box keeps y 10.
  scene.Parent->SetWidth(280);
  scene.Parent->SetHeight(170);
  EXPECT_EQ(PlacedOf(*anchored), (Placed { 210, 10, 30, 20 }));
  EXPECT_EQ(PlacedOf(*bottom), (Placed { 210, 120, 30, 20 }));
}

TEST(Layout, ScaledChildrenGrowWithTheParent) {
  LayoutScene scene;
  scene.Parent->SetLoading(true);
  TTestBox* scaled = scene.Child("Scaled", vaScale, 10, 10, 20, 20);
  scene.Parent->SetWidth(100);
  scene.Parent->Loaded();
  EXPECT_EQ(PlacedOf(*scaled), (Placed { 10, 10, 20, 20 }));
  // Going from the width of 100 recorded while loading to 150 is a factor of 1.5, so x 10 becomes
  // 15 and width 20 becomes 30. The height did not change, so y and height keep their values.
  scene.Parent->SetWidth(150);
  EXPECT_EQ(PlacedOf(*scaled), (Placed { 15, 10, 30, 20 }));
}

TEST(Layout, ASizeChangeReachesTheGrandchildren) {
  LayoutScene scene;
  TTestBox* client = scene.Child("Client", vaClient, 0, 0, 10, 10);
  TTestBox* inner = scene.AddBox(client, 0, 0, 10, 10, "Inner");
  inner->SetAlign(vaBottom);
  // Only the layout is resized. The client fills 300 x 100, and its own child, docked at the
  // bottom, is 10 high at y 100 - 10 = 90 across all 300.
  scene.Parent->SetBounds(0, 0, 300, 100);
  EXPECT_EQ(PlacedOf(*client), (Placed { 0, 0, 300, 100 }));
  EXPECT_EQ(PlacedOf(*inner), (Placed { 0, 90, 300, 10 }));
}

// A parent lays out its children by the aligns they have now: one given
// after joining, one whose aligned sibling was freed, one moved to another
// parent, one whose align was taken back.
TEST(Layout, ChildrenAreLaidOutByTheAlignsTheyHaveNow) {
  LayoutScene scene;
  TTestBox* client = scene.Child("Client", vaNone, 0, 0, 10, 10);
  client->SetAlign(vaClient);
  scene.Parent->SetBounds(0, 0, 300, 100);
  EXPECT_EQ(PlacedOf(*client), (Placed { 0, 0, 300, 100 }));
  // The freed top child must leave no room behind, so the client fills all of 250 x 90.
  scene.Child("Top", vaTop, 0, 0, 10, 20)->Free();
  scene.Parent->SetBounds(0, 0, 250, 90);
  EXPECT_EQ(PlacedOf(*client), (Placed { 0, 0, 250, 90 }));
  auto* other = new TvgLayout(nullptr);
  other->SetBounds(0, 0, 120, 60);
  scene.Parent->GetParent()->AddObject(other);
  TTestBox* bottom = scene.Child("Bottom", vaBottom, 0, 0, 10, 30);
  // Once moved to the other layout, the client follows that layout's size of 110 x 50 instead of
  // Parent's.
  other->AddObject(client);
  other->SetBounds(0, 0, 110, 50);
  EXPECT_EQ(PlacedOf(*client), (Placed { 0, 0, 110, 50 }));
  // Bottom, now the only child left in Parent, docks at y 80 - 30 = 50.
  scene.Parent->SetBounds(0, 0, 200, 80);
  EXPECT_EQ(PlacedOf(*bottom), (Placed { 0, 50, 200, 30 }));
  bottom->SetAlign(vaNone);
  // Taking the align back and then giving a new one makes Bottom dock at the top: y 0 and 30 high.
  bottom->SetAlign(vaTop);
  scene.Parent->SetBounds(0, 0, 180, 70);
  EXPECT_EQ(PlacedOf(*bottom), (Placed { 0, 0, 180, 30 }));
}

}  // namespace
}  // namespace scene::testing
