/*
 * Tests the grid layout's wrapping, padding and vertical orientation, the scaled layout's scaling
 * of its children to its current size, and a scaled layout inside a scroll box holding its
 * children until the box's update ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene/controls/TvgGridLayout.h"
#include "scene/controls/TvgScaledLayout.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/shapes/TvgRectangle.h"
#include "tests/scene/controls/ContainerStyles.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// The parent owns each added rectangle; one Realign after all are added gives them positions
// before any check.
std::vector<TvgRectangle*> AddCells(TvgVisualObject& parent, int count) {
  std::vector<TvgRectangle*> cells;
  for (int i = 0; i < count; ++i) {
    cells.push_back(new TvgRectangle(nullptr));
    parent.AddObject(cells.back());
  }
  parent.Realign();
  return cells;
}

TEST(GridLayout, CellsWrapAtTheEdge) {
  ControlScene s;
  auto* grid = s.Add<TvgGridLayout>(0, 0, 200, 200);
  std::vector<TvgRectangle*> cells = AddCells(*grid, 4);
  // Three 64-wide cells fit in 200; the fourth would end at 256.
  EXPECT_EQ(cells[2]->GetPosition()->GetX(), 128);
  EXPECT_EQ(cells[3]->GetPosition()->GetX(), 0);
  EXPECT_EQ(cells[3]->GetPosition()->GetY(), 64);
  // A padding of 2 on every side keeps the cell's 64-wide slot, so the cell moves to x 2 and
  // shrinks to 64 - 2 - 2 = 60.
  cells[0]->GetPadding()->SetRect({ 2, 2, 2, 2 });
  grid->Realign();
  EXPECT_EQ(cells[0]->GetPosition()->GetX(), 2);
  EXPECT_EQ(cells[0]->GetWidth(), 60);
  // With an item height of 100, a 200-high grid holds two cells a column, so cell 2 starts the
  // second column at x 64.
  grid->SetOrientation(vgVertical);
  grid->SetItemHeight(100);  // two cells a column
  EXPECT_EQ(cells[1]->GetPosition()->GetY(), 100);
  EXPECT_EQ(cells[2]->GetPosition()->GetX(), 64);
  EXPECT_EQ(cells[2]->GetPosition()->GetY(), 0);
}

TEST(ScaledLayout, ChildrenAreScaledToTheCurrentSize) {
  ControlScene s;
  auto* scaled = s.Add<TvgScaledLayout>(0, 0, 50, 50);
  auto* child = AddCells(*scaled, 1)[0];
  child->SetBounds(10, 10, 20, 20);
  scaled->SetWidth(100);
  scaled->SetHeight(25);
  // From 50 x 50 to 100 x 25 the scale is 2 across and 0.5 down: 10 to 30 becomes 20 to 60 across
  // and 5 to 15 down.
  const TvgRect r = child->GetAbsoluteRect();
  EXPECT_EQ(r.Left, 20);
  EXPECT_EQ(r.Right, 60);
  EXPECT_EQ(r.Top, 5);
  EXPECT_EQ(r.Bottom, 15);
  scaled->SetOriginalWidth(0);  // never below 1
  EXPECT_EQ(scaled->GetOriginalWidth(), 1);
}

TEST(ScaledLayout, WaitsForTheUpdatesOfTheScrollBoxItIsIn) {
  ControlScene s(kContainerStyles);
  auto* box = s.Add<TvgScrollBox>(0, 0, 200, 200);
  auto* scaled = new TvgScaledLayout(nullptr);
  box->AddObject(scaled);
  auto* cell = new TvgRectangle(nullptr);
  cell->SetAlign(vaClient);
  scaled->AddObject(cell);
  box->BeginUpdate();
  scaled->SetBounds(0, 0, 80, 80);
  // While the box is updating, the client-aligned cell keeps its earlier width, not 80.
  EXPECT_EQ(cell->GetWidth(), 50);
  box->EndUpdate();
  scaled->Realign();
  EXPECT_EQ(cell->GetWidth(), 80);
}

}  // namespace
}  // namespace scene::testing
