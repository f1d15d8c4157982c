#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "scene/controls/ItemRows.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/controls/TvgTextControl.h"
#include "scene/controls/TypeAheadIndex.h"
#include "scene/controls/TypeAheadTimer.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgBrush;
class TvgCheckBox;
class TvgComboBox;
class TvgListBox;
class TvgTimer;
class TvgWideStringList;
class TvgWideStrings;

enum TvgListStyle : uint8_t { vgListVertical, vgListHorizontal };
enum TvgListType : uint8_t { vgListStandard, vgListProperty };

// One cell of a list box. Its style gives it a check box ("check") and the
// caption ("text").
class TvgListBoxItem : public TvgTextControl {
 public:
  explicit TvgListBoxItem(TComponent* owner);
  ~TvgListBoxItem() override;

  bool GetIsChecked() const { return m_isChecked; }
  void SetIsChecked(bool value);
  bool GetIsSelected() const { return m_isSelected; }
  void SetIsSelected(bool value);
  // The item's number among its list's items, numbered afresh when the items
  // changed since they were last numbered.
  int GetListIndex() const;
  void SetIndex(int value);
  void SetText(const UnicodeString& text) override;
  TvgCheckBox* GetCheckPart() const { return m_checkPart ? m_checkPart->Get() : nullptr; }

  TvgListBox* ListBox() const;
  // The combo box whose list holds the item, or nullptr.
  TvgComboBox* ComboBox() const;
  // Leaves the list box, which keeps its ItemIndex in range.
  void Remove();
  void UpdateCheck();
  // Called after a press has selected the item.
  virtual void DoClick(TObject* sender) {}
  bool PointInObject(float x, float y) override;
  // A control inside the item that takes the focus selects the item; its
  // own check box does not (a checked item is selected only on request).
  void EnterFocusChildren(TvgVisualObject* child) override;
  // In a combo box the designer shows or hides the list; in a list box the
  // item is selected.
  void DesignSelect() override;
  void DesignInsert() override;
  // Items are streamed as children of their combo box or list box.
  TComponent* GetParentComponent() const override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  void DoCheckClick(TObject* sender);
  void DoCheckChange(TObject* sender);

  friend class TvgListBox;  // numbers the items
  // Made when the style has a check box: most rows are never styled.
  std::unique_ptr<TWeakRef<TvgCheckBox>> m_checkPart;
  int m_listIndex { 0 };
  bool m_isChecked { false };
  bool m_isSelected { false };
};

inline TvgListBoxItem* AsListItem(TvgObject* object) { return dynamic_cast<TvgListBoxItem*>(object); }

// Orders two items: negative, zero or positive, through `result`.
using TOnCompareListBoxItemEvent = TEvent<TvgListBoxItem*, TvgListBoxItem*, int&>;

// A scroll box that arranges its items in a grid of rows (vertical) or
// columns (horizontal) and selects them by mouse, keys and type-ahead.
class TvgListBox : public TvgScrollBox {
 public:
  explicit TvgListBox(TComponent* owner);
  ~TvgListBox() override;

  bool GetAlternatingRowBackground() const { return m_alternatingRowBackground; }
  void SetAlternatingRowBackground(bool value);
  int GetColumns() const { return m_columns; }
  void SetColumns(int value);
  bool GetHideSelectionUnfocused() const { return m_hideSelectionUnfocused; }
  void SetHideSelectionUnfocused(bool value) { m_hideSelectionUnfocused = value; }
  int GetItemIndex() const { return m_itemIndex; }
  virtual void SetItemIndex(int value);
  float GetItemWidth() const { return m_itemWidth; }
  void SetItemWidth(float value);
  float GetItemHeight() const { return m_itemHeight; }
  void SetItemHeight(float value);
  TvgListStyle GetListStyle() const { return m_listStyle; }
  void SetListStyle(TvgListStyle value);
  TvgListType GetListType() const { return m_listType; }
  void SetListType(TvgListType value) { m_listType = value; }
  bool GetSelectOnKey() const { return m_selectOnKey; }
  void SetSelectOnKey(bool value) { m_selectOnKey = value; }
  bool GetMultiSelect() const { return m_multiSelect; }
  void SetMultiSelect(bool value) { m_multiSelect = value; }
  bool GetSorted() const { return m_sorted; }
  void SetSorted(bool value);
  bool GetShowCheckboxes() const { return m_showCheckboxes; }
  void SetShowCheckboxes(bool value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnChangeCheck() const { return m_onChangeCheck; }
  void SetOnChangeCheck(const TNotifyEvent& value) { m_onChangeCheck = value; }
  const TOnCompareListBoxItemEvent& GetOnCompare() const { return m_onCompare; }
  void SetOnCompare(const TOnCompareListBoxItemEvent& value) { m_onCompare = value; }
  TvgListBoxItem* GetAnchorItem() const { return m_anchorItem.Get(); }

  // Items among the content's children; numbers their ListIndex.
  int GetCount();
  // Numbers the items in child order (a sorted list sorts them first) when
  // they were added, removed or moved since they were last numbered, so
  // that indexes are right before any layout.
  void NumberItems();
  TvgListBoxItem* ItemByIndex(int index);
  TvgListBoxItem* GetItem(int index) { return ItemByIndex(index); }
  TvgListBoxItem* GetSelected() { return ItemByIndex(m_itemIndex); }
  // The item under a local point, or nullptr.
  TvgListBoxItem* ItemByPoint(float x, float y);
  void SelectRange(TvgListBoxItem* first, TvgListBoxItem* last);
  void ClearSelection();
  void SelectAll();
  virtual void Clear();
  void RemoveItem(TvgListBoxItem* item);
  // Forgets an item that leaves the list.
  void ItemRemoved(TvgListBoxItem* item);
  // An item's number was set by hand, from `from` to its number now.
  void ItemRenumbered(const TvgListBoxItem& item, int from);
  // An item of the list was selected or deselected.
  void ItemSelectionChanged(TvgListBoxItem& item);
  // An item's caption changed: type-ahead reads it afresh.
  void CaptionChanged(TvgListBoxItem& item);

  // The selected item's text.
  Variant GetData() override;
  void SetData(const Variant& value) override;
  UnicodeString ItemClass() const override;
  void AddObject(TvgObject* child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void EnterFocus() override;
  void KillFocus() override;
  // The item under the point, else the list below (or beside) the last item.
  TvgRect GetHintRect(float x, float y) override;
  TvgRect GetContentBounds() override;
  void ContentPaint(TvgCanvas& canvas, const TvgRect& rect) override;
  std::optional<float> MeasureContentHeight() override;
  bool StylesItemsWhenPainted() const override { return true; }
  const TItemRows* ContentRows() const override { return &m_rows; }
  // A row resized moves the kept tops of the rows below it.
  void ContentChildResized(TvgVisualObject& child) override;

 protected:
  void ApplyStyle() override;
  // Stores the index without an event (restores after a rebuild).
  void StoreItemIndex(int value) { m_itemIndex = value; }
  // Whether a layout of one column puts an item in its place only when its
  // row is shown or asked for, as a drop-down's list of a few rows shown of
  // many does; the layout keeps where the rows go.
  virtual bool PlacesRowsWhenShown() const { return false; }

 private:
  void SortItems();
  bool NumberedInStep() const;
  void NumberAppended(TvgScrollContent& content, TvgObject& child);
  void ShownChildren(int& first, int& last);
  TvgRect LayOutVertical(TvgScrollContent& content, TvgRect bounds);
  TvgRect LayOutHorizontal(TvgScrollContent& content, TvgRect bounds);
  const std::vector<TvgListBoxItem*>* ItemsAsChildren() const;
  float KeepRowTops(TvgScrollContent& content, float cellWidth);
  void KeepEveryRowTop(TvgScrollContent& content);
  bool KeepsRowTops() const;
  bool RowTopsKnown(const TvgScrollContent* content) const;
  void KeepAddedRowTop(TvgScrollContent& content, TvgObject& child);
  void PlaceRows(int first, int last);
  void PlaceItem(TvgListBoxItem& item);
  void ScrollIntoView(TvgListBoxItem& item);
  void SelectByPress(TvgListBoxItem& item, TShiftState shift);
  bool HandleNavigationKey(uint16_t key);
  void TypeAhead(char16_t keyChar);
  void DoKeyDownTimer(TObject* sender);
  void SetAllSelected(bool value);
  bool SelectionInStep() const;
  void KnowSelection();
  bool SelectionIsLastRange() const;
  void SelectRangeFrom(int lo, int hi);

  int m_itemIndex { 0 };
  bool m_pressed { false };
  TNotifyEvent m_onChange;
  bool m_hideSelectionUnfocused { true };
  bool m_showCheckboxes { false };
  TNotifyEvent m_onChangeCheck;
  bool m_sorted { false };
  TOnCompareListBoxItemEvent m_onCompare;
  bool m_multiSelect { false };
  bool m_alternatingRowBackground { false };
  int m_columns { 1 };
  float m_itemWidth { 0 };
  float m_itemHeight { 0 };
  TvgListStyle m_listStyle { vgListVertical };
  TvgListType m_listType { vgListStandard };
  bool m_selectOnKey { true };
  TTypeAheadTimer m_typeAhead;
  TTypeAheadIndex m_typeAheadIndex;
  TWeakRef<TvgListBoxItem> m_anchorItem;
  // What the items were numbered from: the content and its children's
  // revision; the items in the order of their numbers.
  const TvgObject* m_numberedContent { nullptr };
  uint32_t m_numberedRevision { 0 };
  std::vector<TvgListBoxItem*> m_numbered;
  // How many items have a number, set by hand, that is not their place in
  // m_numbered: while there are any, an item is found by its number.
  int m_renumberedByHand { 0 };
  // Where the last layout put the items; for rows placed when shown, where
  // they go, kept in step as items are added and resized, m_cellWidth wide
  // (below 0 until a layout of such rows).
  TItemRows m_rows;
  float m_cellWidth { -1 };
  bool m_placingRows { false };
  // The selected items, kept in step with the content's children (through
  // the list's own adds and removals) so that a change of the selection
  // visits only the items it changes; found afresh when out of step.
  std::unordered_set<TvgListBoxItem*> m_selectedItems;
  const TvgObject* m_selectionContent { nullptr };
  uint32_t m_selectionRevision { 0 };
  // The numbers SelectRange selected last, while the selection is exactly
  // they under the same numbering.
  int m_rangeLow { -1 };
  int m_rangeHigh { -1 };
  uint32_t m_rangeNumberedRevision { 0 };
  bool m_rangeIsSelection { false };
  bool m_selectingRange { false };
  bool m_numbering { false };
  bool m_clearing { false };
  std::unique_ptr<TvgBrush> m_selectionBrush;
  std::unique_ptr<TvgBrush> m_alternatingBrush;
};

class TvgHorzListBox : public TvgListBox {
 public:
  explicit TvgHorzListBox(TComponent* owner);
};

// Its class name selects the HUD style.
class TvgHudListBox : public TvgListBox {
 public:
  using TvgListBox::TvgListBox;
};

class TvgHudHorzListBox : public TvgHorzListBox {
 public:
  explicit TvgHudHorzListBox(TComponent* owner);
};

// A list box whose items are made from a string list.
class TvgStringListBox : public TvgListBox {
 public:
  explicit TvgStringListBox(TComponent* owner);
  ~TvgStringListBox() override;

  TvgWideStrings* GetItems() const;
  void SetItems(TvgWideStrings* value);
  TvgTextAlign GetTextAlign() const { return m_textAlign; }
  void SetTextAlign(TvgTextAlign value);
  const UnicodeString& GetItemStyle() const { return m_itemStyle; }
  void RebuildList();
  void EndUpdate() override;
  // The string at ItemIndex; setting it replaces the string.
  Variant GetData() override;
  void SetData(const Variant& value) override;

 protected:
  void SetItemStyle(const UnicodeString& value) { m_itemStyle = value; }

 private:
  void DoItemsChanged(TObject* sender);

  std::unique_ptr<TvgWideStringList> m_items;
  TvgTextAlign m_textAlign { vgTextAlignCenter };
  UnicodeString m_itemStyle { u"listboxitemstyle" };
};

class TvgHudStringListBox : public TvgStringListBox {
 public:
  explicit TvgHudStringListBox(TComponent* owner);
};

void DeclareListBoxClasses(TClassRegistry& registry);

}  // namespace scene
