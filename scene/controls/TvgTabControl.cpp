/*
 * Lays out a row of tabs and, below it, the page of the selected one. Tabs are children of the
 * control; the visible ones are numbered in child order whenever a number is read, and ItemIndex
 * names the selected number. Realign computes the strip's height and each tab's width, frames the
 * style below the strip, places the tabs left to right and shows only the selected tab's page,
 * which each tab then fits below the strip. Painting draws the selected tab after the others so
 * that it overlaps them.
 */
#include "scene/controls/TvgTabControl.h"

#include <algorithm>

#include "scene/core/FlagGuard.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/visual/AlignGuard.h"
#include "scene/visual/TvgLayout.h"

namespace scene {

namespace {

TvgTabItem* AsVisibleTab(TvgObject* object) {
  auto* tab = dynamic_cast<TvgTabItem*>(object);
  return tab && tab->GetVisible() ? tab : nullptr;
}

}  // namespace

// ---- tab ----

TvgTabItem::TvgTabItem(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetHeight(20);
  SetWidth(80);
  SetHitTest(true);
}

// nullptr when the parent is not a tab control.
TvgTabControl* TvgTabItem::TabControl() const { return dynamic_cast<TvgTabControl*>(GetParent()); }

int TvgTabItem::GetTabIndex() const {
  // A visible tab renumbers every visible tab before answering; a hidden one answers with its last
  // number.
  if (TvgTabControl* tabs = TabControl(); tabs && GetVisible()) tabs->NumberTabs();
  return m_tabIndex;
}

void TvgTabItem::Select(bool value) {
  m_isSelected = value;
  // The style's triggers on IsSelected see the new state.
  FireTrigger(u"IsSelected");
}

void TvgTabItem::ApplyStyle() {
  const TWeakRef<TvgTabItem> self(this);
  TvgTextControl::ApplyStyle();
  if (!self) return;
  TvgTabControl* tabs = TabControl();
  // A reloaded style gets its selection state anew from the tab control.
  Select(tabs && GetVisible() && tabs->GetItemIndex() == GetTabIndex());
}

void TvgTabItem::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgTabItem> self(this);
  TvgTextControl::MouseUp(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  // A left click selects the tab; clicking the tab that is already selected changes nothing.
  if (TvgTabControl* tabs = TabControl(); tabs && GetVisible()) tabs->SetItemIndex(GetTabIndex());
}

void TvgTabItem::DesignSelect() {
  TvgTextControl::DesignSelect();
  if (TvgTabControl* tabs = TabControl(); tabs && GetVisible()) tabs->SetItemIndex(GetTabIndex());
}

void TvgTabItem::DesignInsert() {
  TvgTextControl::DesignInsert();
  // A tab inserted in the designer gets a new layout as its page, added to the tab control, unless
  // it already has one.
  if (m_layout || !GetParent()) return;
  auto* page = new TvgLayout(GetOwner());
  GetParent()->AddObject(page);
  m_layout = page;
}

void TvgTabItem::Realign() {
  TvgTextControl::Realign();
  if (GetAlignDisabled()) return;
  TvgTabControl* tabs = TabControl();
  TvgVisualObject* page = m_layout.Get();
  // A tab outside a tab control, or one without a page, places nothing.
  if (!tabs || !page) return;
  const AlignGuard hold(*this);
  PlacePage(*tabs, *page);
}

// Every page fills the control below the strip, measured with its own tab's height.
void TvgTabItem::PlacePage(TvgTabControl& tabs, TvgVisualObject& page) {
  const TvgBounds& margins = *tabs.GetMargins();
  const TvgBounds& padding = *page.GetPadding();
  const float x = margins.GetLeft() + padding.GetLeft();
  const float y = GetHeight() + margins.GetTop() + padding.GetTop();
  const float width = tabs.GetWidth() - margins.GetLeft() - margins.GetRight() - padding.GetLeft() - padding.GetRight();
  const float height =
      tabs.GetHeight() - GetHeight() - margins.GetTop() - margins.GetBottom() - padding.GetTop() - padding.GetBottom();
  // With a control 200 by 200, no margins or padding and a tab 20 tall, the page goes to 0, 20 and
  // is 200 by 180.
  page.SetBounds(x, y, width, height);
}

// ---- tab control ----

TvgTabControl::TvgTabControl(TComponent* owner) : TvgControl(owner) {
  SetAutoCapture(true);
  SetWidth(200);
  SetHeight(200);
}

TvgTabItem* TvgTabControl::TabItem(int index) const {
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgTabItem* tab = AsVisibleTab(GetChild(i)); tab && tab->GetTabIndex() == index) return tab;
  return nullptr;
}

int TvgTabControl::NumberTabs() const {
  int count = 0;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgTabItem* tab = AsVisibleTab(GetChild(i))) {
      if (!m_numbersHeld) tab->SetTabIndexValue(count);
      ++count;
    }
  return count;
}

void TvgTabControl::SetItemIndex(int value) {
  if (value == m_itemIndex) return;
  const TWeakRef<TvgTabControl> self(this);
  // The old tab is found before the index changes, since TabItem looks tabs up by it.
  if (TvgTabItem* old = TabItem(m_itemIndex)) old->Select(false);
  if (!self) return;
  m_itemIndex = value;
  // Realign shows the new page and hides the old one. Selecting and realigning run triggers that
  // may free the control, so it is checked after each.
  Realign();
  if (!self) return;
  if (TvgTabItem* selected = TabItem(value)) selected->Select(true);
  // OnChange runs only for a real change, after the new tab is selected.
  if (self) m_onChange(this);
}

void TvgTabControl::SetItemHeight(float value) {
  if (value == m_itemHeight) return;
  m_itemHeight = value;
  Realign();
}

void TvgTabControl::SetFullSize(bool value) {
  if (value == m_fullSize) return;
  m_fullSize = value;
  Realign();
}

void TvgTabControl::AddObject(TvgObject* child) {
  TvgControl::AddObject(child);
  // Only a new tab changes the strip.
  if (dynamic_cast<TvgTabItem*>(child)) Realign();
}

void TvgTabControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgTabControl> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (self) Realign();
}

void TvgTabControl::ApplyStyle() {
  const TWeakRef<TvgTabControl> self(this);
  TvgControl::ApplyStyle();
  if (!self) return;
  // The background part's side margins narrow the strip.
  m_backgroundPart = AsVisual(FindResource(u"background"));
  Realign();
}

void TvgTabControl::FreeStyle() {
  TvgControl::FreeStyle();
  // Without a style, Realign uses the whole width.
  m_backgroundPart = nullptr;
}

void TvgTabControl::Realign() {
  TvgControl::Realign();
  if (GetAlignDisabled()) return;
  const AlignGuard hold(*this);
  // Numbering first gives the count that FullSize needs and fresh numbers for PlaceTabs.
  const int visibleCount = NumberTabs();
  const float stripHeight = StripHeight();
  PlaceStyleFrame(stripHeight);
  float tabWidth = GetWidth();
  if (TvgVisualObject* background = m_backgroundPart.Get())
    tabWidth -= background->GetMargins()->GetLeft() + background->GetMargins()->GetRight();
  // With FullSize, a 200-wide control, background margins of 5 and 5 and three visible tabs give
  // each tab 190 / 3, about 63.3.
  if (m_fullSize && visibleCount > 0) tabWidth /= float(visibleCount);
  PlaceTabs(stripHeight, tabWidth);
}

// ItemHeight, else the tallest visible tab with its padding.
float TvgTabControl::StripHeight() const {
  float height = 0;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgTabItem* tab = AsVisibleTab(GetChild(i));
    if (!tab) continue;
    const TvgBounds& padding = *tab->GetPadding();
    height = std::max(height, tab->GetHeight() + padding.GetTop() + padding.GetBottom());
  }
  // An ItemHeight of 0 means automatic: tabs 20 tall with padding 2 above and below give a strip
  // 24 tall.
  return m_itemHeight > 0 ? m_itemHeight : height;
}

// The style frames the page area below the strip.
void TvgTabControl::PlaceStyleFrame(float stripHeight) {
  TvgVisualObject* frame = AsVisual(GetStyleObject());
  if (!frame) return;
  const TvgBounds& padding = *frame->GetPadding();
  // vaNone keeps the frame's own align from overriding the bounds set here.
  frame->SetAlign(vaNone);
  frame->SetBounds(padding.GetLeft(), stripHeight + padding.GetTop(),
                   GetWidth() - padding.GetLeft() - padding.GetRight(),
                   GetHeight() - stripHeight - padding.GetTop() - padding.GetBottom());
  // The frame is brought to front before PlaceTabs brings the shown page to front, so the page
  // ends above the frame.
  frame->BringToFront();
}

void TvgTabControl::PlaceTabs(float stripHeight, float tabWidth) {
  float x = 0;
  // Read by index: showing a page may run handlers that change the children.
  for (int i = 0; i < GetChildrenCount(); ++i) {
    auto* tab = dynamic_cast<TvgTabItem*>(GetChild(i));
    if (!tab) continue;
    if (!tab->GetVisible()) {
      // A hidden tab keeps a stale number: it must neither look selected
      // nor leave its page showing.
      if (tab->GetIsSelected()) tab->Select(false);
      ShowPage(*tab, false);
      continue;
    }
    tab->SetAlign(vaNone);
    // GetTabIndex renumbers here, so the shown page matches the current order.
    ShowPage(*tab, tab->GetTabIndex() == m_itemIndex);
    const TvgBounds& padding = *tab->GetPadding();
    const float width = m_fullSize ? tabWidth : tab->GetWidth();
    tab->SetBounds(x + padding.GetLeft(), padding.GetTop(), width,
                   stripHeight - padding.GetTop() - padding.GetBottom());
    // The next tab starts after this one's padding and its width as just set: two 80-wide tabs
    // with padding 1 on each side sit at x 1 and x 83.
    x += padding.GetLeft() + tab->GetWidth() + padding.GetRight();
    // The tab fits its page to its new height.
    tab->Realign();
  }
}

void TvgTabControl::ShowPage(TvgTabItem& tab, bool shown) {
  TvgVisualObject* page = tab.GetLayout();
  if (!page) return;
  page->SetAlign(vaNone);
  page->SetVisible(shown);
  // A hidden page is hidden in the designer too.
  page->SetDesignHide(!shown);
  page->SetClipChildren(true);
  // The shown page is brought over the style frame and the other pages.
  if (shown) page->BringToFront();
}

// The selected tab is painted last, so that it overlaps its neighbours.
void TvgTabControl::PaintChildren() {
  TvgTabItem* selected = TabItem(m_itemIndex);
  if (!selected) {
    TvgControl::PaintChildren();
    return;
  }
  // The selected tab is hidden quietly, so the others paint without it.
  selected->SetVisibleQuietly(false);
  try {
    // Numbers are held while the selected tab is hidden; otherwise any number read during painting
    // would skip it and shift the tabs after it.
    const FlagGuard held(m_numbersHeld);
    TvgControl::PaintChildren();
  } catch (...) {
    // The tab's visibility comes back even when painting throws.
    selected->SetVisibleQuietly(true);
    throw;
  }
  selected->SetVisibleQuietly(true);
  PaintSelectedTabOnTop(*selected);
}

void TvgTabControl::PaintSelectedTabOnTop(TvgTabItem& tab) {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas || !tab.HasUsableMatrix()) return;
  // The tab is drawn by hand at its own matrix, after all its siblings. The matrix is read again
  // after BeforePaint, which may change it.
  canvas->SetMatrix(tab.GetAbsoluteMatrix());
  tab.BeforePaint();
  canvas->SetMatrix(tab.GetAbsoluteMatrix());
  tab.Paint();
  tab.PaintChildren();
}

void DeclareTabControlClasses(TClassRegistry& registry) {
  using I = TvgTabItem;
  // IsSelected has no setter, so it is published read-only; the defaults match the constructors
  // and field initialisers.
  registry.Class<I, TvgTextControl>(u"TvgTabItem")
      .Prop(u"IsSelected", &I::GetIsSelected)
      .Default(false)
      .Prop(u"Layout", &I::GetLayout, &I::SetLayout)
      .Prop(u"AutoTranslate", &I::GetAutoTranslate, &I::SetAutoTranslate)
      .Default(true);
  // The HUD kinds add no properties.
  registry.Class<TvgHudTabItem, I>(u"TvgHudTabItem");
  using C = TvgTabControl;
  registry.Class<C, TvgControl>(u"TvgTabControl")
      .Prop(u"FullSize", &C::GetFullSize, &C::SetFullSize)
      .Default(false)
      .Prop(u"ItemIndex", &C::GetItemIndex, &C::SetItemIndex)
      .Default(-1)
      .Prop(u"ItemHeight", &C::GetItemHeight, &C::SetItemHeight)
      .Default(0)
      .Prop(u"OnChange", &C::GetOnChange, &C::SetOnChange);
  registry.Class<TvgHudTabControl, C>(u"TvgHudTabControl");
}

}  // namespace scene
