#include "scene/controls/TvgTreeView.h"

#include <algorithm>

#include "platform/base/Collation.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/ItemOrder.h"
#include "scene/controls/ItemRows.h"
#include "scene/controls/TvgCustomButton.h"
#include "scene/controls/TvgPanel.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/core/TvgTimer.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

namespace {

bool IsTreeItem(TvgObject* object) { return AsTreeItem(object) != nullptr; }

template <class Visit>
void ForEachChildItem(TvgObject& parent, Visit visit) {
  for (int i = 0; i < parent.GetChildrenCount(); ++i)
    if (TvgTreeViewItem* item = AsTreeItem(parent.GetChild(i))) visit(*item);
}

// The absolute matrix object gets below top, worked out as GetAbsoluteMatrix
// works it out but from the local matrices alone: the rows between are not
// made current. A row made current repaints, and a row with a long branch
// works out its whole branch's rectangle for that.
TvgMatrix MatrixBelow(TvgVisualObject& top, TvgVisualObject& object) {
  TvgVisualObject* parent = object.GetVisualParent();
  if (&object == &top || !parent) return object.GetAbsoluteMatrix();
  return vgMatrixMultiply(vgMatrixMultiply(object.GetLocalMatrix(), parent->GetChildrenMatrix()),
                          MatrixBelow(top, *parent));
}

// Content coordinates in the coordinates of one level's parent row, as
// parent->AbsoluteToLocal(content->LocalToAbsolute(point)) gives them, with
// the two matrices taken once for the level: the rows' own bounds do not
// move their parent.
class TRowPlacement {
 public:
  TRowPlacement(TvgScrollContent& content, TvgVisualObject* parent)
      : m_converts(parent && parent != &content),
        m_toScene(m_converts ? content.GetAbsoluteMatrix() : IdentityMatrix),
        m_toParent(m_converts ? parent->GetInvertAbsoluteMatrix() : IdentityMatrix) {}

  TvgPoint InParent(TvgPoint point) const {
    if (!m_converts) return point;
    const TvgPoint absolute = vgPointFromVector(vgVectorTransform(vgVector(point, 1), m_toScene));
    return vgPointFromVector(vgVectorTransform(vgVector(absolute, 1), m_toParent));
  }

 private:
  bool m_converts;
  TvgMatrix m_toScene;
  TvgMatrix m_toParent;
};

}  // namespace

TvgTreeView::TvgTreeView(TComponent* owner)
    : TvgScrollBox(owner), m_selectionBrush(std::make_unique<TvgBrush>(vgBrushSolid, kRowSelectionColor)) {
  // A scroll moves the rows in view only.
  GetContent()->DeferChildGeometry();
  SetCanFocused(true);
  SetAutoCapture(true);
  SetWidth(100);
  SetHeight(100);
}

TvgTreeView::~TvgTreeView() = default;

// ---- properties ----

void TvgTreeView::SetItemHeight(float value) {
  if (value == m_itemHeight) return;
  m_itemHeight = value;
  Realign();
}

void TvgTreeView::SetItemMarginStep(float value) {
  if (value == m_itemMarginStep) return;
  m_itemMarginStep = value;
  Realign();
}

void TvgTreeView::SetSorted(bool value) {
  if (value == m_sorted) return;
  m_sorted = value;
  Realign();
}

void TvgTreeView::SetShowCheckboxes(bool value) {
  if (value == m_showCheckboxes) return;
  m_showCheckboxes = value;
  if (TvgScrollContent* content = GetContent())
    ForEachChildItem(*content, [](TvgTreeViewItem& item) { item.UpdateCheck(); });
}

// ---- items ----

int TvgTreeView::GetCount() const {
  int count = 0;
  if (TvgScrollContent* content = GetContent()) ForEachChildItem(*content, [&count](TvgTreeViewItem&) { ++count; });
  return count;
}

TvgTreeViewItem* TvgTreeView::ItemByIndex(int index) {
  TvgScrollContent* content = GetContent();
  if (!content || index < 0) return nullptr;
  int seen = 0;
  for (int i = 0; i < content->GetChildrenCount(); ++i) {
    TvgTreeViewItem* item = AsTreeItem(content->GetChild(i));
    if (item && seen++ == index) return item;
  }
  return nullptr;
}

TvgTreeViewItem* TvgTreeView::ItemByGlobalIndex(int index) {
  NumberRows();
  return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)] : nullptr;
}

int TvgTreeView::GetGlobalCount() {
  NumberRows();
  return m_globalCount;
}

void TvgTreeView::UpdateGlobalIndexes() {
  m_rows.clear();
  m_typeAheadIndex.Clear();
  const auto number = [this](auto& self, TvgObject& parent) -> void {
    // Room for the level at once: a folder of thousands grows the list once,
    // not by doubling.
    if (const size_t room = m_rows.size() + size_t(parent.GetChildrenCount()); room > m_rows.capacity())
      m_rows.reserve(std::max(room, 2 * m_rows.capacity()));
    ForEachChildItem(parent, [&](TvgTreeViewItem& item) {
      item.m_globalIndex = int(m_rows.size());
      m_rows.push_back(&item);
      m_typeAheadIndex.Append(item.GetText());
      if (item.GetIsExpanded()) self(self, item);
    });
  };
  TvgScrollContent* content = GetContent();
  if (content) number(number, *content);
  m_globalCount = int(m_rows.size());
  m_rowsChanged = false;
  m_rowsLaidOut = false;
  m_numberedContent = content;
  m_numberedRevision = content ? content->GetChildrenRevision() : 0;
}

// Top-level items joining or leaving show in the content's revision; the
// items report changes below them and their own expansion.
// A renamed row moves in the type-ahead index while the rows are numbered as
// they stand; otherwise the next numbering builds it afresh.
void TvgTreeView::CaptionChanged(TvgTreeViewItem& item) {
  TvgScrollContent* content = GetContent();
  if (m_rowsChanged || content != m_numberedContent ||
      (content && content->GetChildrenRevision() != m_numberedRevision))
    return;
  const int row = item.m_globalIndex;
  if (row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)] == &item)
    m_typeAheadIndex.Renamed(row, item.GetText());
}

void TvgTreeView::NumberRows() {
  TvgScrollContent* content = GetContent();
  if (m_rowsChanged || content != m_numberedContent ||
      (content && content->GetChildrenRevision() != m_numberedRevision))
    UpdateGlobalIndexes();
}

bool TvgTreeView::HasItems() const {
  TvgScrollContent* content = GetContent();
  for (int i = 0; content && i < content->GetChildrenCount(); ++i)
    if (AsTreeItem(content->GetChild(i))) return true;
  return false;
}

void TvgTreeView::AddObject(TvgObject* child) {
  TvgScrollContent* content = GetContent();
  if (!content || !(AsTreeItem(child) || dynamic_cast<TvgSelectionItem*>(child))) {
    TvgScrollBox::AddObject(child);
    return;
  }
  // The rows are numbered when next asked for: numbering at every addition
  // would make filling a tree quadratic.
  content->AddObject(child);
  RowsChanged();
  if (GetUpdateCount() == 0) Realign();
}

void TvgTreeView::Clear() {
  BeginUpdate();
  m_selected = nullptr;
  if (TvgScrollContent* content = GetContent())
    for (int i = content->GetChildrenCount() - 1; i >= 0; --i)
      if (TvgTreeViewItem* item = AsTreeItem(content->GetChild(i))) item->Free();
  SetScrollPosition({});
  UpdateGlobalIndexes();
  EndUpdate();
}

void TvgTreeView::RemoveItem(TvgTreeViewItem* item, bool free) {
  if (!item) return;
  BeginUpdate();
  // A selection anywhere in the removed branch would point out of the tree.
  if (TvgTreeViewItem* selected = m_selected.Get(); selected && selected->IsOrHasAncestor(item)) m_selected = nullptr;
  if (free) item->Free();
  else item->SetParent(nullptr);
  RowsChanged();
  EndUpdate();
}

// Children are read by index: a handler may change them.
void TvgTreeView::SetAllExpanded(bool value) {
  BeginUpdate();
  if (TvgScrollContent* content = GetContent())
    for (int i = 0; i < content->GetChildrenCount(); ++i)
      if (TvgTreeViewItem* item = AsTreeItem(content->GetChild(i))) item->SetIsExpanded(value);
  EndUpdate();
}

void TvgTreeView::CollapseAll() { SetAllExpanded(false); }

void TvgTreeView::ExpandAll() { SetAllExpanded(true); }

TvgRect TvgTreeView::GetItemRect(TvgTreeViewItem* item) {
  TvgScrollContent* content = GetContent();
  if (!item || !content) return {};
  const TvgPoint origin = content->AbsoluteToLocal(item->LocalToAbsolute({ 0, 0 }));
  return { origin.X, origin.Y, origin.X + item->GetWidth(), origin.Y + item->GetHeight() };
}

TvgObject* TvgTreeView::GetSelection() {
  TvgObject* style = GetStyleObject();
  return style ? dynamic_cast<TvgSelectionItem*>(style->FindResource(u"selection")) : nullptr;
}

TvgTreeViewItem* TvgTreeView::ItemByPoint(float x, float y) {
  TvgScrollContent* content = GetContent();
  if (!content) return nullptr;
  const TvgRect shown = GetUpdateRect();
  return TvgTreeViewItem::ItemAt(*content, m_contentRows, LocalToAbsolute({ x, y }), [&shown](TvgTreeViewItem& item) {
    return vgIntersectRect(item.GetUpdateRect(), shown);
  });
}

// ---- selection ----

void TvgTreeView::SetSelected(TvgTreeViewItem* item) { Select(item, m_autoExpand); }

void TvgTreeView::SelectWithoutAutoExpand(TvgTreeViewItem* item) { Select(item, false); }

void TvgTreeView::Select(TvgTreeViewItem* item, bool autoExpand) {
  if (item == m_selected.Get()) return;
  if (TvgTreeViewItem* old = m_selected.Get(); old && !m_multiSelect) old->SetIsSelected(false);
  m_selected = item;
  const TWeakRef<TvgTreeView> self(this);
  const TWeakRef<TvgTreeViewItem> chosen(item);
  if (item && GetContent()) {
    ExpandToShow(*item, autoExpand);
    if (self && chosen) ScrollIntoView(*item);
    if (self && chosen) item->SetIsSelected(true);
  }
  if (self) m_onChange(this);
}

void TvgTreeView::ExpandToShow(TvgTreeViewItem& item, bool autoExpand) {
  const TWeakRef<TvgTreeViewItem> chosen(&item);
  if (autoExpand && !item.GetIsExpanded()) item.SetIsExpanded(true);
  if (!chosen) return;
  for (TvgObject* above = item.GetParent(); above && above != this; above = above->GetParent()) {
    TvgTreeViewItem* ancestor = AsTreeItem(above);
    if (ancestor && !ancestor->GetIsExpanded()) {
      ancestor->SetIsExpanded(true);
      if (!chosen) return;
    }
  }
}

void TvgTreeView::ScrollIntoView(TvgTreeViewItem& item) {
  TvgVisualObject* viewport = GetContentLayout();
  TvgScrollBar* bar = GetVScrollBar();
  if (!viewport || !bar) return;
  TvgScrollContent* content = GetContent();
  if (!content) return;
  // Before the scroll, only where the row lies is needed: the rows above it
  // take in the scroll when they are next asked for, and repaint once.
  const TvgMatrix m = MatrixBelow(*content, item);
  const TvgPoint p = viewport->AbsoluteToLocal(vgPointFromVector(vgVectorTransform(vgVector({ 0, 0 }, 1), m)));
  const TvgRect padding = item.GetPaddingRect();
  const float bottom = p.Y + padding.Top + padding.Bottom + item.GetHeight();
  const TWeakRef<TvgScrollBar> barRef(bar);
  if (p.Y < 0) bar->SetValue(bar->GetValue() + p.Y);
  if (barRef && bottom > viewport->GetHeight()) bar->SetValue(bar->GetValue() + bottom - viewport->GetHeight());
}

void TvgTreeView::SelectRange(TvgTreeViewItem* first, TvgTreeViewItem* last) {
  if (!first || !last) return;
  const int lo = std::min(first->GetGlobalIndex(), last->GetGlobalIndex());
  const int hi = std::max(first->GetGlobalIndex(), last->GetGlobalIndex());
  NumberRows();
  for (int row = 0; row < int(m_rows.size()); ++row) m_rows[size_t(row)]->SetIsSelected(row >= lo && row <= hi);
}

void TvgTreeView::SetAllSelected(bool value) {
  NumberRows();
  for (TvgTreeViewItem* item : m_rows) item->SetIsSelected(value);
}

void TvgTreeView::ClearSelection() { SetAllSelected(false); }

void TvgTreeView::SelectAll() { SetAllSelected(true); }

// ---- layout ----

TvgRect TvgTreeView::GetContentBounds() {
  TvgRect bounds = GetLocalRect();
  // Numbered again only when rows joined, left, opened or closed.
  NumberRows();
  m_rowsLaidOut = false;
  TvgVisualObject* viewport = GetContentLayout();
  if (GetUpdateCount() > 0 || !viewport) return bounds;
  bounds = viewport->GetLocalRect();
  if (TvgScrollContent* content = GetContent()) {
    SortItems();
    TvgPoint cursor;
    {
      // The rows lie within the viewport: its one repaint stands for theirs.
      const TUpdateHold hold(GetScene());
      LayOutRows(*content, m_contentRows, cursor, vgRectWidth(bounds), false, 0);
    }
    content->Repaint();
    bounds.Bottom = bounds.Top + cursor.Y;
    m_rowsLaidOut = true;
  }
  if (bounds.Bottom == bounds.Top) bounds.Bottom = bounds.Top + 1;
  return bounds;
}

// The rows' heights summed one by one as the layout adds them, so that the
// sum is the laid-out one to the last bit. A sorted tree is measured unsorted rather
// than sorted twice: the order moves only a rounding of fractional heights,
// and a measurement that misses costs just the second pass. In a design-time
// scene a negative item height is stored mirrored: only a layout tells that.
std::optional<float> TvgTreeView::MeasureContentHeight() {
  TvgScrollContent* content = GetContent();
  if (!GetContentLayout() || !content || m_itemHeight < 0) return std::nullopt;
  float height = 0;
  MeasureRows(*content, height);
  // As GetContentBounds, which starts at the viewport's top, 0: never empty.
  return height == 0 ? 1 : height;
}

void TvgTreeView::MeasureRows(TvgObject& parent, float& bottom) {
  ForEachChildItem(parent, [&](TvgTreeViewItem& item) {
    const TvgRect padding = item.GetPaddingRect();
    bottom += RowHeight(item) + padding.Top + padding.Bottom;
    if (item.GetIsExpanded() && item.HasItems()) MeasureRows(item, bottom);
  });
}

// The item rows among parent's children (of that level), from the cursor
// down; rows records where they went. Children are read by index: a handler
// may change them.
void TvgTreeView::LayOutRows(TvgObject& parent, TItemRows& rows, TvgPoint& cursor, float rowWidth, bool show,
                             int level) {
  const TRowPlacement placement(*GetContent(), AsVisual(&parent));
  rows.Begin(false);
  for (int i = 0; i < parent.GetChildrenCount(); ++i) {
    TvgTreeViewItem* item = AsTreeItem(parent.GetChild(i));
    if (!item) continue;
    if (show) {
      item->SetVisible(true);
      item->SetOpacity(1);
    }
    LayOutItem(*item, placement.InParent(cursor), cursor, rowWidth, level);
    const TvgRect padding = item->GetPaddingRect();
    rows.Add(i, item->GetPositionPoint().Y, item->GetHeight() + padding.Top + padding.Bottom);
  }
  rows.End(parent);
}

// One row at the cursor (content coordinates; at is the same point in the
// row's parent's), then its shown child rows.
void TvgTreeView::LayOutItem(TvgTreeViewItem& item, TvgPoint at, TvgPoint& cursor, float rowWidth, int level) {
  const TvgRect padding = item.GetPaddingRect();
  item.SetBounds(at.X + padding.Left, at.Y + padding.Top,
                 rowWidth - padding.Left - padding.Right - float(level) * m_itemMarginStep, RowHeight(item));
  if (TvgCustomButton* button = item.GetButtonPart()) button->SetVisible(item.ShowsExpander());
  cursor.Y += item.GetHeight() + padding.Top + padding.Bottom;
  if (!item.HasItems()) return;
  if (!item.GetIsExpanded()) {
    item.HideChildRows();
    return;
  }
  cursor.X += m_itemMarginStep;
  LayOutRows(item, item.Parts().ChildRows, cursor, rowWidth, true, level + 1);
  cursor.X -= m_itemMarginStep;
}

// Only the items move, each stably among its siblings; the ordering is the
// tree's OnCompare or the captions' order.
void TvgTreeView::SortItems() {
  TvgScrollContent* content = GetContent();
  if (!m_sorted || !content) return;
  const auto less = ItemOrder(m_onCompare);
  content->SortChildrenStably(IsTreeItem, less);
  ForEachChildItem(*content, [&](TvgTreeViewItem& item) {
    item.SortChildrenStably(IsTreeItem, less);
    ForEachChildItem(item, [&](TvgTreeViewItem& child) { child.SortChildrenStably(IsTreeItem, less); });
  });
  UpdateGlobalIndexes();
}

// ---- painting and focus ----

void TvgTreeView::ContentPaint(TvgCanvas& canvas, const TvgRect& rect) {
  if (!GetContent() || !GetContentLayout()) return;
  if (m_hideSelectionUnfocused && !GetIsFocused()) return;
  canvas.GetFill()->Assign(m_selectionBrush.get());
  const float opacity = GetAbsoluteOpacity();
  if (!m_multiSelect) {
    if (TvgTreeViewItem* selected = m_selected.Get()) canvas.FillRect(GetItemRect(selected), 0, 0, AllCorners, opacity);
    return;
  }
  int first = 0, last = 0;
  ShownRows(first, last);
  for (int row = first; row < last; ++row)
    if (TvgTreeViewItem* item = m_rows[size_t(row)]; item->GetIsSelected())
      canvas.FillRect(GetItemRect(item), 0, 0, AllCorners, opacity);
}

// The rows [first, last) that can show in the repainted part of the
// viewport; every row when they moved since they were laid out.
void TvgTreeView::ShownRows(int& first, int& last) {
  NumberRows();
  first = 0;
  last = int(m_rows.size());
  TvgScrollContent* content = GetContent();
  TvgRect area;
  if (!content || !m_rowsLaidOut || !RepaintedArea(*content, area)) return;
  if (!vgIntersectRect(area, area, content->GetClipRect())) {
    last = 0;
    return;
  }
  const auto firstBelow = [&](float y) {
    return int(std::partition_point(m_rows.begin(), m_rows.end(),
                                    [&](TvgTreeViewItem* row) { return GetItemRect(row).Bottom <= y; }) -
               m_rows.begin());
  };
  first = firstBelow(area.Top);
  last = std::max(first, firstBelow(area.Bottom));
  last = std::min(last + 1, int(m_rows.size()));
}

void TvgTreeView::EnterFocus() {
  TvgScrollBox::EnterFocus();
  if (m_hideSelectionUnfocused && m_selected) Repaint();
}

void TvgTreeView::KillFocus() {
  TvgScrollBox::KillFocus();
  if (m_hideSelectionUnfocused && m_selected) Repaint();
}

void TvgTreeView::ApplyStyle() {
  const TWeakRef<TvgTreeView> self(this);
  TvgScrollBox::ApplyStyle();
  TvgObject* style = self ? GetStyleObject() : nullptr;
  TvgObject* selection = style ? style->FindResource(u"selection") : nullptr;
  if (auto* brush = dynamic_cast<TvgBrushObject*>(selection)) m_selectionBrush->Assign(brush->GetBrush());
  else if (TvgVisualObject* visual = AsVisual(selection)) visual->SetVisible(false);
}

// ---- input ----

void TvgTreeView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgTreeView> self(this);
  TvgScrollBox::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  TvgTreeViewItem* item = ItemByPoint(x, y);
  if (!item) return;
  if (!m_multiSelect) {
    SetSelected(item);
  } else if (shift.Contains(platform::ssCtrl)) {
    item->SetIsSelected(!item->GetIsSelected());
  } else {
    SelectRange(shift.Contains(platform::ssShift) ? m_selected.Get() : item, item);
    SetSelected(item);
  }
}

void TvgTreeView::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgTreeView> self(this);
  TvgScrollBox::KeyDown(key, keyChar, shift);
  if (!self || !HasItems() || !m_selected) return;
  const int row = m_selected->GetGlobalIndex();
  if (HandleNavigationKey(key, row)) {
    key = 0;
    return;
  }
  if (self && m_selectOnKey && keyChar != 0) TypeAhead(keyChar, row);
}

bool TvgTreeView::HandleNavigationKey(uint16_t key, int row) {
  namespace vk = platform::vk;
  switch (key) {
    case vk::End: SetSelected(ItemByGlobalIndex(GetGlobalCount() - 1)); return true;
    case vk::Home: SetSelected(ItemByGlobalIndex(0)); return true;
    case vk::Up:
      if (row > 0) SetSelected(ItemByGlobalIndex(row - 1));
      return true;
    case vk::Down:
      if (row < GetGlobalCount() - 1) SetSelected(ItemByGlobalIndex(row + 1));
      return true;
    case vk::Add: m_selected->SetIsExpanded(true); return true;
    case vk::Subtract: m_selected->SetIsExpanded(false); return true;
    default: return false;
  }
}

// Typing the same letter again moves to the next match; other letters
// narrow the search text.
void TvgTreeView::TypeAhead(char16_t keyChar, int row) {
  const UnicodeString typed = platform::FoldCase(std::u16string_view(&keyChar, 1));
  UnicodeString text = platform::FoldCase(GetUserText());
  int start = row;
  if (text == typed) {
    ++start;
  } else {
    text += typed;
  }
  SetUserText(text);
  NumberRows();
  const int match = m_typeAheadIndex.Find(
      text, start, int(m_rows.size()), [this](int i) -> const UnicodeString& { return m_rows[size_t(i)]->GetText(); });
  TvgTreeViewItem* found = match >= 0 ? m_rows[size_t(match)] : nullptr;
  const TWeakRef<TvgTreeView> self(this);
  if (found) SetSelected(found);
  else if (text == typed) SetUserText({});
  if (self) m_typeAhead.Restart(this, TNotifyEvent::Bind<&TvgTreeView::DoKeyDownTimer>(this));
}

void TvgTreeView::DoKeyDownTimer(TObject* sender) {
  SetUserText({});
  m_typeAhead.Stop();
}

void DeclareTreeViewClass(TClassRegistry& registry) {
  using T = TvgTreeView;
  registry.Class<T, TvgScrollBox>(u"TvgTreeView")
      .Prop(u"CanFocused", &T::GetCanFocused, &T::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &T::GetDisableFocusEffect, &T::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder)
      .Default(-1)
      .Prop(u"ItemHeight", &T::GetItemHeight, &T::SetItemHeight)
      .Default(0)
      .Prop(u"ItemMarginStep", &T::GetItemMarginStep, &T::SetItemMarginStep)
      .Default(19)
      .Prop(u"HideSelectionUnfocused", &T::GetHideSelectionUnfocused, &T::SetHideSelectionUnfocused)
      .Default(true)
      .Prop(u"MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect)
      .Default(false)
      .Prop(u"ShowCheckboxes", &T::GetShowCheckboxes, &T::SetShowCheckboxes)
      .Default(false)
      .Prop(u"Sorted", &T::GetSorted, &T::SetSorted)
      .Default(false)
      .Prop(u"AutoExpand", &T::GetAutoExpand, &T::SetAutoExpand)
      .Default(false)
      .Prop(u"SelectOnKey", &T::GetSelectOnKey, &T::SetSelectOnKey)
      .Default(true)
      .Prop(u"OnChange", &T::GetOnChange, &T::SetOnChange)
      .Prop(u"OnChangeCheck", &T::GetOnChangeCheck, &T::SetOnChangeCheck)
      .Prop(u"OnItemExpand", &T::GetOnItemExpand, &T::SetOnItemExpand)
      .Prop(u"OnCompare", &T::GetOnCompare, &T::SetOnCompare);
}

}  // namespace scene
