#pragma once

#include <functional>

#include "scene/controls/ItemRows.h"
#include "scene/controls/TvgTextControl.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgCheckBox;
class TvgCustomButton;
class TvgTreeView;

// One row of a tree view. Its child items are its TvgTreeViewItem children;
// they are laid out below it, outside its own rectangle. Its style gives it
// an expander ("button"), a check box ("check") and the caption ("text").
class TvgTreeViewItem : public TvgTextControl {
 public:
  explicit TvgTreeViewItem(TComponent* owner);
  // A row captioned text from the start: the caption is not copied.
  TvgTreeViewItem(TComponent* owner, UnicodeString text);
  ~TvgTreeViewItem() override;

  bool GetIsChecked() const { return m_isChecked; }
  // Checks the item; once its check box shows, a change of the box focuses
  // the tree, selects the item and raises the tree's OnChangeCheck.
  void SetIsChecked(bool value);
  bool GetIsExpanded() const { return m_isExpanded; }
  void SetIsExpanded(bool value);
  bool GetIsSelected() const { return m_isSelected; }
  // Only the flag: the tree's Selected stays.
  void SetIsSelected(bool value);

  // Shows the expander while the item has no child items yet, for a caller
  // that fills them when the item first opens (OnItemExpand). Not streamed.
  bool GetShowExpander() const { return m_showExpander; }
  void SetShowExpander(bool value);
  // Whether the expander shows: child items, or ShowExpander.
  bool ShowsExpander() const;

  // Child items, other children skipped.
  int GetCount() const;
  // Whether there is a child item: GetCount() > 0 without counting them all.
  bool HasItems() const;
  TvgTreeViewItem* GetItem(int index) { return ItemByIndex(index); }
  TvgTreeViewItem* ItemByIndex(int index);
  // Ancestors up to the tree's content: 0 for a top-level item.
  int Level() const;
  TvgTreeView* TreeView() const;
  // The shown item under an item-local point among the descendants, or nullptr.
  TvgTreeViewItem* ItemByPoint(float x, float y);
  // Shows or hides the check boxes of the item and its descendants as the tree says.
  void UpdateCheck();
  // The item's row among the shown items (a hidden item keeps its last one).
  int GetGlobalIndex() const;
  TvgCustomButton* GetButtonPart() const { return m_parts ? m_parts->Button.Get() : nullptr; }
  TvgCheckBox* GetCheckPart() const { return m_parts ? m_parts->Check.Get() : nullptr; }

  void SetText(const UnicodeString& text) override;

  UnicodeString ItemClass() const override;
  void DesignClick() override;
  bool PointInObject(float x, float y) override;
  TvgVisualObject* FindTarget(TvgPoint point, const TvgDragObject& data) override;
  void Realign() override;
  void DeleteChildren() override;
  // The style's parts and the item's own style; child items take theirs
  // when they are painted.
  void ApplyResource() override;
  // Only the child rows in the repainted area, once the tree laid them out.
  void PaintChildren() override;
  // Hides the rows below this item, all levels down (a collapsed branch).
  void HideChildRows();

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;
  TvgVisualObject* ChildObjectByPoint(float x, float y) override;
  void ChildAdded(TvgObject* child) override;
  void ChildRemoved(TvgObject* child) override;
  void ChildMoved(int from, int to) override;

 private:
  void BindButton();
  void BindCheck();
  void ShowButton();
  void StartExpanderTrigger();
  void DoButtonClick(TObject* sender);
  void DoCheckClick(TObject* sender);
  void DoCheckChange(TObject* sender);
  void TellTreeRowsChanged() const;
  // The first of parent's items in child order that asked accepts and that
  // holds the absolute point, else the first shown item below one of them
  // that does; nullptr when none.
  static TvgTreeViewItem* ItemAt(TvgVisualObject& parent, const TItemRows& rows, TvgPoint absolute,
                                 const std::function<bool(TvgTreeViewItem&)>& asked);

  friend class TvgTreeView;  // numbers the rows
  // The parts of the style, and where the tree laid the child rows out: made
  // when there are some, as most of a tree's rows have neither.
  struct TParts {
    TWeakRef<TvgCustomButton> Button;
    TWeakRef<TvgCheckBox> Check;
    TItemRows ChildRows;
  };
  TParts& Parts();
  const TItemRows& ChildRows() const;
  std::unique_ptr<TParts> m_parts;
  int m_globalIndex { 0 };
  bool m_isExpanded { false };
  bool m_isChecked { false };
  bool m_isSelected { false };
  bool m_showExpander { false };
};

// Whether an object is a tree item. Rows are nearly always of this very
// class, and a tree of thousands of rows asks this per row.
inline TvgTreeViewItem* AsTreeItem(TvgObject* object) {
  if (IsExactly<TvgTreeViewItem>(object)) return static_cast<TvgTreeViewItem*>(object);
  return dynamic_cast<TvgTreeViewItem*>(object);
}

void DeclareTreeViewItemClass(TClassRegistry& registry);

}  // namespace scene
