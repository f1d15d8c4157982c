/*
 * Checks that a control owned by one object but parented to the root layout beside it goes away
 * with whichever of the owner, the root layout, the row itself or the whole form is freed first,
 * and that whatever survives stays consistent. Each OwnedRow builder adds an owner and its row to
 * a scene. The suite crosses the three builders with the four TFirstFreed choices, frees that one
 * object, and then inspects the row, the owner and the root through weak references.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/core/TWeakRef.h"
#include "tests/scene/controls/ControlFixtures.h"
#include "tests/support/CaseNames.h"

// Controls whose owner is not their parent: a row that a tree or a list box
// owns but that hangs on the root layout beside it, after it.

namespace scene::testing {
namespace {

// A named builder for one owner and row pairing. Name feeds the generated case name.
struct OwnedRow {
  const char* Name;
  // Adds the owner to the root layout, then the row it owns; gives the row.
  std::function<TvgControl*(ControlScene&, TvgControl*& owner)> Make;
};

// The row is constructed with the owner as its owner but is added to s.Root, so its owner and its
// parent differ. The owner is added first, so the row follows it in the layout. Pump settles the
// scene before the test takes its weak references.
template <class Owner, class Row>
TvgControl* MakeOwnedRow(ControlScene& s, TvgControl*& owner) {
  owner = s.Add<Owner>(0, 0, 200, 100, "Owner");
  auto* row = new Row(owner);
  row->SetText(u"row");
  row->SetBounds(0, 120, 200, 19);
  s.Root->AddObject(row);
  s.Pump();
  return row;
}

const OwnedRow kOwnedRows[] = {
  { "a tree row", MakeOwnedRow<TvgTreeView, TvgTreeViewItem> },
  { "a list item", MakeOwnedRow<TvgListBox, TvgListBoxItem> },
  { "a label owned by a button", MakeOwnedRow<TvgButton, TvgLabel> },
};

// The order of these values must match the order of kFirsts in Describe, which is indexed by
// int(first).
enum class TFirstFreed { Owner, RootLayout, Row, Form };

std::string Describe(const OwnedRow& row, TFirstFreed first) {
  static const char* const kFirsts[] = { "owner freed first", "root layout freed first", "row freed alone",
                                         "form freed" };
  return std::string(row.Name) + ", " + kFirsts[int(first)];
}

class OwnedRowTeardown : public ::testing::TestWithParam<std::tuple<OwnedRow, TFirstFreed>> {};

TEST_P(OwnedRowTeardown, GoesWithWhatGoesFirstAndLeavesTheRestWhole) {
  const auto& [made, first] = GetParam();
  // The scene is held in an optional so the Form case can destroy it partway through with reset().
  std::optional<StyledScene> s;
  s.emplace();
  TvgControl* madeOwner = nullptr;
  // Weak references are taken before anything is freed, and they read false once their object is
  // gone.
  const TWeakRef<TvgControl> row(made.Make(*s, madeOwner));
  const TWeakRef<TvgControl> owner(madeOwner);
  const TWeakRef<TvgLayout> root(s->Root);
  switch (first) {
    case TFirstFreed::Owner: owner->Free(); break;
    case TFirstFreed::RootLayout: root->Free(); break;
    case TFirstFreed::Row: row->Free(); break;
    case TFirstFreed::Form: s.reset(); break;
  }
  EXPECT_FALSE(row);
  // The owner outlives the test only when the row alone was freed.
  EXPECT_EQ(bool(owner), first == TFirstFreed::Row) << "only the row went";
  if (root) {
    // Root survives only in the Owner and Row cases, and the row is gone in both. In the Row case
    // the owner remains, giving 1 child. In the Owner case the owner took its row with it, giving
    // 0. Guarding on root also keeps s from being dereferenced after the Form case has reset it.
    EXPECT_EQ(root->GetChildrenCount(), owner ? 1 : 0) << "the layout keeps no freed child";
    s->Pump();
  }
}

INSTANTIATE_TEST_SUITE_P(Teardown, OwnedRowTeardown,
                         ::testing::Combine(::testing::ValuesIn(kOwnedRows),
                                            ::testing::Values(TFirstFreed::Owner, TFirstFreed::RootLayout,
                                                              TFirstFreed::Row, TFirstFreed::Form)),
                         [](const auto& info) {
                           // Builds each case's name from the builder's name and the chosen
                           // first-freed object, for example "a tree row, owner freed first".
                           return testing_support::CaseName(Describe(std::get<0>(info.param), std::get<1>(info.param)));
                         });

}  // namespace
}  // namespace scene::testing
