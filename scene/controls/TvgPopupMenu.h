#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "scene/controls/MenuEntrySizes.h"
#include "scene/controls/TvgMenuItem.h"
#include "scene/controls/TvgPopup.h"
#include "scene/controls/TvgTextControl.h"
#include "scene/visual/IvgPopupMenu.h"

namespace scene {

class TvgMenuPopup;

// A popup menu drawn by the toolkit: each level (the top one and every open
// submenu) is a TvgMenuPopup in a popup window. Right button, the menu key
// and Shift+F10 show an object's PopupMenu; a popup button shows its own.
//
// Filling it:
//   menu->Add(u"Cu&t", cutHandler, u"Ctrl+X");
//   menu->AddSeparator();
//   TvgMenuItem* more = menu->Add(u"&More");
//   more->Add(u"&Details", detailsHandler);
// OnPopup runs before the menu shows, so its owner can set Enabled and
// Checked from the state of the popup component.
//
// Keys: Up and Down move over the choosable items, Home and End go to the
// ends, Enter or Space choose, Right or Enter opens a submenu, Left and Esc
// close the level, a letter chooses the item it marks. Choosing closes the
// whole menu first and then raises the item's OnClick, so the handler may
// free the menu or its owner.
class TvgPopupMenu : public TComponent, public IvgPopupMenu {
 public:
  explicit TvgPopupMenu(TComponent* owner);
  ~TvgPopupMenu() override;

  // The top-level items.
  TvgMenuItem* GetItems() const { return m_items; }
  TvgMenuItem* Add(const UnicodeString& caption, const TNotifyEvent& onClick = {}, const UnicodeString& shortCut = {}) {
    return m_items->Add(caption, onClick, shortCut);
  }
  TvgMenuItem* AddSeparator() { return m_items->AddSeparator(); }

  TComponent* GetPopupComponent() const { return m_popupComponent.Get(); }
  const TNotifyEvent& GetOnPopup() const { return m_onPopup; }
  void SetOnPopup(const TNotifyEvent& value) { m_onPopup = value; }
  // The style sheet of the menu's windows; empty: the popup component's scene's.
  TvgResources* GetStyle() const { return m_style.Get(); }
  void SetStyle(TvgResources* value) { m_style = value; }

  // ---- IvgPopupMenu ----
  void SetPopupComponent(TComponent* component) override { m_popupComponent = component; }
  // Shows the menu with its top-left corner at a screen point.
  void Popup(int x, int y) override;

  void CloseMenu();
  bool IsOpen() const { return GetLevelCount() > 0; }
  // The open levels, the top one first.
  int GetLevelCount() const;
  TvgMenuPopup* GetLevel(int index) const;
  // Closes the menu, then raises the item's OnClick; items that cannot be
  // chosen or that open a submenu do nothing.
  void Choose(TvgMenuItem* item);
  // Measures the entries and keeps their sizes; null where nothing can
  // measure text yet.
  TMenuEntrySizes* EntrySizes();

  void GetChildren(const TGetChildProc& proc, TComponent* root) override { m_items->GetChildren(proc, root); }
  bool AcceptsStreamChild(const TClassInfo& childClass) const override {
    return m_items->AcceptsStreamChild(childClass);
  }

 private:
  friend class TvgMenuPopup;
  TvgMenuPopup* OpenLevel(TvgMenuItem* item, TvgVisualObject* beside, TvgPoint screen);
  void CloseLevelsAfter(int level);
  void Prune();

  TvgMenuItem* m_items;
  TWeakRef<TComponent> m_popupComponent;
  TWeakRef<TvgResources> m_style;
  TNotifyEvent m_onPopup;
  std::vector<TWeakRef<TvgMenuPopup>> m_levels;
  std::unique_ptr<TMenuEntrySizes> m_entrySizes;
};

// One row of a menu level: caption, shortcut, check mark and submenu arrow
// (style "menuitemstyle"; parts "text", "shortcut", "check", "submenu",
// "selection"), or a separator line ("menuseparatorstyle"). A level makes
// rows only for the entries on screen and hands a row that scrolls out to an
// entry that scrolls in, so it shows whatever entry it is given.
class TvgMenuItemView : public TvgTextControl {
 public:
  TvgMenuItemView(TComponent* owner, TvgMenuItem* item, int row);

  TvgMenuItem* GetMenuItem() const { return m_item.Get(); }
  // Its index among the entries of its level.
  int GetRow() const { return m_row; }
  // Whether it is styled as a separator; it shows entries of that kind only.
  bool IsSeparatorRow() const { return m_separator; }
  // Shows another entry of its kind.
  void ShowEntry(TvgMenuItem* item, int row);
  bool GetIsSelected() const { return m_isSelected; }
  void SetIsSelected(bool value);

  void MouseEnter() override;
  void Click() override;

 protected:
  void ApplyStyle() override;

 private:
  TvgMenuPopup* Level() const;
  void ShowParts();

  TWeakRef<TvgMenuItem> m_item;
  int m_row { 0 };
  bool m_separator { false };
  bool m_isSelected { false };
};

// The cue of a level cut to the screen: an arrow at its top or bottom edge,
// full while rows lie beyond that edge and faint when none do. The rows
// scroll that way while the pointer rests on it, and a row at each click.
class TvgMenuScrollArrow : public TvgVisualObject {
 public:
  // direction: -1 for the arrow at the top, 1 for the one at the bottom.
  TvgMenuScrollArrow(TComponent* owner, int direction);
  ~TvgMenuScrollArrow() override;

  int GetDirection() const { return m_direction; }
  // Whether rows lie beyond its edge.
  bool GetMoreRows() const { return m_moreRows; }
  void SetMoreRows(bool value);

  void MouseEnter() override;
  void MouseLeave() override;
  void Click() override;

 private:
  void DoRepeat(TObject* sender);
  void ScrollRow();

  int m_direction { 1 };
  bool m_moreRows { true };
  std::unique_ptr<TvgTimer> m_repeat;
};

// One open level of a popup menu (style "menupopupstyle"). Its rows are the
// entries of its item, by their index there; hidden entries take no room. A
// level higher than the screen is cut to it and scrolls: the wheel moves it,
// the row the keys reach comes into view, and an arrow at each end shows and
// scrolls the rows that lie beyond it. Only the rows on screen have a view:
// a long level costs what its shown rows cost.
class TvgMenuPopup : public TvgPopup {
 public:
  TvgMenuPopup(TvgPopupMenu* menu, TvgMenuItem* item, int level);

  // The height of a level of `count` items and no separators, as it opens
  // when the screen has room for it.
  static float HeightOfItems(int count);

  TvgPopupMenu* GetMenu() const { return m_menu.Get(); }
  TvgMenuItem* GetMenuItem() const { return m_item.Get(); }
  int GetLevel() const { return m_level; }
  int GetRowCount() const;
  // The view that shows a row; nullptr for a row not shown.
  TvgMenuItemView* GetView(int row) const;
  // The highlighted row, -1 for none.
  int GetSelected() const { return m_selected; }
  void Select(int row, bool openSubmenu);

  // Cuts the level to at most `height`; its rows then scroll.
  void LimitHeight(float height);
  // The arrow at the top (direction -1) or the bottom (1) of a cut level;
  // nullptr while the level shows all its rows.
  TvgMenuScrollArrow* GetScrollArrow(int direction) const;
  // The first row shown.
  int GetTopRow() const { return m_topRow; }
  void ScrollTo(int topRow);
  void ScrollIntoView(int row);

  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void MouseWheel(TShiftState shift, int32_t delta, bool& handled) override;
  void Popup() override;
  void ClosePopup() override;

 private:
  friend class TvgPopupMenu;
  using Views = std::vector<TWeakRef<TvgMenuItemView>>;

  TvgMenuItem* Entry(int row) const;
  void Build();
  // Gives each row that fits from the top row on a view, and takes the
  // views of the rows that no longer show back for later ones.
  void LayOutRows();
  TvgMenuItemView* ViewFor(int row, TvgMenuItem& entry);
  void AddScrollArrows();
  // Where the rows may show: between the frame, or between the arrows.
  float RowsTop() const;
  float RowsBottom() const;
  float RowHeight(int row) const;
  // The first row from which the rest fit.
  int LastTopRow() const;
  void Step(int from, int direction);
  void OpenSubmenu();
  void ChooseSelected();
  bool ChooseByLetter(char16_t letter);

  TWeakRef<TvgPopupMenu> m_menu;
  TWeakRef<TvgMenuItem> m_item;
  int m_level;
  int m_selected { -1 };
  int m_topRow { 0 };
  float m_rowWidth { 0 };
  // The views of the rows [m_shownBegin, m_shownEnd), by row (none for a
  // hidden entry), and those not in use: [0] rows, [1] separators.
  int m_shownBegin { 0 };
  int m_shownEnd { 0 };
  Views m_shown;
  std::array<Views, 2> m_spare;
  TWeakRef<TvgMenuScrollArrow> m_upArrow;
  TWeakRef<TvgMenuScrollArrow> m_downArrow;
};

void DeclarePopupMenuClasses(TClassRegistry& registry);

}  // namespace scene
