#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scene/controls/ControlTypes.h"
#include "scene/controls/MenuEntrySizes.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgPopupForm.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/ClassRegistry.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgLayout.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A button at (20, 20), 80 x 22, whose context menu holds
//   &Cut  Ctrl+X | C&opy (disabled) | ---- | &More > (&Details, &Log) | &Paste
struct MenuScene : ControlScene {
  explicit MenuScene(std::u16string_view moreStyles = {}) : ControlScene(moreStyles) {
    Target = Add<TvgButton>(20, 20, 80, 22, "Target");
    Menu = new TvgPopupMenu(Form);
    Menu->SetName(u"Menu");
    Name(Menu->Add(u"&Cut", Log.OnClick(), u"Ctrl+X"), u"Cut");
    Name(Menu->Add(u"C&opy", Log.OnClick()), u"Copy")->SetEnabled(false);
    Menu->AddSeparator();
    TvgMenuItem* more = Name(Menu->Add(u"&More"), u"More");
    Name(more->Add(u"&Details", Log.OnClick()), u"Details");
    Name(more->Add(u"&Log", Log.OnClick()), u"Log");
    Name(Menu->Add(u"&Paste", Log.OnClick()), u"Paste");
    Target->SetPopupMenu(Menu);
  }
  static TvgMenuItem* Name(TvgMenuItem* item, const char16_t* name) {
    item->SetName(name);
    return item;
  }
  void RightClick(int x, int y) {
    System.Advance(1000);
    System.MoveMouse({ x, y });
    System.PressMouse(platform::mbRight, { x, y });
    System.ReleaseMouse(platform::mbRight, { x, y });
  }
  TvgMenuItemView* Row(int level, const char16_t* caption) const {
    TvgMenuPopup* popup = Menu->GetLevel(level);
    for (int i = 0; popup && i < popup->GetRowCount(); ++i)
      if (popup->GetView(i) && popup->GetView(i)->GetText() == caption) return popup->GetView(i);
    return nullptr;
  }
  platform::IntPoint Centre(TvgVisualObject& object) const {
    const TvgPoint p =
        object.GetScene()->LocalToScreen(object.LocalToAbsolute({ object.GetWidth() / 2, object.GetHeight() / 2 }));
    return { int(p.X), int(p.Y) };
  }
  void ClickRow(int level, const char16_t* caption) {
    TvgMenuItemView* row = Row(level, caption);
    ASSERT_NE(row, nullptr);
    const platform::IntPoint at = Centre(*row);
    System.Advance(1000);
    System.MoveMouse(at);
    System.PressMouse(platform::mbLeft, at);
    System.ReleaseMouse(platform::mbLeft, at);
  }
  int Selected(int level) const { return Menu->GetLevel(level) ? Menu->GetLevel(level)->GetSelected() : -2; }
  TvgButton* Target;
  TvgPopupMenu* Menu;
};

TEST(PopupMenu, ARightClickOpensTheMenuAtThePointerAndAChosenItemRunsItsHandler) {
  MenuScene s;
  s.RightClick(50, 30);
  ASSERT_TRUE(s.Menu->IsOpen());
  EXPECT_EQ(s.Menu->GetPopupComponent(), s.Target);
  const platform::Window* window = s.Menu->GetLevel(0)->GetForm()->GetScene()->GetWindow();
  EXPECT_EQ(window->Bounds().left, 50);
  EXPECT_EQ(window->Bounds().top, 30);
  EXPECT_TRUE(window->IsPopup());
  s.ClickRow(0, u"Paste");
  EXPECT_EQ(s.Log.Take(), "Paste.Click");
  EXPECT_FALSE(s.Menu->IsOpen());
  s.Pump();
  // A disabled item and a separator choose nothing and leave the menu open.
  s.RightClick(50, 30);
  s.ClickRow(0, u"Copy");
  EXPECT_EQ(s.Log.Take(), "");
  EXPECT_TRUE(s.Menu->IsOpen());
}

// Items react to no sibling joining or leaving: a long menu tells none of
// them when another is added or freed, and a freed item leaves its parent's
// list at once, so that counting and indexing stay right.
TEST(PopupMenu, ItemsHearNoSiblingsAndAFreedItemLeavesItsParentsList) {
  TvgPopupMenu menu(nullptr);
  std::vector<TvgMenuItem*> items;
  for (int i = 0; i < 5; ++i) items.push_back(menu.Add(u"Item " + platform::FromAscii(std::to_string(i).c_str())));
  TvgMenuItem* sub = items[1]->Add(u"Sub");
  for (TvgMenuItem* item : { items[0], items[4], sub }) EXPECT_FALSE(item->Listens());
  items[2]->Free();
  sub->Free();
  ASSERT_EQ(menu.GetItems()->GetCount(), 4);
  EXPECT_EQ(menu.GetItems()->GetItem(2), items[3]);
  EXPECT_EQ(menu.GetItems()->GetItem(4), nullptr);
  EXPECT_EQ(menu.GetItems()->GetItem(-1), nullptr);
  EXPECT_EQ(items[1]->GetCount(), 0);
  // Moved to another parent, an item leaves the first one's list.
  items[1]->AddItem(items[3]);
  EXPECT_EQ(menu.GetItems()->GetCount(), 3);
  EXPECT_EQ(items[1]->GetItem(0), items[3]);
}

// A sub-item owned elsewhere (as a stream's root owns what it read) outlives
// the parent it was hooked under: it is left without a parent, and can join
// another one.
TEST(PopupMenu, ASubItemOutlivesItsParentWithoutOne) {
  TvgPopupMenu menu(nullptr);
  TvgMenuItem keeper(nullptr);
  TvgMenuItem* parent = menu.Add(u"Parent");
  auto* kept = new TvgMenuItem(&keeper);
  kept->SetCaption(u"Kept");
  parent->AddItem(kept);
  parent->Add(u"Owned");
  ASSERT_EQ(kept->GetParentItem(), parent);
  parent->Free();
  EXPECT_EQ(kept->GetParentItem(), nullptr);
  EXPECT_EQ(menu.GetItems()->GetCount(), 0);
  menu.GetItems()->AddItem(kept);
  EXPECT_EQ(kept->GetParentItem(), menu.GetItems());
  ASSERT_EQ(menu.GetItems()->GetCount(), 1);
  kept->Free();
  EXPECT_EQ(menu.GetItems()->GetCount(), 0);
}

TEST(PopupMenu, NearTheScreensCornerItOpensLeftOfAndAboveThePointer) {
  MenuScene s;
  s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 300, 200));
  s.Menu->SetPopupComponent(s.Target);
  s.Menu->Popup(290, 190);
  ASSERT_TRUE(s.Menu->IsOpen());
  const platform::IntRect bounds = s.Menu->GetLevel(0)->GetForm()->GetScene()->GetWindow()->Bounds();
  EXPECT_EQ(bounds.right, 290);
  EXPECT_EQ(bounds.bottom, 190);
}

TEST(PopupMenu, ALevelIsKeptInsideTheScreenOnEverySide) {
  struct Case {
    const char* name;
    platform::IntRect screen;
    platform::IntPoint at;
    platform::IntPoint corner;  // where the menu's window opens
  };
  const Case cases[] = {
    { "above the top edge", platform::IntRect::OfSize(0, 0, 400, 300), { 50, -40 }, { 50, 0 } },
    { "left of the left edge", platform::IntRect::OfSize(0, 0, 400, 300), { -60, 30 }, { 0, 30 } },
    { "past the top-left corner of a screen that starts lower",
      platform::IntRect::OfSize(100, 50, 400, 300),
      { 20, 10 },
      { 100, 50 } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene s;
    s.System.SetScreenBounds(c.screen);
    s.Menu->SetPopupComponent(s.Target);
    s.Menu->Popup(c.at.x, c.at.y);
    ASSERT_TRUE(s.Menu->IsOpen());
    const platform::IntRect bounds = s.Menu->GetLevel(0)->GetForm()->GetScene()->GetWindow()->Bounds();
    EXPECT_EQ(bounds.left, c.corner.x);
    EXPECT_EQ(bounds.top, c.corner.y);
  }
}

TEST(PopupMenu, ALevelHigherThanTheScreenScrollsAndEveryItemCanBeReached) {
  MenuScene s;
  s.Menu = new TvgPopupMenu(s.Form);
  for (int i = 0; i < 10; ++i) {
    const std::u16string caption = u"I" + std::u16string(1, char16_t(u'0' + i));
    MenuScene::Name(s.Menu->Add(caption, s.Log.OnClick()), caption.c_str());
  }
  // Ten rows of 22 do not fit 100 pixels: between the scroll arrows three
  // show at a time.
  s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 400, 100));
  s.Menu->SetPopupComponent(s.Target);
  s.Menu->Popup(50, 30);
  TvgMenuPopup* level = s.Menu->GetLevel(0);
  ASSERT_NE(level, nullptr);
  const platform::IntRect bounds = level->GetForm()->GetScene()->GetWindow()->Bounds();
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 100);
  const auto shown = [&] {
    std::string rows;
    for (int i = 0; i < level->GetRowCount(); ++i)
      if (level->GetView(i) && level->GetView(i)->GetVisible()) rows += char('0' + i);
    return rows;
  };
  EXPECT_EQ(shown(), "012");
  s.System.PressKey(vk::End);
  EXPECT_EQ(shown(), "789");
  s.System.PressKey(vk::Home);
  EXPECT_EQ(shown(), "012");
  s.System.PressKey(vk::Up);  // wraps to the last row
  EXPECT_EQ(shown(), "789");
  s.System.PressKey(vk::Home);
  // A notch of the wheel shows three rows further down; a row that was hidden is clicked.
  s.System.TurnWheel(-120, { 60, 50 });
  EXPECT_EQ(shown(), "345");
  s.ClickRow(0, u"I5");
  EXPECT_EQ(s.Log.Take(), "I5.Click");
}

// An object put in a menu row that counts how often the row moved.
class TMoveCounter : public TvgVisualObject {
 public:
  TMoveCounter(TComponent* owner, int& moves) : TvgVisualObject(owner), m_moves(moves) { SetHitTest(false); }
  void RecalcAbsolute() override {
    ++m_moves;
    TvgVisualObject::RecalcAbsolute();
  }

 private:
  int& m_moves;
};

// A level of 2,000 items cut to three rows: a wheel notch moves only the rows
// shown before and after, and the pointer over a row scrolled to highlights it.
TEST(PopupMenu, ALongLevelScrollsMovingOnlyTheRowsShown) {
  MenuScene s;
  s.Menu = new TvgPopupMenu(s.Form);
  constexpr int kItems = 2000;
  for (int i = 0; i < kItems; ++i) s.Menu->Add(u"I" + platform::FromAscii(std::to_string(i).c_str()));
  s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 400, 100));
  s.Menu->SetPopupComponent(s.Target);
  s.Menu->Popup(50, 30);
  TvgMenuPopup* level = s.Menu->GetLevel(0);
  ASSERT_NE(level, nullptr);
  int moves = 0;
  for (int i = 0; i < level->GetRowCount(); ++i)
    if (level->GetView(i)) level->GetView(i)->AddObject(new TMoveCounter(level, moves));
  const auto shown = [&] {
    std::vector<int> rows;
    for (int i = 0; i < level->GetRowCount(); ++i)
      if (level->GetView(i) && level->GetView(i)->GetVisible()) rows.push_back(i);
    return rows;
  };
  moves = 0;
  s.System.TurnWheel(-120, { 60, 50 });
  EXPECT_EQ(shown(), (std::vector<int> { 3, 4, 5 }));
  EXPECT_LE(moves, 8);
  moves = 0;
  s.System.PressKey(vk::End);
  EXPECT_EQ(shown(), (std::vector<int> { kItems - 3, kItems - 2, kItems - 1 }));
  EXPECT_LE(moves, 8);
  // The pointer highlights the row under it, not one of the hidden rows.
  const platform::IntPoint at = s.Centre(*level->GetView(kItems - 3));
  s.System.MoveMouse(at);
  EXPECT_EQ(level->GetSelected(), kItems - 3);
  s.System.TurnWheel(120, at);
  EXPECT_EQ(shown(), (std::vector<int> { kItems - 6, kItems - 5, kItems - 4 }));
  EXPECT_EQ(level->GetSelected(), kItems - 6);  // the row that came under the pointer
  s.System.MoveMouse(s.Centre(*level->GetView(kItems - 4)));
  EXPECT_EQ(level->GetSelected(), kItems - 4);
}

// A level of twenty rows "I0" to "I19" cut to a screen 200 pixels high.
struct LongMenuScene : MenuScene {
  LongMenuScene() {
    Menu = new TvgPopupMenu(Form);
    for (int i = 0; i < 20; ++i) {
      const std::u16string caption = u"I" + platform::FromAscii(std::to_string(i).c_str());
      Name(Menu->Add(caption, Log.OnClick()), caption.c_str());
    }
    System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 400, 200));
    Menu->SetPopupComponent(Target);
    Menu->Popup(50, 0);
    Level = Menu->GetLevel(0);
  }
  TvgMenuPopup* Level { nullptr };
};

// After a wheel notch under a still pointer, the row that came under it is
// the one highlighted, and the one a click there chooses.
TEST(PopupMenu, AfterAWheelNotchTheRowUnderThePointerIsHighlightedAndChosen) {
  LongMenuScene s;
  ASSERT_NE(s.Level, nullptr);
  const platform::IntPoint at = s.Centre(*s.Level->GetView(3));
  s.System.Advance(1000);
  s.System.MoveMouse(at);
  ASSERT_EQ(s.Level->GetSelected(), 3);
  s.System.TurnWheel(-120, at);
  ASSERT_EQ(s.Level->GetTopRow(), 3);
  EXPECT_EQ(s.Level->GetSelected(), 6);
  EXPECT_TRUE(s.Level->GetView(6)->GetIsSelected());
  EXPECT_FALSE(s.Level->GetView(3)->GetIsSelected());
  s.System.PressMouse(platform::mbLeft, at);
  s.System.ReleaseMouse(platform::mbLeft, at);
  EXPECT_EQ(s.Log.Take(), "I6.Click");
}

// A notch that scrolls past every row shown hands each row to another entry;
// the row under the still pointer is highlighted and chosen all the same.
TEST(PopupMenu, AfterANotchPastEveryShownRowTheRowUnderThePointerIsHighlighted) {
  MenuScene s;
  s.Menu = new TvgPopupMenu(s.Form);
  for (int i = 0; i < 12; ++i) {
    const std::u16string caption = u"I" + platform::FromAscii(std::to_string(i).c_str());
    MenuScene::Name(s.Menu->Add(caption, s.Log.OnClick()), caption.c_str());
  }
  // Three rows show at a time, and a notch moves three.
  s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 400, 100));
  s.Menu->SetPopupComponent(s.Target);
  s.Menu->Popup(50, 30);
  TvgMenuPopup* level = s.Menu->GetLevel(0);
  ASSERT_NE(level, nullptr);
  for (const int shown : { 0, 1, 2 }) {
    SCOPED_TRACE("the pointer on shown row " + std::to_string(shown));
    level->ScrollTo(0);
    ASSERT_NE(level->GetView(shown), nullptr);
    const platform::IntPoint at = s.Centre(*level->GetView(shown));
    s.System.Advance(1000);
    s.System.MoveMouse(at);
    ASSERT_EQ(level->GetSelected(), shown);
    s.System.TurnWheel(-120, at);
    ASSERT_EQ(level->GetTopRow(), 3);
    EXPECT_EQ(level->GetSelected(), shown + 3);
    ASSERT_NE(level->GetView(shown + 3), nullptr);
    EXPECT_TRUE(level->GetView(shown + 3)->GetIsSelected());
    s.System.MoveMouse({ 390, 95 });
  }
  const platform::IntPoint at = s.Centre(*level->GetView(4));
  s.System.MoveMouse(at);
  s.System.PressMouse(platform::mbLeft, at);
  s.System.ReleaseMouse(platform::mbLeft, at);
  EXPECT_EQ(s.Log.Take(), "I4.Click");
}

// The area a cut level repaints holds the rows shown, before and after a
// wheel notch, and none of the hidden rows, which paint nothing.
TEST(PopupMenu, ACutLevelsUpdateRectangleHoldsTheShownRowsAlone) {
  LongMenuScene s;
  ASSERT_NE(s.Level, nullptr);
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const TvgRect area = s.Level->GetUpdateRect();
    const TvgRect level = s.Level->GetAbsoluteRect();
    for (int i = 0; i < s.Level->GetRowCount(); ++i) {
      TvgMenuItemView* row = s.Level->GetView(i);
      if (!row || !row->GetVisible()) continue;
      const TvgRect rect = row->GetAbsoluteRect();
      EXPECT_TRUE(area.Left <= rect.Left && area.Top <= rect.Top && area.Right >= rect.Right &&
                  area.Bottom >= rect.Bottom)
          << "row " << i;
    }
    // A shadow may reach past the level, but not by a row's height.
    EXPECT_LT(area.Bottom, level.Bottom + 22);
  };
  check("as opened");
  s.System.TurnWheel(-120, s.Centre(*s.Level->GetView(3)));
  ASSERT_EQ(s.Level->GetTopRow(), 3);
  check("after a notch");
}

// A cut level shows an arrow at each end, full where rows lie beyond it and
// faint where none do; the pointer resting on one scrolls the rows that way,
// a click on one scrolls a row. A level with room for its rows has none.
TEST(PopupMenu, ACutLevelShowsArrowsThatScrollItsRows) {
  LongMenuScene s;
  ASSERT_NE(s.Level, nullptr);
  TvgMenuScrollArrow* up = s.Level->GetScrollArrow(-1);
  TvgMenuScrollArrow* down = s.Level->GetScrollArrow(1);
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_TRUE(up->GetVisible() && down->GetVisible());
  EXPECT_FALSE(up->GetMoreRows());
  EXPECT_LT(up->GetOpacity(), 1.0f);
  EXPECT_TRUE(down->GetMoreRows());
  EXPECT_EQ(down->GetOpacity(), 1.0f);
  // The arrows keep clear of the rows shown.
  const TvgRect firstShown = s.Level->GetView(0)->GetAbsoluteRect();
  EXPECT_LE(up->GetAbsoluteRect().Bottom, firstShown.Top);
  const int lastTop = 20 - 7;  // seven rows of 22 fit between the arrows
  s.System.Advance(1000);
  s.System.MoveMouse(s.Centre(*down));
  EXPECT_EQ(s.Level->GetTopRow(), 0);
  s.System.Advance(60);
  EXPECT_EQ(s.Level->GetTopRow(), 1);
  EXPECT_TRUE(up->GetMoreRows());
  s.System.Advance(60 * 30);
  EXPECT_EQ(s.Level->GetTopRow(), lastTop);
  EXPECT_FALSE(down->GetMoreRows());
  // A click on the top arrow scrolls a row back at once.
  const platform::IntPoint onUp = s.Centre(*up);
  s.System.MoveMouse(onUp);
  s.System.PressMouse(platform::mbLeft, onUp);
  s.System.ReleaseMouse(platform::mbLeft, onUp);
  EXPECT_EQ(s.Level->GetTopRow(), lastTop - 1);
  // Off the arrow, the rows stay.
  s.System.MoveMouse(s.Centre(*s.Level->GetView(lastTop + 2)));
  s.System.Advance(600);
  EXPECT_EQ(s.Level->GetTopRow(), lastTop - 1);
  EXPECT_EQ(s.Log.Take(), "");

  MenuScene whole;
  whole.RightClick(50, 30);
  ASSERT_TRUE(whole.Menu->IsOpen());
  EXPECT_EQ(whole.Menu->GetLevel(0)->GetScrollArrow(-1), nullptr);
  EXPECT_EQ(whole.Menu->GetLevel(0)->GetScrollArrow(1), nullptr);
}

// A styled level of 60 entries cut to a screen 200 pixels high; the entries
// differ in every state a row shows: checked, disabled, with a shortcut,
// with a submenu, separators.
struct MixedLongMenuScene : TDefaultStyles, MenuScene {
  MixedLongMenuScene() {
    Menu = new TvgPopupMenu(Form);
    for (int i = 0; i < kEntries; ++i) {
      if (i % 10 == 9) {
        Menu->AddSeparator();
        continue;
      }
      const std::u16string caption = u"E" + platform::FromAscii(std::to_string(i).c_str());
      TvgMenuItem* item = Name(Menu->Add(caption, Log.OnClick()), caption.c_str());
      item->SetChecked(i % 3 == 0);
      item->SetEnabled(i % 4 != 1);
      if (i % 5 == 2) item->SetShortCut(u"Ctrl+" + platform::FromAscii(std::to_string(i).c_str()));
      if (i % 7 == 6) Name(item->Add(u"&Inner", Log.OnClick()), u"Inner");
    }
    System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 400, 200));
    Menu->SetPopupComponent(Target);
    Menu->Popup(50, 0);
    Pump();
    Level = Menu->GetLevel(0);
  }
  static constexpr int kEntries = 60;
  TvgMenuPopup* Level { nullptr };
};

// Each view shows the entry of its row, whatever row it showed before.
void ExpectRowsShowTheirEntries(TvgMenuPopup& level) {
  int shown = 0;
  for (int row = 0; row < level.GetRowCount(); ++row) {
    TvgMenuItemView* view = level.GetView(row);
    if (!view) continue;
    ++shown;
    SCOPED_TRACE("row " + std::to_string(row));
    TvgMenuItem* entry = level.GetMenuItem()->GetItem(row);
    ASSERT_EQ(view->GetMenuItem(), entry);
    EXPECT_TRUE(view->GetVisible());
    if (entry->IsSeparator()) {
      EXPECT_EQ(view->GetResource(), u"menuseparatorstyle");
      continue;
    }
    EXPECT_EQ(view->GetResource(), u"menuitemstyle");
    EXPECT_EQ(view->GetText(), entry->GetDisplayCaption());
    EXPECT_EQ(view->GetEnabled(), entry->GetEnabled());
    EXPECT_EQ(view->GetOpacity(), entry->GetEnabled() ? 1.0f : 0.5f);
    auto* check = dynamic_cast<TvgVisualObject*>(view->FindResource(u"check"));
    auto* shortCut = dynamic_cast<TvgText*>(view->FindResource(u"shortcut"));
    auto* arrow = dynamic_cast<TvgVisualObject*>(view->FindResource(u"submenu"));
    auto* selection = dynamic_cast<TvgVisualObject*>(view->FindResource(u"selection"));
    ASSERT_TRUE(check && shortCut && arrow && selection);
    EXPECT_EQ(check->GetVisible(), entry->GetChecked());
    EXPECT_EQ(shortCut->GetText(), entry->GetShortCut());
    EXPECT_EQ(arrow->GetVisible(), entry->GetCount() > 0);
    EXPECT_EQ(selection->GetVisible(), row == level.GetSelected());
    EXPECT_EQ(view->GetIsSelected(), row == level.GetSelected());
  }
  EXPECT_GT(shown, 0);
}

// Rows are made for the entries on screen only, and a row that scrolls out
// is given to one that scrolls in: it must then show that entry's caption,
// marks and state, not those of the entry it showed before.
// The root of a row's style: counts the copies made of it.
class TCountedRowStyle : public TvgLayout {
 public:
  explicit TCountedRowStyle(TComponent* owner) : TvgLayout(owner) { ++s_made; }
  static int s_made;
};
int TCountedRowStyle::s_made = 0;

// A row is styled once as its level opens, under the sheet of the level's
// window, and shows its entry in that style.
TEST(PopupMenu, EachRowIsStyledOnceUnderItsWindowsSheet) {
  StartControlTests();
  if (!Classes().Find(typeid(TCountedRowStyle))) {
    Classes().Class<TCountedRowStyle, TvgLayout>(u"TCountedRowStyle");
    RegisterClasses<TCountedRowStyle>();
  }
  MenuScene s(
      u"  object TCountedRowStyle\r\n"
      u"    ResourceName = 'menuitemstyle'\r\n"
      u"    object TvgText\r\n"
      u"      ResourceName = 'text'\r\n"
      u"      Align = vaClient\r\n"
      u"    end\r\n"
      u"  end\r\n");
  // The registry makes one instance of a class the first time it is copied,
  // to learn its defaults: a first opening is left out of the count.
  s.RightClick(50, 30);
  s.Pump();
  s.Menu->CloseMenu();
  s.Pump();
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    const int before = TCountedRowStyle::s_made;
    s.RightClick(50, 30);
    s.Pump();
    TvgMenuPopup* level = s.Menu->GetLevel(0);
    ASSERT_NE(level, nullptr);
    int rows = 0;
    for (int row = 0; row < level->GetRowCount(); ++row) {
      TvgMenuItemView* view = level->GetView(row);
      if (!view || view->IsSeparatorRow()) continue;
      ++rows;
      EXPECT_NE(dynamic_cast<TCountedRowStyle*>(view->GetStyleObject()), nullptr);
      auto* text = dynamic_cast<TvgText*>(view->FindResource(u"text"));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->GetText(), level->GetMenuItem()->GetItem(row)->GetDisplayCaption());
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(TCountedRowStyle::s_made - before, rows);
    s.Menu->CloseMenu();
    s.Pump();
  }
}

TEST(PopupMenu, AReusedRowShowsTheEntryScrolledIntoIt) {
  MixedLongMenuScene s;
  ASSERT_NE(s.Level, nullptr);
  const auto views = [&] {
    int count = 0;
    for (int i = 0; i < s.Level->GetChildrenCount(); ++i)
      count += dynamic_cast<TvgMenuItemView*>(s.Level->GetChild(i)) != nullptr;
    return count;
  };
  const int made = views();
  EXPECT_LT(made, 12) << "views for the rows on screen alone";
  const struct {
    const char* name;
    std::function<void()> move;
  } moves[] = {
    { "as opened", [] {} },
    { "a wheel notch down",
      [&] {
        s.System.TurnWheel(-120, { 100, 60 });
      } },
    { "another",
      [&] {
        s.System.TurnWheel(-120, { 100, 60 });
      } },
    { "Down to a row", [&] { s.System.PressKey(vk::Down); } },
    { "End", [&] { s.System.PressKey(vk::End); } },
    { "a notch up",
      [&] {
        s.System.TurnWheel(120, { 100, 60 });
      } },
    { "Home", [&] { s.System.PressKey(vk::Home); } },
    { "to the middle", [&] { s.Level->ScrollTo(27); } },
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.name);
    move.move();
    s.Pump();
    ExpectRowsShowTheirEntries(*s.Level);
    EXPECT_LE(views(), made + 3);
  }
  // The row under the pointer chooses its own entry.
  s.System.PressKey(vk::Home);
  s.System.TurnWheel(-120, { 100, 60 });
  s.Pump();
  TvgMenuItemView* row = s.Level->GetView(s.Level->GetTopRow() + 1);
  ASSERT_NE(row, nullptr);
  const std::u16string caption = row->GetText();
  s.ClickRow(0, caption.c_str());
  EXPECT_EQ(s.Log.Take(), platform::Utf16ToUtf8(caption) + ".Click");
}

// A letter looks through the entries, not the rows shown: the entry it
// marks is found off screen and scrolled into view.
TEST(PopupMenu, ALetterReachesAnEntryOffScreen) {
  LongMenuScene s;
  ASSERT_NE(s.Level, nullptr);
  TvgMenuItem* zoom = s.Menu->GetItems()->GetItem(17);
  zoom->SetCaption(u"&Zoom");
  zoom->Add(u"&In", s.Log.OnClick());
  s.Menu->GetItems()->GetItem(15)->SetCaption(u"&Quit");
  ASSERT_EQ(s.Level->GetView(17), nullptr);
  s.System.PressKey(vk::LetterA + ('Z' - 'A'));
  EXPECT_EQ(s.Level->GetSelected(), 17);
  ASSERT_NE(s.Level->GetView(17), nullptr);
  EXPECT_TRUE(s.Level->GetView(17)->GetIsSelected());
  EXPECT_EQ(s.Menu->GetLevelCount(), 2) << "its submenu opens";
  s.System.PressKey(vk::Escape);
  s.System.PressKey(vk::Home);
  ASSERT_EQ(s.Level->GetView(15), nullptr);
  s.System.PressKey(vk::LetterA + ('Q' - 'A'));
  EXPECT_EQ(s.Log.Take(), "I15.Click");
  EXPECT_FALSE(s.Menu->IsOpen());
}

// A submenu of a row reached by scrolling opens beside that row, and what
// it shows is the submenu of that row's entry.
TEST(PopupMenu, ASubmenuOpensBesideARowReachedByScrolling) {
  MixedLongMenuScene s;
  ASSERT_NE(s.Level, nullptr);
  constexpr int kRow = 55;  // 55 % 7 == 6: it has a submenu
  ASSERT_GT(s.Menu->GetItems()->GetItem(kRow)->GetCount(), 0);
  s.System.PressKey(vk::End);
  s.Pump();
  TvgMenuItemView* row = s.Level->GetView(kRow);
  ASSERT_NE(row, nullptr);
  const platform::IntPoint at = s.Centre(*row);
  s.System.Advance(1000);
  s.System.MoveMouse(at);
  s.Pump();
  ASSERT_EQ(s.Menu->GetLevelCount(), 2);
  EXPECT_EQ(s.Menu->GetLevel(1)->GetMenuItem(), s.Menu->GetItems()->GetItem(kRow));
  const platform::IntRect sub = s.Menu->GetLevel(1)->GetForm()->GetScene()->GetWindow()->Bounds();
  const TvgRect rowRect = row->GetAbsoluteRect();
  const TvgPoint rowTop = row->GetScene()->LocalToScreen({ rowRect.Right, rowRect.Top });
  EXPECT_NEAR(sub.top, rowTop.Y, 1);
  EXPECT_NEAR(sub.left, rowTop.X, 3);
  s.ClickRow(1, u"Inner");
  EXPECT_EQ(s.Log.Take(), "Inner.Click");
}

// A level is as wide as its widest caption and shortcut in any script,
// worked out once: opened again, it measures nothing until an entry changes.
TEST(PopupMenu, ALevelFitsItsWidestCaptionInAnyScript) {
  const char16_t* captions[] = {
    u"Plain",
    u"Zażółć gęślą jaźń",
    u"Съешь же ещё этих мягких булок",
    u"文件和文件夹的设置",
    u"إعدادات الملفات والمجلدات",
    u"e\u0301e\u0301e\u0301 marks that combine",
    u"WAVE AVAV Tj ff ffi",
  };
  for (const char16_t* caption : captions) {
    SCOPED_TRACE(platform::Utf16ToUtf8(caption));
    MenuScene s;
    s.Menu = new TvgPopupMenu(s.Form);
    s.Menu->Add(u"Short", {}, u"F1");
    TvgMenuItem* wide = s.Menu->Add(caption, {}, u"Ctrl+Shift+Alt+Ж");
    s.Menu->SetPopupComponent(s.Target);
    s.Menu->Popup(50, 30);
    ASSERT_TRUE(s.Menu->IsOpen());
    TvgFont font;
    const float needed = TextWidthOf(caption, &font) + 48 + TextWidthOf(u"Ctrl+Shift+Alt+Ж", &font) + 32;
    EXPECT_GE(s.Menu->GetLevel(0)->GetWidth(), needed);
    EXPECT_LE(s.Menu->GetLevel(0)->GetWidth(), needed * 1.3f + 8);
    s.Menu->CloseMenu();
    s.Pump();
    // A longer caption widens the level opened again.
    wide->SetCaption(std::u16string(caption) + u" " + caption);
    s.Menu->Popup(50, 30);
    ASSERT_TRUE(s.Menu->IsOpen());
    EXPECT_GE(s.Menu->GetLevel(0)->GetWidth(), TextWidthOf(wide->GetDisplayCaption(), &font) + 48);
    s.Menu->CloseMenu();
    s.Pump();
  }
}

// The sizes of a level's entries worked out by one pass over them, each
// caption bounded as the menu bounds it.
TMenuEntrySizes::TSizes SizesByAPassOver(TvgMenuItem& item, TMenuEntrySizes& sizes) {
  TMenuEntrySizes::TSizes found;
  for (int i = 0; i < item.GetCount(); ++i) {
    const TvgMenuItem& entry = *item.GetItem(i);
    if (!entry.GetVisible()) continue;
    if (entry.IsSeparator()) {
      ++found.Separators;
      continue;
    }
    ++found.Items;
    found.CaptionWidth = std::max(found.CaptionWidth, std::ceil(sizes.WidthBound(entry.GetDisplayCaption())));
    found.ShortCutWidth = std::max(found.ShortCutWidth, std::ceil(sizes.WidthBound(entry.GetShortCut())));
  }
  return found;
}

void ExpectSizesOfAPass(TvgMenuItem& item, TMenuEntrySizes& sizes) {
  const TMenuEntrySizes::TSizes kept = sizes.Of(item);
  const TMenuEntrySizes::TSizes pass = SizesByAPassOver(item, sizes);
  EXPECT_EQ(kept.Items, pass.Items);
  EXPECT_EQ(kept.Separators, pass.Separators);
  EXPECT_EQ(kept.CaptionWidth, pass.CaptionWidth);
  EXPECT_EQ(kept.ShortCutWidth, pass.ShortCutWidth);
  const std::vector<char16_t> keys = sizes.AccessKeys(item);
  ASSERT_EQ(int(keys.size()), item.GetCount());
  for (int i = 0; i < item.GetCount(); ++i) EXPECT_EQ(keys[size_t(i)], item.GetItem(i)->GetAccessKey()) << i;
}

// A long level's sizes and letters are kept as its entries join, change and
// leave (the widest one among them), and always equal those a pass over the
// entries finds; a short level is worked out by that pass. Entries that
// joined outside the menu are measured when their level first opens.
TEST(MenuEntrySizes, KeptSizesAreThoseAPassOverTheEntriesFinds) {
  ControlScene scene;
  TvgPopupMenu menu(nullptr);
  TMenuEntrySizes* sizes = menu.EntrySizes();
  ASSERT_NE(sizes, nullptr);
  const char16_t* captions[] = { u"&Open", u"文件", u"Save &as", u"-", u"Настройки", u"فتح الملف", u"Quit" };
  for (int i = 0; i < 40; ++i) menu.Add(captions[i % 7], {}, i % 3 ? u"" : u"Ctrl+Q");
  TvgMenuItem& root = *menu.GetItems();
  auto* detached = new TvgMenuItem(&menu);
  for (int i = 0; i < 40; ++i)
    detached->Add(captions[(i + 3) % 7], {}, u"F" + platform::FromAscii(std::to_string(i % 12).c_str()));
  TvgMenuItem* widest = nullptr;
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
    { "filled", [] {} },
    { "a wider caption",
      [&] { (widest = root.GetItem(5))->SetCaption(u"Open a much longer caption than the others"); } },
    { "the widest narrowed", [&] { widest->SetCaption(u"&Zoom"); } },
    { "a wider shortcut", [&] { (widest = root.GetItem(1))->SetShortCut(u"Ctrl+Shift+Alt+Page Down"); } },
    { "the widest hidden", [&] { widest->SetVisible(false); } },
    { "shown again", [&] { widest->SetVisible(true); } },
    { "a separator made an entry", [&] { root.GetItem(3)->SetCaption(u"&Back from a separator"); } },
    { "an entry made a separator", [&] { root.GetItem(4)->SetCaption(u"-"); } },
    { "added", [&] { widest = root.Add(u"Recent files and folders of every project"); } },
    { "the widest freed", [&] { widest->Free(); } },
    { "the widest moved away", [&] { detached->AddItem(root.GetItem(1)); } },
    { "the first removed", [&] { root.RemoveItem(root.GetItem(0)); } },
    { "many renamed",
      [&] {
        for (int i = 0; i < root.GetCount(); ++i)
          root.GetItem(i)->SetCaption(u"&Item " + platform::FromAscii(std::to_string(i).c_str()));
      } },
    { "a detached item joined", [&] { root.AddItem(detached); } },
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    ExpectSizesOfAPass(root, *sizes);
    ExpectSizesOfAPass(*detached, *sizes);
  }
  TvgMenuItem* few = root.Add(u"Few");
  few->Add(u"&One", {}, u"F1");
  few->Add(u"-");
  ExpectSizesOfAPass(*few, *sizes);
}

// Opening a long level reads the sizes kept as it was filled: it measures
// nothing and visits no entry; a short submenu visits its own entries only.
TEST(MenuEntrySizes, OpeningALongLevelVisitsNoEntry) {
  MenuScene s;
  TvgMenuItem* more = s.Menu->GetItems()->GetItem(3);
  for (int i = 0; i < 5000; ++i) s.Menu->Add(u"Entry " + platform::FromAscii(std::to_string(i).c_str()), {}, u"Ctrl+E");
  TMenuEntrySizes* sizes = s.Menu->EntrySizes();
  ASSERT_NE(sizes, nullptr);
  const int measured = sizes->Measurements();
  const int visited = sizes->EntriesVisited();
  s.Menu->Popup(50, 30);
  ASSERT_TRUE(s.Menu->IsOpen());
  EXPECT_EQ(sizes->Measurements(), measured);
  EXPECT_EQ(sizes->EntriesVisited(), visited);
  TvgFont font;
  EXPECT_GE(s.Menu->GetLevel(0)->GetWidth(), TextWidthOf(u"Entry 4999", &font) + 48);
  s.Menu->GetLevel(0)->Select(3, true);
  ASSERT_EQ(s.Menu->GetLevelCount(), 2);
  EXPECT_EQ(sizes->EntriesVisited(), visited + more->GetCount());
}

TEST(PopupMenu, TheMenuKeyAndShiftF10OpenItAtTheFocusedObject) {
  MenuScene s;
  s.Target->SetFocus();
  s.System.PressKey(vk::Apps);
  ASSERT_TRUE(s.Menu->IsOpen());
  s.System.PressKey(vk::Escape);
  EXPECT_FALSE(s.Menu->IsOpen());
  s.Pump();
  // The closed menu hands the keys back to the scene's window.
  s.System.PressKey(vk::F1 + 9, { platform::ssShift });
  EXPECT_TRUE(s.Menu->IsOpen());
  s.System.PressKey(vk::Escape);
  s.System.PressKey(vk::F1 + 9);  // without Shift: nothing
  EXPECT_FALSE(s.Menu->IsOpen());
}

TEST(PopupMenu, ArrowsSkipSeparatorsAndDisabledItemsAndSubmenusOpenAndClose) {
  MenuScene s;
  s.RightClick(50, 30);
  s.System.PressKey(vk::Down);
  EXPECT_EQ(s.Selected(0), 0);  // Cut
  s.System.PressKey(vk::Down);
  EXPECT_EQ(s.Selected(0), 3);  // More: Copy is disabled, then the separator
  s.System.PressKey(vk::Up);
  EXPECT_EQ(s.Selected(0), 0);
  s.System.PressKey(vk::Up);
  EXPECT_EQ(s.Selected(0), 4);  // wraps to Paste
  s.System.PressKey(vk::Up);
  s.System.PressKey(vk::Right);
  ASSERT_EQ(s.Menu->GetLevelCount(), 2);
  EXPECT_EQ(s.Selected(1), 0);  // the submenu starts on its first item, and has the keys
  s.System.PressKey(vk::Down);
  EXPECT_EQ(s.Selected(1), 1);
  s.System.PressKey(vk::Left);
  EXPECT_EQ(s.Menu->GetLevelCount(), 1);
  s.System.PressKey(vk::Return);  // Enter on More opens it again
  EXPECT_EQ(s.Menu->GetLevelCount(), 2);
  s.System.PressKey(vk::Return);
  EXPECT_EQ(s.Log.Take(), "Details.Click");
  EXPECT_FALSE(s.Menu->IsOpen());
  EXPECT_EQ(OpenPopupCount(), 0);
  // The submenu had the keys; they go past its closed parent back to the scene's window.
  EXPECT_TRUE(s.Scene->GetWindow()->IsFocused());
}

TEST(PopupMenu, ALetterChoosesItsItemAndHoverOpensSubmenus) {
  MenuScene s;
  s.RightClick(50, 30);
  s.System.PressKey(vk::LetterA + ('P' - 'A'));
  EXPECT_EQ(s.Log.Take(), "Paste.Click");
  s.Pump();
  s.RightClick(50, 30);
  TvgMenuItemView* more = s.Row(0, u"More");
  ASSERT_NE(more, nullptr);
  s.System.MoveMouse(s.Centre(*more));
  ASSERT_EQ(s.Menu->GetLevelCount(), 2);
  s.ClickRow(1, u"Log");
  EXPECT_EQ(s.Log.Take(), "Log.Click");
  // Choosing the letter of a disabled item does nothing.
  s.Pump();
  s.RightClick(50, 30);
  s.System.PressKey(vk::LetterA + ('O' - 'A'));
  s.System.PressKey(vk::LetterA + ('O' - 'A'));
  EXPECT_EQ(s.Log.Take(), "");
  EXPECT_TRUE(s.Menu->IsOpen());
}

// Two submenus side by side, the second long: &Alpha > (A1, A2) | &Beta > (B1 ... B8)
struct SubmenuScene : MenuScene {
  SubmenuScene() {
    Menu = new TvgPopupMenu(Form);
    TvgMenuItem* alpha = Menu->Add(u"&Alpha");
    Name(alpha->Add(u"A1", Log.OnClick()), u"A1");
    Name(alpha->Add(u"A2", Log.OnClick()), u"A2");
    TvgMenuItem* beta = Menu->Add(u"&Beta");
    for (const char16_t* caption : { u"B1", u"B2", u"B3", u"B4", u"B5", u"B6", u"B7", u"B8" })
      Name(beta->Add(caption, Log.OnClick()), caption);
    Menu->SetPopupComponent(Target);
  }
  // The menu item whose submenu the given level shows.
  std::u16string LevelOf(int level) const {
    TvgMenuPopup* popup = Menu->GetLevel(level);
    return popup && popup->GetMenuItem() ? popup->GetMenuItem()->GetDisplayCaption() : u"";
  }
  platform::IntRect Bounds(int level) const {
    return Menu->GetLevel(level)->GetForm()->GetScene()->GetWindow()->Bounds();
  }
};

TEST(PopupMenu, HoveringAnotherItemSwitchesTheOpenSubmenu) {
  SubmenuScene s;
  s.Menu->Popup(50, 30);
  const std::u16string sequence[] = { u"Alpha", u"Beta", u"Alpha" };
  for (const std::u16string& caption : sequence) {
    TvgMenuItemView* row = s.Row(0, caption.c_str());
    ASSERT_NE(row, nullptr);
    s.System.Advance(100);
    s.System.MoveMouse(s.Centre(*row));
    s.Pump();
    EXPECT_EQ(s.Menu->GetLevelCount(), 2);
    EXPECT_EQ(s.LevelOf(1), caption);
  }
  s.ClickRow(1, u"A2");
  EXPECT_EQ(s.Log.Take(), "A2.Click");
}

TEST(PopupMenu, ASubmenuIsKeptOnTheScreen) {
  struct Case {
    const char* name;
    platform::IntPoint at;
    bool leftOfTheMenu;
  };
  // The screen is 400 x 200; the Beta submenu is 180 high.
  const Case cases[] = {
    { "near the bottom", { 20, 150 }, false },
    { "near the bottom right corner", { 250, 150 }, true },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubmenuScene s;
    s.System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 400, 200));
    s.Menu->Popup(c.at.x, c.at.y);
    TvgMenuItemView* beta = s.Row(0, u"Beta");
    ASSERT_NE(beta, nullptr);
    s.System.MoveMouse(s.Centre(*beta));
    s.Pump();
    ASSERT_EQ(s.LevelOf(1), u"Beta");
    const platform::IntRect menu = s.Bounds(0);
    const platform::IntRect sub = s.Bounds(1);
    EXPECT_GE(sub.top, 0);
    EXPECT_LE(sub.bottom, 200);
    EXPECT_GE(sub.left, 0);
    EXPECT_LE(sub.right, 400);
    if (c.leftOfTheMenu) EXPECT_LE(sub.right, menu.left + 2);
    else EXPECT_GE(sub.left, menu.right - 2);
  }
}

TEST(PopupMenu, APressOutsideClosesEveryLevel) {
  MenuScene s;
  s.RightClick(50, 30);
  s.System.PressKey(vk::End);
  s.System.PressKey(vk::Up);
  s.System.PressKey(vk::Right);
  ASSERT_EQ(s.Menu->GetLevelCount(), 2);
  s.System.PressMouse(platform::mbLeft, { 390, 290 });
  s.System.ReleaseMouse(platform::mbLeft, { 390, 290 });
  EXPECT_FALSE(s.Menu->IsOpen());
  EXPECT_EQ(OpenPopupCount(), 0);
}

TEST(PopupMenuLifetime, AHandlerThatFreesTheMenuAndItsTargetRunsSafely) {
  MenuScene s;
  TvgMenuItem* paste = s.Menu->GetItems()->GetItem(4);
  struct Freer : TObject {
    MenuScene* scene;
    void Free(TObject*) {
      scene->Menu->Free();
      scene->Target->Free();
    }
  } freer;
  freer.scene = &s;
  paste->SetOnClick(TNotifyEvent::Bind<&Freer::Free>(&freer));
  s.RightClick(50, 30);
  s.ClickRow(0, u"Paste");
  s.Pump();
  EXPECT_EQ(OpenPopupCount(), 0);
}

TEST(PopupMenu, APopupButtonShowsItsMenuBelowItself) {
  MenuScene s;
  auto* button = s.Add<TvgPopupButton>(150, 40, 80, 22, "Drop");
  button->SetPopupMenu(s.Menu);
  s.Click(190, 51);
  ASSERT_TRUE(s.Menu->IsOpen());
  const platform::IntRect bounds = s.Menu->GetLevel(0)->GetForm()->GetScene()->GetWindow()->Bounds();
  EXPECT_EQ(bounds.left, 150);
  EXPECT_EQ(bounds.top, 62);
}

TEST(PopupMenu, ItemsShowTheirCaptionsShortcutsAndMarks) {
  TvgMenuItem item(nullptr);
  const struct {
    const char16_t* caption;
    const char16_t* shown;
    char16_t key;
  } cases[] = {
    { u"&Cut", u"Cut", u'C' }, { u"Save &as", u"Save as", u'A' }, { u"Fish && chips", u"Fish & chips", u'F' },
    { u"-", u"-", 0 },         { u"1 item", u"1 item", u'1' },
  };
  for (const auto& c : cases) {
    item.SetCaption(c.caption);
    EXPECT_EQ(item.GetDisplayCaption(), c.shown);
    EXPECT_EQ(item.GetAccessKey(), c.key) << platform::Utf16ToUtf8(c.caption);
  }
}

}  // namespace
}  // namespace scene::testing
