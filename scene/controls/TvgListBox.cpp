#include "scene/controls/TvgListBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/Collation.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/ItemOrder.h"
#include "scene/controls/ItemRows.h"
#include "scene/controls/RowCheck.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgPanel.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/core/FlagGuard.h"
#include "scene/core/TvgTimer.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

namespace {

constexpr TvgColor kAlternatingColor = 0x20000000;

bool IsListItem(TvgObject* object) { return AsListItem(object) != nullptr; }

template <class Visit>
void ForEachItem(TvgObject& parent, Visit visit) {
  for (int i = 0; i < parent.GetChildrenCount(); ++i)
    if (TvgListBoxItem* item = AsListItem(parent.GetChild(i))) visit(*item);
}

// The list's items at child indexes asked in rising order, each perhaps
// twice: the numbered items, while they are the children as they stand,
// are matched in turn instead of testing each child's class.
class TItemCursor {
 public:
  TItemCursor(TvgObject& content, const std::vector<TvgListBoxItem*>* numbered)
      : m_content(content), m_numbered(numbered), m_revision(content.GetChildrenRevision()) {}
  TvgListBoxItem* At(int index) {
    TvgObject* child = m_content.GetChild(index);
    if (!m_numbered || m_content.GetChildrenRevision() != m_revision) return AsListItem(child);
    if (m_next > 0 && (*m_numbered)[m_next - 1] == child) return (*m_numbered)[m_next - 1];
    if (m_next < m_numbered->size() && (*m_numbered)[m_next] == child) return (*m_numbered)[m_next++];
    return AsListItem(child);
  }

 private:
  TvgObject& m_content;
  const std::vector<TvgListBoxItem*>* m_numbered;
  uint32_t m_revision;
  size_t m_next { 0 };
};

// The room a row of cells [from, to) takes: its highest item with its
// padding, an item's height taken as height when that is not 0.
float RowExtent(TItemCursor& items, int from, int to, float height) {
  float extent = 0;
  for (int i = from; i < to; ++i)
    if (TvgListBoxItem* item = items.At(i)) {
      const TvgRect padding = item->GetPaddingRect();
      extent = std::max(extent, (height != 0 ? height : item->GetHeight()) + padding.Top + padding.Bottom);
    }
  return extent;
}

// Only a cell that changed is moved: a list laid out again as it stands
// (restyled, reopened) touches none of its items' geometry.
void PlaceCell(TvgListBoxItem& item, float x, float y, float width, float height) {
  const TvgPoint at = item.GetPositionPoint();
  if (at.X == x && at.Y == y && item.GetWidth() == width && item.GetHeight() == height) return;
  item.SetBounds(x, y, width, height);
}

}  // namespace

// ---- TvgListBoxItem ----

TvgListBoxItem::TvgListBoxItem(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetTextAlign(vgTextAlignNear);
  SetHeight(19);
  SetWidth(19);
  SetHitTest(false);
}

TvgListBoxItem::~TvgListBoxItem() {
  TvgListBox* list = ListBox();
  if (list && !list->IsDestroying()) Remove();
}

TvgListBox* TvgListBoxItem::ListBox() const {
  for (TvgObject* above = GetParent(); above; above = above->GetParent())
    if (auto* list = dynamic_cast<TvgListBox*>(above)) return list;
  return nullptr;
}

// A style applied sets the same text again: no caption changes then.
void TvgListBoxItem::SetText(const UnicodeString& text) {
  const bool changed = text != GetText();
  TvgTextControl::SetText(text);
  if (TvgListBox* list = changed ? ListBox() : nullptr) list->CaptionChanged(*this);
}

void TvgListBoxItem::SetIndex(int value) {
  if (value == m_listIndex) return;
  const int from = m_listIndex;
  m_listIndex = value;
  if (TvgListBox* list = ListBox()) list->ItemRenumbered(*this, from);
}

int TvgListBoxItem::GetListIndex() const {
  if (TvgListBox* list = ListBox()) list->NumberItems();
  return m_listIndex;
}

TvgComboBox* TvgListBoxItem::ComboBox() const {
  for (TvgObject* above = GetParent(); above; above = above->GetParent())
    if (auto* combo = dynamic_cast<TvgComboBox*>(above)) return combo;
  return nullptr;
}

TComponent* TvgListBoxItem::GetParentComponent() const {
  if (TvgComboBox* combo = ComboBox()) return combo;
  if (TvgListBox* list = ListBox()) return list;
  return TvgTextControl::GetParentComponent();
}

void TvgListBoxItem::EnterFocusChildren(TvgVisualObject* child) {
  TvgTextControl::EnterFocusChildren(child);
  if (child && child == static_cast<TvgVisualObject*>(GetCheckPart())) return;
  if (TvgListBox* list = ListBox()) list->SetItemIndex(m_listIndex);
}

void TvgListBoxItem::DesignSelect() {
  TvgTextControl::DesignSelect();
  if (TvgComboBox* combo = ComboBox()) {
    combo->DesignClick();
  } else if (TvgListBox* list = ListBox()) {
    list->SetItemIndex(m_listIndex);
  }
}

void TvgListBoxItem::DesignInsert() {
  TvgTextControl::DesignInsert();
  if (TvgComboBox* combo = ComboBox()) combo->DesignClick();
}

void TvgListBoxItem::Remove() {
  TvgListBox* list = ListBox();
  if (!list) return;
  if (TvgObject* parent = GetParent()) parent->RemoveObject(this);
  list->ItemRemoved(this);
}

void TvgListBoxItem::SetIsChecked(bool value) { SetRowChecked(m_isChecked, value, GetCheckPart()); }

void TvgListBoxItem::SetIsSelected(bool value) {
  if (value == m_isSelected) return;
  m_isSelected = value;
  if (TvgListBox* list = ListBox()) list->ItemSelectionChanged(*this);
  Repaint();
}

void TvgListBoxItem::UpdateCheck() {
  TvgListBox* list = ListBox();
  if (TvgCheckBox* check = GetCheckPart(); check && list) check->SetVisible(list->GetShowCheckboxes());
  ForEachItem(*this, [](TvgListBoxItem& item) { item.UpdateCheck(); });
}

bool TvgListBoxItem::PointInObject(float x, float y) {
  const TvgPoint local = AbsoluteToLocal({ x, y });
  return local.X >= -kRowEdgeTolerance && local.X < GetWidth() && local.Y >= -kRowEdgeTolerance &&
         local.Y < GetHeight();
}

// The box shows the item's state at once; taking that state is no change to report.
void TvgListBoxItem::ApplyStyle() {
  const TWeakRef<TvgListBoxItem> self(this);
  TvgTextControl::ApplyStyle();
  if (!self) return;
  TvgObject* style = GetStyleObject();
  auto* check = style ? dynamic_cast<TvgCheckBox*>(style->FindResource(u"check")) : nullptr;
  if (!check) {
    m_checkPart.reset();
    return;
  }
  m_checkPart = std::make_unique<TWeakRef<TvgCheckBox>>(check);
  check->SetOnChange({});
  check->SetIsChecked(m_isChecked);
  check->SetOnClick(TNotifyEvent::Bind<&TvgListBoxItem::DoCheckClick>(this));
  check->SetOnChange(TNotifyEvent::Bind<&TvgListBoxItem::DoCheckChange>(this));
  TvgListBox* list = ListBox();
  check->SetVisible(list && list->GetShowCheckboxes());
}

void TvgListBoxItem::FreeStyle() {
  TvgTextControl::FreeStyle();
  m_checkPart.reset();
}

void TvgListBoxItem::DoCheckClick(TObject* sender) { ClickRowCheck(*this, ListBox()); }

// The list makes the row current only when someone listens for the change.
void TvgListBoxItem::DoCheckChange(TObject* sender) {
  ChangeRowCheck(*this, GetCheckPart(), m_isChecked, ListBox(), [this](TvgListBox& list) {
    if (list.GetOnChangeCheck()) list.SetItemIndex(m_listIndex);
  });
}

// ---- TvgListBox: properties ----

TvgListBox::TvgListBox(TComponent* owner)
    : TvgScrollBox(owner),
      m_selectionBrush(std::make_unique<TvgBrush>(vgBrushSolid, kRowSelectionColor)),
      m_alternatingBrush(std::make_unique<TvgBrush>(vgBrushSolid, kAlternatingColor)) {
  // A scroll moves the rows in view only.
  GetContent()->DeferChildGeometry();
  m_rows.SetPlacer([this](int first, int last) { PlaceRows(first, last); });
  SetCanFocused(true);
  SetAutoCapture(true);
  SetWidth(100);
  SetHeight(100);
}

TvgListBox::~TvgListBox() = default;

UnicodeString TvgListBox::ItemClass() const {
  return m_listType == vgListProperty ? u"TvgPropertyItem" : u"TvgListBoxItem";
}

void TvgListBox::SetAlternatingRowBackground(bool value) {
  if (value == m_alternatingRowBackground) return;
  m_alternatingRowBackground = value;
  Repaint();
}

void TvgListBox::SetColumns(int value) {
  value = std::max(1, value);
  if (value == m_columns) return;
  m_columns = value;
  Realign();
}

void TvgListBox::SetItemWidth(float value) {
  if (value == m_itemWidth) return;
  m_itemWidth = value;
  Realign();
}

void TvgListBox::SetItemHeight(float value) {
  if (value == m_itemHeight) return;
  m_itemHeight = value;
  Realign();
}

void TvgListBox::SetListStyle(TvgListStyle value) {
  if (value == m_listStyle) return;
  m_listStyle = value;
  Realign();
}

void TvgListBox::SetSorted(bool value) {
  if (value == m_sorted) return;
  m_sorted = value;
  Realign();
}

void TvgListBox::SetShowCheckboxes(bool value) {
  if (value == m_showCheckboxes) return;
  m_showCheckboxes = value;
  if (TvgScrollContent* content = GetContent()) ForEachItem(*content, [](TvgListBoxItem& item) { item.UpdateCheck(); });
}

// ---- items ----

int TvgListBox::GetCount() {
  NumberItems();
  return GetContent() ? int(m_numbered.size()) : 0;
}

// A layout numbers the items too, but only once the style is applied: a list
// filled before it is shown must have its numbers at once. OnCompare may ask
// for numbers while the list sorts; it gets those of the last numbering.
void TvgListBox::NumberItems() {
  TvgScrollContent* content = GetContent();
  if (!content || m_numbering) return;
  if (content == m_numberedContent && content->GetChildrenRevision() == m_numberedRevision) return;
  const FlagGuard numbering(m_numbering);
  // Sorting moves the items but takes none away nor adds one.
  const bool selectionInStep = SelectionInStep();
  SortItems();
  if (selectionInStep) m_selectionRevision = content->GetChildrenRevision();
  m_typeAheadIndex.Clear();
  m_numbered.clear();
  ForEachItem(*content, [this](TvgListBoxItem& item) {
    item.m_listIndex = int(m_numbered.size());
    m_numbered.push_back(&item);
    m_typeAheadIndex.Append(item.GetText());
  });
  m_renumberedByHand = 0;
  m_numberedContent = content;
  m_numberedRevision = content->GetChildrenRevision();
}

// While the items are numbered as they stand, only the renamed row moves in
// the type-ahead index; otherwise the next numbering builds it afresh.
void TvgListBox::CaptionChanged(TvgListBoxItem& item) {
  TvgScrollContent* content = GetContent();
  if (!content || content != m_numberedContent || content->GetChildrenRevision() != m_numberedRevision) return;
  const int row = item.m_listIndex;
  if (m_renumberedByHand != 0) m_typeAheadIndex.Forget();
  else if (row >= 0 && row < int(m_numbered.size()) && m_numbered[size_t(row)] == &item)
    m_typeAheadIndex.Renamed(row, item.GetText());
}

// Numbers set by hand while the items are numbered as they stand are
// counted in and out; numbers set while they are not are all replaced by
// the next numbering, which comes before any item is looked up.
void TvgListBox::ItemRenumbered(const TvgListBoxItem& item, int from) {
  m_typeAheadIndex.Forget();
  TvgScrollContent* content = GetContent();
  if (!content || content != m_numberedContent || content->GetChildrenRevision() != m_numberedRevision) return;
  const auto inPlace = [this, &item](int number) {
    return number >= 0 && number < int(m_numbered.size()) && m_numbered[size_t(number)] == &item;
  };
  if (inPlace(from)) ++m_renumberedByHand;
  if (inPlace(item.m_listIndex)) --m_renumberedByHand;
}

// The item at a number is found at once, unless an item keeps a number set
// by hand that is not its place, or OnCompare asks while they are sorted.
TvgListBoxItem* TvgListBox::ItemByIndex(int index) {
  TvgScrollContent* content = GetContent();
  if (!content || index < 0) return nullptr;
  NumberItems();
  if (m_renumberedByHand == 0 && !m_numbering)
    return index < int(m_numbered.size()) ? m_numbered[size_t(index)] : nullptr;
  for (int i = 0; i < content->GetChildrenCount(); ++i)
    if (TvgListBoxItem* item = AsListItem(content->GetChild(i)); item && item->m_listIndex == index) return item;
  return nullptr;
}

TvgListBoxItem* TvgListBox::ItemByPoint(float x, float y) {
  TvgScrollContent* content = GetContent();
  if (!content) return nullptr;
  const TvgPoint absolute = LocalToAbsolute({ x, y });
  TvgListBoxItem* found = nullptr;
  const auto holds = [&](int index) {
    TvgListBoxItem* item = AsListItem(content->GetChild(index));
    if (item && item->PointInObject(absolute.X, absolute.Y)) found = item;
    return found != nullptr;
  };
  // Only the rows near the point, while the layout's are known: a press or
  // a drag over a long list costs what its shown rows cost.
  m_rows.AskByPoint(*content, absolute, holds);
  return found;
}

Variant TvgListBox::GetData() {
  TvgListBoxItem* selected = GetSelected();
  return Variant(selected ? selected->GetText() : UnicodeString());
}

void TvgListBox::SetData(const Variant& value) {
  if (TvgListBoxItem* selected = GetSelected()) selected->SetText(value.AsString());
}

void TvgListBox::AddObject(TvgObject* child) {
  TvgScrollContent* content = GetContent();
  if (!content || !(AsListItem(child) || dynamic_cast<TvgSelectionItem*>(child))) {
    TvgScrollBox::AddObject(child);
    return;
  }
  const bool inStep = SelectionInStep();
  // A list filled from empty is numbered as it grows, and a drop-down's list
  // keeps its row tops as it grows, so that no later step (the first layout,
  // a drop-down) reads every item at once.
  if (content->GetChildrenCount() == 0) {
    NumberItems();
    if (KeepsRowTops()) m_rows.Keep(*content, { 0 }, 0, true);
  }
  const bool numbered = NumberedInStep();
  content->AddObject(child);
  if (inStep && content->GetChildrenRevision() == m_selectionRevision + 1) {
    m_selectionRevision = content->GetChildrenRevision();
    if (TvgListBoxItem* item = AsListItem(child); item && item->GetIsSelected()) m_selectedItems.insert(item);
  }
  if (numbered) NumberAppended(*content, *child);
  KeepAddedRowTop(*content, *child);
  if (GetUpdateCount() == 0) Realign();
}

// Whether the items are numbered as the content's children stand now, in
// child order as added (a sorted list numbers afresh).
bool TvgListBox::NumberedInStep() const {
  const TvgScrollContent* content = GetContent();
  return content && !m_sorted && !m_numbering && content == m_numberedContent &&
         content->GetChildrenRevision() == m_numberedRevision;
}

// A child that joined as the last one just now takes the next number.
void TvgListBox::NumberAppended(TvgScrollContent& content, TvgObject& child) {
  const int count = content.GetChildrenCount();
  if (content.GetChildrenRevision() != m_numberedRevision + 1 || count == 0 || content.GetChild(count - 1) != &child)
    return;
  if (TvgListBoxItem* item = AsListItem(&child)) {
    item->m_listIndex = int(m_numbered.size());
    m_numbered.push_back(item);
    m_typeAheadIndex.Append(item->GetText());
  }
  m_numberedRevision = content.GetChildrenRevision();
}

// Each leaving item pulls the index back into range; it is selected and
// scrolled to once, after the last has gone, not once an item.
void TvgListBox::Clear() {
  BeginUpdate();
  m_anchorItem = nullptr;
  {
    const FlagGuard clearing(m_clearing);
    if (TvgScrollContent* content = GetContent())
      for (int i = content->GetChildrenCount() - 1; i >= 0; --i)
        if (i < content->GetChildrenCount())
          if (TvgListBoxItem* item = AsListItem(content->GetChild(i))) item->Free();
  }
  SetScrollPosition({});
  const int count = GetCount();
  if (m_itemIndex >= count) SetItemIndex(count - 1);
  EndUpdate();
}

void TvgListBox::RemoveItem(TvgListBoxItem* item) {
  if (!item) return;
  BeginUpdate();
  item->Free();
  EndUpdate();
}

void TvgListBox::ItemRemoved(TvgListBoxItem* item) {
  if (m_anchorItem.Get() == item) m_anchorItem = nullptr;
  TvgScrollContent* content = GetContent();
  if (content && content == m_selectionContent && content->GetChildrenRevision() == m_selectionRevision + 1) {
    m_selectedItems.erase(item);
    m_selectionRevision = content->GetChildrenRevision();
  }
  // The last item leaving numbered items (as Clear takes them) leaves the
  // others' numbers as they are: no need to number them all again.
  if (content && content == m_numberedContent && content->GetChildrenRevision() == m_numberedRevision + 1 &&
      !m_numbered.empty() && m_numbered.back() == item) {
    if (item->m_listIndex != int(m_numbered.size()) - 1) --m_renumberedByHand;
    m_numbered.pop_back();
    m_numberedRevision = content->GetChildrenRevision();
    m_typeAheadIndex.LastRemoved();
  } else {
    m_typeAheadIndex.Forget();
  }
  Realign();
  const int count = GetCount();
  if (m_itemIndex < count) return;
  if (m_clearing) m_itemIndex = count - 1;
  else SetItemIndex(count - 1);
}

// ---- selection ----

void TvgListBox::SetItemIndex(int value) {
  if (value == m_itemIndex) return;
  if (TvgListBoxItem* old = ItemByIndex(m_itemIndex); old && !m_multiSelect) old->SetIsSelected(false);
  m_itemIndex = value;
  const TWeakRef<TvgListBox> self(this);
  if (TvgListBoxItem* item = ItemByIndex(value)) {
    const TWeakRef<TvgListBoxItem> chosen(item);
    ScrollIntoView(*item);
    if (self && chosen && !m_multiSelect) item->SetIsSelected(true);
  }
  if (!self || GetUpdateCount() != 0) return;
  ToBindingObjects();
  // The bound objects may have rebuilt the list: the item is looked up again.
  if (self) m_onChange(ItemByIndex(m_itemIndex));
}

void TvgListBox::ScrollIntoView(TvgListBoxItem& item) {
  TvgVisualObject* viewport = GetContentLayout();
  if (!viewport || !GetContent()) return;
  PlaceItem(item);
  const TWeakRef<TvgListBoxItem> chosen(&item);
  const TvgRect padding = item.GetPaddingRect();
  if (TvgScrollBar* bar = GetVScrollBar(); bar && bar->GetVisible()) {
    const TWeakRef<TvgScrollBar> barRef(bar);
    const TvgPoint p = viewport->AbsoluteToLocal(item.LocalToAbsolute({ 0, 0 }));
    const float bottom = p.Y + padding.Top + padding.Bottom + item.GetHeight();
    if (bottom > viewport->GetHeight()) bar->SetValue(bar->GetValue() + bottom - viewport->GetHeight());
    if (!chosen || !barRef) return;
    const float top = viewport->AbsoluteToLocal(item.LocalToAbsolute({ 0, 0 })).Y;
    if (top < 0) bar->SetValue(bar->GetValue() + top);
  }
  if (!chosen) return;
  if (TvgScrollBar* bar = GetHScrollBar(); bar && bar->GetVisible()) {
    const TWeakRef<TvgScrollBar> barRef(bar);
    const TvgPoint p = viewport->AbsoluteToLocal(item.LocalToAbsolute({ 0, 0 }));
    const float right = p.X + padding.Left + padding.Right + item.GetWidth();
    if (right > viewport->GetWidth()) bar->SetValue(bar->GetValue() + right - viewport->GetWidth());
    if (!chosen || !barRef) return;
    const float left = viewport->AbsoluteToLocal(item.LocalToAbsolute({ 0, 0 })).X;
    if (left < 0) bar->SetValue(bar->GetValue() + left);
  }
}

// A range next to or across the last one changes only the numbers of the
// one not in the other; otherwise the items selected outside the range are
// deselected and the range selected.
void TvgListBox::SelectRange(TvgListBoxItem* first, TvgListBoxItem* last) {
  TvgScrollContent* content = GetContent();
  if (!first || !last || !content) return;
  NumberItems();
  const int lo = std::min(first->GetListIndex(), last->GetListIndex());
  const int hi = std::max(first->GetListIndex(), last->GetListIndex());
  if (m_renumberedByHand != 0) {
    ForEachItem(*content, [lo, hi](TvgListBoxItem& item) {
      item.SetIsSelected(item.GetListIndex() >= lo && item.GetListIndex() <= hi);
    });
    return;
  }
  KnowSelection();
  const bool fromLastRange = SelectionIsLastRange();
  {
    const FlagGuard selecting(m_selectingRange);
    SelectRangeFrom(lo, hi);
  }
  if (fromLastRange || m_selectedItems.size() == size_t(hi - lo + 1)) {
    m_rangeLow = lo;
    m_rangeHigh = hi;
    m_rangeNumberedRevision = m_numberedRevision;
    m_rangeIsSelection = true;
  }
}

void TvgListBox::SelectRangeFrom(int lo, int hi) {
  const auto setRange = [this](int from, int to, bool value) {
    for (int i = from; i <= to; ++i)
      if (TvgListBoxItem* item = ItemByIndex(i)) item->SetIsSelected(value);
  };
  if (SelectionIsLastRange()) {
    setRange(m_rangeLow, std::min(m_rangeHigh, lo - 1), false);
    setRange(std::max(m_rangeLow, hi + 1), m_rangeHigh, false);
    setRange(lo, std::min(hi, m_rangeLow - 1), true);
    setRange(std::max(lo, m_rangeHigh + 1), hi, true);
    return;
  }
  std::vector<TvgListBoxItem*> outside;
  for (TvgListBoxItem* item : m_selectedItems)
    if (item->m_listIndex < lo || item->m_listIndex > hi) outside.push_back(item);
  for (TvgListBoxItem* item : outside) item->SetIsSelected(false);
  setRange(lo, hi, true);
}

bool TvgListBox::SelectionIsLastRange() const {
  return m_rangeIsSelection && m_renumberedByHand == 0 && m_numberedContent == GetContent() &&
         m_rangeNumberedRevision == m_numberedRevision;
}

void TvgListBox::ItemSelectionChanged(TvgListBoxItem& item) {
  if (!m_selectingRange) m_rangeIsSelection = false;
  if (!SelectionInStep() || item.GetParent() != GetContent()) return;
  if (item.GetIsSelected()) m_selectedItems.insert(&item);
  else m_selectedItems.erase(&item);
}

bool TvgListBox::SelectionInStep() const {
  const TvgScrollContent* content = GetContent();
  return content && content == m_selectionContent && content->GetChildrenRevision() == m_selectionRevision;
}

// Once after children changed other than through the list: every item is read.
void TvgListBox::KnowSelection() {
  TvgScrollContent* content = GetContent();
  if (!content || SelectionInStep()) return;
  m_selectedItems.clear();
  ForEachItem(*content, [this](TvgListBoxItem& item) {
    if (item.GetIsSelected()) m_selectedItems.insert(&item);
  });
  m_selectionContent = content;
  m_selectionRevision = content->GetChildrenRevision();
}

void TvgListBox::SetAllSelected(bool value) {
  TvgScrollContent* content = GetContent();
  if (!content) return;
  if (value) {
    ForEachItem(*content, [](TvgListBoxItem& item) { item.SetIsSelected(true); });
    return;
  }
  KnowSelection();
  const std::vector<TvgListBoxItem*> selected(m_selectedItems.begin(), m_selectedItems.end());
  for (TvgListBoxItem* item : selected) item->SetIsSelected(false);
}

void TvgListBox::ClearSelection() { SetAllSelected(false); }

void TvgListBox::SelectAll() { SetAllSelected(true); }

// ---- layout ----

TvgRect TvgListBox::GetContentBounds() {
  TvgRect bounds = GetLocalRect();
  TvgVisualObject* viewport = GetContentLayout();
  if (GetUpdateCount() > 0 || !viewport) return bounds;
  bounds = viewport->GetLocalRect();
  TvgScrollContent* content = GetContent();
  if (!content) return bounds;
  SortItems();
  NumberItems();
  if (!m_multiSelect)
    if (TvgListBoxItem* selected = ItemByIndex(m_itemIndex)) selected->SetIsSelected(true);
  TvgRect laidOut;
  {
    // The rows lie within the viewport: its one repaint stands for theirs.
    const TUpdateHold hold(GetScene());
    laidOut = m_listStyle == vgListVertical ? LayOutVertical(*content, bounds) : LayOutHorizontal(*content, bounds);
  }
  content->Repaint();
  return laidOut;
}

// Rows of Columns cells; a row is as high as its highest item with its padding.
TvgRect TvgListBox::LayOutVertical(TvgScrollContent& content, TvgRect bounds) {
  const float width = vgRectWidth(bounds);
  const int children = content.GetChildrenCount();
  if (m_itemWidth != 0) {
    m_columns = std::max(1, int(width / m_itemWidth));
    for (int i = 0; i < children; ++i)
      if (TvgVisualObject* child = AsVisual(content.GetChild(i)))
        child->SetBounds(child->GetPositionPoint().X, child->GetPositionPoint().Y, m_itemWidth,
                         m_itemHeight != 0 ? m_itemHeight : child->GetHeight());
  } else if (m_itemHeight != 0) {
    ForEachItem(content, [this](TvgListBoxItem& item) {
      item.SetBounds(item.GetPositionPoint().X, item.GetPositionPoint().Y, item.GetWidth(), m_itemHeight);
    });
  }
  const float cellWidth = m_itemWidth != 0 ? m_itemWidth : width / float(m_columns);
  float y = 0;
  // A row of one cell is as high as its item with its padding, placed or
  // not: its place can wait until it is shown.
  if (KeepsRowTops()) {
    y = KeepRowTops(content, cellWidth);
  } else {
    m_cellWidth = -1;
    int number = 0;
    m_rows.Begin(false);
    TItemCursor items(content, NumberedInStep() ? &m_numbered : nullptr);
    for (int rowStart = 0; rowStart < children; rowStart += m_columns) {
      const int rowEnd = std::min(rowStart + m_columns, children);
      const float rowHeight = RowExtent(items, rowStart, rowEnd, 0);
      for (int i = rowStart; i < rowEnd; ++i) {
        TvgListBoxItem* item = items.At(i);
        if (!item) continue;
        const TvgRect padding = item->GetPaddingRect();
        PlaceCell(*item, float(i - rowStart) * cellWidth + padding.Left, y + padding.Top, cellWidth,
                  rowHeight - padding.Top - padding.Bottom);
        item->SetIndex(number++);
        m_rows.Add(i, item->GetPositionPoint().Y, rowHeight);
      }
      y += rowHeight;
    }
    m_rows.End(content);
  }
  if (y > 0) bounds.Bottom = bounds.Top + y;
  if (m_itemWidth != 0) bounds.Right = bounds.Left + float(m_columns) * m_itemWidth;
  return bounds;
}

// The items in child order, when they are all the content's children and
// numbered as they stand: read without asking each child what it is.
const std::vector<TvgListBoxItem*>* TvgListBox::ItemsAsChildren() const {
  const TvgScrollContent* content = GetContent();
  if (!NumberedInStep() || m_renumberedByHand != 0 || int(m_numbered.size()) != content->GetChildrenCount())
    return nullptr;
  return &m_numbered;
}

namespace {

float RowExtentOf(TvgListBoxItem& item) {
  const TvgRect padding = item.GetPaddingRect();
  return item.GetHeight() + padding.Top + padding.Bottom;
}

}  // namespace

// Where the rows of one item each go, kept apart from the items, which are
// placed when shown; the height they take. The tops kept as the items were
// added and resized are taken as they are: the items are not read again.
float TvgListBox::KeepRowTops(TvgScrollContent& content, float cellWidth) {
  if (!RowTopsKnown(&content)) KeepEveryRowTop(content);
  m_cellWidth = cellWidth;
  m_rows.ShowKept(content);
  // Other children among the rows: painting asks every child, so every
  // item is placed now.
  if (!m_rows.KeptShown()) PlaceRows(0, content.GetChildrenCount());
  return m_rows.KeptHeight();
}

// Reads every item, numbering them when they are not numbered as they stand.
void TvgListBox::KeepEveryRowTop(TvgScrollContent& content) {
  const int children = content.GetChildrenCount();
  const std::vector<TvgListBoxItem*>* inOrder = ItemsAsChildren();
  TItemCursor items(content, NumberedInStep() ? &m_numbered : nullptr);
  std::vector<float> tops;
  tops.reserve(size_t(children) + 1);
  float y = 0;
  float extent = 0;
  int number = 0;
  for (int i = 0; i < children; ++i) {
    tops.push_back(y);
    TvgListBoxItem* item = inOrder ? (*inOrder)[size_t(i)] : items.At(i);
    if (!item) continue;
    // Numbered as they stand already, the items keep their numbers.
    if (!inOrder) item->SetIndex(number++);
    const float rowHeight = RowExtentOf(*item);
    extent = std::max(extent, rowHeight);
    y += rowHeight;
  }
  tops.push_back(y);
  m_rows.Keep(content, std::move(tops), extent, inOrder != nullptr || number == children);
}

// A child added last to a list whose row tops are kept in step takes its
// top after the last row.
void TvgListBox::KeepAddedRowTop(TvgScrollContent& content, TvgObject& child) {
  if (!KeepsRowTops()) return;
  const int count = content.GetChildrenCount();
  if (count == 0 || content.GetChild(count - 1) != &child) return;
  TvgListBoxItem* item = AsListItem(&child);
  m_rows.AppendKept(content, item ? RowExtentOf(*item) : 0, item != nullptr);
}

void TvgListBox::ContentChildResized(TvgVisualObject& child) {
  // Placing a row gives it the cell's width only.
  TvgScrollContent* content = GetContent();
  if (m_placingRows || !KeepsRowTops() || !RowTopsKnown(content)) return;
  TvgListBoxItem* item = AsListItem(&child);
  // The items numbered as the children stand tell their rows at once.
  const std::vector<TvgListBoxItem*>* inOrder = ItemsAsChildren();
  int index = item && inOrder ? item->m_listIndex : -1;
  if (index < 0 || index >= int(inOrder ? inOrder->size() : 0) || (*inOrder)[size_t(index)] != item)
    index = child.GetIndex();
  if (item && index >= 0) m_rows.ResizeKept(index, RowExtentOf(*item));
}

bool TvgListBox::KeepsRowTops() const { return PlacesRowsWhenShown() && m_columns == 1 && m_itemWidth == 0; }

bool TvgListBox::RowTopsKnown(const TvgScrollContent* content) const { return m_rows.KeptInStep(content); }

// Puts the items of the children [first, last) where the last layout of
// rows placed when shown lays them; they lie in the viewport, whose repaint
// stands for theirs.
void TvgListBox::PlaceRows(int first, int last) {
  TvgScrollContent* content = GetContent();
  if (!RowTopsKnown(content) || m_cellWidth < 0) return;
  const TUpdateHold hold(GetScene());
  const FlagGuard placing(m_placingRows);
  last = std::min(last, content->GetChildrenCount());
  for (int i = std::max(first, 0); i < last; ++i)
    if (TvgListBoxItem* item = AsListItem(content->GetChild(i))) {
      const TvgRect padding = item->GetPaddingRect();
      const float rowHeight = m_rows.KeptTop(i + 1) - m_rows.KeptTop(i);
      PlaceCell(*item, padding.Left, m_rows.KeptTop(i) + padding.Top, m_cellWidth,
                rowHeight - padding.Top - padding.Bottom);
    }
}

// An item read for its place (scrolled to, its selection painted) takes it first.
void TvgListBox::PlaceItem(TvgListBoxItem& item) {
  TvgScrollContent* content = GetContent();
  if (!RowTopsKnown(content) || item.GetParent() != content) return;
  int index = item.m_listIndex;
  if (index < 0 || index >= content->GetChildrenCount() || content->GetChild(index) != &item) index = item.GetIndex();
  PlaceRows(index, index + 1);
}

// The height the rows of a vertical list will take, summed as the layout
// sums it, so that the bars settle before the one layout: a list whose
// cells take the viewport's width would otherwise be laid out twice when a
// bar shows. Cells of a fixed width make the columns depend on the width.
std::optional<float> TvgListBox::MeasureContentHeight() {
  TvgScrollContent* content = GetContent();
  if (!GetContentLayout() || !content || m_listStyle != vgListVertical || m_itemWidth != 0 || GetUpdateCount() > 0)
    return std::nullopt;
  NumberItems();
  const int children = content->GetChildrenCount();
  float y = 0;
  // Items of their own heights: the tops the layout keeps sum the same.
  if (KeepsRowTops() && m_itemHeight == 0) {
    y = KeepRowTops(*content, m_cellWidth);
    return y > 0 ? std::optional<float>(y) : std::nullopt;
  }
  if (const std::vector<TvgListBoxItem*>* inOrder = m_columns == 1 ? ItemsAsChildren() : nullptr) {
    for (TvgListBoxItem* item : *inOrder) {
      const TvgRect padding = item->GetPaddingRect();
      y += (m_itemHeight != 0 ? m_itemHeight : item->GetHeight()) + padding.Top + padding.Bottom;
    }
    return y > 0 ? std::optional<float>(y) : std::nullopt;
  }
  TItemCursor items(*content, NumberedInStep() ? &m_numbered : nullptr);
  for (int rowStart = 0; rowStart < children; rowStart += m_columns)
    y += RowExtent(items, rowStart, std::min(rowStart + m_columns, children), m_itemHeight);
  if (y > 0) return y;
  return std::nullopt;
}

// Columns of Columns cells; a column is as wide as its widest item with its padding.
TvgRect TvgListBox::LayOutHorizontal(TvgScrollContent& content, TvgRect bounds) {
  const float height = vgRectHeight(bounds);
  const int children = content.GetChildrenCount();
  if (m_itemHeight != 0) {
    m_columns = std::max(1, int((height - GetPadding()->GetTop() - GetPadding()->GetBottom()) / m_itemHeight));
    for (int i = 0; i < children; ++i)
      if (TvgVisualObject* child = AsVisual(content.GetChild(i)))
        child->SetBounds(child->GetPositionPoint().X, child->GetPositionPoint().Y,
                         m_itemWidth != 0 ? m_itemWidth : child->GetWidth(), m_itemHeight);
  } else if (m_itemWidth != 0) {
    for (int i = 0; i < children; ++i)
      if (TvgVisualObject* child = AsVisual(content.GetChild(i)))
        child->SetBounds(child->GetPositionPoint().X, child->GetPositionPoint().Y, m_itemWidth, child->GetHeight());
  }
  if (m_itemIndex > GetCount() - 1) m_itemIndex = GetCount() - 1;
  const float cellHeight = m_itemHeight != 0 ? m_itemHeight : height / float(m_columns);
  float x = 0;
  int number = 0;
  m_rows.Begin(true);
  for (int columnStart = 0; columnStart < children; columnStart += m_columns) {
    const int columnEnd = std::min(columnStart + m_columns, children);
    float columnWidth = 0;
    for (int i = columnStart; i < columnEnd; ++i)
      if (TvgListBoxItem* item = AsListItem(content.GetChild(i)))
        columnWidth =
            std::max(columnWidth, item->GetWidth() + item->GetPaddingRect().Left + item->GetPaddingRect().Right);
    for (int i = columnStart; i < columnEnd; ++i) {
      TvgListBoxItem* item = AsListItem(content.GetChild(i));
      if (!item) continue;
      const TvgRect padding = item->GetPaddingRect();
      item->SetBounds(x + padding.Left, float(i - columnStart) * cellHeight + padding.Top,
                      columnWidth - padding.Left - padding.Right, cellHeight);
      item->SetIndex(number++);
      m_rows.Add(i, item->GetPositionPoint().X, columnWidth);
    }
    x += columnWidth;
  }
  m_rows.End(content);
  if (x > 0) bounds.Right = bounds.Left + x;
  if (m_itemHeight != 0) bounds.Bottom = bounds.Top + float(m_columns) * m_itemHeight;
  return bounds;
}

// Only the items move, each stably among its siblings; the ordering is the
// list's OnCompare or the captions' order.
void TvgListBox::SortItems() {
  TvgScrollContent* content = GetContent();
  if (!m_sorted || !content) return;
  const auto less = ItemOrder(m_onCompare);
  content->SortChildrenStably(IsListItem, less);
}

// ---- painting and focus ----

void TvgListBox::ContentPaint(TvgCanvas& canvas, const TvgRect& rect) {
  TvgScrollContent* content = GetContent();
  if (!content || !GetContentLayout()) return;
  NumberItems();
  const float opacity = GetAbsoluteOpacity();
  const auto fill = [&](TvgListBoxItem& item) {
    const TvgPoint origin = content->AbsoluteToLocal(item.LocalToAbsolute({ 0, 0 }));
    canvas.FillRect({ origin.X, origin.Y, origin.X + item.GetWidth(), origin.Y + item.GetHeight() }, 0, 0, AllCorners,
                    opacity);
  };
  int first = 0, last = 0;
  ShownChildren(first, last);
  const auto forEachShown = [&](const auto& visit) {
    for (int i = first; i < last && i < content->GetChildrenCount(); ++i)
      if (TvgListBoxItem* item = AsListItem(content->GetChild(i))) visit(*item);
  };
  if (m_alternatingRowBackground) {
    canvas.GetFill()->Assign(m_alternatingBrush.get());
    forEachShown([&](TvgListBoxItem& item) {
      if (item.m_listIndex % 2 == 1) fill(item);
    });
  }
  if (m_hideSelectionUnfocused && !GetIsFocused()) return;
  canvas.GetFill()->Assign(m_selectionBrush.get());
  if (!m_multiSelect) {
    if (TvgListBoxItem* selected = GetSelected()) {
      PlaceItem(*selected);
      fill(*selected);
    }
    return;
  }
  forEachShown([&](TvgListBoxItem& item) {
    if (item.GetIsSelected()) fill(item);
  });
}

// The content's children [first, last) that can show in the repainted part
// of the viewport; all of them when their rows are not known.
void TvgListBox::ShownChildren(int& first, int& last) {
  TvgScrollContent* content = GetContent();
  first = 0;
  last = content ? content->GetChildrenCount() : 0;
  TvgRect area;
  if (!content || !RepaintedArea(*content, area)) return;
  if (!vgIntersectRect(area, area, content->GetClipRect())) {
    last = 0;
    return;
  }
  if (!m_rows.Range(*content, area, first, last)) {
    first = 0;
    last = content->GetChildrenCount();
  }
}

void TvgListBox::EnterFocus() {
  TvgScrollBox::EnterFocus();
  if (m_hideSelectionUnfocused && GetSelected()) Repaint();
}

TvgRect TvgListBox::GetHintRect(float x, float y) {
  if (TvgListBoxItem* item = ItemByPoint(x, y)) return item->GetAbsoluteRect();
  TvgRect rect = GetAbsoluteRect();
  const int count = GetCount();
  if (TvgListBoxItem* last = count > 0 ? ItemByIndex(count - 1) : nullptr) {
    PlaceItem(*last);
    const TvgRect below = last->GetAbsoluteRect();
    if (m_listStyle == vgListHorizontal) rect.Left = below.Right;
    else rect.Top = below.Bottom;
  }
  return rect;
}

void TvgListBox::KillFocus() {
  TvgScrollBox::KillFocus();
  if (m_hideSelectionUnfocused && GetSelected()) Repaint();
}

void TvgListBox::ApplyStyle() {
  const TWeakRef<TvgListBox> self(this);
  TvgScrollBox::ApplyStyle();
  TvgObject* style = self ? GetStyleObject() : nullptr;
  if (!style) return;
  const auto bind = [style](const char16_t* name, TvgBrush& brush) {
    TvgObject* part = style->FindResource(name);
    if (auto* brushObject = dynamic_cast<TvgBrushObject*>(part)) brush.Assign(brushObject->GetBrush());
    else if (TvgVisualObject* visual = AsVisual(part)) visual->SetVisible(false);
  };
  bind(u"selection", *m_selectionBrush);
  bind(u"AlternatingRowBackground", *m_alternatingBrush);
}

// ---- input ----

void TvgListBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgListBox> self(this);
  TvgScrollBox::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft || GetMouseTracking()) return;
  TvgListBoxItem* item = ItemByPoint(x, y);
  if (item && item->GetEnabled()) {
    const TWeakRef<TvgListBoxItem> chosen(item);
    SelectByPress(*item, shift);
    // OnChange or a binding may have rebuilt the list and freed the item.
    if (self && chosen) item->GetOnClick()(item);
    if (self && chosen) item->DoClick(item);
  }
  if (self) m_pressed = true;
}

void TvgListBox::SelectByPress(TvgListBoxItem& item, TShiftState shift) {
  if (!m_multiSelect) {
    SetItemIndex(item.GetListIndex());
    return;
  }
  if (shift.Contains(platform::ssCtrl)) {
    item.SetIsSelected(!item.GetIsSelected());
  } else {
    SelectRange(shift.Contains(platform::ssShift) ? GetSelected() : &item, &item);
    const TWeakRef<TvgListBoxItem> chosen(&item);
    SetItemIndex(item.GetListIndex());
    if (!chosen) return;
  }
  m_anchorItem = &item;
}

void TvgListBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgListBox> self(this);
  TvgScrollBox::MouseMove(shift, x, y, dx, dy);
  if (!self || !m_pressed || !shift.Contains(platform::ssLeft)) return;
  TvgListBoxItem* item = ItemByPoint(x, y);
  if (!item || !item->GetEnabled() || item == GetSelected()) return;
  if (m_multiSelect) {
    if (shift.Contains(platform::ssCtrl)) item->SetIsSelected(!item->GetIsSelected());
    else SelectRange(m_anchorItem.Get(), item);
  }
  SetItemIndex(item->GetListIndex());
}

void TvgListBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgListBox> self(this);
  const bool tracked = GetMouseTracking();
  TvgScrollBox::MouseUp(button, shift, x, y);
  if (!self) return;
  m_anchorItem = nullptr;
  m_pressed = false;
  if (tracked && button == platform::mbLeft)
    if (TvgListBoxItem* item = ItemByPoint(x, y)) SetItemIndex(item->GetListIndex());
}

void TvgListBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgListBox> self(this);
  TvgScrollBox::KeyDown(key, keyChar, shift);
  if (!self || GetCount() == 0) return;
  if (HandleNavigationKey(key)) {
    key = 0;
    return;
  }
  if (self && m_selectOnKey && keyChar != 0) TypeAhead(keyChar);
}

// The target is clamped to the items before one SetItemIndex, so that no
// OnChange reports an index that matches no item.
bool TvgListBox::HandleNavigationKey(uint16_t key) {
  namespace vk = platform::vk;
  const int count = GetCount();
  const int columns = std::clamp(m_columns, 1, count);
  int target = m_itemIndex;
  switch (key) {
    case vk::End: target = count - 1; break;
    case vk::Home: target = 0; break;
    case vk::Left:
      if (m_itemIndex > 0) target = m_itemIndex - 1;
      break;
    case vk::Up:
      if (m_itemIndex > 0) target = m_itemIndex - columns;
      break;
    case vk::Right:
      if (m_itemIndex < count - 1) target = m_itemIndex + 1;
      break;
    case vk::Down:
      if (m_itemIndex < count - 1) target = m_itemIndex + columns;
      break;
    default: return false;
  }
  SetItemIndex(std::clamp(target, 0, count - 1));
  return true;
}

// Typing the same letter again moves to the next match; other letters
// narrow the search text.
void TvgListBox::TypeAhead(char16_t keyChar) {
  const UnicodeString typed = platform::FoldCase(std::u16string_view(&keyChar, 1));
  UnicodeString text = platform::FoldCase(GetUserText());
  int start = m_itemIndex;
  if (text == typed) ++start;
  else text += typed;
  SetUserText(text);
  const int count = GetCount();
  const int found = m_typeAheadIndex.Find(text, start, count, [this](int row) -> const UnicodeString& {
    static const UnicodeString kNone;
    TvgListBoxItem* item = ItemByIndex(row);
    return item ? item->GetText() : kNone;
  });
  const TWeakRef<TvgListBox> self(this);
  if (found >= 0) SetItemIndex(found);
  else if (text == typed) SetUserText({});
  if (self) m_typeAhead.Restart(this, TNotifyEvent::Bind<&TvgListBox::DoKeyDownTimer>(this));
}

void TvgListBox::DoKeyDownTimer(TObject* sender) {
  SetUserText({});
  m_typeAhead.Stop();
}

// ---- variants ----

TvgHorzListBox::TvgHorzListBox(TComponent* owner) : TvgListBox(owner) {
  SetResource(u"listboxstyle");
  SetListStyle(vgListHorizontal);
}

TvgHudHorzListBox::TvgHudHorzListBox(TComponent* owner) : TvgHorzListBox(owner) { SetResource(u"hudlistboxstyle"); }

void DeclareListBoxClasses(TClassRegistry& registry) {
  registry.Enum<TvgListStyle>(u"TvgListStyle", { u"vgListVertical", u"vgListHorizontal" });
  registry.Enum<TvgListType>(u"TvgListType", { u"vgListStandard", u"vgListProperty" });
  using I = TvgListBoxItem;
  registry.Class<I, TvgTextControl>(u"TvgListBoxItem")
      .Prop(u"IsChecked", &I::GetIsChecked, &I::SetIsChecked)
      .Default(false)
      .Prop(u"IsSelected", &I::GetIsSelected, &I::SetIsSelected)
      .Default(false)
      .Prop(u"TextAlign", &I::GetTextAlign, &I::SetTextAlign)
      .Default(vgTextAlignNear)
      .Prop(u"AutoTranslate", &I::GetAutoTranslate, &I::SetAutoTranslate)
      .Default(true);
  using L = TvgListBox;
  registry.Class<L, TvgScrollBox>(u"TvgListBox")
      .Prop(u"CanFocused", &L::GetCanFocused, &L::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &L::GetDisableFocusEffect, &L::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &L::GetTabOrder, &L::SetTabOrder)
      .Default(-1)
      .Prop(u"AlternatingRowBackground", &L::GetAlternatingRowBackground, &L::SetAlternatingRowBackground)
      .Default(false)
      .Prop(u"Columns", &L::GetColumns, &L::SetColumns)
      .Default(1)
      .Prop(u"HideSelectionUnfocused", &L::GetHideSelectionUnfocused, &L::SetHideSelectionUnfocused)
      .Default(true)
      .Prop(u"ItemIndex", &L::GetItemIndex, &L::SetItemIndex)
      .Default(0)
      .Prop(u"ItemWidth", &L::GetItemWidth, &L::SetItemWidth)
      .Default(0)
      .Prop(u"ItemHeight", &L::GetItemHeight, &L::SetItemHeight)
      .Default(0)
      .Prop(u"ListStyle", &L::GetListStyle, &L::SetListStyle)
      .Default(vgListVertical)
      .Prop(u"ListType", &L::GetListType, &L::SetListType)
      .Default(vgListStandard)
      .Prop(u"SelectOnKey", &L::GetSelectOnKey, &L::SetSelectOnKey)
      .Default(true)
      .Prop(u"MultiSelect", &L::GetMultiSelect, &L::SetMultiSelect)
      .Default(false)
      .Prop(u"Sorted", &L::GetSorted, &L::SetSorted)
      .Default(false)
      .Prop(u"ShowCheckboxes", &L::GetShowCheckboxes, &L::SetShowCheckboxes)
      .Default(false)
      .Prop(u"BindingSource", &TvgControl::GetBindingSource, &TvgControl::SetBindingSource)
      .Prop(u"OnChange", &L::GetOnChange, &L::SetOnChange)
      .Prop(u"OnChangeCheck", &L::GetOnChangeCheck, &L::SetOnChangeCheck)
      .Prop(u"OnCompare", &L::GetOnCompare, &L::SetOnCompare);
  registry.Class<TvgHorzListBox, L>(u"TvgHorzListBox")
      .Prop(u"ListStyle", &L::GetListStyle, &L::SetListStyle)
      .Default(vgListHorizontal);
  registry.Class<TvgHudListBox, L>(u"TvgHudListBox");
  registry.Class<TvgHudHorzListBox, TvgHorzListBox>(u"TvgHudHorzListBox");
  using S = TvgStringListBox;
  registry.Class<S, L>(u"TvgStringListBox")
      .Prop(u"AutoTranslate", &S::GetAutoTranslate, &S::SetAutoTranslate)
      .Default(true)
      .Prop(u"TextAlign", &S::GetTextAlign, &S::SetTextAlign)
      .Default(vgTextAlignCenter)
      .Prop(u"Items", &S::GetItems, &S::SetItems);
  registry.Class<TvgHudStringListBox, S>(u"TvgHudStringListBox");
}

}  // namespace scene
