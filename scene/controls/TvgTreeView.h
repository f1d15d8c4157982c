#pragma once

#include <memory>
#include <vector>

#include "scene/controls/ItemRows.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/controls/TvgTreeViewItem.h"
#include "scene/controls/TypeAheadIndex.h"
#include "scene/controls/TypeAheadTimer.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgBrush;
class TvgTimer;

// Orders two items: negative, zero or positive, through `result`.
using TOnCompareTreeViewItemEvent = TEvent<TvgTreeViewItem*, TvgTreeViewItem*, int&>;

// A scroll box that shows a tree of items as rows, one indent per level. It
// selects by mouse and keys (with type-ahead search and, optionally, several
// items), expands and collapses branches, sorts, and shows a check box on
// every item with ShowCheckboxes. Rows are numbered among the shown items
// (GlobalIndex), depth first.
class TvgTreeView : public TvgScrollBox {
 public:
  explicit TvgTreeView(TComponent* owner);
  ~TvgTreeView() override;

  float GetItemHeight() const { return m_itemHeight; }
  void SetItemHeight(float value);
  float GetItemMarginStep() const { return m_itemMarginStep; }
  void SetItemMarginStep(float value);
  bool GetHideSelectionUnfocused() const { return m_hideSelectionUnfocused; }
  void SetHideSelectionUnfocused(bool value) { m_hideSelectionUnfocused = value; }
  bool GetMultiSelect() const { return m_multiSelect; }
  void SetMultiSelect(bool value) { m_multiSelect = value; }
  bool GetShowCheckboxes() const { return m_showCheckboxes; }
  void SetShowCheckboxes(bool value);
  bool GetSorted() const { return m_sorted; }
  void SetSorted(bool value);
  bool GetAutoExpand() const { return m_autoExpand; }
  void SetAutoExpand(bool value) { m_autoExpand = value; }
  bool GetSelectOnKey() const { return m_selectOnKey; }
  void SetSelectOnKey(bool value) { m_selectOnKey = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnChangeCheck() const { return m_onChangeCheck; }
  void SetOnChangeCheck(const TNotifyEvent& value) { m_onChangeCheck = value; }
  const TNotifyEvent& GetOnItemExpand() const { return m_onItemExpand; }
  void SetOnItemExpand(const TNotifyEvent& value) { m_onItemExpand = value; }
  const TOnCompareTreeViewItemEvent& GetOnCompare() const { return m_onCompare; }
  void SetOnCompare(const TOnCompareTreeViewItemEvent& value) { m_onCompare = value; }
  TvgBrush* GetSelectionBrush() const { return m_selectionBrush.get(); }

  // Top-level items, in child order.
  int GetCount() const;
  TvgTreeViewItem* GetItem(int index) { return ItemByIndex(index); }
  TvgTreeViewItem* ItemByIndex(int index);
  // The shown item in that row, or nullptr.
  TvgTreeViewItem* ItemByGlobalIndex(int index);
  int GetGlobalCount();
  // Numbers the shown rows top to bottom now.
  void UpdateGlobalIndexes();
  // Numbers the rows when items joined, left, expanded or collapsed since
  // they were last numbered, so that a row is found by its number at once.
  void NumberRows();
  // Items report that the shown rows changed.
  void RowsChanged() { m_rowsChanged = true; }
  // An item's caption changed: type-ahead reads it afresh.
  void CaptionChanged(TvgTreeViewItem& item);
  TvgTreeViewItem* GetSelected() const { return m_selected.Get(); }
  // Makes item the current one: it is expanded into view and scrolled to.
  virtual void SetSelected(TvgTreeViewItem* item);
  // Marks the shown rows between the two items selected and the others not.
  void SelectRange(TvgTreeViewItem* first, TvgTreeViewItem* last);
  void ClearSelection();
  void SelectAll();
  void Clear();
  // Frees or detaches the item; a selection inside it is cleared.
  void RemoveItem(TvgTreeViewItem* item, bool free = true);
  void CollapseAll();
  void ExpandAll();
  // The item's rectangle in the content's coordinates.
  TvgRect GetItemRect(TvgTreeViewItem* item);
  TvgObject* GetSelection();
  // The shown item under a tree-local point, or nullptr.
  TvgTreeViewItem* ItemByPoint(float x, float y);
  // Selection that leaves a collapsed item collapsed (its own collapse).
  void SelectWithoutAutoExpand(TvgTreeViewItem* item);

  UnicodeString ItemClass() const override { return u"TvgTreeViewItem"; }
  void AddObject(TvgObject* child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void EnterFocus() override;
  void KillFocus() override;
  TvgRect GetContentBounds() override;
  std::optional<float> MeasureContentHeight() override;
  void ContentPaint(TvgCanvas& canvas, const TvgRect& rect) override;
  bool StylesItemsWhenPainted() const override { return true; }
  const TItemRows* ContentRows() const override { return &m_contentRows; }

 protected:
  void ApplyStyle() override;

 private:
  void Select(TvgTreeViewItem* item, bool autoExpand);
  void ExpandToShow(TvgTreeViewItem& item, bool autoExpand);
  void ScrollIntoView(TvgTreeViewItem& item);
  void SortItems();
  void LayOutRows(TvgObject& parent, TItemRows& rows, TvgPoint& cursor, float rowWidth, bool show, int level);
  void LayOutItem(TvgTreeViewItem& item, TvgPoint at, TvgPoint& cursor, float rowWidth, int level);
  float RowHeight(const TvgTreeViewItem& item) const { return m_itemHeight != 0 ? m_itemHeight : item.GetHeight(); }
  void MeasureRows(TvgObject& parent, float& bottom);
  void ShownRows(int& first, int& last);
  bool HandleNavigationKey(uint16_t key, int row);
  void TypeAhead(char16_t keyChar, int row);
  void DoKeyDownTimer(TObject* sender);
  void SetAllSelected(bool value);
  void SetAllExpanded(bool value);
  bool HasItems() const;

  TNotifyEvent m_onChange;
  TWeakRef<TvgTreeViewItem> m_selected;
  float m_itemHeight { 0 };
  bool m_hideSelectionUnfocused { true };
  int m_globalCount { 0 };
  bool m_showCheckboxes { false };
  TNotifyEvent m_onChangeCheck;
  TNotifyEvent m_onItemExpand;
  bool m_autoExpand { false };
  TTypeAheadTimer m_typeAhead;
  TTypeAheadIndex m_typeAheadIndex;
  bool m_selectOnKey { true };
  float m_itemMarginStep { 19 };
  bool m_sorted { false };
  TOnCompareTreeViewItemEvent m_onCompare;
  std::unique_ptr<TvgBrush> m_selectionBrush;
  bool m_multiSelect { false };
  // The shown rows as last numbered, and what they were numbered from.
  std::vector<TvgTreeViewItem*> m_rows;
  bool m_rowsChanged { true };
  const TvgObject* m_numberedContent { nullptr };
  uint32_t m_numberedRevision { 0 };
  // Whether the rows are where the last layout put them; where the
  // top-level rows lie among the content's children.
  bool m_rowsLaidOut { false };
  TItemRows m_contentRows;
};

void DeclareTreeViewClass(TClassRegistry& registry);

}  // namespace scene
