/*
 * Tests a popup box, a control that shows one of its text items and opens a popup menu of those
 * items when clicked. The item index, the text and the data are three ways to set the same choice,
 * and each test checks that they agree. Other tests open the menu on screens of different heights
 * and check where its window and rows land. Each test closes the menu and pumps before the scene
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Exceptions.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgPopupForm.h"
#include "scene/controls/TvgPopupMenu.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// A box at (20, 20), 100 x 21, holding items A, B and C, with its change events written to the
// log. The final Pump lets the scene settle before a test starts.
struct PopupBoxScene : StyledScene {
  PopupBoxScene() {
    Box = Add<TvgPopupBox>(20, 20, 100, 21, "Box");
    for (const char16_t* item : { u"A", u"B", u"C" }) Box->GetItems()->Add(item);
    Box->SetOnChange(Log.OnChange());
    Pump();
  }
  TvgPopupBox* Box;
};

TEST(PopupBox, ItemIndexShowsItsItemAndTextOutsideTheItemsShowsNothing) {
  PopupBoxScene s;
  s.Box->SetItemIndex(1);
  EXPECT_EQ(s.Box->GetText(), u"B");
  EXPECT_EQ(s.Log.Take(), "Box.Change");
  // "Z" is not one of the items, so the index becomes -1 and the text comes back empty.
  s.Box->SetText(u"Z");
  EXPECT_EQ(s.Box->GetItemIndex(), -1);
  EXPECT_EQ(s.Box->GetText(), u"");
  s.Box->SetData(Variant(UnicodeString(u"C")));
  EXPECT_EQ(s.Box->GetItemIndex(), 2);
  EXPECT_EQ(s.Box->GetData().AsString(), u"C");
  // With only three items, index 7 is out of range and throws.
  EXPECT_THROW(s.Box->SetItemIndex(7), platform::EListError);
}

TEST(PopupBox, AClickOffersTheItemsWithTheCurrentCheckedAndAChoiceSelectsIt) {
  PopupBoxScene s;
  s.Box->SetItemIndex(0);
  s.Log.Take();
  s.Box->Click();
  TvgMenuItem* items = s.Box->GetMenu()->GetItems();
  ASSERT_EQ(items->GetCount(), 3);
  EXPECT_TRUE(items->GetItem(0)->GetChecked());
  EXPECT_FALSE(items->GetItem(2)->GetChecked());
  EXPECT_TRUE(s.Box->GetMenu()->IsOpen());
  // Choosing row 2 of the menu sets the box's index, text and log, just as SetItemIndex does.
  items->GetItem(2)->Click();
  EXPECT_EQ(s.Box->GetItemIndex(), 2);
  EXPECT_EQ(s.Box->GetText(), u"C");
  EXPECT_EQ(s.Log.Take(), "Box.Change");
  s.Box->GetMenu()->CloseMenu();
  s.Pump();
}

TEST(PopupBox, ALongListNearTheTopOfTheScreenOpensOnItWithTheCurrentItemShown) {
  struct Case {
    const char* name;
    int screenHeight;
    int itemIndex;
  };
  const Case cases[] = {
    { "the whole list fits", 768, 0 },
    { "the list scrolls", 200, 20 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupBoxScene s;
    // At a height of 768 all 24 rows fit; at 200 the level has to scroll so that item 20 shows.
    s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 1024, c.screenHeight));
    // Centred on the box at (20, 20), 24 items would start far above the screen.
    for (int i = 3; i < 24; ++i) s.Box->GetItems()->Add(u"Item" + platform::Utf8ToUtf16(std::to_string(i)));
    s.Box->SetItemIndex(c.itemIndex);
    s.Box->Click();
    TvgMenuPopup* level = s.Box->GetMenu()->GetLevel(0);
    ASSERT_NE(level, nullptr);
    const platform::IntRect bounds = level->GetForm()->GetScene()->GetWindow()->Bounds();
    EXPECT_EQ(bounds.left, 20);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_LE(bounds.bottom, c.screenHeight);
    ASSERT_EQ(level->GetRowCount(), 24);
    ASSERT_NE(level->GetView(c.itemIndex), nullptr);
    EXPECT_TRUE(level->GetView(c.itemIndex)->GetVisible());
    // Views exist only for rows on screen, so row 0 has one only when the list opens at its top.
    EXPECT_EQ(level->GetView(0) != nullptr, c.itemIndex == 0);
    s.Box->GetMenu()->CloseMenu();
    s.Pump();
  }
}

TEST(PopupBox, TheMenuOpensWithItsMiddleRowOverTheBox) {
  // The box near the bottom of the 300 pixel scene, its menu room to open above.
  for (const int count : { 3, 11, 23 }) {
    SCOPED_TRACE(count);
    StyledScene s;
    auto* box = s.Add<TvgPopupBox>(20, 270, 100, 21, "Box");
    for (int i = 0; i < count; ++i) box->GetItems()->Add(u"Item" + platform::Utf8ToUtf16(std::to_string(i)));
    // The middle row, for example 11 / 2 = 5 when there are 11 items.
    const int middle = count / 2;
    box->SetItemIndex(middle);
    s.Pump();
    box->Click();
    TvgMenuPopup* level = box->GetMenu()->GetLevel(0);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->GetRowCount(), count);
    const platform::IntRect bounds = level->GetForm()->GetScene()->GetWindow()->Bounds();
    TvgMenuItemView* row = level->GetView(middle);
    ASSERT_TRUE(row && row->GetVisible());
    // The scene's window stands at the screen's origin.
    const float rowTop = float(bounds.top) + row->GetPosition()->GetY();
    // 270 + 10.5 = 280.5, the middle of the box's 21-pixel height.
    const float boxMiddle = 270 + 21 / 2.0f;
    EXPECT_LE(rowTop, boxMiddle);
    EXPECT_GE(rowTop + row->GetHeight(), boxMiddle);
    box->GetMenu()->CloseMenu();
    s.Pump();
  }
}

}  // namespace
}  // namespace scene::testing
