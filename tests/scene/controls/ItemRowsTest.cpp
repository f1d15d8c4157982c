#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "scene/controls/ItemRows.h"
#include "scene/visual/TvgLayout.h"
#include "tests/support/CaseNames.h"

namespace scene::testing {
namespace {

constexpr int kRows = 100;
constexpr float kRowHeight = 10;

// A parent whose children are 100 rows, 10 high, one below the other, as a
// layout reported them; the rows' record follows one change of the children
// as the parent tells it.
struct Rows {
  Rows() {
    for (int i = 0; i < kRows; ++i) {
      auto* row = new TvgLayout(nullptr);
      row->SetBounds(0, float(i) * kRowHeight, 100, kRowHeight);
      Parent->AddObject(row);
    }
    Record.Begin(false);
    for (int i = 0; i < kRows; ++i) Record.Add(i, float(i) * kRowHeight, kRowHeight);
    Record.End(*Parent);
  }
  // A child that is no row, added at the end.
  TvgObject* AddOther() {
    auto* other = new TvgLayout(nullptr);
    Parent->AddObject(other);
    Record.OtherChildAdded(*Parent, other->GetIndex());
    return other;
  }
  void Move(TvgObject* child, int to) {
    const int from = child->GetIndex();
    child->SetIndex(to);
    Record.ChildMoved(*Parent, from, to);
  }
  // The child indexes [first, last) of the rows that can meet a band in the
  // middle (y = 500 to 520) and one at the end (990 to 1000), or "unknown".
  std::string RowsAtBands() {
    std::string found;
    for (const TvgRect band : { TvgRect { 0, 500, 100, 520 }, TvgRect { 0, 990, 100, 1000 } }) {
      int first = 0, last = 0;
      if (!Record.Range(*Parent, band, first, last)) return "unknown";
      found += (found.empty() ? "" : " ") + std::to_string(first) + "-" + std::to_string(last);
    }
    return found;
  }
  std::unique_ptr<TvgLayout> Parent { std::make_unique<TvgLayout>(nullptr) };
  TItemRows Record;
};

struct ChangeCase {
  const char* Name;
  std::function<void(Rows&)> Change;
  const char* Expected;
};

// The search keeps two rows' room above a band and one below: the middle
// band's rows 50 to 52 give 48 to 53 (ending before 54), the end band's 99
// gives 97 to 99.
const ChangeCase kChangeCases[] = {
  { "nothing changed", [](Rows&) {}, "48-54 97-100" },
  { "a style put in front of the rows", [](Rows& r) { r.Move(r.AddOther(), 0); }, "49-55 98-101" },
  { "a child added after the rows", [](Rows& r) { r.AddOther(); }, "48-54 97-100" },
  { "a child added and moved among the rows", [](Rows& r) { r.Move(r.AddOther(), 50); }, "unknown" },
  { "a row moved to the end", [](Rows& r) { r.Move(r.Parent->GetChild(3), kRows - 1); }, "unknown" },
  { "a front child moved behind the rows",
    [](Rows& r) {
      TvgObject* style = r.AddOther();
      r.Move(style, 0);
      r.Move(style, kRows);
    },
    "48-54 97-100" },
  { "two children added, the second told",
    [](Rows& r) {
      r.Parent->AddObject(new TvgLayout(nullptr));
      r.AddOther();
    },
    "unknown" },
  { "a child taken out untold", [](Rows& r) { r.Parent->GetChild(0)->Free(); }, "unknown" },
};

class ItemRowsChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ItemRowsChange, KeepsTheRowsOnlyWhenItCanTellWhereTheyWent) {
  Rows r;
  GetParam().Change(r);
  EXPECT_EQ(r.RowsAtBands(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(ItemRows, ItemRowsChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// A press asks the children under its point: while the rows are known only
// those near it, else (a press between a change of the children and the
// next layout) every child in turn until one holds it.
struct PressCase {
  const char* Name;
  std::function<void(Rows&)> Change;
  int Found;
  int MostAsked;
};

const PressCase kPressCases[] = {
  { "nothing changed", [](Rows&) {}, 50, 6 },
  { "a child taken out untold", [](Rows& r) { r.Parent->GetChild(0)->Free(); }, 49, 50 },
};

TEST(ItemRows, APressAsksTheRowsNearItOrEveryChildWhenTheRowsAreNotKnown) {
  for (const PressCase& c : kPressCases) {
    SCOPED_TRACE(c.Name);
    Rows r;
    c.Change(r);
    const TvgPoint press { 50, 505 };
    int found = -1, asked = 0;
    r.Record.AskByPoint(*r.Parent, r.Parent->LocalToAbsolute(press), [&](int index) {
      ++asked;
      const TvgRect bounds = AsVisual(r.Parent->GetChild(index))->GetParentedRect();
      if (press.Y >= bounds.Top && press.Y < bounds.Bottom) found = index;
      return found >= 0;
    });
    EXPECT_EQ(found, c.Found);
    EXPECT_LE(asked, c.MostAsked);
  }
}

}  // namespace
}  // namespace scene::testing
