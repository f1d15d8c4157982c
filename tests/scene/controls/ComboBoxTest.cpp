#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgPopupForm.h"
#include "scene/core/TvgWideStrings.h"
#include "scene/styles/TvgResources.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A combo box at (20, 20) in the program's own style, with items I0..In-1
// of height 19.
struct ComboScene : StyledScene {
  explicit ComboScene(int count = 3, float height = 23) {
    Combo = new TvgComboBox(nullptr);
    Combo->SetName(u"Combo");
    Combo->SetOnChange(Log.OnChange());
    Combo->SetBounds(20, 20, 120, height);
    Root->AddObject(Combo);
    for (int i = 0; i < count; ++i) {
      auto* item = new TvgListBoxItem(Combo);
      item->SetText(platform::FromAscii(("I" + std::to_string(i)).c_str()));
      item->SetHeight(19);
      Combo->AddObject(item);
    }
    Combo->SetItemIndex(0);
    Log.Take();
    Combo->SetFocus();
    Pump();
  }
  bool IsOpen() { return Combo->GetPopup()->GetIsOpen(); }
  void KeyWith(uint16_t key, TShiftState shift) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
    Pump();
  }
  // Clicks the centre of a list item in the popup's own window.
  void ClickItem(int index) {
    TvgListBoxItem* item = Combo->GetListBox()->GetItem(index);
    const TvgPoint p = item->LocalToAbsolute({ item->GetWidth() / 2, item->GetHeight() / 2 });
    const TvgPoint screen = item->GetScene()->LocalToScreen(p);
    const platform::IntPoint at { int(screen.X), int(screen.Y) };
    System.Advance(1000);
    System.MoveMouse(at);
    System.PressMouse(platform::mbLeft, at);
    System.ReleaseMouse(platform::mbLeft, at);
    Pump();
  }
  TvgComboBox* Combo;
};

// The popup is DropDownCount rows high (the list's ItemHeight, else the box's
// height less 2) plus 2, and never below one row of one pixel.
struct PopupSizeCase {
  const char* Name;
  float BoxHeight, ListItemHeight;
  int DropDownCount;
  float PopupHeight;
};

const PopupSizeCase kPopupSizeCases[] = {
  { "rows from the box's height", 23, 0, 8, 8 * 21 + 2 },
  { "rows from the list's item height", 23, 19, 8, 8 * 19 + 2 },
  { "no rows asked for opens one", 23, 0, 0, 21 + 2 },
  { "a negative count opens one", 23, 19, -4, 19 + 2 },
  { "a box lower than its frame gives rows of one pixel", 1, 0, 3, 3 * 1 + 2 },
};

TEST(ComboBox, PopupSizeAsTheRowsAskAndNeverEmpty) {
  for (const PopupSizeCase& c : kPopupSizeCases) {
    SCOPED_TRACE(c.Name);
    ComboScene s(3, c.BoxHeight);
    s.Combo->GetListBox()->SetItemHeight(c.ListItemHeight);
    s.Combo->SetDropDownCount(c.DropDownCount);
    s.Combo->DropDown();
    s.Pump();
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Combo->GetPopup()->GetHeight(), c.PopupHeight);
    EXPECT_EQ(s.Combo->GetPopup()->GetWidth(), 120);
    ASSERT_NE(s.Combo->GetPopup()->GetForm(), nullptr);
    s.Combo->DropDown();
    EXPECT_FALSE(s.IsOpen());
  }
}

// Keys on the closed box: each change raises OnChange, even onto the same
// item; only Alt+Down and F4 open the list.
struct ClosedKeyCase {
  const char* Name;
  int Start;
  uint16_t Key;
  TShiftState Shift;
  int Landed;
  std::string Events;
  bool Opens;
};

const ClosedKeyCase kClosedKeyCases[] = {
  { "down", 0, vk::Down, {}, 1, "Combo.Change", false },
  { "down on the last stays", 2, vk::Down, {}, 2, "", false },
  { "up", 2, vk::Up, {}, 1, "Combo.Change", false },
  { "up on the first stays", 0, vk::Up, {}, 0, "", false },
  { "end", 0, vk::End, {}, 2, "Combo.Change", false },
  { "home on the first changes again", 0, vk::Home, {}, 0, "Combo.Change", false },
  { "alt+down opens", 1, vk::Down, { platform::ssAlt }, 1, "", true },
  { "f4 opens", 1, uint16_t(vk::F1 + 3), {}, 1, "", true },
};

TEST(ComboBox, KeysOnTheClosedBoxChangeTheItemOrOpenTheList) {
  for (const ClosedKeyCase& c : kClosedKeyCases) {
    SCOPED_TRACE(c.Name);
    ComboScene s;
    s.Combo->SetItemIndex(c.Start);
    s.Log.Take();
    s.KeyWith(c.Key, c.Shift);
    EXPECT_EQ(s.Combo->GetItemIndex(), c.Landed);
    EXPECT_EQ(s.Log.Take(), c.Events);
    EXPECT_EQ(s.IsOpen(), c.Opens);
  }
}

// In the open list the arrows move the item without the box's OnChange; Enter
// takes it and closes, Esc closes and keeps what the arrows chose.
TEST(ComboBox, EnterAndEscCloseTheOpenList) {
  for (const uint16_t closer : { vk::Return, vk::Escape }) {
    ComboScene s;
    s.KeyWith(vk::Down, { platform::ssAlt });
    ASSERT_TRUE(s.IsOpen());
    s.KeyWith(vk::Down, {});
    EXPECT_EQ(s.Combo->GetItemIndex(), 1);
    EXPECT_EQ(s.Log.Take(), "");
    s.KeyWith(closer, {});
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Log.Take(), closer == vk::Return ? "Combo.Change" : "");
    EXPECT_EQ(s.Combo->GetItemIndex(), 1);
  }
}

TEST(ComboBox, AClickInTheOpenListChoosesTheItemAndCloses) {
  ComboScene s;
  s.Click(40, 30);
  ASSERT_TRUE(s.IsOpen());
  s.ClickItem(2);
  EXPECT_EQ(s.Combo->GetItemIndex(), 2);
  EXPECT_EQ(s.Log.Take(), "Combo.Change");
  EXPECT_FALSE(s.IsOpen());
}

// The drop-down styles the rows it shows, not the whole list: rows further
// down take their style once scrolled to. The next drop-down under the same
// sheet keeps the styles the list and its rows took (no restyling, no new
// layout of every row); under a sheet of the popup's own they are styled
// afresh.
TEST(ComboBox, TheDropDownStylesOnlyTheRowsItShows) {
  ComboScene s(400);
  TvgComboListBox* list = s.Combo->GetListBox();
  const auto styledRows = [list] {
    int styled = 0;
    for (int i = 0; i < list->GetCount(); ++i) styled += list->GetItem(i)->GetStyleObject() ? 1 : 0;
    return styled;
  };
  const auto reopen = [&] {
    s.KeyWith(vk::Escape, {});
    s.System.Advance(1000);
    s.Pump();
    ASSERT_FALSE(s.IsOpen());
    s.Combo->SetItemIndex(0);
    s.Click(40, 30);
    ASSERT_TRUE(s.IsOpen());
    s.Pump();
  };
  s.Click(40, 30);
  ASSERT_TRUE(s.IsOpen());
  s.Pump();
  TvgObject* firstStyle = list->GetItem(0)->GetStyleObject();
  TvgObject* listStyle = list->GetStyleObject();
  EXPECT_NE(firstStyle, nullptr);
  EXPECT_LE(styledRows(), 40);
  s.KeyWith(vk::End, {});
  EXPECT_NE(list->GetItem(399)->GetStyleObject(), nullptr);
  EXPECT_LE(styledRows(), 80);
  reopen();
  EXPECT_EQ(list->GetItem(0)->GetStyleObject(), firstStyle);
  EXPECT_EQ(list->GetStyleObject(), listStyle);

  auto* other = new TvgResources(s.Form);
  other->SetResource(s.Sheet->GetResource());
  s.Combo->GetPopup()->SetStyle(other);
  reopen();
  EXPECT_NE(list->GetItem(0)->GetStyleObject(), nullptr);
  EXPECT_NE(list->GetItem(0)->GetStyleObject(), firstStyle);
  EXPECT_NE(list->GetStyleObject(), listStyle);
  EXPECT_LE(styledRows(), 80);
}

// A list box beside the combo box, laid out whole as every list box is.
TvgListBox* AddWholeList(ComboScene& s) {
  auto* whole = new TvgListBox(nullptr);
  whole->SetBounds(200, 20, 120, 100);
  s.Root->AddObject(whole);
  return whole;
}

// The open list's row at index lies where the whole list puts its row at
// the same index, as wide as the list's view and inside it.
void ExpectRowAsInWholeList(ComboScene& s, TvgListBox& whole, int index) {
  SCOPED_TRACE(index);
  TvgComboListBox* list = s.Combo->GetListBox();
  TvgListBoxItem* row = list->GetItem(index);
  TvgListBoxItem* same = whole.GetItem(index);
  ASSERT_TRUE(row && same);
  EXPECT_EQ(row->GetText(), same->GetText());
  EXPECT_EQ(row->GetPosition()->GetPoint(), same->GetPosition()->GetPoint());
  EXPECT_EQ(row->GetHeight(), same->GetHeight());
  EXPECT_EQ(row->GetWidth(), list->GetContentLayout()->GetWidth());
  const TvgRect view = list->GetContentLayout()->GetAbsoluteRect();
  const TvgRect at = row->GetAbsoluteRect();
  EXPECT_TRUE(at.Top >= view.Top && at.Bottom <= view.Bottom) << at.Top << " " << at.Bottom;
}

// The drop-down's list puts a row in its place only when it shows: each
// row reached by a key, a letter or a click lies where a list laid out whole
// at once puts the same row, inside the list's view, and is the one chosen.
// Rows of mixed heights, some with padding, so that a place is a sum.
TEST(ComboBox, RowsPlacedAsTheyShowLieWhereAWholeLayoutPutsThem) {
  constexpr int kRows = 400;
  ComboScene s(0);
  TvgListBox* whole = AddWholeList(s);
  for (int i = 0; i < kRows; ++i)
    for (TvgObject* to : { static_cast<TvgObject*>(s.Combo), static_cast<TvgObject*>(whole) }) {
      auto* item = new TvgListBoxItem(to);
      const char* word = i == 250 ? "Zulu" : i % 2 ? "Kilo" : "Lima";
      item->SetText(platform::FromAscii((word + std::to_string(i)).c_str()));
      item->SetHeight(float(15 + i % 4 * 3));
      if (i % 5 == 0) item->GetPadding()->SetTop(2);
      to->AddObject(item);
    }
  s.Combo->SetItemIndex(0);
  s.Pump();
  s.Click(40, 30);
  ASSERT_TRUE(s.IsOpen());
  s.Pump();
  TvgComboListBox* list = s.Combo->GetListBox();
  const auto expectInPlace = [&](int index) { ExpectRowAsInWholeList(s, *whole, index); };
  expectInPlace(0);
  s.KeyWith(vk::End, {});
  EXPECT_EQ(list->GetItemIndex(), kRows - 1);
  expectInPlace(kRows - 1);
  s.KeyWith(vk::Home, {});
  s.KeyWith(vk::Down, {});
  EXPECT_EQ(list->GetItemIndex(), 1);
  expectInPlace(1);
  s.System.PressKey(vk::LetterA + ('z' - 'a'), {}, u"z");
  s.System.ReleaseKey(vk::LetterA + ('z' - 'a'), {});
  s.Pump();
  EXPECT_EQ(list->GetItemIndex(), 250);
  expectInPlace(250);
  expectInPlace(249);
  s.ClickItem(249);
  EXPECT_EQ(s.Combo->GetItemIndex(), 249);
  EXPECT_FALSE(s.IsOpen());
}

// The measure of the list's height keeps the row tops that the layout
// after it takes: a row that changes height while the list is open, or a
// row added, moves the rows after it as a whole layout would.
TEST(ComboBox, RowsFollowARowThatChangesHeightOrJoinsWhileOpen) {
  ComboScene s(40);
  s.Click(40, 30);
  ASSERT_TRUE(s.IsOpen());
  s.Pump();
  TvgComboListBox* list = s.Combo->GetListBox();
  const auto topOf = [&](int index) {
    TvgListBoxItem* row = list->GetItem(index);
    return row->LocalToAbsolute({ 0, 0 }).Y - list->GetItem(0)->LocalToAbsolute({ 0, 0 }).Y;
  };
  ASSERT_EQ(topOf(4), 4 * 19);
  list->GetItem(2)->SetHeight(40);
  s.Pump();
  EXPECT_EQ(topOf(3), 2 * 19 + 40);
  EXPECT_EQ(topOf(4), 3 * 19 + 40);
  auto* joined = new TvgListBoxItem(s.Combo);
  joined->SetText(u"Joined");
  joined->SetHeight(30);
  s.Combo->AddObject(joined);
  s.Pump();
  s.KeyWith(vk::End, {});
  EXPECT_EQ(list->GetItemIndex(), 40);
  EXPECT_EQ(topOf(40), 39 * 19 + 40);
}

// The closed list keeps its rows' tops as items join it and change their
// heights, and works them out afresh after a row left or moved: dropped down
// the first time, every row lies where the whole list puts it, the last
// one too, which End scrolls to.
TEST(ComboBox, RowsChangedBeforeTheFirstDropDownLieWhereAWholeLayoutPutsThem) {
  constexpr int kRows = 300;
  using TStep = std::function<void(TvgObject & to, TvgListBox & list)>;
  const auto add = [](int number, float height) {
    return [number, height](TvgObject& to, TvgListBox&) {
      auto* item = new TvgListBoxItem(&to);
      item->SetText(platform::FromAscii(("Row" + std::to_string(number)).c_str()));
      to.AddObject(item);
      item->SetHeight(height);
    };
  };
  const struct {
    const char* Name;
    TStep Change;
  } cases[] = {
    { "rows resized after joining",
      [](TvgObject&, TvgListBox& list) {
        list.GetItem(10)->SetHeight(33);
        list.GetItem(20)->GetPadding()->SetTop(5);
        TvgListBoxItem* item = list.GetItem(30);
        item->SetBounds(item->GetPosition()->GetX(), item->GetPosition()->GetY(), item->GetWidth(), 41);
      } },
    { "a row freed and one moved, then a row joined",
      [&](TvgObject& to, TvgListBox& list) {
        list.GetItem(40)->Free();
        static_cast<TvgObject*>(list.GetItem(50))->SetIndex(60);
        add(kRows, 27)(to, list);
      } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ComboScene s(0);
    TvgListBox* whole = AddWholeList(s);
    TvgComboListBox* list = s.Combo->GetListBox();
    for (int i = 0; i < kRows; ++i) {
      add(i, float(15 + i % 3 * 4))(*s.Combo, *list);
      add(i, float(15 + i % 3 * 4))(*whole, *whole);
    }
    c.Change(*s.Combo, *list);
    c.Change(*whole, *whole);
    whole->Realign();
    s.Combo->SetItemIndex(0);
    s.Click(40, 30);
    ASSERT_TRUE(s.IsOpen());
    s.Pump();
    ASSERT_EQ(list->GetCount(), whole->GetCount());
    const int last = list->GetCount() - 1;
    s.KeyWith(vk::End, {});
    EXPECT_EQ(list->GetItemIndex(), last);
    ExpectRowAsInWholeList(s, *whole, last);
    for (int index : { 0, 9, 10, 11, 20, 21, 30, 31, 39, 40, 59, 60, 61, last - 1 }) {
      list->SetItemIndex(index);
      s.Pump();
      ExpectRowAsInWholeList(s, *whole, index);
    }
  }
}

TEST(ComboBox, AClickOnADisabledItemKeepsTheListOpen) {
  ComboScene s;
  s.Click(40, 30);
  ASSERT_TRUE(s.IsOpen());
  ASSERT_NE(s.Combo->GetListBox()->GetItem(1), nullptr);
  s.Combo->GetListBox()->GetItem(1)->SetEnabled(false);
  s.ClickItem(1);
  EXPECT_TRUE(s.IsOpen());
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(ComboBox, TheWheelStepsThroughTheItems) {
  ComboScene s;
  bool handled = false;
  s.Combo->MouseWheel({}, -120, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(s.Combo->GetItemIndex(), 1);
  s.Combo->MouseWheel({}, 120, handled);
  s.Combo->MouseWheel({}, 120, handled);
  EXPECT_EQ(s.Combo->GetItemIndex(), 0);
}

// Items are written as the box's own children and come back into the list;
// a hostile DropDownCount read back still opens a window.
TEST(ComboBox, StreamedItemsReturnToTheList) {
  ComboScene s(2);
  s.Combo->SetDropDownCount(-3);
  platform::TMemoryStream text;
  s.Combo->SaveToStream(text);
  const std::string form(text.Bytes().begin(), text.Bytes().end());
  EXPECT_NE(form.find("object TvgListBoxItem"), std::string::npos) << form;
  EXPECT_NE(form.find("DropDownCount = -3"), std::string::npos) << form;

  auto* copy = new TvgComboBox(nullptr);
  s.Root->AddObject(copy);
  text.SetPosition(0);
  copy->LoadFromStream(text);
  ASSERT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->GetListBox()->GetItem(1)->GetText(), u"I1");
  EXPECT_EQ(copy->GetDropDownCount(), -3);
  copy->DropDown();
  s.Pump();
  EXPECT_EQ(copy->GetPopup()->GetHeight(), 21 + 2);
}

TEST(StringComboBox, DeletingTheSelectedLastStringSelectsTheNewLast) {
  StyledScene s;
  auto* combo = new TvgStringComboBox(nullptr);
  s.Root->AddObject(combo);
  combo->GetItems()->Add(u"a");
  combo->GetItems()->Add(u"b");
  combo->GetItems()->Add(u"c");
  combo->SetItemIndex(2);
  EXPECT_EQ(combo->GetData().AsString(), u"c");
  combo->GetItems()->Delete(2);
  EXPECT_EQ(combo->GetCount(), 2);
  EXPECT_EQ(combo->GetItemIndex(), 1);
  combo->SetData(Variant(u"B"));
  EXPECT_EQ(combo->GetListBox()->GetItem(1)->GetText(), u"B");
}

// While designing, a click on the box, or on one of its items, shows the list
// below it, as many rows high as it opens (at least one), and hides it again;
// an item of a plain list box is selected instead.
TEST(ComboBox, TheDesignerShowsTheListBelowTheBox) {
  ComboScene s;
  s.Combo->SetDropDownCount(-3);
  TvgPopup* popup = s.Combo->GetPopup();
  const bool hidden = popup->GetDesignHide();
  s.Combo->DesignClick();
  EXPECT_NE(popup->GetDesignHide(), hidden);
  EXPECT_EQ(popup->GetWidth(), 120);
  EXPECT_EQ(popup->GetHeight(), 23 - 4);
  EXPECT_EQ(popup->GetPosition()->GetPoint(), (TvgPoint { 0, 23 }));
  ASSERT_EQ(s.Combo->GetCount(), 3);
  s.Combo->GetListBox()->GetItem(1)->DesignSelect();
  EXPECT_EQ(popup->GetDesignHide(), hidden);
  s.Combo->GetListBox()->GetItem(1)->DesignInsert();
  EXPECT_NE(popup->GetDesignHide(), hidden);
  EXPECT_EQ(s.Combo->GetItemIndex(), 0);

  auto* list = new TvgListBox(nullptr);
  s.Root->AddObject(list);
  auto* first = new TvgListBoxItem(nullptr);
  auto* second = new TvgListBoxItem(nullptr);
  list->AddObject(first);
  list->AddObject(second);
  list->GetCount();
  second->DesignSelect();
  EXPECT_EQ(list->GetItemIndex(), 1);
}

// The selected item is drawn inside the box on one line: before the list was
// ever opened (and laid out), and after the opened list faded out again:
// the box's opacity is the item's.
TEST(StringComboBox, TheSelectedItemIsDrawnInsideTheBox) {
  StyledScene s;
  auto* combo = new TvgStringComboBox(nullptr);
  combo->SetBounds(20, 40, 160, 23);
  s.Root->AddObject(combo);
  combo->GetItems()->Add(u"Materials and tiles");
  combo->GetItems()->Add(u"Cabinets and walls");
  combo->SetItemIndex(0);
  s.Pump();
  const auto& window = static_cast<platform::HeadlessWindow&>(*s.Scene->GetWindow());
  // Dark pixels inside the light box; any mark at all on the ground around it.
  const uint32_t ground = window.PixelAt(5, 5);
  const auto count = [&](int top, int bottom, auto&& counted) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 20; x < 180; ++x) n += counted(window.PixelAt(x, y));
    return n;
  };
  const auto text = [&] {
    return count(40, 63,
                 [](uint32_t p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; });
  };
  const auto outside = [&] {
    const auto marked = [&](uint32_t p) { return p != ground; };
    return count(0, 38, marked) + count(66, 120, marked);
  };
  EXPECT_GT(text(), 40);
  EXPECT_EQ(outside(), 0);

  combo->DropDown();
  s.Pump();
  s.Key(vk::Down);
  s.Key(vk::Return);
  s.System.Advance(1000);
  s.Pump();
  ASSERT_EQ(combo->GetItemIndex(), 1);
  EXPECT_FALSE(combo->GetPopup()->GetIsOpen());
  // As a list style that fades its popup out on closing leaves it.
  combo->GetPopup()->SetOpacity(0);
  combo->Repaint();
  s.Pump();
  EXPECT_GT(text(), 40);
  EXPECT_EQ(outside(), 0);
}

// The list's style fades the list out as the popup closes; opening again
// shows it whole (the list taking the focus ends the fade-in at once).
TEST(ComboBox, TheListFadesOutOnClosingAndShowsWholeOnOpening) {
  for (const bool hud : { false, true }) {
    SCOPED_TRACE(hud ? "hud" : "plain");
    ComboScene s;
    TvgComboListBox* list = s.Combo->GetListBox();
    if (hud) list->SetResource(u"hudcombolistboxstyle");
    const auto settle = [&] {
      for (int i = 0; i < 10; ++i) {
        s.System.Advance(50);
        s.Pump();
      }
    };
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      s.Combo->DropDown();
      ASSERT_TRUE(s.IsOpen());
      settle();
      EXPECT_EQ(list->GetOpacity(), 1);
      s.Combo->DropDown();
      EXPECT_FALSE(s.IsOpen());
      settle();
      EXPECT_EQ(list->GetOpacity(), 0);
    }
  }
}

}  // namespace
}  // namespace scene::testing
