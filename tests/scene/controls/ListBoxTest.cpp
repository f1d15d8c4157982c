#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgListBox.h"
#include "scene/core/TvgWideStrings.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A list box in the program's own style with its viewport at a known size:
// no bars, no frame, so that cells can be checked in viewport units.
struct ListScene : StyledScene {
  // The list is made once the style sheet is in place.
  explicit ListScene(bool strings = false) {
    List = strings ? new TvgStringListBox(nullptr) : new TvgListBox(nullptr);
    List->SetOnChange(Log.OnChange());
    List->SetShowScrollBars(false);
  }
  void Place(float width, float height) {
    List->SetBounds(0, 0, width, height);
    Root->AddObject(List);
    List->ApplyResource();
    Pump();
  }
  TvgListBoxItem* AddItem(const std::string& text, float height = 19) {
    auto* item = new TvgListBoxItem(List);
    item->SetName(platform::FromAscii(text.c_str()));
    item->SetText(platform::FromAscii(text.c_str()));
    item->SetHeight(height);
    List->AddObject(item);
    return item;
  }
  void AddItems(int count) {
    List->BeginUpdate();
    for (int i = 0; i < count; ++i) AddItem("I" + std::to_string(i));
    List->EndUpdate();
    Pump();
  }
  float ViewportWidth() { return List->GetContentLayout()->GetWidth(); }
  void Type(char letter) {
    System.PressKey(uint16_t(vk::LetterA + (letter - 'a')), {}, std::u16string(1, char16_t(letter)));
    System.ReleaseKey(uint16_t(vk::LetterA + (letter - 'a')));
  }
  std::string Selected() {
    TvgListBoxItem* item = List->GetSelected();
    return item ? platform::Utf16ToUtf8(item->GetText()) : "none";
  }
  TvgListBox* List;
};

TEST(ListBox, TheViewportIsTheStylesContentPart) {
  ListScene s;
  s.Place(202, 102);
  ASSERT_NE(s.List->GetContentLayout(), nullptr);
  EXPECT_EQ(s.ViewportWidth(), 200);
  EXPECT_EQ(s.List->GetContentLayout()->GetHeight(), 100);
}

// Grids and keys: each case lays out its items, starts at an index, presses a
// key and expects one OnChange (or none) naming the item it lands on.
struct KeyCase {
  const char* Name;
  TvgListStyle Style;
  float ItemWidth, ItemHeight;
  int Count, Start;
  uint16_t Key;
  int Columns, Landed;
  std::string Events;
};

const KeyCase kKeyCases[] = {
  // 200 wide with 64-wide items: three cells a row, rows of 3, 3 and 1.
  { "down a row", vgListVertical, 64, 0, 7, 1, vk::Down, 3, 4, "I4.Change" },
  { "down past the last row lands on the last", vgListVertical, 64, 0, 7, 5, vk::Down, 3, 6, "I6.Change" },
  { "up a row", vgListVertical, 64, 0, 7, 4, vk::Up, 3, 1, "I1.Change" },
  { "up past the first row lands on the first", vgListVertical, 64, 0, 7, 2, vk::Up, 3, 0, "I0.Change" },
  { "end selects the last item", vgListVertical, 64, 0, 7, 0, vk::End, 3, 6, "I6.Change" },
  { "end with fewer items than columns", vgListVertical, 64, 0, 2, 0, vk::End, 3, 1, "I1.Change" },
  { "home", vgListVertical, 64, 0, 7, 5, vk::Home, 3, 0, "I0.Change" },
  { "left", vgListVertical, 64, 0, 7, 5, vk::Left, 3, 4, "I4.Change" },
  { "right at the last stays", vgListVertical, 64, 0, 7, 6, vk::Right, 3, 6, "" },
  { "up at the first stays", vgListVertical, 64, 0, 7, 0, vk::Up, 3, 0, "" },
  { "one column, down", vgListVertical, 0, 0, 3, 0, vk::Down, 1, 1, "I1.Change" },
  // 100 high with 30-high items: three cells a column.
  { "horizontal: down is the next cell", vgListHorizontal, 0, 30, 7, 1, vk::Down, 3, 4, "I4.Change" },
  { "horizontal: end", vgListHorizontal, 0, 30, 7, 0, vk::End, 3, 6, "I6.Change" },
};

TEST(ListBox, GridsAndKeysLandOnAnItemWithOneChange) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.Name);
    ListScene s;
    s.List->SetListStyle(c.Style);
    s.List->SetItemWidth(c.ItemWidth);
    s.List->SetItemHeight(c.ItemHeight);
    s.Place(202, 102);
    s.AddItems(c.Count);
    EXPECT_EQ(s.List->GetColumns(), c.Columns);
    s.List->SetItemIndex(c.Start);
    s.List->SetFocus();
    s.Log.Take();
    s.Key(c.Key);
    EXPECT_EQ(s.List->GetItemIndex(), c.Landed);
    EXPECT_EQ(s.Log.Take(), c.Events);
    EXPECT_TRUE(s.List->GetSelected()->GetIsSelected());
  }
}

TEST(ListBox, CellsFillRowsAndColumnsAndRowsTakeTheirTallestItem) {
  {
    ListScene s;  // 64-wide cells: rows of 3, 3 and 1, the content 192 wide
    s.List->SetItemWidth(64);
    s.Place(202, 102);
    s.AddItems(7);
    const TvgListBoxItem* last = s.List->GetItem(6);
    EXPECT_EQ(last->GetPosition()->GetX(), 0);
    EXPECT_EQ(last->GetPosition()->GetY(), 38);
    EXPECT_EQ(s.List->GetItem(5)->GetPosition()->GetX(), 128);
    EXPECT_EQ(s.List->GetContent()->GetWidth(), 192);
  }
  {
    ListScene s;  // one column of 19, 30 and 19: 68 high
    s.Place(202, 102);
    s.List->BeginUpdate();
    s.AddItem("a");
    s.AddItem("b", 30);
    s.AddItem("c");
    s.List->EndUpdate();
    EXPECT_EQ(s.List->GetItem(2)->GetPosition()->GetY(), 49);
    EXPECT_EQ(s.List->GetItem(0)->GetWidth(), 200);
    EXPECT_EQ(s.List->GetContent()->GetHeight(), 68);
  }
  {
    ListScene s;  // two columns: a row of 19 and 25 is 25 high
    s.List->SetColumns(2);
    s.Place(202, 102);
    s.List->BeginUpdate();
    s.AddItem("a");
    s.AddItem("b", 25);
    s.List->EndUpdate();
    EXPECT_EQ(s.List->GetItem(0)->GetHeight(), 25);
    EXPECT_EQ(s.List->GetItem(1)->GetPosition()->GetX(), 100);
  }
  {
    ListScene s;  // horizontal, 30-high cells: columns of 3, 3 and 1; an index past the end is pulled back
    s.List->SetListStyle(vgListHorizontal);
    s.List->SetItemHeight(30);
    s.Place(202, 102);
    s.List->SetItemIndex(9);
    s.AddItems(7);
    EXPECT_EQ(s.List->GetItem(6)->GetPosition()->GetY(), 0);
    EXPECT_EQ(s.List->GetItem(5)->GetPosition()->GetY(), 60);
    EXPECT_GT(s.List->GetItem(6)->GetPosition()->GetX(), s.List->GetItem(3)->GetPosition()->GetX());
    EXPECT_EQ(s.List->GetItemIndex(), 6);
  }
}

TEST(ListBox, ChangesAreRaisedOnlyForNewIndexesAndOutsideUpdates) {
  ListScene s;
  s.Place(202, 102);
  s.AddItems(3);
  s.Log.Take();
  s.List->SetItemIndex(0);
  EXPECT_EQ(s.Log.Take(), "");
  s.List->BeginUpdate();
  s.List->SetItemIndex(2);
  s.List->EndUpdate();
  EXPECT_EQ(s.Log.Take(), "");
  EXPECT_TRUE(s.List->GetItem(2)->GetIsSelected());
  EXPECT_FALSE(s.List->GetItem(0)->GetIsSelected());
  s.List->SetItemIndex(5);
  EXPECT_EQ(s.Log.Take(), "?.Change");  // no item has that index
}

TEST(ListBox, TypeAheadSearchesTheCaptionsAndForgetsAfterASecond) {
  ListScene s;
  s.Place(202, 102);
  s.List->BeginUpdate();
  for (const char* text : { "Alpha", "Beta", "Bravo" }) s.AddItem(text);
  s.List->EndUpdate();
  s.List->SetFocus();
  s.Type('b');
  EXPECT_EQ(s.Selected(), "Beta");
  s.Type('b');  // the same letter again: the next match
  EXPECT_EQ(s.Selected(), "Bravo");
  s.Type('b');  // and round to the first
  EXPECT_EQ(s.Selected(), "Beta");
  s.System.Advance(1000);
  EXPECT_EQ(s.List->GetUserText(), u"");
  s.List->SetItemIndex(0);
  s.Type('b');
  s.System.Advance(900);
  s.Type('r');  // within the second: "br"
  EXPECT_EQ(s.Selected(), "Bravo");
  EXPECT_EQ(s.List->GetUserText(), u"br");
  s.System.Advance(1000);
  s.Type('z');  // no match: a lone letter is dropped
  EXPECT_EQ(s.Selected(), "Bravo");
  EXPECT_EQ(s.List->GetUserText(), u"");
}

// Letters beyond A-Z find their captions in either case.
TEST(ListBox, TypeAheadFoldsTheCaseOfEveryLetter) {
  ListScene s;
  s.Place(202, 102);
  s.List->BeginUpdate();
  for (const char* text : { "Zebra", "Zaba", "Olej" }) s.AddItem(text);
  s.List->EndUpdate();
  s.List->GetItem(1)->SetText(u"\u017Baba");
  s.List->GetItem(2)->SetText(u"\u00D6lfarbe");
  s.List->SetFocus();
  s.List->SetItemIndex(0);
  const struct {
    std::u16string_view Typed;
    int Index;
  } cases[] = { { u"\u017C", 1 }, { u"\u00F6", 2 }, { u"Z", 0 } };
  for (const auto& c : cases) {
    s.System.PressKey(0, {}, c.Typed);
    EXPECT_EQ(s.List->GetItemIndex(), c.Index) << c.Index;
    s.System.Advance(1000);
  }
}

// A search keeps each caption folded; a caption changed since is found by
// its new text and no longer by its old one.
TEST(ListBox, ACaptionChangedAfterATypeAheadIsFoundByItsNewText) {
  ListScene s;
  s.Place(202, 102);
  s.List->BeginUpdate();
  for (const char* text : { "Alpha", "Beta", "Gamma" }) s.AddItem(text);
  s.List->EndUpdate();
  s.List->SetFocus();
  s.List->SetItemIndex(0);
  s.Type('g');  // reads every caption up to Gamma
  EXPECT_EQ(s.Selected(), "Gamma");
  s.System.Advance(1000);
  s.List->GetItem(1)->SetText(u"DELTA");
  s.Type('d');
  EXPECT_EQ(s.Selected(), "DELTA");
  s.System.Advance(1000);
  s.Type('b');
  EXPECT_EQ(s.Selected(), "DELTA");
}

struct RenumberCase {
  const char* Name;
  bool MultiSelect;
  std::function<void(ListScene&)> Change;
  // The items' captions by number, "-" where no item has that number.
  std::vector<std::string> ByIndex;
};

// An item's number set by hand is found by that number; once the numbers
// follow the order again, so is every item.
const RenumberCase kRenumberCases[] = {
  { "a number set by hand",
    false,
    [](ListScene& s) { s.List->GetItem(1)->SetIndex(7); },
    { "I0", "-", "I2", "I3", "-", "-", "-", "I1" } },
  { "a number set by hand and back",
    false,
    [](ListScene& s) {
      TvgListBoxItem* item = s.List->GetItem(1);
      item->SetIndex(7);
      item->SetIndex(1);
    },
    { "I0", "I1", "I2", "I3", "-" } },
  { "two numbers swapped by hand",
    false,
    [](ListScene& s) {
      TvgListBoxItem* first = s.List->GetItem(0);
      s.List->GetItem(3)->SetIndex(0);
      first->SetIndex(3);
    },
    { "I3", "I1", "I2", "I0", "-" } },
  { "the last item, numbered by hand, removed",
    false,
    [](ListScene& s) {
      s.List->GetItem(3)->SetIndex(9);
      s.List->RemoveItem(s.List->GetItem(9));
    },
    { "I0", "I1", "I2", "-" } },
  { "a layout after an item left the middle",
    true,
    [](ListScene& s) {
      s.List->GetItem(1)->SetParent(nullptr);
      s.List->Realign();
    },
    { "I0", "I2", "I3", "-" } },
};

TEST(ListBox, ARenumberedListStillFindsEachItemByIndex) {
  for (const RenumberCase& c : kRenumberCases) {
    SCOPED_TRACE(c.Name);
    ListScene s;
    s.List->SetMultiSelect(c.MultiSelect);
    s.Place(202, 102);
    s.AddItems(4);
    c.Change(s);
    for (size_t i = 0; i < c.ByIndex.size(); ++i) {
      TvgListBoxItem* item = s.List->ItemByIndex(int(i));
      EXPECT_EQ(item ? platform::Utf16ToUtf8(item->GetText()) : "-", c.ByIndex[i]) << "number " << i;
      if (item) EXPECT_EQ(item->GetListIndex(), int(i));
    }
  }
}

TEST(ListBox, SortsByCaptionOrByOnCompareEvenWhenItIsNoOrdering) {
  ListScene s;
  s.List->SetSorted(true);
  s.Place(202, 102);
  s.List->BeginUpdate();
  for (const char* text : { "delta", "Alpha", "charlie", "bravo" }) s.AddItem(text);
  s.List->EndUpdate();
  std::string order;
  for (int i = 0; i < s.List->GetCount(); ++i) order += platform::Utf16ToUtf8(s.List->GetItem(i)->GetText()) + " ";
  EXPECT_EQ(order, "Alpha bravo charlie delta ");
  // "Always less" is no ordering; the sort must still stay among the items.
  struct Contrary : TObject {
    void Compare(TvgListBoxItem* a, TvgListBoxItem* b, int& result) { result = -1; }
  } contrary;
  s.List->SetOnCompare(TOnCompareListBoxItemEvent::Bind<&Contrary::Compare>(&contrary));
  s.List->BeginUpdate();
  for (int i = 0; i < 40; ++i) s.AddItem("x" + std::to_string(i));
  s.List->EndUpdate();
  EXPECT_EQ(s.List->GetCount(), 44);
  for (int i = 0; i < 44; ++i) EXPECT_NE(s.List->GetItem(i), nullptr);
}

// A handler that rebuilds a string list box frees the item that was clicked.
struct Rebuilder : TObject {
  void Rebuild(TObject* sender) {
    ++Changes;
    List->GetItems()->SetText(u"one\ntwo\nthree");
  }
  TvgStringListBox* List { nullptr };
  int Changes { 0 };
};

TEST(ListBox, AClickWhoseChangeRebuildsTheStringListFreesNothingInUse) {
  ListScene s(true);
  auto* list = static_cast<TvgStringListBox*>(s.List);
  list->GetItems()->SetText(u"one\ntwo\nthree");
  s.Place(202, 102);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(1)->GetHeight(), 19);
  EXPECT_EQ(list->GetItem(1)->GetResource(), u"listboxitemstyle");
  Rebuilder rebuilder;
  rebuilder.List = list;
  list->SetOnChange(TNotifyEvent::Bind<&Rebuilder::Rebuild>(&rebuilder));
  list->GetItem(1)->SetOnClick(s.Log.OnClick());
  const TvgRect r = list->GetItem(1)->GetAbsoluteRect();
  s.Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(rebuilder.Changes, 1);
  EXPECT_EQ(list->GetItemIndex(), 1);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(s.Log.Take(), "");  // the clicked item is gone: no click reported for it
  // Data is the selected string; replacing it rebuilds the items and keeps the selection.
  list->SetOnChange({});
  list->SetData(Variant(UnicodeString(u"TWO")));
  EXPECT_EQ(list->GetItems()->Get(1), u"TWO");
  EXPECT_EQ(list->GetItem(1)->GetText(), u"TWO");
  EXPECT_EQ(list->GetData().AsString(), u"TWO");
  EXPECT_EQ(list->GetItemIndex(), 1);
}

// Items below the view have no style until they are painted; the style they
// take then shows the state they were given before.
TEST(ListBox, AnItemPaintedLateTakesItsStyleAndStateThen) {
  ListScene s(true);
  auto* list = static_cast<TvgStringListBox*>(s.List);
  UnicodeString strings;
  for (int i = 0; i < 30; ++i) strings += u"S" + platform::FromAscii(std::to_string(i)) + u"\n";
  list->GetItems()->SetText(strings);
  list->SetShowCheckboxes(true);
  s.Place(202, 102);
  EXPECT_NE(list->GetItem(0)->GetStyleObject(), nullptr);
  EXPECT_EQ(list->GetItem(25)->GetStyleObject(), nullptr);
  EXPECT_EQ(list->GetItem(25)->GetResource(), u"listboxitemstyle");
  list->GetItem(25)->SetIsChecked(true);
  list->SetItemIndex(26);  // scrolled into view
  s.Pump();
  for (const auto& [index, checked] : { std::pair { 25, true }, { 26, false } }) {
    SCOPED_TRACE(index);
    TvgCheckBox* check = list->GetItem(index)->GetCheckPart();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->GetVisible());
    EXPECT_EQ(check->GetIsChecked(), checked);
  }
}

// However an item leaves, the items are numbered afresh before they are used.
struct ListLeaveCase {
  const char* Name;
  void (*Leave)(ListScene& s);
  const char* Items;
  int ItemIndex;
};

const ListLeaveCase kListLeaveCases[] = {
  { "the selected item freed", [](ListScene& s) { s.List->GetItem(3)->Free(); }, "I0 I1 I2", 2 },
  { "an item freed", [](ListScene& s) { s.List->GetItem(1)->Free(); }, "I0 I2 I3", 2 },
  { "an item freed while the list is updated",
    [](ListScene& s) {
      s.List->BeginUpdate();  // no layout numbers the items
      s.List->GetItem(1)->Free();
    },
    "I0 I2 I3", 2 },
  { "the last item freed while the list is updated",
    [](ListScene& s) {
      s.List->BeginUpdate();
      s.List->GetItem(3)->Free();
    },
    "I0 I1 I2", 2 },
  { "an item removed", [](ListScene& s) { s.List->RemoveItem(s.List->GetItem(0)); }, "I1 I2 I3", 2 },
  { "an item taken out", [](ListScene& s) { s.List->GetItem(2)->Remove(); }, "I0 I1 I3", 2 },
  { "an item detached", [](ListScene& s) { s.List->GetItem(2)->SetParent(nullptr); }, "I0 I1 I3", 3 },
  { "the list cleared", [](ListScene& s) { s.List->Clear(); }, "", -1 },
};

// The captions of the items by number, each item checked to carry its number.
std::string CaptionsByNumber(TvgListBox& list) {
  std::string items;
  for (int i = 0; i < list.GetCount(); ++i) {
    TvgListBoxItem* item = list.GetItem(i);
    if (!item) return items + " (no item " + std::to_string(i) + ")";
    EXPECT_EQ(item->GetListIndex(), i);
    items += (items.empty() ? "" : " ") + platform::Utf16ToUtf8(item->GetText());
  }
  return items;
}

TEST(ListBox, ItemsAreNumberedAfreshHoweverOneLeaves) {
  for (const ListLeaveCase& c : kListLeaveCases) {
    SCOPED_TRACE(c.Name);
    ListScene s;
    s.Place(202, 102);
    s.AddItems(4);
    s.List->SetItemIndex(3);
    ASSERT_EQ(s.List->GetItem(3)->GetText(), u"I3");  // numbered before
    c.Leave(s);
    EXPECT_EQ(CaptionsByNumber(*s.List), c.Items);
    EXPECT_EQ(s.List->GetItem(s.List->GetCount()), nullptr);
    EXPECT_EQ(s.List->GetItemIndex(), c.ItemIndex);
  }
}

// Clears the list when its selection changes.
struct TListClearer : TObject {
  TvgListBox* List { nullptr };
  void Change(TObject*) { List->Clear(); }
};

TEST(ListBox, AClearInTheMiddleOfATypeAheadLeavesNoItemBehind) {
  ListScene s;
  s.Place(202, 102);
  const auto fill = [&s] {
    s.List->BeginUpdate();
    for (const char* text : { "Alpha", "Beta", "Bravo" }) s.AddItem(text);
    s.List->EndUpdate();
  };
  fill();
  s.List->SetFocus();
  s.Type('b');
  EXPECT_EQ(s.Selected(), "Beta");
  s.List->Clear();
  s.Type('r');  // no items: nothing to search
  EXPECT_EQ(s.Selected(), "none");
  fill();
  s.List->SetItemIndex(0);
  s.Type('r');  // still within the second: "br"
  EXPECT_EQ(s.Selected(), "Bravo");
  // A selection handler that clears the list while a letter is searched.
  TListClearer clearer;
  clearer.List = s.List;
  s.System.Advance(1000);
  s.List->SetItemIndex(0);
  s.List->SetOnChange(TNotifyEvent::Bind<&TListClearer::Change>(&clearer));
  s.Type('b');
  EXPECT_EQ(s.List->GetCount(), 0);
  EXPECT_EQ(s.List->GetSelected(), nullptr);
  s.Type('b');
  EXPECT_EQ(s.Selected(), "none");
}

using TCountingItem = TCountingHits<TvgListBoxItem>;

// 1000 items 19 high in a list with bars, 202 x 102, that counts how often
// each is asked whether it holds a point.
std::vector<TCountingItem*> PlaceCountingItems(ListScene& s, bool hitTest) {
  s.List->SetShowScrollBars(true);
  s.Place(202, 102);
  std::vector<TCountingItem*> items;
  s.List->BeginUpdate();
  for (int i = 0; i < 1000; ++i) {
    items.push_back(new TCountingItem(s.List));
    items.back()->SetHeight(19);
    items.back()->SetHitTest(hitTest);
    s.List->AddObject(items.back());
  }
  s.List->EndUpdate();
  return items;
}

// Over a list scrolled to its middle, the pointer hits the row under it and
// nothing where no row shows; only the rows near the point are asked.
TEST(ListBox, ThePointerHitsTheShownRowUnderItAskingOnlyRowsNearIt) {
  ListScene s;
  const std::vector<TCountingItem*> items = PlaceCountingItems(s, true);
  s.List->SetItemIndex(500);
  s.Pump();
  const TvgRect selected = items[500]->GetAbsoluteRect();
  const struct {
    const char* Name;
    TvgPoint Point;
    TvgVisualObject* Hit;
    int MostAsked;
  } cases[] = {
    { "the selected row", { selected.Left + 5, selected.Top + 5 }, items[500], 10 },
    { "the row above it", { selected.Left + 5, selected.Top - 5 }, items[499], 10 },
    { "above the list, where a scrolled-out row lies", { selected.Left + 5, -30 }, nullptr, 0 },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TakeAsked(items);
    TvgVisualObject* hit = s.Scene->ObjectByPoint(c.Point.X, c.Point.Y);
    if (c.Hit) EXPECT_EQ(hit, c.Hit);
    else EXPECT_TRUE(hit != items[0] && !dynamic_cast<TvgListBoxItem*>(hit));
    EXPECT_LE(TakeAsked(items), c.MostAsked);
  }
}

// ItemByPoint, which a press and each step of a drag ask, finds over a long
// list the item a walk from the first one would: at the top, scrolled to the
// middle or the end, on the line between two rows and past the last row,
// asking only the rows near the point.
TEST(ListBox, ItemByPointFindsTheRowUnderThePointAskingOnlyRowsNearIt) {
  ListScene s;
  // The pointer's presses go to the list, as over plain items.
  const std::vector<TCountingItem*> items = PlaceCountingItems(s, false);
  const struct {
    const char* Name;
    int ScrolledTo;  // the item selected first, which scrolls it into view
    int Row;         // the point lies in this item's row, Dy below its top
    float Dy;
    int Hit;  // -1: none
  } cases[] = {
    { "the first row", 0, 0, 5, 0 },
    { "a row in the middle", 500, 500, 5, 500 },
    { "the line between two rows", 500, 500, 0, 500 },
    { "just above that line", 500, 500, -0.5f, 499 },
    { "the last row", 999, 999, 5, 999 },
    { "past the last row", 999, 999, 25, -1 },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    s.List->SetItemIndex(c.ScrolledTo);
    s.Pump();
    const TvgRect row = items[size_t(c.Row)]->GetAbsoluteRect();
    const TvgPoint at = s.List->AbsoluteToLocal({ row.Left + 5, row.Top + c.Dy });
    TakeAsked(items);
    EXPECT_EQ(s.List->ItemByPoint(at.X, at.Y), c.Hit < 0 ? nullptr : items[size_t(c.Hit)]);
    EXPECT_LE(TakeAsked(items), 10);
  }
  // A press and a drag over the rows scrolled to the end select the rows under them.
  const TvgRect last = items[999]->GetAbsoluteRect();
  s.Press(last.Left + 5, last.Top - 19 + 5);
  EXPECT_EQ(s.List->GetItemIndex(), 998);
  s.Move(last.Left + 5, last.Top + 5);
  EXPECT_EQ(s.List->GetItemIndex(), 999);
  s.Release(last.Left + 5, last.Top + 5);
}

// An item that counts the items freed while selected.
class TFreeWatchingItem : public TvgListBoxItem {
 public:
  using TvgListBoxItem::TvgListBoxItem;
  ~TFreeWatchingItem() override {
    if (GetIsSelected()) ++*SelectedWhenFreed;
  }
  int* SelectedWhenFreed { nullptr };
};

// Cleared with its first or last item selected, a long list selects none of
// the other items on their way out (each would be scrolled to), scrolls to
// its top and is left with no index.
TEST(ListBox, AClearedListSelectsNoItemOnTheWayOut) {
  for (const int selected : { 0, 59 }) {
    SCOPED_TRACE(selected);
    ListScene s;
    s.List->SetShowScrollBars(true);
    s.Place(202, 102);
    int selectedWhenFreed = 0;
    s.List->BeginUpdate();
    for (int i = 0; i < 60; ++i) {
      auto* item = new TFreeWatchingItem(s.List);
      item->SelectedWhenFreed = &selectedWhenFreed;
      item->SetHeight(19);
      s.List->AddObject(item);
    }
    s.List->EndUpdate();
    s.List->SetItemIndex(selected);
    s.Pump();
    s.List->Clear();
    s.Pump();
    EXPECT_EQ(selectedWhenFreed, 1) << "only the item selected before";
    EXPECT_EQ(s.List->GetItemIndex(), -1);
    EXPECT_EQ(s.List->GetScrollPosition().Y, 0);
  }
}

// The selection after a run of changes, whatever way each reached the items:
// ranges next to, across and away from the last one, toggles, items taken
// out or put in selected, through the list or past it.
struct SelectionCase {
  const char* Name;
  std::function<void(TvgListBox&)> Change;
  std::string Selected;  // one flag an item, in list order
};

TvgListBoxItem* NewItem(TvgListBox& list, bool selected) {
  auto* item = new TvgListBoxItem(&list);
  item->SetHeight(19);
  item->SetIsSelected(selected);
  return item;
}

void Range(TvgListBox& list, int from, int to) { list.SelectRange(list.GetItem(from), list.GetItem(to)); }

const SelectionCase kSelectionCases[] = {
  { "one range", [](TvgListBox& l) { Range(l, 2, 5); }, "0011110000" },
  { "a range grown at its end", [](TvgListBox& l) { Range(l, 2, 5), Range(l, 2, 7); }, "0011111100" },
  { "a range shrunk at its end", [](TvgListBox& l) { Range(l, 2, 7), Range(l, 2, 4); }, "0011100000" },
  { "a range turned over its anchor", [](TvgListBox& l) { Range(l, 5, 8), Range(l, 5, 1); }, "0111110000" },
  { "a range away from the last", [](TvgListBox& l) { Range(l, 0, 2), Range(l, 6, 8); }, "0000001110" },
  { "a range inside the last", [](TvgListBox& l) { Range(l, 0, 9), Range(l, 4, 5); }, "0000110000" },
  { "a range after a toggle in the last",
    [](TvgListBox& l) {
      Range(l, 2, 6);
      l.GetItem(4)->SetIsSelected(false);
      l.GetItem(8)->SetIsSelected(true);
      Range(l, 2, 5);
    },
    "0011110000" },
  { "a range after items selected one by one",
    [](TvgListBox& l) {
      for (int i : { 0, 3, 9 }) l.GetItem(i)->SetIsSelected(true);
      Range(l, 5, 6);
    },
    "0000011000" },
  { "a range after select all and clear", [](TvgListBox& l) { l.SelectAll(), Range(l, 1, 2), l.ClearSelection(); },
    "0000000000" },
  { "a selected item added through the list",
    [](TvgListBox& l) {
      Range(l, 0, 1);
      l.AddObject(NewItem(l, true));
      Range(l, 4, 4);
    },
    "00001000000" },
  { "a selected item added past the list",
    [](TvgListBox& l) {
      Range(l, 0, 1);
      l.GetContent()->AddObject(NewItem(l, true));
      Range(l, 4, 4);
    },
    "00001000000" },
  { "a selected item freed",
    [](TvgListBox& l) {
      Range(l, 3, 6);
      l.GetItem(4)->Free();
      Range(l, 0, 1);
    },
    "110000000" },
  { "the last selected item freed",
    [](TvgListBox& l) {
      Range(l, 7, 9);
      l.GetItem(9)->Free();
      Range(l, 8, 8);
    },
    "000000001" },
  { "a selected item moved to the front",
    [](TvgListBox& l) {
      Range(l, 6, 7);
      l.GetItem(7)->BringToFront();
      Range(l, 0, 0);
    },
    "1000000000" },
};

TEST(ListBox, ARangeSelectsItsItemsAndNoOthers) {
  for (const SelectionCase& c : kSelectionCases) {
    SCOPED_TRACE(c.Name);
    ListScene s;
    s.List->SetMultiSelect(true);
    s.Place(202, 102);
    s.AddItems(10);
    c.Change(*s.List);
    s.Pump();
    std::string flags;
    for (int i = 0; i < s.List->GetCount(); ++i) flags += s.List->GetItem(i)->GetIsSelected() ? '1' : '0';
    EXPECT_EQ(flags, c.Selected);
  }
}

TEST(ListBox, RemovingTheAnchorItemForgetsIt) {
  ListScene s;
  s.List->SetMultiSelect(true);
  s.Place(202, 102);
  s.AddItems(3);
  const TvgRect r = s.List->GetItem(2)->GetAbsoluteRect();
  s.Press(r.Left + 2, r.Top + 2);
  ASSERT_EQ(s.List->GetAnchorItem(), s.List->GetItem(2));
  s.List->GetItem(2)->Free();
  EXPECT_EQ(s.List->GetAnchorItem(), nullptr);
  EXPECT_EQ(s.List->GetItemIndex(), 1);  // pulled back into range
  s.Move(r.Left + 2, 5);                 // a drag after the removal selects with no anchor
  s.Release(r.Left + 2, 5);
  s.List->Clear();
  EXPECT_EQ(s.List->GetCount(), 0);
  EXPECT_EQ(s.List->GetAnchorItem(), nullptr);
}

// The hint stays valid over the item under the pointer, else over the list
// past its last item (below it, or beside it in a horizontal list).
TEST(ListBox, HintRectanglesAreTheItemUnderThePointOrTheListPastTheLastItem) {
  for (const TvgListStyle style : { vgListVertical, vgListHorizontal }) {
    SCOPED_TRACE(style == vgListVertical ? "vertical" : "horizontal");
    ListScene s;
    s.List->SetListStyle(style);
    s.List->SetItemWidth(style == vgListHorizontal ? 30 : 0);
    s.Place(202, 102);
    s.AddItems(3);
    const TvgRect item = s.List->GetItem(1)->GetAbsoluteRect();
    const TvgPoint inItem = s.List->AbsoluteToLocal({ item.Left + 2, item.Top + 2 });
    EXPECT_EQ(s.List->GetHintRect(inItem.X, inItem.Y), item);
    TvgRect past = s.List->GetAbsoluteRect();
    const TvgRect last = s.List->GetItem(2)->GetAbsoluteRect();
    (style == vgListVertical ? past.Top : past.Left) = style == vgListVertical ? last.Bottom : last.Right;
    EXPECT_EQ(s.List->GetHintRect(150, 90), past);
  }
}

// With check boxes shown, Tab leaves the list at once, as it leaves a tree:
// the rows' boxes are no stops of their own.
TEST(ListBox, TabLeavesAListWithCheckBoxesInOneStep) {
  for (const char* style : { "listboxitemstyle", "hudlistboxitemstyle" }) {
    SCOPED_TRACE(style);
    ListScene s;
    s.List->SetShowCheckboxes(true);
    s.Place(202, 102);
    s.AddItems(3);
    for (int i = 0; i < 3; ++i) s.List->GetItem(i)->SetResource(platform::FromAscii(style));
    auto* after = s.Add<TvgButton>(0, 120, 80, 25, "after");
    s.Pump();
    ASSERT_NE(s.List->GetItem(0)->GetCheckPart(), nullptr);
    ASSERT_TRUE(s.List->GetItem(0)->GetCheckPart()->GetVisible());
    s.List->SetFocus();
    s.System.PressKey(vk::Tab, {});
    EXPECT_EQ(s.Scene->GetFocused(), after);
    s.System.PressKey(vk::Tab, {});
    EXPECT_EQ(s.Scene->GetFocused(), s.List);
  }
}

// A control inside an item that takes the focus selects the item; the item's
// own check box changes the check and leaves the selection alone.
TEST(ListBox, FocusInsideAnItemSelectsItButItsCheckBoxOnlyWithACheckHandler) {
  ListScene s;
  s.List->SetShowCheckboxes(true);
  s.Place(202, 102);
  s.AddItems(3);
  auto* inner = new TvgCheckBox(nullptr);
  inner->SetBounds(100, 0, 19, 19);
  s.List->GetItem(2)->AddObject(inner);
  s.Pump();
  inner->SetFocus();
  EXPECT_EQ(s.List->GetItemIndex(), 2);
  EXPECT_EQ(s.Log.Take(), "I2.Change");

  // Clicks the check box of a row; whether the row is checked afterwards.
  const auto clickCheckOf = [&s](int index) {
    TvgCheckBox* check = s.List->GetItem(index)->GetCheckPart();
    if (!check) return false;
    const TvgRect box = check->GetAbsoluteRect();
    s.Click((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    s.Pump();
    return s.List->GetItem(index)->GetIsChecked();
  };
  ASSERT_TRUE(clickCheckOf(1));
  EXPECT_EQ(s.List->GetItemIndex(), 2);
  EXPECT_EQ(s.Log.Take(), "");

  // With a handler for checks, the row whose box changed becomes the current one first.
  s.List->SetOnChangeCheck(s.Log.OnCheck());
  ASSERT_TRUE(clickCheckOf(0));
  EXPECT_EQ(s.List->GetItemIndex(), 0);
  EXPECT_EQ(s.Log.Take(), "I0.Change I0.Check");
}

// With check boxes shown, a renamed row shows its new caption: its own text
// part, not the one of the check box its style holds, which has a "text"
// part of its own once it is styled.
TEST(ListBox, ARenamedRowShowsItsCaptionBesideItsStyledCheckBox) {
  ListScene s;
  s.List->SetShowCheckboxes(true);
  s.Place(202, 102);
  s.AddItems(3);
  s.Pump();
  TvgListBoxItem* item = s.List->GetItem(1);
  ASSERT_NE(item->GetCheckPart(), nullptr);
  ASSERT_NE(item->GetCheckPart()->GetStyleObject(), nullptr);
  // The caption the row's style itself holds, beside the check box.
  TvgObject* style = item->GetStyleObject();
  ASSERT_NE(style, nullptr);
  TvgText* caption = nullptr;
  for (int i = 0; i < style->GetChildrenCount(); ++i)
    if (style->GetChild(i)->GetResourceName() == u"text") caption = dynamic_cast<TvgText*>(style->GetChild(i));
  ASSERT_NE(caption, nullptr);
  item->SetText(u"Tiles");
  EXPECT_EQ(Utf8(caption->GetText()), "Tiles");
  EXPECT_EQ(item->FindResource(u"text"), caption);
}

// A list never laid out, as in a form that fills its lists before it is
// first shown: a list box in the scene with no style applied yet, or a combo
// box's unopened list.
struct UnlaidList : StyledScene {
  explicit UnlaidList(bool inCombo) {
    if (inCombo) {
      Combo = new TvgComboBox(nullptr);
      Root->AddObject(Combo);
      List = Combo->GetListBox();
      Holder = Combo;
    } else {
      Holder = List = new TvgListBox(nullptr);
      Root->AddObject(List);
    }
  }
  TvgListBoxItem* Add(const char* text) {
    auto* item = new TvgListBoxItem(List);
    item->SetText(platform::FromAscii(text));
    Holder->AddObject(item);
    return item;
  }
  void AddAll(std::initializer_list<const char*> texts) {
    for (const char* text : texts) Add(text);
  }
  void Select(int index) { Combo ? Combo->SetItemIndex(index) : List->SetItemIndex(index); }
  // IsSelected of the items in their order: "010".
  std::string Flags() {
    std::string flags;
    for (int i = 0; i < List->GetContent()->GetChildrenCount(); ++i)
      if (auto* item = dynamic_cast<TvgListBoxItem*>(List->GetContent()->GetChild(i)))
        flags += item->GetIsSelected() ? '1' : '0';
    return flags;
  }
  TvgListBox* List;
  TvgObject* Holder;
  TvgComboBox* Combo { nullptr };
};

// Items carry their numbers as soon as they are added, removed or moved:
// each case changes the items of a list that was never laid out, selects an
// index at once and expects that item selected.
struct UnlaidCase {
  const char* Name;
  bool InCombo;
  void (*Change)(UnlaidList& s);
  int Index;
  std::string Selected, Flags;
};

const UnlaidCase kUnlaidCases[] = {
  { "items added", false,
    [](UnlaidList& s) {
      s.AddAll({ "a", "b", "c" });
    },
    2, "c", "001" },
  { "an item taken out", false,
    [](UnlaidList& s) {
      TvgListBoxItem* gone = s.Add("gone");
      s.AddAll({ "a", "b", "c" });
      gone->SetParent(nullptr);  // still the list's to free
    },
    2, "c", "001" },
  { "an item moved to the end", false,
    [](UnlaidList& s) {
      TvgListBoxItem* first = s.Add("a");
      s.AddAll({ "b", "c" });
      first->BringToFront();
    },
    2, "a", "001" },
  { "a sorted list", false,
    [](UnlaidList& s) {
      s.List->SetSorted(true);
      s.AddAll({ "c", "b", "a" });
    },
    1, "b", "010" },
  { "a range in a multi-select list", false,
    [](UnlaidList& s) {
      s.List->SetMultiSelect(true);
      s.AddAll({ "a", "b", "c" });
      s.List->SelectRange(s.List->GetItem(1), s.List->GetItem(1));
    },
    1, "b", "010" },
  { "a combo box's list", true,
    [](UnlaidList& s) {
      s.AddAll({ "a", "b", "c" });
    },
    2, "c", "001" },
};

TEST(ListBox, ItemsAreNumberedAtOnceWithoutALayout) {
  for (const UnlaidCase& c : kUnlaidCases) {
    SCOPED_TRACE(c.Name);
    UnlaidList s(c.InCombo);
    c.Change(s);
    ASSERT_EQ(s.List->GetContentLayout(), nullptr);  // nothing laid out
    s.Select(c.Index);
    EXPECT_EQ(s.List->GetItemIndex(), c.Index);
    TvgListBoxItem* selected = s.List->GetSelected();
    EXPECT_EQ(selected ? platform::Utf16ToUtf8(selected->GetText()) : "none", c.Selected);
    if (selected) EXPECT_EQ(selected->GetListIndex(), c.Index);
    EXPECT_EQ(s.Flags(), c.Flags);
  }
}

// Ways items join a list that numbered its items as they came; each is
// numbered in child order and found by type-ahead, the last one too.
struct ListJoinCase {
  const char* Name;
  std::function<void(ListScene&)> Join;
  const char* Items;
};

const ListJoinCase kListJoinCases[] = {
  { "added one by one", [](ListScene& s) { s.AddItem("Zulu"); }, "I0 I1 I2 Zulu" },
  { "added within an update",
    [](ListScene& s) {
      s.List->BeginUpdate();
      s.AddItem("Yankee");
      s.AddItem("Zulu");
      s.List->EndUpdate();
    },
    "I0 I1 I2 Yankee Zulu" },
  { "an item of the list added again",
    [](ListScene& s) {
      s.List->GetItem(0)->SetText(u"Zulu");
      s.List->AddObject(s.List->GetItem(0));
    },
    "I1 I2 Zulu" },
  { "an item moved from a list of its own",
    [](ListScene& s) {
      auto* other = new TvgListBox(nullptr);
      s.Root->AddObject(other);
      auto* item = new TvgListBoxItem(other);
      item->SetText(u"Zulu");
      other->AddObject(item);
      ASSERT_EQ(other->GetCount(), 1);
      s.List->AddObject(item);
      EXPECT_EQ(other->GetCount(), 0);
    },
    "I0 I1 I2 Zulu" },
  { "an item added behind the list's back, then one through it",
    [](ListScene& s) {
      auto* item = new TvgListBoxItem(s.List);
      item->SetText(u"Yankee");
      s.List->GetContent()->AddObject(item);
      s.AddItem("Zulu");
    },
    "I0 I1 I2 Yankee Zulu" },
};

TEST(ListBox, ItemsJoiningANumberedListAreNumberedAndFound) {
  for (const ListJoinCase& c : kListJoinCases) {
    SCOPED_TRACE(c.Name);
    ListScene s;
    s.Place(202, 102);
    for (int i = 0; i < 3; ++i) s.AddItem("I" + std::to_string(i));
    s.List->SetFocus();
    s.Type('i');  // the captions are indexed for type-ahead
    EXPECT_EQ(s.Selected(), "I0");
    s.System.Advance(1000);
    c.Join(s);
    s.Pump();
    EXPECT_EQ(CaptionsByNumber(*s.List), c.Items);
    s.Type('z');
    EXPECT_EQ(s.Selected(), "Zulu");
  }
}

// Items are streamed as children of the list or combo box that holds them,
// whatever lies between.
TEST(ListBox, ItemsStreamAsChildrenOfTheirListOrComboBox) {
  ListScene s;
  s.Place(202, 102);
  TvgListBoxItem* inList = s.AddItem("listed");
  auto* combo = new TvgComboBox(nullptr);
  s.Root->AddObject(combo);
  auto* inCombo = new TvgListBoxItem(nullptr);
  combo->AddObject(inCombo);
  auto* loose = new TvgListBoxItem(nullptr);
  s.Root->AddObject(loose);
  EXPECT_EQ(inList->GetParentComponent(), s.List);
  EXPECT_EQ(inCombo->GetParentComponent(), combo);
  EXPECT_EQ(loose->GetParentComponent(), s.Root);
}

}  // namespace
}  // namespace scene::testing
