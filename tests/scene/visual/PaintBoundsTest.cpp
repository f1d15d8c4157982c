#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "scene/visual/PaintBounds.h"
#include "tests/support/CaseNames.h"

namespace scene {
namespace {

// Whether the rectangle misses the area, edge by edge (touching meets).
bool Misses(const TvgRect& r, const TvgRect& area) {
  return r.Left > area.Right || r.Right < area.Left || r.Top > area.Bottom || r.Bottom < area.Top;
}

// Rows of 10 x 10 cells, 20 pixels apart, one row after the other: the
// first cells of a large parent lie far above a small repaint near its end.
TvgRect Cell(size_t index) {
  const float y = float(index) * 20;
  return { 0, y, 10, y + 10 };
}

struct Case {
  const char* Name;
  size_t Count;
  // What the entries are, on top of one cell each.
  std::function<void(std::vector<TvgRect>&)> Change;
};

const Case kCases[] = {
  { "cells only", 40, [](std::vector<TvgRect>&) {} },
  { "a partial last block", 21, [](std::vector<TvgRect>&) {} },
  { "an entry moved into another block's rows", 40, [](std::vector<TvgRect>& e) { e[3] = Cell(30); } },
  { "an entry anywhere", 40, [](std::vector<TvgRect>& e) { e[5] = TPaintBounds::kAnywhere; } },
  { "an entry that is no number", 40, [](std::vector<TvgRect>& e) { e[6].Top = NAN; } },
  { "an entry turned inside out", 40,
    [](std::vector<TvgRect>& e) {
      e[7] = { 10, 620, 0, 600 };
    } },
  { "an entry reaching right across", 40,
    [](std::vector<TvgRect>& e) {
      e[17] = { -1000, 0, 1000, 1000 };
    } },
};

// Dirty areas over every row, between rows, and around them.
std::vector<TvgRect> DirtyAreas() {
  std::vector<TvgRect> areas;
  for (float y = -15; y < 830; y += 5) areas.push_back({ 2, y, 8, y + 3 });
  areas.push_back({ 20, 0, 30, 800 });    // beside every cell
  areas.push_back({ 10, 600, 20, 610 });  // touching one on its right edge
  return areas;
}

class PaintBoundsWalks : public ::testing::TestWithParam<Case> {};

// The blocks must pass over exactly what a walk entry by entry passes over,
// from any start, as entries change after the blocks were first made.
TEST_P(PaintBoundsWalks, FindTheFirstEntryMeetingTheAreaAsAWalkOfEveryEntryDoes) {
  const Case& c = GetParam();
  std::vector<TvgRect> entries;
  for (size_t i = 0; i < c.Count; ++i) entries.push_back(Cell(i));
  TPaintBounds bounds;
  bounds.Reset(c.Count);
  for (size_t i = 0; i < c.Count; ++i) bounds.Set(i, entries[i]);
  c.Change(entries);
  for (size_t i = 0; i < c.Count; ++i)
    if (!(entries[i] == Cell(i))) bounds.Set(i, entries[i]);
  for (const TvgRect& area : DirtyAreas()) {
    for (size_t from = 0; from <= c.Count; ++from) {
      size_t expected = from;
      while (expected < c.Count && Misses(entries[expected], area)) ++expected;
      ASSERT_EQ(bounds.FirstMeeting(from, area), expected)
          << c.Name << ", from " << from << ", area at " << area.Left << "," << area.Top;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scene, PaintBoundsWalks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// A child not looked at yet, or changed since, is never passed over.
TEST(PaintBounds, EntriesStartAnywhereAndAForgottenOneIsAnywhereAgain) {
  const TvgRect away { 2, 900, 8, 903 };
  TPaintBounds bounds;
  bounds.Reset(40);
  bounds.Set(0, Cell(0));
  EXPECT_EQ(bounds.FirstMeeting(0, away), 1u);
  for (size_t i = 0; i < 40; ++i) bounds.Set(i, Cell(i));
  ASSERT_EQ(bounds.FirstMeeting(0, away), 40u);
  bounds.Forget(21);
  EXPECT_EQ(bounds.FirstMeeting(0, away), 21u);
  bounds.Set(21, Cell(21));
  EXPECT_EQ(bounds.FirstMeeting(0, away), 40u);
}

}  // namespace
}  // namespace scene
