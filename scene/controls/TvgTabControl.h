#pragma once

#include "scene/controls/TvgTextControl.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgTabControl;

// One tab of a tab control. Its page (Layout) is another object, normally a
// layout among the tab control's children, that the tab control shows while
// this tab is selected.
class TvgTabItem : public TvgTextControl {
 public:
  explicit TvgTabItem(TComponent* owner);

  bool GetIsSelected() const { return m_isSelected; }
  TvgVisualObject* GetLayout() const { return m_layout.Get(); }
  void SetLayout(TvgVisualObject* value) { m_layout = value; }
  // The tab's number among the visible tabs, given by the tab control; a
  // visible tab is numbered afresh when asked, a hidden one keeps its number.
  int GetTabIndex() const;
  void SetTabIndexValue(int value) { m_tabIndex = value; }
  // Marks the tab selected or not and runs its "IsSelected" triggers.
  void Select(bool value);

  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Realign() override;
  void DesignSelect() override;
  void DesignInsert() override;

 protected:
  void ApplyStyle() override;

 private:
  // The parent, when it is a tab control.
  TvgTabControl* TabControl() const;
  void PlacePage(TvgTabControl& tabs, TvgVisualObject& page);

  int m_tabIndex { 0 };
  TWeakRef<TvgVisualObject> m_layout;
  bool m_isSelected { false };
};

// A row of tabs with, below it, the page of the selected tab. ItemIndex
// counts visible tabs only; hidden tabs are never selected and their pages
// stay hidden.
class TvgTabControl : public TvgControl {
 public:
  explicit TvgTabControl(TComponent* owner);

  int GetItemIndex() const { return m_itemIndex; }
  // Any value is taken; one that matches no visible tab hides every page.
  void SetItemIndex(int value);
  float GetItemHeight() const { return m_itemHeight; }
  void SetItemHeight(float value);
  bool GetFullSize() const { return m_fullSize; }
  void SetFullSize(bool value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  // The visible tab numbered index, or nullptr.
  TvgTabItem* TabItem(int index) const;
  // Numbers the visible tabs in child order and returns how many there are.
  // Tabs are few: they are numbered whenever a number is asked for, so that
  // tabs added, removed, moved, hidden or shown count at once.
  int NumberTabs() const;

  UnicodeString ItemClass() const override { return u"TvgTabItem"; }
  void AddObject(TvgObject* child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void PaintChildren() override;
  void Realign() override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  float StripHeight() const;
  void PlaceStyleFrame(float stripHeight);
  void PlaceTabs(float stripHeight, float tabWidth);
  void ShowPage(TvgTabItem& tab, bool shown);
  void PaintSelectedTabOnTop(TvgTabItem& tab);

  int m_itemIndex { -1 };
  TNotifyEvent m_onChange;
  float m_itemHeight { 0 };
  bool m_fullSize { false };
  TWeakRef<TvgVisualObject> m_backgroundPart;
  // The selected tab is hidden while the others paint: numbers stay as they are.
  bool m_numbersHeld { false };
};

class TvgHudTabItem : public TvgTabItem {
 public:
  using TvgTabItem::TvgTabItem;
};

class TvgHudTabControl : public TvgTabControl {
 public:
  using TvgTabControl::TvgTabControl;
  UnicodeString ItemClass() const override { return u"TvgHudTabItem"; }
};

void DeclareTabControlClasses(TClassRegistry& registry);

}  // namespace scene
