#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgCustomButton.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/controls/ContainerStyles.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A 200 x 150 tree view with check boxes at the scene's origin; its rows are
// 19 high. Items are made as the installer makes them: owned by the tree,
// captioned and checked before they join it, between BeginUpdate and EndUpdate.
struct TreeScene : ControlScene {
  TreeScene() : ControlScene(kContainerStyles) {
    Tree = Add<TvgTreeView>(0, 0, 200, 150, "Tree");
    Tree->SetShowCheckboxes(true);
    Tree->SetOnChange(Log.OnChange());
    Tree->SetOnChangeCheck(Log.OnCheck());
    Tree->SetOnItemExpand(Log.OnExpand());
  }
  TvgTreeViewItem* MakeItem(const char* text, bool checked = false) {
    auto* item = new TvgTreeViewItem(Tree);
    item->SetName(platform::FromAscii(text));
    item->SetText(platform::FromAscii(text));
    item->SetIsChecked(checked);
    return item;
  }
  void AddItems(std::initializer_list<const char*> texts) {
    Tree->BeginUpdate();
    for (const char* text : texts) Tree->AddObject(MakeItem(text));
    Tree->EndUpdate();
    Pump();
  }
  // Two children under the second of three top-level items.
  void AddBranch() {
    AddItems({ "Alpha", "Beta", "Gamma" });
    Tree->GetItem(1)->AddObject(MakeItem("BetaOne"));
    Tree->GetItem(1)->AddObject(MakeItem("BetaTwo"));
    Tree->Realign();
    Pump();
  }
  TvgTreeViewItem* Item(const char* name) {
    return dynamic_cast<TvgTreeViewItem*>(Tree->FindComponent(platform::FromAscii(name)));
  }
  std::string Selected() {
    TvgTreeViewItem* item = Tree->GetSelected();
    return item ? platform::Utf16ToUtf8(item->GetText()) : "none";
  }
  void Type(char letter) {
    System.PressKey(uint16_t(vk::LetterA + (letter - 'a')), {}, std::u16string(1, char16_t(letter)));
    System.ReleaseKey(uint16_t(vk::LetterA + (letter - 'a')));
  }
  void ClickOn(TvgVisualObject& object) {
    const TvgRect r = object.GetAbsoluteRect();
    Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  TvgTreeView* Tree;
};

TEST(TreeView, ItemsMadeTheInstallersWayShowTheirCheckState) {
  TreeScene s;
  s.Tree->BeginUpdate();
  s.Tree->AddObject(s.MakeItem("A"));
  s.Tree->AddObject(s.MakeItem("B", true));
  s.Tree->AddObject(s.MakeItem("C"));
  EXPECT_EQ(s.Item("A")->GetPosition()->GetY(), 0);  // laid out only at EndUpdate
  s.Tree->EndUpdate();
  s.Pump();
  ASSERT_EQ(s.Tree->GetCount(), 3);
  EXPECT_EQ(s.Tree->GetItem(1), s.Item("B"));
  EXPECT_EQ(s.Tree->GetItem(3), nullptr);
  EXPECT_EQ(s.Item("C")->GetPosition()->GetY(), 38);
  // Checked before it was styled, yet its box shows it, and nothing was reported.
  ASSERT_NE(s.Item("B")->GetCheckPart(), nullptr);
  EXPECT_TRUE(s.Item("B")->GetCheckPart()->GetIsChecked());
  EXPECT_TRUE(s.Item("B")->GetCheckPart()->GetVisible());
  EXPECT_EQ(s.Log.Take(), "");
  // Checking a shown item focuses the tree, selects the item and reports once.
  s.Item("A")->SetIsChecked(true);
  EXPECT_TRUE(s.Item("A")->GetCheckPart()->GetIsChecked());
  EXPECT_TRUE(s.Tree->GetIsFocused());
  EXPECT_EQ(s.Selected(), "A");
  EXPECT_EQ(s.Log.Take(), "Tree.Change A.Check");
  s.Item("B")->SetIsChecked(false);
  EXPECT_EQ(s.Log.Take(), "Tree.Change B.Check");
  s.Tree->SetShowCheckboxes(false);
  EXPECT_FALSE(s.Item("B")->GetCheckPart()->GetVisible());
}

TEST(TreeView, AnEmptyTreeHasNothingToSelect) {
  TreeScene s;
  s.AddItems({});
  EXPECT_EQ(s.Tree->GetCount(), 0);
  EXPECT_EQ(s.Tree->GetItem(0), nullptr);
  EXPECT_EQ(s.Tree->GetContent()->GetHeight(), 1);
  EXPECT_FALSE(s.Tree->GetVScrollBar()->GetVisible());
  s.Tree->SetFocus();
  s.Key(vk::Down);
  EXPECT_EQ(s.Selected(), "none");
}

TEST(TreeView, RowsAreNumberedAmongTheShownItems) {
  TreeScene s;
  s.AddBranch();
  EXPECT_EQ(s.Tree->GetCount(), 3);
  EXPECT_EQ(s.Tree->GetGlobalCount(), 3);
  s.Item("Beta")->SetIsExpanded(true);
  EXPECT_EQ(s.Tree->GetCount(), 3);
  EXPECT_EQ(s.Tree->GetGlobalCount(), 5);
  for (const auto& [name, row] :
       { std::pair { "Alpha", 0 }, { "Beta", 1 }, { "BetaOne", 2 }, { "BetaTwo", 3 }, { "Gamma", 4 } }) {
    EXPECT_EQ(s.Item(name)->GetGlobalIndex(), row) << name;
    EXPECT_EQ(s.Tree->ItemByGlobalIndex(row), s.Item(name)) << name;
  }
  // A child row lies below its parent, indented by one step.
  EXPECT_EQ(s.Tree->GetItemRect(s.Item("BetaOne")).Top, 38);
  EXPECT_EQ(s.Tree->GetItemRect(s.Item("BetaOne")).Left, 19);
  EXPECT_EQ(s.Item("BetaOne")->Level(), 1);
  EXPECT_EQ(s.Tree->GetItemRect(s.Item("Gamma")).Top, 76);
}

TEST(TreeView, KeysMoveTheSelectionAndExpandOrCollapse) {
  TreeScene s;
  s.AddBranch();
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Beta"));
  s.Log.Take();
  s.Key(vk::Down);  // collapsed: the next row is Gamma
  EXPECT_EQ(s.Selected(), "Gamma");
  s.Key(vk::Up);
  s.Key(vk::Add);
  EXPECT_TRUE(s.Item("Beta")->GetIsExpanded());
  s.Key(vk::Down);
  EXPECT_EQ(s.Selected(), "BetaOne");
  s.Key(vk::End);
  EXPECT_EQ(s.Selected(), "Gamma");
  s.Key(vk::Down);  // the last row: nowhere to go
  EXPECT_EQ(s.Selected(), "Gamma");
  s.Key(vk::Home);
  EXPECT_EQ(s.Selected(), "Alpha");
  EXPECT_EQ(s.Log.Take(), "Tree.Change Tree.Change Beta.Expand Tree.Change Tree.Change Tree.Change");
  // Collapsing selects the collapsed item, wherever the selection was.
  s.Tree->SetSelected(s.Item("BetaTwo"));
  s.Item("Beta")->SetIsExpanded(false);
  EXPECT_EQ(s.Selected(), "Beta");
  EXPECT_FALSE(s.Item("BetaTwo")->GetVisible());
  s.Item("Beta")->SetIsExpanded(true);
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Key(vk::Down);
  s.Key(vk::Subtract);
  EXPECT_FALSE(s.Item("Beta")->GetIsExpanded());
  EXPECT_EQ(s.Selected(), "Beta");
}

TEST(TreeView, AutoExpandNeverUndoesACollapse) {
  TreeScene s;
  s.AddBranch();
  s.Tree->SetAutoExpand(true);
  s.Tree->SetSelected(s.Item("Beta"));
  EXPECT_TRUE(s.Item("Beta")->GetIsExpanded());
  s.Item("Beta")->SetIsExpanded(false);
  EXPECT_FALSE(s.Item("Beta")->GetIsExpanded());
  EXPECT_EQ(s.Selected(), "Beta");
  // Selecting a hidden child expands the branch that holds it.
  s.Tree->SetAutoExpand(false);
  s.Tree->SetSelected(s.Item("BetaTwo"));
  EXPECT_TRUE(s.Item("Beta")->GetIsExpanded());
  EXPECT_TRUE(s.Item("BetaTwo")->GetVisible());
}

TEST(TreeView, TheMouseSelectsRowsAndTogglesCheckBoxes) {
  TreeScene s;
  s.AddItems({ "A", "B", "C" });
  s.Click(150, 28);  // the second row, right of its check box
  EXPECT_EQ(s.Selected(), "B");
  EXPECT_FALSE(s.Item("B")->GetIsChecked());
  EXPECT_EQ(s.Log.Take(), "Tree.Change");
  s.ClickOn(*s.Item("C")->GetCheckPart());
  EXPECT_TRUE(s.Item("C")->GetIsChecked());
  EXPECT_EQ(s.Selected(), "C");
  EXPECT_EQ(s.Log.Take(), "Tree.Change C.Check");
  s.ClickOn(*s.Item("C")->GetCheckPart());
  EXPECT_FALSE(s.Item("C")->GetIsChecked());
  EXPECT_EQ(s.Log.Take(), "C.Check");
  s.Click(150, 120);  // below the rows
  EXPECT_EQ(s.Selected(), "C");
}

TEST(TreeView, CheckingAnItemLeavesItsRelativesAlone) {
  TreeScene s;
  s.AddBranch();
  s.Item("Beta")->SetIsExpanded(true);
  s.Pump();
  s.Item("Beta")->SetIsChecked(true);
  EXPECT_FALSE(s.Item("BetaOne")->GetIsChecked());
  s.Item("BetaTwo")->SetIsChecked(true);
  s.Item("Beta")->SetIsChecked(false);
  EXPECT_TRUE(s.Item("BetaTwo")->GetIsChecked());
}

TEST(TreeView, TypeAheadSearchesTheCaptionsAndForgetsAfterASecond) {
  TreeScene s;
  s.AddItems({ "Alpha", "Beta", "Bravo" });
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Type('b');
  EXPECT_EQ(s.Selected(), "Beta");
  s.Type('b');  // the same letter again: the next match
  EXPECT_EQ(s.Selected(), "Bravo");
  s.System.Advance(1000);
  EXPECT_EQ(s.Tree->GetUserText(), u"");
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Type('b');
  s.System.Advance(900);
  s.Type('r');  // within the second: "br"
  EXPECT_EQ(s.Selected(), "Bravo");
  EXPECT_EQ(s.Tree->GetUserText(), u"br");
  s.System.Advance(1000);
  s.Type('z');  // no match: a lone letter is dropped
  EXPECT_EQ(s.Selected(), "Bravo");
  EXPECT_EQ(s.Tree->GetUserText(), u"");
}

// Letters beyond A-Z find their captions in either case.
TEST(TreeView, TypeAheadFoldsTheCaseOfEveryLetter) {
  TreeScene s;
  s.AddItems({ "Zebra", "Zaba", "Olej", "Sigma" });
  s.Item("Zaba")->SetText(u"\u017Baba");
  s.Item("Olej")->SetText(u"\u00D6lfarbe");
  s.Item("Sigma")->SetText(u"\u03A3\u0399\u0393\u039C\u0391");
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Zebra"));
  const struct {
    std::u16string_view Typed;
    const char* Selected;
  } cases[] = { { u"\u017C", "Zaba" }, { u"\u00F6", "Olej" }, { u"\u03C3", "Sigma" }, { u"Z", "Zebra" } };
  for (const auto& c : cases) {
    s.System.PressKey(0, {}, c.Typed);
    EXPECT_EQ(s.Tree->GetSelected(), s.Item(c.Selected)) << c.Selected;
    s.System.Advance(1000);
  }
  s.System.PressKey(0, {}, u"\u00DF");
  EXPECT_EQ(s.Tree->GetUserText(), u"") << "a lone letter that finds nothing is dropped, one that folds to two as well";
}

// A search keeps each caption folded; a caption changed since is found by
// its new text and no longer by its old one.
TEST(TreeView, ACaptionChangedAfterATypeAheadIsFoundByItsNewText) {
  TreeScene s;
  s.AddItems({ "Alpha", "Beta", "Gamma" });
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Type('g');  // reads every caption up to Gamma
  EXPECT_EQ(s.Selected(), "Gamma");
  s.System.Advance(1000);
  s.Item("Beta")->SetText(u"DELTA");
  s.Type('d');
  EXPECT_EQ(s.Selected(), "DELTA");
  s.System.Advance(1000);
  s.Type('b');
  EXPECT_EQ(s.Selected(), "DELTA");
}

// Rows shown since the last search are searched too, rows hidden since not.
TEST(TreeView, TypeAheadSearchesTheRowsAsTheyAreShownNow) {
  TreeScene s;
  s.AddBranch();
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Type('b');  // Beta, collapsed
  EXPECT_EQ(s.Selected(), "Beta");
  s.System.Advance(1000);
  s.Item("Beta")->SetIsExpanded(true);
  s.Pump();
  s.Type('b');
  s.Type('e');
  s.Type('t');
  s.Type('a');
  s.Type('t');
  EXPECT_EQ(s.Selected(), "BetaTwo");
  s.System.Advance(1000);
  s.Item("Beta")->SetIsExpanded(false);
  s.Pump();
  s.Tree->SetSelected(s.Item("Gamma"));
  s.Type('b');
  EXPECT_EQ(s.Selected(), "Beta");
}

// Fills an item with child items the first time it opens, as a folder
// browser lists a folder: "Full" gets two, "Empty" none.
struct TChildFiller : TObject {
  TreeScene* Scene { nullptr };
  int Fills { 0 };
  void Expanded(TObject* sender) {
    auto* item = dynamic_cast<TvgTreeViewItem*>(sender);
    if (!item || !item->GetIsExpanded() || !item->GetShowExpander()) return;
    item->SetShowExpander(false);
    ++Fills;
    if (item->GetText() == u"Full")
      for (const char* name : { "FullOne", "FullTwo" }) item->AddObject(Scene->MakeItem(name));
    Scene->Tree->Realign();
  }
};

TEST(TreeView, AnItemFilledWhenItOpensShowsItsExpanderBeforeItHasChildren) {
  TreeScene s;
  TChildFiller filler;
  filler.Scene = &s;
  s.Tree->SetOnItemExpand(TNotifyEvent::Bind<&TChildFiller::Expanded>(&filler));
  s.AddItems({ "Empty", "Full", "Plain" });
  s.Item("Empty")->SetShowExpander(true);
  s.Item("Full")->SetShowExpander(true);
  s.Tree->Realign();  // a layout keeps the expanders of items not filled yet
  s.Pump();
  const auto expander = [&s](const char* name) {
    TvgCustomButton* button = s.Item(name)->GetButtonPart();
    return button && button->GetVisible();
  };
  for (const char* name : { "Empty", "Full" }) {
    EXPECT_TRUE(expander(name)) << name;
    EXPECT_EQ(s.Item(name)->GetCount(), 0) << name;
  }
  EXPECT_FALSE(expander("Plain"));
  EXPECT_EQ(s.Tree->GetGlobalCount(), 3);

  s.Item("Full")->SetIsExpanded(true);
  s.Pump();
  EXPECT_EQ(filler.Fills, 1);
  EXPECT_EQ(s.Item("Full")->GetCount(), 2);
  EXPECT_TRUE(expander("Full"));
  EXPECT_EQ(s.Tree->GetGlobalCount(), 5);
  EXPECT_EQ(s.Tree->ItemByGlobalIndex(2), s.Item("FullOne"));
  s.Item("Full")->SetIsExpanded(false);
  s.Item("Full")->SetIsExpanded(true);
  EXPECT_EQ(filler.Fills, 1) << "filled once";
  EXPECT_EQ(s.Item("Full")->GetCount(), 2);

  s.Item("Empty")->SetIsExpanded(true);
  s.Pump();
  EXPECT_EQ(filler.Fills, 2);
  EXPECT_FALSE(expander("Empty")) << "nothing below: no expander";
  EXPECT_EQ(s.Tree->GetGlobalCount(), 5);
}

TEST(TreeView, RowHeights) {
  TreeScene s;
  s.AddItems({ "A", "B", "C" });
  s.Item("A")->SetHeight(30);
  s.Tree->Realign();
  EXPECT_EQ(s.Item("B")->GetPosition()->GetY(), 30);
  s.Tree->SetItemHeight(19);
  EXPECT_EQ(s.Item("A")->GetHeight(), 19);
  EXPECT_EQ(s.Item("C")->GetPosition()->GetY(), 38);
}

// A tree laid out as every scroll box is when its content cannot be measured:
// once at the viewport's old size, again when a bar appearing or going
// resized it.
class TLaidOutTwiceTree : public TvgTreeView {
 public:
  using TvgTreeView::TvgTreeView;
  std::optional<float> MeasureContentHeight() override { return std::nullopt; }
};

// Every row's bounds and visibility, the content's and viewport's bounds,
// the bars and the scroll position.
std::vector<float> Layout(TvgTreeView& tree) {
  std::vector<float> layout;
  const auto add = [&layout](const TvgRect& r) { layout.insert(layout.end(), { r.Left, r.Top, r.Right, r.Bottom }); };
  const auto addRows = [&](auto& self, TvgObject& parent) -> void {
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
      if (auto* row = dynamic_cast<TvgTreeViewItem*>(parent.GetChild(i))) {
        add(row->GetParentedRect());
        layout.push_back(float(row->GetVisible()));
        self(self, *row);
      }
  };
  addRows(addRows, *tree.GetContent());
  add(tree.GetContent()->GetParentedRect());
  add(tree.GetContentLayout()->GetParentedRect());
  for (TvgScrollBar* bar : { tree.GetVScrollBar(), tree.GetHScrollBar() }) {
    add(bar->GetParentedRect());
    layout.insert(layout.end(), { float(bar->GetVisible()), float(bar->GetEnabled()), bar->GetMax(),
                                  bar->GetViewportSize(), bar->GetValue() });
  }
  layout.insert(layout.end(), { tree.GetScrollPosition().X, tree.GetScrollPosition().Y });
  return layout;
}

void AddRows(TvgTreeView& tree, TvgObject& parent, int count, const std::string& prefix) {
  tree.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    auto* row = new TvgTreeViewItem(&tree);
    row->SetText(platform::FromAscii(prefix + std::to_string(count - i)));
    parent.AddObject(row);
  }
  tree.EndUpdate();
}

TEST(TreeView, RowsMeasuredBeforeTheyAreLaidOutEndWhereRowsLaidOutTwiceDo) {
  using Change = std::function<void(TvgTreeView&)>;
  const Change threeRows = [](TvgTreeView& tree) { AddRows(tree, *tree.GetContent(), 3, "Top"); };
  const struct {
    const char* what;
    Change make, change;
    bool barAfter;
  } cases[] = {
    { "an empty tree gains rows", [](TvgTreeView&) {}, threeRows, false },
    { "rows outgrow the viewport", threeRows, [](TvgTreeView& tree) { AddRows(tree, *tree.GetContent(), 20, "More"); },
      true },
    { "a branch with a padded, open row opens",
      [&](TvgTreeView& tree) {
        threeRows(tree);
        AddRows(tree, *tree.GetItem(0), 8, "Child");
        tree.GetItem(0)->GetItem(2)->GetPadding()->SetTop(3.3f);
        AddRows(tree, *tree.GetItem(0)->GetItem(2), 4, "Grandchild");
        tree.GetItem(0)->GetItem(2)->SetIsExpanded(true);
      },
      [](TvgTreeView& tree) { tree.GetItem(0)->SetIsExpanded(true); }, true },
    { "a scrolled branch closes",
      [&](TvgTreeView& tree) {
        threeRows(tree);
        AddRows(tree, *tree.GetItem(0), 20, "Child");
        tree.GetItem(0)->SetIsExpanded(true);
        tree.GetVScrollBar()->SetValue(90);
      },
      [](TvgTreeView& tree) { tree.GetItem(0)->SetIsExpanded(false); }, false },
    { "sorted rows of several heights outgrow the viewport",
      [&](TvgTreeView& tree) {
        tree.SetSorted(true);
        AddRows(tree, *tree.GetContent(), 4, "Top");
        tree.GetItem(1)->SetHeight(23.7f);
        tree.GetItem(3)->SetHeight(41.1f);
      },
      [](TvgTreeView& tree) { AddRows(tree, *tree.GetContent(), 5, "Later"); }, true },
    { "one item height shrinks the rows", [](TvgTreeView& tree) { AddRows(tree, *tree.GetContent(), 9, "Top"); },
      [](TvgTreeView& tree) { tree.SetItemHeight(12.5f); }, false },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlScene s(kContainerStyles);
    TvgTreeView* measured = s.Add<TvgTreeView>(0, 0, 200, 150, "Measured");
    TvgTreeView* twice = s.Add<TLaidOutTwiceTree>(200, 0, 200, 150, "Twice");
    twice->SetResource(u"treeviewstyle");
    for (const Change& step : { c.make, c.change }) {
      for (TvgTreeView* tree : { measured, twice }) step(*tree);
      s.Pump();
      EXPECT_EQ(Layout(*measured), Layout(*twice));
      // A measurement that missed would still end right, laid out twice.
      const TvgRect laidOut = measured->GetContentBounds();
      EXPECT_EQ(measured->MeasureContentHeight(), std::optional(laidOut.Bottom - laidOut.Top));
    }
    EXPECT_EQ(measured->GetVScrollBar()->GetVisible(), c.barAfter);
  }
}

// Orders items by their captions backwards.
class TReverseCaptions : public TObject {
 public:
  void Compare(TvgTreeViewItem* a, TvgTreeViewItem* b, int& order) {
    order = platform::CompareText(b->GetText(), a->GetText());
  }
};

TEST(TreeView, SortingMovesOnlyItemsAndKeepsEqualOnesInOrder) {
  TreeScene s;
  s.AddItems({ "delta", "Bravo", "alpha", "bravo" });
  TvgTreeViewItem* parent = s.Item("delta");
  parent->AddObject(s.MakeItem("y"));
  parent->AddObject(s.MakeItem("x"));
  s.Tree->SetSorted(true);
  std::string order;
  for (int i = 0; i < s.Tree->GetCount(); ++i) order += platform::Utf16ToUtf8(s.Tree->GetItem(i)->GetText()) + " ";
  EXPECT_EQ(order, "alpha Bravo bravo delta ");
  EXPECT_EQ(parent->GetItem(0)->GetText(), u"x");
  EXPECT_EQ(parent->GetChild(0), parent->GetStyleObject());  // the style stays first
  // A handler's order: reversed captions.
  TReverseCaptions reverse;
  s.Tree->SetOnCompare(TOnCompareTreeViewItemEvent::Bind<&TReverseCaptions::Compare>(&reverse));
  s.Tree->Realign();
  EXPECT_EQ(s.Tree->GetItem(0)->GetText(), u"delta");
}

TEST(TreeView, RemovingABranchClearsASelectionInside) {
  TreeScene s;
  s.AddBranch();
  s.Tree->SetSelected(s.Item("BetaTwo"));
  s.Log.Take();
  s.Tree->RemoveItem(s.Item("Beta"));
  EXPECT_EQ(s.Tree->GetSelected(), nullptr);
  EXPECT_EQ(s.Tree->GetCount(), 2);
  EXPECT_EQ(s.Tree->GetGlobalCount(), 2);
  s.Tree->SetSelected(s.Item("Gamma"));
  s.Item("Gamma")->Free();  // freed with the selection on it: no report
  EXPECT_EQ(s.Tree->GetSelected(), nullptr);
  EXPECT_EQ(s.Log.Take(), "Tree.Change");
  s.Tree->Clear();
  EXPECT_EQ(s.Tree->GetCount(), 0);
}

TEST(TreeView, MultiSelectExtendsWithShiftAndTogglesWithCtrl) {
  TreeScene s;
  s.AddItems({ "A", "B", "C", "D" });
  s.Tree->SetMultiSelect(true);
  s.Click(150, 9);
  s.System.Advance(1000);
  s.System.PressMouse(platform::mbLeft, { 150, 47 }, { platform::ssShift });
  s.System.ReleaseMouse(platform::mbLeft, { 150, 47 }, { platform::ssShift });
  std::string selected;
  for (const char* name : { "A", "B", "C", "D" }) selected += s.Item(name)->GetIsSelected() ? '1' : '0';
  EXPECT_EQ(selected, "1110");
  EXPECT_EQ(s.Selected(), "C");
  s.System.Advance(1000);
  s.System.PressMouse(platform::mbLeft, { 150, 28 }, { platform::ssCtrl });
  s.System.ReleaseMouse(platform::mbLeft, { 150, 28 }, { platform::ssCtrl });
  EXPECT_FALSE(s.Item("B")->GetIsSelected());
  EXPECT_EQ(s.Selected(), "C");
}

// Rows below the view have no style until they are painted; one checked
// while it had none shows its state once shown, without a report.
TEST(TreeView, ARowPaintedLateTakesItsStyleAndStateThen) {
  TreeScene s;
  s.Tree->BeginUpdate();
  for (int i = 0; i < 30; ++i) s.Tree->AddObject(s.MakeItem(("R" + std::to_string(i)).c_str(), i == 25));
  s.Item("R26")->AddObject(s.MakeItem("R26a"));
  s.Tree->EndUpdate();
  s.Pump();
  EXPECT_NE(s.Item("R0")->GetStyleObject(), nullptr);
  EXPECT_EQ(s.Item("R25")->GetStyleObject(), nullptr);
  s.Item("R24")->SetIsChecked(true);  // no box yet: only the flag
  EXPECT_EQ(s.Log.Take(), "");
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("R26"));  // scrolled into view
  s.Pump();
  for (const auto& [name, checked, expander] :
       { std::tuple { "R24", true, false }, { "R25", true, false }, { "R26", false, true }, { "R27", false, false } }) {
    SCOPED_TRACE(name);
    TvgTreeViewItem* item = s.Item(name);
    ASSERT_NE(item->GetCheckPart(), nullptr);
    EXPECT_TRUE(item->GetCheckPart()->GetVisible());
    EXPECT_EQ(item->GetCheckPart()->GetIsChecked(), checked);
    ASSERT_NE(item->GetButtonPart(), nullptr);
    EXPECT_EQ(item->GetButtonPart()->GetVisible(), expander);
  }
  EXPECT_EQ(s.Log.Take(), "Tree.Change");
  s.Item("R25")->SetIsChecked(false);  // now shown: reported
  EXPECT_EQ(s.Log.Take(), "Tree.Change R25.Check");
}

// A scroll moves the rows out of view only when they are next asked where
// they are: every row and part is where it shows, painted or not.
TEST(TreeView, ScrolledRowsAreWhereTheyShowBeforeAnyPaint) {
  TreeScene s;
  s.Tree->BeginUpdate();
  for (int i = 0; i < 20; ++i) {
    const std::string name = "R" + std::to_string(i);
    TvgTreeViewItem* top = s.MakeItem(name.c_str());
    s.Tree->AddObject(top);
    top->AddObject(s.MakeItem((name + "a").c_str()));
    top->AddObject(s.MakeItem((name + "b").c_str()));
    top->SetIsExpanded(true);
  }
  s.Tree->EndUpdate();
  s.Pump();
  TvgTreeViewItem* row = s.Item("R13b");
  ASSERT_EQ(row->GetGlobalIndex(), 41);
  const TvgRect rowBefore = row->GetAbsoluteRect();
  const TvgRect checkBefore = s.Item("R0")->GetCheckPart()->GetAbsoluteRect();
  s.Tree->GetVScrollBar()->SetValue(700);
  EXPECT_EQ(row->GetAbsoluteRect().Top, rowBefore.Top - 700);
  EXPECT_EQ(s.Item("R0")->GetCheckPart()->GetAbsoluteRect().Top, checkBefore.Top - 700);
  const TvgRect shown = row->GetAbsoluteRect();
  ASSERT_GT(shown.Top, 0);
  ASSERT_LT(shown.Bottom, 150);
  s.Click(150, (shown.Top + shown.Bottom) / 2);
  EXPECT_EQ(s.Selected(), "R13b");
  ASSERT_NE(row->GetCheckPart(), nullptr);  // painted once shown
  EXPECT_EQ(row->GetCheckPart()->GetAbsoluteRect().Top, shown.Top);
}

using TCountingRow = TCountingHits<TvgTreeViewItem>;

// ItemByPoint, which a press asks, finds over a long tree the row a walk from
// the first item would: a top-level or a child row, at the top, scrolled to
// the middle or the end, on the line between two rows and past the last row,
// asking only the rows near the point.
TEST(TreeView, ItemByPointFindsTheRowUnderThePointAskingOnlyRowsNearIt) {
  TreeScene s;
  // 4 branches of a top-level row and 249 child rows, all expanded.
  std::vector<TCountingRow*> rows;
  s.Tree->BeginUpdate();
  for (int branch = 0; branch < 4; ++branch) {
    auto* top = new TCountingRow(s.Tree);
    s.Tree->AddObject(top);
    rows.push_back(top);
    for (int child = 0; child < 249; ++child) {
      rows.push_back(new TCountingRow(s.Tree));
      top->AddObject(rows.back());
    }
    top->SetIsExpanded(true);
  }
  s.Tree->EndUpdate();
  s.Pump();
  const struct {
    const char* Name;
    int Row;  // the point lies in this row, Dy below its top, once it is selected
    float Dy;
    int Hit;  // -1: none
  } cases[] = {
    { "the first row", 0, 5, 0 },
    { "a top-level row in the middle", 500, 5, 500 },
    { "a child row in the middle", 630, 5, 630 },
    { "the line between two rows", 631, 0, 631 },
    { "just above that line", 631, -0.5f, 630 },
    { "the last row", 999, 5, 999 },
    { "past the last row", 999, 25, -1 },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    s.Tree->SetSelected(rows[size_t(c.Row)]);
    s.Pump();
    const TvgRect row = rows[size_t(c.Row)]->GetAbsoluteRect();
    const TvgPoint at = s.Tree->AbsoluteToLocal({ 150, row.Top + c.Dy });
    TakeAsked(rows);
    EXPECT_EQ(s.Tree->ItemByPoint(at.X, at.Y), c.Hit < 0 ? nullptr : rows[size_t(c.Hit)]);
    EXPECT_LE(TakeAsked(rows), 12);
  }
  // A press on the row above the last one, scrolled to the end, selects it.
  const TvgRect last = rows[999]->GetAbsoluteRect();
  s.Click(150, last.Top - 19 + 5);
  EXPECT_EQ(s.Tree->GetSelected(), rows[998]);
}

// A row's update rectangle unites its own with those of the rows below it.
// After a selection that scrolls, made with the whole window due (as before a
// first frame) or not, and after a scroll, each is what a fresh walk gives.
TEST(TreeView, RectanglesAfterASelectionThatScrollsAreThoseAFreshWalkGives) {
  TreeScene s;
  s.Tree->BeginUpdate();
  for (const char* name : { "A", "Big", "Z" }) s.Tree->AddObject(s.MakeItem(name));
  TvgTreeViewItem* big = s.Item("Big");
  for (int i = 0; i < 40; ++i) big->AddObject(s.MakeItem(("Big" + std::to_string(i)).c_str()));
  big->SetIsExpanded(true);
  s.Tree->EndUpdate();
  s.Pump();
  std::vector<TvgVisualObject*> objects { s.Tree, s.Tree->GetContent(), s.Item("A"), big, s.Item("Z") };
  for (int i = 0; i < big->GetCount(); ++i) objects.push_back(big->ItemByIndex(i));
  const auto rectangles = [&] {
    std::vector<TvgRect> kept;
    for (TvgVisualObject* object : objects) kept.push_back(object->GetUpdateRect());
    return kept;
  };
  const auto expectFresh = [&](const char* after) {
    const std::vector<TvgRect> kept = rectangles();
    s.Tree->RecalcUpdateRect();
    EXPECT_EQ(kept, rectangles()) << after;
  };
  const struct {
    const char* Name;
    const char* Row;
    bool WholeWindowDue;
  } selections[] = { { "a selection with the whole window due", "Big30", true },
                     { "a selection with nothing due", "Big3", false } };
  for (const auto& selection : selections) {
    if (selection.WholeWindowDue)
      s.Scene->AddUpdateRect({ 0, 0, float(s.Scene->GetWidth()), float(s.Scene->GetHeight()) });
    ASSERT_EQ(s.Scene->IsWhollyDue(), selection.WholeWindowDue) << selection.Name;
    s.Tree->SetSelected(s.Item(selection.Row));
    s.Pump();
    expectFresh(selection.Name);
  }
  s.Tree->GetVScrollBar()->SetValue(200);
  s.Pump();
  expectFresh("a scroll");
}

// However an item leaves, the rows are numbered afresh before they are used.
struct LeaveCase {
  const char* Name;
  void (*Leave)(TreeScene& s);
  const char* Rows;
};

const LeaveCase kLeaveCases[] = {
  { "a top-level item freed", [](TreeScene& s) { s.Item("Alpha")->Free(); }, "Beta BetaOne BetaTwo Gamma" },
  { "a branch removed", [](TreeScene& s) { s.Tree->RemoveItem(s.Item("Beta")); }, "Alpha Gamma" },
  { "a branch detached", [](TreeScene& s) { s.Tree->RemoveItem(s.Item("Beta"), false); }, "Alpha Gamma" },
  { "a child freed", [](TreeScene& s) { s.Item("BetaOne")->Free(); }, "Alpha Beta BetaTwo Gamma" },
  { "a child detached", [](TreeScene& s) { s.Item("BetaOne")->SetParent(nullptr); }, "Alpha Beta BetaTwo Gamma" },
  { "a child moved", [](TreeScene& s) { s.Item("BetaOne")->SetParent(s.Item("Gamma")); }, "Alpha Beta BetaTwo Gamma" },
  { "children deleted", [](TreeScene& s) { s.Item("Beta")->DeleteChildren(); }, "Alpha Beta Gamma" },
  { "the tree cleared", [](TreeScene& s) { s.Tree->Clear(); }, "" },
};

TEST(TreeView, RowsAreNumberedAfreshHoweverAnItemLeaves) {
  for (const LeaveCase& c : kLeaveCases) {
    SCOPED_TRACE(c.Name);
    TreeScene s;
    s.AddBranch();
    s.Item("Beta")->SetIsExpanded(true);
    s.Pump();
    ASSERT_EQ(s.Tree->ItemByGlobalIndex(4), s.Item("Gamma"));  // numbered before
    c.Leave(s);
    std::string rows;
    for (int row = 0; row < s.Tree->GetGlobalCount(); ++row) {
      TvgTreeViewItem* item = s.Tree->ItemByGlobalIndex(row);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetGlobalIndex(), row);
      rows += (rows.empty() ? "" : " ") + platform::Utf16ToUtf8(item->GetText());
    }
    EXPECT_EQ(rows, c.Rows);
    EXPECT_EQ(s.Tree->ItemByGlobalIndex(s.Tree->GetGlobalCount()), nullptr);
    // The keys walk the rows that are left.
    if (rows.empty()) continue;
    s.Tree->SetFocus();
    s.Tree->SetSelected(s.Tree->ItemByGlobalIndex(0));
    std::string walked = s.Selected();
    for (int row = 1; row < s.Tree->GetGlobalCount(); ++row) {
      s.Key(vk::Down);
      walked += " " + s.Selected();
    }
    EXPECT_EQ(walked, c.Rows);
  }
}

// Clears the tree when its selection changes.
struct TTreeClearer : TObject {
  TvgTreeView* Tree { nullptr };
  void Change(TObject*) { Tree->Clear(); }
};

TEST(TreeView, AClearInTheMiddleOfATypeAheadLeavesNoRowBehind) {
  TreeScene s;
  s.AddItems({ "Alpha", "Beta", "Bravo" });
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Type('b');
  EXPECT_EQ(s.Selected(), "Beta");
  s.Tree->Clear();
  EXPECT_EQ(s.Tree->ItemByGlobalIndex(1), nullptr);
  s.Type('r');  // no rows: nothing to search
  EXPECT_EQ(s.Selected(), "none");
  s.AddItems({ "Alpha", "Bravo" });
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Type('r');  // still within the second: "br"
  EXPECT_EQ(s.Selected(), "Bravo");
  // A selection handler that clears the tree while a letter is searched.
  TTreeClearer clearer;
  clearer.Tree = s.Tree;
  s.System.Advance(1000);
  s.Tree->SetSelected(s.Item("Alpha"));
  s.Tree->SetOnChange(TNotifyEvent::Bind<&TTreeClearer::Change>(&clearer));
  s.Type('b');
  EXPECT_EQ(s.Tree->GetCount(), 0);
  EXPECT_EQ(s.Tree->GetGlobalCount(), 0);
  s.Type('b');
  EXPECT_EQ(s.Selected(), "none");
}

// The item's own "text" part: found in its style without looking into the
// styles of the controls the style holds.
TvgText* OwnCaption(TvgObject& object) {
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    TvgObject* child = object.GetChild(i);
    if (auto* text = dynamic_cast<TvgText*>(child); text && text->GetResourceName() == u"text") return text;
    if (child->IsControl()) continue;
    if (TvgText* found = OwnCaption(*child)) return found;
  }
  return nullptr;
}

// In the default style captions start 20 into their row, whether or not the
// row shows an expand button: a child's caption sits one indent step right of
// its parent's, and a leaf's lines up with its branching sibling's. The item
// finds its own caption part before the one inside its check box.
TEST(TreeView, CaptionsLineUpByLevelInTheDefaultStyle) {
  for (const bool checkboxes : { false, true }) {
    SCOPED_TRACE(checkboxes ? "with check boxes" : "without");
    StyledScene s;
    auto* tree = s.Add<TvgTreeView>(0, 0, 200, 150, "Tree");
    tree->SetShowCheckboxes(checkboxes);
    const auto make = [&](TvgObject* parent, const char16_t* text) {
      auto* item = new TvgTreeViewItem(tree);
      item->SetText(text);
      parent->AddObject(item);
      return item;
    };
    TvgTreeViewItem* branch = make(tree, u"Branch");
    TvgTreeViewItem* child = make(branch, u"Child");
    TvgTreeViewItem* leaf = make(tree, u"Leaf");
    branch->SetIsExpanded(true);
    s.Pump();
    const float left = tree->GetContentLayout()->GetAbsoluteRect().Left;
    const auto caption = [&](TvgTreeViewItem* item) {
      TvgText* own = item->GetStyleObject() ? OwnCaption(*item->GetStyleObject()) : nullptr;
      EXPECT_EQ(item->FindResource(u"text"), own);
      return own ? own->GetAbsoluteRect().Left - left : -1;
    };
    EXPECT_EQ(caption(leaf), caption(branch));
    EXPECT_EQ(caption(child), caption(branch) + tree->GetItemMarginStep());
    EXPECT_GE(caption(branch), 20) << "clear of the expand button";
    leaf->SetText(u"Renamed");
    ASSERT_NE(leaf->GetStyleObject(), nullptr);
    EXPECT_EQ(OwnCaption(*leaf->GetStyleObject())->GetText(), u"Renamed");
  }
}

// A row styled open shows the open arrow at once, as it rests, not at the
// start of its turn from the closed one; a closed row the closed arrow.
TEST(TreeView, ARowIsStyledWithItsArrowAtRest) {
  for (const bool expanded : { true, false }) {
    SCOPED_TRACE(expanded ? "open" : "closed");
    StyledScene s;
    auto* tree = s.Add<TvgTreeView>(0, 0, 200, 150, "Tree");
    auto* branch = new TvgTreeViewItem(tree, u"Branch");
    tree->AddObject(branch);
    branch->AddObject(new TvgTreeViewItem(tree, u"Child"));
    branch->SetIsExpanded(expanded);
    s.Pump();  // no time passes
    TvgCustomButton* button = branch->GetButtonPart();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetStyleObject(), nullptr);
    std::vector<float> arrows;  // the closed arrow's opacity, then the open one's
    for (int i = 0; i < button->GetStyleObject()->GetChildrenCount(); ++i)
      if (auto* arrow = dynamic_cast<TvgVisualObject*>(button->GetStyleObject()->GetChild(i)))
        arrows.push_back(arrow->GetOpacity());
    const std::vector<float> atRest = expanded ? std::vector<float> { 0, 1 } : std::vector<float> { 1, 0 };
    EXPECT_EQ(arrows, atRest);
  }
}

// A row added below a closed row is hidden at once: until the next layout it
// would lie over the closed row's caption. Below an open row it shows.
TEST(TreeView, ARowAddedBelowAClosedRowIsHiddenAtOnce) {
  for (const bool expanded : { false, true }) {
    SCOPED_TRACE(expanded ? "open" : "closed");
    TreeScene s;
    s.AddBranch();
    TvgTreeViewItem* beta = s.Item("Beta");
    if (expanded) {
      beta->SetIsExpanded(true);
      s.Pump();
    }
    TvgTreeViewItem* late = s.MakeItem("BetaLate");
    auto* grandchild = s.MakeItem("BetaLateOne");
    late->AddObject(grandchild);
    beta->AddObject(late);
    EXPECT_EQ(late->GetVisible(), expanded);
    EXPECT_FALSE(grandchild->GetVisible());  // BetaLate itself is closed
    s.Tree->Realign();
    s.Pump();
    EXPECT_EQ(late->GetVisible(), expanded);
    EXPECT_FALSE(grandchild->GetVisible());
  }
}

// A row captioned as it is made shows, numbers and finds its caption as
// one captioned after.
TEST(TreeView, ARowCaptionedAsItIsMadeIsLikeOneCaptionedAfter) {
  TreeScene s;
  s.Tree->BeginUpdate();
  s.Tree->AddObject(new TvgTreeViewItem(s.Tree, u"Made"));
  s.Tree->AddObject(s.MakeItem("Set"));
  s.Tree->EndUpdate();
  s.Pump();
  for (int row = 0; row < 2; ++row) {
    TvgTreeViewItem* item = s.Tree->ItemByGlobalIndex(row);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetStyleObject(), nullptr);
    TvgText* caption = OwnCaption(*item->GetStyleObject());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetText(), item->GetText());
  }
  EXPECT_EQ(s.Tree->ItemByGlobalIndex(0)->GetText(), u"Made");
  s.Tree->SetFocus();
  s.Tree->SetSelected(s.Item("Set"));
  s.Type('m');
  EXPECT_EQ(s.Selected(), "Made");
}

// However its branch moves, a row answers the tree it is in now.
TEST(TreeView, ARowAnswersTheTreeItIsInNow) {
  TreeScene s;
  auto* other = s.Add<TvgTreeView>(200, 0, 200, 150, "Other");
  auto* lone = s.Add<TvgTreeViewItem>(0, 200, 100, 19, "Lone");
  s.AddBranch();
  TvgTreeViewItem* beta = s.Item("Beta");
  TvgTreeViewItem* leaf = s.Item("BetaTwo");
  const struct {
    const char* Name;
    std::function<void()> Move;
    TvgTreeView* Tree;
  } steps[] = {
    { "as added", [] {}, s.Tree },
    { "branch moved to another tree", [&] { other->AddObject(beta); }, other },
    { "branch taken out", [&] { beta->SetParent(nullptr); }, nullptr },
    { "branch put back under a row", [&] { s.Item("Gamma")->AddObject(beta); }, s.Tree },
    { "row moved under the other tree's row",
      [&] {
        other->AddObject(s.MakeItem("Delta"));
        s.Item("Delta")->AddObject(leaf);
      },
      other },
    { "row put under a row outside any tree", [&] { lone->AddObject(leaf); }, nullptr },
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Move();
    EXPECT_EQ(leaf->TreeView(), step.Tree);
  }
}

TEST(TreeView, ItemsOutsideATreeKeepToThemselves) {
  ControlScene s(kContainerStyles);
  auto* item = s.Add<TvgTreeViewItem>(10, 10, 100, 19, "Lone");
  auto* child = new TvgTreeViewItem(nullptr);
  item->AddObject(child);
  item->SetIsExpanded(true);
  item->SetIsChecked(true);
  s.Pump();
  EXPECT_EQ(item->TreeView(), nullptr);
  EXPECT_TRUE(item->GetCheckPart()->GetIsChecked());
  item->SetIsExpanded(false);
  EXPECT_EQ(child->Level(), 2);  // the scene's root layout and the item
}

}  // namespace
}  // namespace scene::testing
