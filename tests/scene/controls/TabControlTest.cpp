#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/controls/TvgTabControl.h"
#include "tests/scene/controls/ContainerStyles.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// A 300 x 200 tab control at the scene's origin with `count` tabs, each naming a page layout among the tab control's
// children.
struct TabScene : ControlScene {
  explicit TabScene(int count) : ControlScene(kContainerStyles) {
    Tabs = Add<TvgTabControl>(0, 0, 300, 200, "Tabs");
    for (int i = 0; i < count; ++i) {
      auto* page = new TvgLayout(nullptr);
      Tabs->AddObject(page);
      auto* tab = new TvgTabItem(nullptr);
      tab->SetName(u"Tab" + UnicodeString(1, char16_t(u'0' + i)));
      tab->SetLayout(page);
      Tabs->AddObject(tab);
      Items.push_back(tab);
      Pages.push_back(page);
    }
    Tabs->SetItemIndex(0);
    Tabs->SetOnChange(Log.OnChange());
    Pump();
  }
  // Which pages show, as a string of 1 (visible) and 0 (hidden).
  std::string ShownPages() const {
    std::string shown;
    for (const TvgLayout* page : Pages) shown += page->GetVisible() ? '1' : '0';
    return shown;
  }
  std::string SelectedTabs() const {
    std::string selected;
    for (const TvgTabItem* tab : Items) selected += tab->GetIsSelected() ? '1' : '0';
    return selected;
  }
  TvgTabControl* Tabs;
  std::vector<TvgTabItem*> Items;
  std::vector<TvgLayout*> Pages;
};

TEST(TabControl, SelectingByIndexShowsOnlyThatPage) {
  TabScene s(6);
  EXPECT_EQ(s.ShownPages(), "100000");
  EXPECT_TRUE(s.Pages[1]->GetDesignHide());
  EXPECT_FALSE(s.Pages[0]->GetDesignHide());
  s.Tabs->SetItemIndex(3);
  EXPECT_EQ(s.ShownPages(), "000100");
  EXPECT_EQ(s.SelectedTabs(), "000100");
  EXPECT_EQ(s.Log.Take(), "Tabs.Change");
  s.Tabs->SetItemIndex(3);  // the current tab: nothing to do
  EXPECT_EQ(s.Log.Take(), "");
  s.Tabs->SetItemIndex(-1);
  EXPECT_EQ(s.ShownPages(), "000000");
  EXPECT_EQ(s.SelectedTabs(), "000000");
  EXPECT_EQ(s.Log.Take(), "Tabs.Change");
  s.Tabs->SetItemIndex(9);  // beyond the tabs: taken, matches nothing
  EXPECT_EQ(s.Tabs->GetItemIndex(), 9);
  EXPECT_EQ(s.ShownPages(), "000000");
}

TEST(TabControl, AClickOnATabSelectsIt) {
  TabScene s(3);
  // Tabs are 80 wide in one row at the top: the third starts at x 160.
  EXPECT_EQ(s.Items[2]->GetPosition()->GetX(), 160);
  s.Click(170, 10);
  EXPECT_EQ(s.Tabs->GetItemIndex(), 2);
  EXPECT_EQ(s.ShownPages(), "001");
  EXPECT_EQ(s.SelectedTabs(), "001");
  EXPECT_EQ(s.Log.Take(), "Tabs.Change");
  s.Click(10, 10);
  EXPECT_EQ(s.ShownPages(), "100");
  s.Click(150, 100);  // on the page: no tab there
  EXPECT_EQ(s.Tabs->GetItemIndex(), 0);
}

TEST(TabControl, HiddenTabsAreSkippedAndTheirPagesStayHidden) {
  TabScene s(3);
  s.Tabs->SetItemIndex(1);
  s.Log.Take();
  // The selected second tab goes: the third takes its number and its place.
  s.Items[1]->SetVisible(false);
  s.Tabs->Realign();
  EXPECT_EQ(s.Items[0]->GetTabIndex(), 0);
  EXPECT_EQ(s.Items[2]->GetTabIndex(), 1);
  EXPECT_EQ(s.Tabs->TabItem(1), s.Items[2]);
  EXPECT_EQ(s.ShownPages(), "001");
  EXPECT_EQ(s.SelectedTabs(), "000");  // shown selected at the next selection
  EXPECT_EQ(s.Items[2]->GetPosition()->GetX(), 80);
  s.Tabs->SetItemIndex(0);
  s.Tabs->SetItemIndex(1);
  EXPECT_EQ(s.ShownPages(), "001");
  EXPECT_EQ(s.SelectedTabs(), "001");
  // The hidden tab's stale number 1 never brings it or its page back.
  s.Items[1]->Realign();
  EXPECT_FALSE(s.Items[1]->GetIsSelected());
  EXPECT_FALSE(s.Pages[1]->GetVisible());
}

// Tabs carry their numbers as soon as the tabs change, with no realignment in
// between: selecting a tab by the number it reports (as a click or the
// designer does) shows its page.
struct RenumberCase {
  const char* Name;
  void (*Change)(TabScene& s);
  int Tab, Number;
  std::string Pages;
};

const RenumberCase kRenumberCases[] = {
  { "the first tab hidden", [](TabScene& s) { s.Items[0]->SetVisible(false); }, 2, 1, "001" },
  { "a hidden tab shown again",
    [](TabScene& s) {
      s.Items[1]->SetVisible(false);
      s.Tabs->Realign();
      s.Items[1]->SetVisible(true);
    },
    2, 2, "001" },
  // Its page is named by no tab any more: the tab control leaves it as it was.
  { "the first tab removed", [](TabScene& s) { s.Items[0]->Free(); }, 2, 1, "101" },
  { "the second tab moved to the end", [](TabScene& s) { s.Items[1]->BringToFront(); }, 2, 1, "001" },
};

TEST(TabControl, TabsAreNumberedAtOnceAfterTheyChange) {
  for (const RenumberCase& c : kRenumberCases) {
    SCOPED_TRACE(c.Name);
    TabScene s(3);
    TvgTabItem* tab = s.Items[size_t(c.Tab)];
    c.Change(s);
    EXPECT_EQ(tab->GetTabIndex(), c.Number);
    EXPECT_EQ(s.Tabs->TabItem(c.Number), tab);
    s.Tabs->SetItemIndex(tab->GetTabIndex());
    EXPECT_TRUE(tab->GetIsSelected());
    EXPECT_EQ(s.ShownPages(), c.Pages);
  }
}

// The selected tab is painted last, kept out of the others' pass; a paint
// handler in that pass still finds every tab under its own number.
struct TTabReader : TObject {
  void Paint(TObject* sender, TvgCanvas* canvas, TvgRect rect) { Seen = Tabs->TabItem(1); }
  TvgTabControl* Tabs { nullptr };
  TvgTabItem* Seen { nullptr };
};

TEST(TabControl, PaintHandlersSeeTheNumbersOfAllVisibleTabs) {
  TabScene s(3);
  TTabReader reader;
  reader.Tabs = s.Tabs;
  s.Pages[0]->SetOnPaint(TOnPaintEvent::Bind<&TTabReader::Paint>(&reader));
  s.Pages[0]->Repaint();
  s.Pump();
  EXPECT_EQ(reader.Seen, s.Items[1]);
  EXPECT_EQ(s.Tabs->TabItem(0), s.Items[0]);
}

TEST(TabControl, TheStripAndThePagesAreSizedByTheTabs) {
  TabScene s(3);
  s.Tabs->DisableAlign();  // all tabs change before the strip is measured
  for (TvgTabItem* tab : s.Items) tab->GetPadding()->SetRect({ 0, 2, 0, 1 });
  s.Tabs->EnableAlign();
  s.Tabs->Realign();
  EXPECT_EQ(s.Items[0]->GetHeight(), 20);  // strip 23 less the padding
  EXPECT_EQ(s.Items[0]->GetPosition()->GetY(), 2);
  // A page fills the control below its own tab, inside its padding.
  s.Pages[0]->GetPadding()->SetRect({ 25, 25, 25, 25 });
  s.Tabs->Realign();
  EXPECT_EQ(s.Pages[0]->GetPosition()->GetX(), 25);
  EXPECT_EQ(s.Pages[0]->GetPosition()->GetY(), 45);
  EXPECT_EQ(s.Pages[0]->GetWidth(), 250);
  EXPECT_EQ(s.Pages[0]->GetHeight(), 130);
  s.Tabs->SetFullSize(true);
  for (TvgTabItem* tab : s.Items) EXPECT_EQ(tab->GetWidth(), 100);
  s.Tabs->SetItemHeight(30);  // regardless of the tabs
  EXPECT_EQ(s.Items[0]->GetHeight(), 27);
}

}  // namespace
}  // namespace scene::testing
