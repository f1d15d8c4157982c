#include "scene/controls/TvgTreeViewItem.h"

#include "scene/controls/RowCheck.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgCustomButton.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/styles/TvgContent.h"

namespace scene {

TvgTreeViewItem::TvgTreeViewItem(TComponent* owner) : TvgTreeViewItem(owner, UnicodeString()) {}

TvgTreeViewItem::TvgTreeViewItem(TComponent* owner, UnicodeString text) : TvgTextControl(owner, std::move(text)) {
  // A row that moves moves its child rows only as far as they are shown.
  DeferChildGeometry();
  SetAutoTranslate(true);
  SetTextAlign(vgTextAlignNear);
  SetHeight(19);
  SetHitTest(false);
  SetCanFocused(false);
}

// A parent that is not told which child leaves (it is past its own
// destructor then) must not leave the tree with a freed row.
TvgTreeViewItem::~TvgTreeViewItem() { TellTreeRowsChanged(); }

UnicodeString TvgTreeViewItem::ItemClass() const {
  const TClassInfo* info = ClassInfo();
  return info ? UnicodeString(info->Name()) : UnicodeString(u"TvgTreeViewItem");
}

// ---- state ----

void TvgTreeViewItem::SetIsChecked(bool value) { SetRowChecked(m_isChecked, value, GetCheckPart()); }

void TvgTreeViewItem::SetIsExpanded(bool value) {
  if (value == m_isExpanded) return;
  m_isExpanded = value;
  const TWeakRef<TvgTreeViewItem> self(this);
  ShowButton();
  if (!self) return;
  TvgTreeView* tree = TreeView();
  if (!tree) return;
  tree->RowsChanged();
  const TWeakRef<TvgTreeView> treeRef(tree);
  if (!value) tree->SelectWithoutAutoExpand(this);
  if (treeRef) tree->Realign();
  if (treeRef && self) tree->GetOnItemExpand()(this);
}

void TvgTreeViewItem::SetIsSelected(bool value) {
  if (value == m_isSelected) return;
  m_isSelected = value;
  Repaint();
}

void TvgTreeViewItem::SetShowExpander(bool value) {
  if (value == m_showExpander) return;
  m_showExpander = value;
  ShowButton();
}

bool TvgTreeViewItem::ShowsExpander() const { return m_showExpander || HasItems(); }

bool TvgTreeViewItem::HasItems() const {
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (AsTreeItem(GetChild(i))) return true;
  return false;
}

void TvgTreeViewItem::ShowButton() {
  TvgCustomButton* button = GetButtonPart();
  if (!button || IsLoading()) return;
  button->SetVisible(ShowsExpander());
  if (button->GetVisible()) StartExpanderTrigger();
}

void TvgTreeViewItem::StartExpanderTrigger() {
  if (TvgCustomButton* button = GetButtonPart()) button->StartTriggerAnimation(this, u"IsExpanded");
}

// ---- tree ----

int TvgTreeViewItem::GetGlobalIndex() const {
  if (TvgTreeView* tree = TreeView()) tree->NumberRows();
  return m_globalIndex;
}

void TvgTreeViewItem::TellTreeRowsChanged() const {
  if (TvgTreeView* tree = TreeView()) tree->RowsChanged();
}

// A style put in front of the child rows leaves them where the tree laid
// them out: the rows painted stay the ones in view.
void TvgTreeViewItem::ChildAdded(TvgObject* child) {
  TvgTextControl::ChildAdded(child);
  TvgTreeViewItem* item = AsTreeItem(child);
  if (!item) {
    if (m_parts) m_parts->ChildRows.OtherChildAdded(*this, child->GetIndex());
    return;
  }
  // A row added below a collapsed item is not shown: until the next layout
  // it would lie over this item's caption.
  if (!m_isExpanded && !IsLoading()) {
    item->SetVisible(false);
    item->SetOpacity(0);
    item->HideChildRows();
  }
  TellTreeRowsChanged();
}

void TvgTreeViewItem::HideChildRows() {
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgTreeViewItem* item = AsTreeItem(GetChild(i));
    if (!item) continue;
    item->SetVisible(false);
    item->SetOpacity(0);
    item->HideChildRows();
  }
}

void TvgTreeViewItem::ChildMoved(int from, int to) {
  TvgTextControl::ChildMoved(from, to);
  if (m_parts) m_parts->ChildRows.ChildMoved(*this, from, to);
}

void TvgTreeViewItem::ChildRemoved(TvgObject* child) {
  TvgTextControl::ChildRemoved(child);
  if (AsTreeItem(child)) TellTreeRowsChanged();
}

void TvgTreeViewItem::DeleteChildren() {
  TellTreeRowsChanged();
  TvgTextControl::DeleteChildren();
}

int TvgTreeViewItem::GetCount() const {
  int count = 0;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (AsTreeItem(GetChild(i))) ++count;
  return count;
}

TvgTreeViewItem* TvgTreeViewItem::ItemByIndex(int index) {
  int seen = 0;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgTreeViewItem* item = AsTreeItem(GetChild(i));
    if (!item) continue;
    if (seen++ == index) return item;
  }
  return nullptr;
}

int TvgTreeViewItem::Level() const {
  int level = 0;
  for (TvgObject* above = GetParent(); above; above = above->GetParent()) {
    if (dynamic_cast<TvgTreeView*>(above) || dynamic_cast<TvgContent*>(above)) break;
    ++level;
  }
  return level;
}

// The way up from a row in a tree leads through rows and the tree's
// content, told apart by their exact classes: a cast that fails walks every
// class of the object, and adding thousands of rows asks this for each.
// A style applied sets the same text again: no caption changes then.
void TvgTreeViewItem::SetText(const UnicodeString& text) {
  const bool changed = text != GetText();
  TvgTextControl::SetText(text);
  if (TvgTreeView* tree = changed ? TreeView() : nullptr) tree->CaptionChanged(*this);
}

TvgTreeView* TvgTreeViewItem::TreeView() const {
  TvgObject* above = GetParent();
  while (IsExactly<TvgTreeViewItem>(above) || IsExactly<TvgScrollContent>(above)) above = above->GetParent();
  for (; above; above = above->GetParent()) {
    if (IsExactly<TvgTreeView>(above)) return static_cast<TvgTreeView*>(above);
    if (auto* tree = dynamic_cast<TvgTreeView*>(above)) return tree;
  }
  return nullptr;
}

TvgTreeViewItem* TvgTreeViewItem::ItemByPoint(float x, float y) {
  return ItemAt(*this, ChildRows(), LocalToAbsolute({ x, y }), [](TvgTreeViewItem&) { return true; });
}

// While the tree's layout of a level is known only the rows near the point
// are asked: a press on a long tree costs what its shown rows cost.
TvgTreeViewItem* TvgTreeViewItem::ItemAt(TvgVisualObject& parent, const TItemRows& rows, TvgPoint absolute,
                                         const std::function<bool(TvgTreeViewItem&)>& asked) {
  TvgTreeViewItem* found = nullptr;
  const auto holds = [&](int index) {
    TvgTreeViewItem* item = AsTreeItem(parent.GetChild(index));
    if (!item || !item->GetVisible() || !asked(*item)) return false;
    if (item->PointInObject(absolute.X, absolute.Y)) found = item;
    else if (item->GetIsExpanded() && item->HasItems())
      found = ItemAt(*item, item->ChildRows(), absolute, [](TvgTreeViewItem&) { return true; });
    return found != nullptr;
  };
  rows.AskByPoint(parent, absolute, holds);
  return found;
}

bool TvgTreeViewItem::PointInObject(float x, float y) {
  const TvgPoint local = AbsoluteToLocal({ x, y });
  return local.X >= -kRowEdgeTolerance && local.X < GetWidth() && local.Y >= -kRowEdgeTolerance &&
         local.Y < GetHeight();
}

void TvgTreeViewItem::UpdateCheck() {
  TvgTreeView* tree = TreeView();
  if (TvgCheckBox* check = GetCheckPart(); check && tree) check->SetVisible(tree->GetShowCheckboxes());
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgTreeViewItem* item = AsTreeItem(GetChild(i))) item->UpdateCheck();
}

// The item is a drop target wherever its row is, though the mouse never hits it.
TvgVisualObject* TvgTreeViewItem::FindTarget(TvgPoint point, const TvgDragObject& data) {
  IvgScene* scene = GetScene();
  const bool design = scene && scene->GetDesignTime();
  if (!GetVisible() || (!design && !GetAbsoluteEnabled())) return nullptr;
  const TWeakRef<TvgTreeViewItem> self(this);
  if (!design && (!GetClipChildren() || PointInObject(point.X, point.Y))) {
    for (int i = GetChildrenCount() - 1; i >= 0; --i) {
      TvgVisualObject* child = AsVisual(GetChild(i));
      if (!child) continue;
      if (TvgVisualObject* found = child->FindTarget(point, data)) return found;
      if (!self) return nullptr;
    }
  }
  bool accept = false;
  DragOver(data, point, accept);
  return self && PointInObject(point.X, point.Y) && accept ? this : nullptr;
}

void TvgTreeViewItem::Realign() {
  if (TvgTreeView* tree = TreeView(); tree && tree->GetUpdateCount() > 0) return;
  TvgTextControl::Realign();
}

void TvgTreeViewItem::PaintChildren() {
  TvgRect area;
  if (RepaintedArea(*this, area) &&
      ChildRows().Paint(*this, area, [this](int index, bool row) { PaintChildAt(index, row); }))
    return;
  TvgTextControl::PaintChildren();
}

// Only the child rows near the point are asked, once the tree laid them out.
TvgVisualObject* TvgTreeViewItem::ChildObjectByPoint(float x, float y) {
  const std::optional<TvgVisualObject*> found = ChildRows().ObjectByPoint(
      *this, AbsoluteToLocal({ x, y }), [&](int index) { return ChildObjectAt(index, x, y); });
  return found ? *found : TvgTextControl::ChildObjectByPoint(x, y);
}

void TvgTreeViewItem::DesignClick() {
  TvgTextControl::DesignClick();
  SetIsExpanded(!m_isExpanded);
}

// ---- style ----

void TvgTreeViewItem::ApplyResource() {
  const TWeakRef<TvgTreeViewItem> self(this);
  if (TvgVisualObject* style = AsVisual(GetStyleObject())) style->ApplyResource();
  if (self) ApplyOwnResource();
}

void TvgTreeViewItem::ApplyStyle() {
  const TWeakRef<TvgTreeViewItem> self(this);
  TvgTextControl::ApplyStyle();
  if (!self) return;
  BindButton();
  if (self) BindCheck();
}

void TvgTreeViewItem::FreeStyle() {
  TvgTextControl::FreeStyle();
  if (!m_parts) return;
  m_parts->Button = nullptr;
  m_parts->Check = nullptr;
}

TvgTreeViewItem::TParts& TvgTreeViewItem::Parts() {
  if (!m_parts) m_parts = std::make_unique<TParts>();
  return *m_parts;
}

const TItemRows& TvgTreeViewItem::ChildRows() const {
  static const TItemRows kNotLaidOut;
  return m_parts ? m_parts->ChildRows : kNotLaidOut;
}

// Parts are looked up in the item's own style only: its child items have the same names.
void TvgTreeViewItem::BindButton() {
  TvgObject* style = GetStyleObject();
  auto* button = style ? dynamic_cast<TvgCustomButton*>(style->FindResource(u"button")) : nullptr;
  if (m_parts || button) Parts().Button = button;
  if (!button) return;
  button->SetOnClick(TNotifyEvent::Bind<&TvgTreeViewItem::DoButtonClick>(this));
  button->SetVisible(ShowsExpander());
  if (!button->GetVisible()) return;
  button->ApplyResource();
  // A style just applied shows the item as it rests: the arrow of an expanded
  // row is drawn turned at once, not turning from the collapsed one.
  StartExpanderTrigger();
  button->StopTriggerAnimation(this);
}

// The box shows the item's state at once, even for an item checked before it
// was styled; taking that state is no change to report.
void TvgTreeViewItem::BindCheck() {
  TvgObject* style = GetStyleObject();
  auto* check = style ? dynamic_cast<TvgCheckBox*>(style->FindResource(u"check")) : nullptr;
  if (m_parts || check) Parts().Check = check;
  if (!check) return;
  check->SetOnClick(TNotifyEvent::Bind<&TvgTreeViewItem::DoCheckClick>(this));
  check->SetOnChange({});
  check->SetIsChecked(m_isChecked);
  check->SetOnChange(TNotifyEvent::Bind<&TvgTreeViewItem::DoCheckChange>(this));
  if (TvgTreeView* tree = TreeView()) check->SetVisible(tree->GetShowCheckboxes());
}

void TvgTreeViewItem::DoButtonClick(TObject* sender) { SetIsExpanded(!m_isExpanded); }

void TvgTreeViewItem::DoCheckClick(TObject* sender) { ClickRowCheck(*this, TreeView()); }

void TvgTreeViewItem::DoCheckChange(TObject* sender) {
  ChangeRowCheck(*this, GetCheckPart(), m_isChecked, TreeView(), [this](TvgTreeView& tree) { tree.SetSelected(this); });
}

void DeclareTreeViewItemClass(TClassRegistry& registry) {
  using I = TvgTreeViewItem;
  registry.Class<I, TvgTextControl>(u"TvgTreeViewItem")
      .Prop(u"IsChecked", &I::GetIsChecked, &I::SetIsChecked)
      .Default(false)
      .Prop(u"IsExpanded", &I::GetIsExpanded, &I::SetIsExpanded)
      .Default(false)
      .Prop(u"IsSelected", &I::GetIsSelected, &I::SetIsSelected)
      .Default(false)
      .Prop(u"TextAlign", &I::GetTextAlign, &I::SetTextAlign)
      .Default(vgTextAlignNear)
      .Prop(u"AutoTranslate", &I::GetAutoTranslate, &I::SetAutoTranslate)
      .Default(true);
}

}  // namespace scene
