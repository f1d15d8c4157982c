/*
 * Implements a scrolling viewport: a content object holds the box's children and is moved under
 * the style's "content" part as the bound scroll bars change value. Realign measures the content,
 * then enables, shows and sizes the bars, then places the content. The bars' change handlers
 * offset the content by the bar value and record it in m_scrollPosition, which the next layout
 * pass reads back. Wheel, drag and fling input set bar values directly or through float
 * animations, made on first use, on each bar's Value. The content clips painting and hit testing
 * to the viewport, caches its cut, and defers to the box for rows, item styling and background
 * painting.
 */
#include "scene/controls/TvgScrollBox.h"

#include <cstring>
#include <optional>
#include <type_traits>

#include "platform/base/TimerService.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/controls/ItemRows.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/drawing/CanvasStateGuard.h"
#include "scene/visual/AlignGuard.h"

namespace scene {

namespace {

// A release this soon after the last drag move flings the content on.
constexpr int64_t kFlingWindowMs = 50;
// On a fling, the last drag step is multiplied by this to get the distance the animation travels.
constexpr float kFlingFactor = 7;
// Wheel delta units per notch; one notch scrolls by kWheelSmallChanges small changes.
constexpr float kWheelNotch = 120;
// Small changes per notch. With a 200 px viewport the small change is 40, so a delta of 120 lowers
// the value by 40*3*1 = 120, and a delta of -240 raises it by 240.
constexpr float kWheelSmallChanges = 3;

// Uses the current timer service's clock when one is installed, and the platform's monotonic
// milliseconds otherwise, so fling timing follows whichever clock is active.
int64_t NowMs() {
  platform::TimerService* service = platform::TimerService::Current();
  return service ? service->NowMs() : platform::MonotonicMs();
}

// Bit for bit, so that a cached result is only reused for the very same
// inputs (-0 against 0 or a NaN just misses).
template <typename T>
bool SameBits(const T& a, const T& b) {
  // Only trivially copyable types whose size is a multiple of a float's size compile; memcmp then
  // compares the whole object representation.
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Compares only width and height. A rect that merely moved counts as unchanged, so a viewport that
// shifted but kept its size triggers no extra pass.
bool SizeDiffers(const TvgRect& a, const TvgRect& b) {
  return vgRectWidth(a) != vgRectWidth(b) || vgRectHeight(a) != vgRectHeight(b);
}

}  // namespace

// ---- content ----

TvgScrollContent::TvgScrollContent(TComponent* owner) : TvgContent(owner) { SetClipChildren(true); }

// Asked for each row whose rectangle is worked out: the box that made the
// content is known without a cast while it is the parent and still a box.
TvgScrollBox* TvgScrollContent::ScrollBox() const {
  // The stored maker is used only while it is the actual parent. After a reparent, or once the
  // box's destructor has cleared m_maker, dynamic_cast decides, and it gives nullptr for a non-box
  // parent.
  TvgObject* parent = GetParent();
  if (parent && parent == m_maker) return m_maker;
  return dynamic_cast<TvgScrollBox*>(parent);
}

// Starts from the viewport's local rect and shifts it by each enabled bar's value, so the rect
// lies where the viewport sits over the content. With the vertical bar at 300 and a viewport of
// 0,0,200,100, the clip is 0,300,200,400. Without a box or a style viewport it falls back to the
// base clip.
TvgRect TvgScrollContent::GetClipRect() {
  TvgScrollBox* box = ScrollBox();
  TvgVisualObject* viewport = box ? box->GetContentLayout() : nullptr;
  if (!viewport) return TvgContent::GetClipRect();
  TvgRect r = viewport->GetLocalRect();
  if (TvgScrollBar* bar = box->GetHScrollBar(); bar && bar->GetEnabled()) vgOffsetRect(r, bar->GetValue(), 0);
  if (TvgScrollBar* bar = box->GetVScrollBar(); bar && bar->GetEnabled()) vgOffsetRect(r, 0, bar->GetValue());
  return r;
}

// The content and its children are painted inside the viewport alone; its
// place on the screen does not move as the content scrolls under it.
TvgRect TvgScrollContent::GetUpdateRect() {
  // The base update rect is computed first and only then narrowed; with no viewport, the content
  // keeps its full update rect.
  TvgRect r = TvgContent::GetUpdateRect();
  TvgScrollBox* box = ScrollBox();
  TvgVisualObject* viewport = box ? box->GetContentLayout() : nullptr;
  if (!viewport) return r;
  return CutToViewport(r, *viewport);
}

// Intersects the uncut rect with the viewport's bounds in absolute coordinates. The result is
// reused while the uncut rect, the viewport's absolute matrix and its local rect are bit-identical
// to the last call; a change in any one of them recomputes the cut and replaces the cache.
TvgRect TvgScrollContent::CutToViewport(const TvgRect& uncut, TvgVisualObject& viewport) {
  const TvgMatrix matrix = viewport.GetAbsoluteMatrix();
  const TvgRect local = viewport.GetLocalRect();
  if (m_lastCut && SameBits(m_lastCut->uncut, uncut) && SameBits(m_lastCut->viewportMatrix, matrix) &&
      SameBits(m_lastCut->viewportRect, local))
    return m_lastCut->cut;
  TvgRect cut;
  vgIntersectRect(cut, uncut, viewport.LocalToAbsoluteBounds(local));
  m_lastCut = ViewportCut { uncut, matrix, local, cut };
  return cut;
}

// Outside the viewport nothing of the content can be hit: the children are
// not asked.
TvgVisualObject* TvgScrollContent::ObjectByPoint(float x, float y) {
  // HasUsableMatrix is checked first because the point is mapped into local coordinates through
  // the matrix. A point outside the scrolled clip rect returns nullptr before any child is tested.
  if (!HasUsableMatrix() || !vgPtInRect(AbsoluteToLocal({ x, y }), GetClipRect())) return nullptr;
  return TvgContent::ObjectByPoint(x, y);
}

// Only the rows near the point are asked, when the box knows its rows.
TvgVisualObject* TvgScrollContent::ChildObjectByPoint(float x, float y) {
  TvgScrollBox* box = ScrollBox();
  const TItemRows* rows = box ? box->ContentRows() : nullptr;
  if (!rows) return TvgContent::ChildObjectByPoint(x, y);
  // The rows get the local point plus a callback that tests the child at an index with the
  // original absolute point. An empty optional means the rows did not decide, and the full child
  // scan runs instead; an optional holding nullptr is returned as a miss.
  const std::optional<TvgVisualObject*> found =
      rows->ObjectByPoint(*this, AbsoluteToLocal({ x, y }), [&](int index) { return ChildObjectAt(index, x, y); });
  return found ? *found : TvgContent::ChildObjectByPoint(x, y);
}

void TvgScrollContent::ChildResized(TvgVisualObject& child) {
  // Without a box the notification is dropped.
  if (TvgScrollBox* box = ScrollBox()) box->ContentChildResized(child);
}

void TvgScrollContent::ApplyResource() {
  // When the box styles items lazily, the content skips the base resource pass, so its children
  // are not all styled at once.
  if (!StylesChildrenWhenPainted()) TvgContent::ApplyResource();
}

bool TvgScrollContent::StylesChildrenWhenPainted() const {
  const TvgScrollBox* box = ScrollBox();
  return box && box->StylesItemsWhenPainted();
}

void TvgScrollContent::PaintChildren() {
  TvgScrollBox* box = ScrollBox();
  const TItemRows* rows = box ? box->ContentRows() : nullptr;
  TvgRect area;
  // RepaintedArea fills area with the part being repainted. That part is clipped to the visible
  // window; when nothing of it is visible, it collapses to an empty rect at the clip's top-left
  // corner instead of keeping the unclipped area.
  if (rows && RepaintedArea(*this, area)) {
    // Outside the viewport nothing of the rows shows.
    const TvgRect shown = GetClipRect();
    if (!vgIntersectRect(area, area, shown)) area = { shown.Left, shown.Top, shown.Left, shown.Top };
    // When rows->Paint returns false, every child is painted the base way, as when there are no
    // rows.
    if (rows->Paint(*this, area, [this](int index, bool row) { PaintChildAt(index, row); })) return;
  }
  TvgContent::PaintChildren();
}

// The base paint runs first. ContentPaint then draws on a canvas set to the content's absolute
// matrix and clipped to the visible window, and the guard restores the canvas state afterwards so
// that clip does not reach later painting.
void TvgScrollContent::Paint() {
  TvgContent::Paint();
  TvgScrollBox* box = ScrollBox();
  TvgCanvas* canvas = GetCanvas();
  if (!box || !box->GetContentLayout() || !canvas) return;
  const CanvasStateGuard state(*canvas);
  canvas->SetMatrix(GetAbsoluteMatrix());
  canvas->IntersectClipRect(GetClipRect());
  box->ContentPaint(*canvas, GetLocalRect());
}

// ---- scroll box ----

TvgScrollBox::TvgScrollBox(TComponent* owner) : TvgControl(owner) {
  SetAutoCapture(true);
  // The content is created and added before m_content is set, so AddObject here takes the base
  // path instead of forwarding the content into itself. It is made unstored, locked and not
  // hit-testable.
  auto* content = new TvgScrollContent(this);
  AddObject(content);
  content->SetStored(false);
  content->SetLocked(true);
  content->SetHitTest(false);
  m_content = content;
  // Lets ScrollBox() skip the dynamic_cast while this box is the parent.
  content->m_maker = this;
}

TvgScrollBox::~TvgScrollBox() {
  // From here on the box is no scroll box to its content, as to a cast.
  if (TvgScrollContent* content = m_content.Get()) content->m_maker = nullptr;
  // Children added while the box goes must not be sent into a dying content object.
  m_content = nullptr;
}

void TvgScrollBox::AddObject(TvgObject* child) {
  TvgScrollContent* content = m_content.Get();
  // Every child except the content itself, the style object, effects and animations is moved into
  // the content; those stay on the box. Before the content exists, or after the destructor clears
  // m_content, all children go to the box.
  if (content && child != content && child != GetStyleObject() && !child->AsEffect() && !child->AsAnimation())
    content->AddObject(child);
  else TvgControl::AddObject(child);
}

// ---- properties ----

void TvgScrollBox::SetShowScrollBars(bool value) {
  // The bar flags take effect only through layout, so a change realigns; an unchanged value does
  // nothing.
  if (value == m_showScrollBars) return;
  m_showScrollBars = value;
  Realign();
}

void TvgScrollBox::SetShowHScrollBar(bool value) {
  if (value == m_showHScrollBar) return;
  m_showHScrollBar = value;
  Realign();
}

void TvgScrollBox::SetShowVScrollBar(bool value) {
  if (value == m_showVScrollBar) return;
  m_showVScrollBar = value;
  Realign();
}

void TvgScrollBox::SetAniDuration(float value) {
  if (value == m_aniDuration) return;
  m_aniDuration = value;
  // Either animation may not exist yet, since both are made on first use; later ones take
  // m_aniDuration when made.
  if (m_hScrollAni) m_hScrollAni->SetDuration(value);
  if (m_vScrollAni) m_vScrollAni->SetDuration(value);
}

void TvgScrollBox::SetShowSizeGrip(bool value) {
  if (value == m_showSizeGrip) return;
  m_showSizeGrip = value;
  // The grip and the bar set are resolved while a style is applied, so these setters re-run
  // ApplyStyle.
  ApplyStyle();
}

void TvgScrollBox::SetUseSmallScrollBars(bool value) {
  if (value == m_useSmallScrollBars) return;
  m_useSmallScrollBars = value;
  ApplyStyle();
}

// ---- style ----

void TvgScrollBox::ApplyStyle() {
  const TWeakRef<TvgScrollBox> self(this);
  TvgControl::ApplyStyle();
  // The weak ref detects the box being destroyed during the base ApplyStyle, after which no member
  // is touched.
  if (!self) return;
  // Binding again (a setter re-runs this on the same style) must not leave a
  // second animation on a bar.
  FreeAnimations();
  if (TvgVisualObject* grip = AsVisual(FindResource(u"sizegrip"))) grip->SetVisible(m_showSizeGrip);
  // Both bars are cleared before binding, so a bar from an earlier style is never kept when the
  // new style lacks it.
  m_vScrollBar = nullptr;
  m_hScrollBar = nullptr;
  // Small bars are used only when the style has both of them, and then the normal bars are hidden.
  // If either is missing, the normal pair is bound and both small parts are hidden, so a half set
  // of small bars never shows.
  if (m_useSmallScrollBars) {
    BindBars(u"vsmallscrollbar", u"hsmallscrollbar");
    if (m_vScrollBar && m_hScrollBar) {
      HidePart(u"vscrollbar");
      HidePart(u"hscrollbar");
    }
  }
  if (!m_useSmallScrollBars || !m_vScrollBar || !m_hScrollBar) {
    BindBars(u"vscrollbar", u"hscrollbar");
    HidePart(u"vsmallscrollbar");
    HidePart(u"hsmallscrollbar");
  }
  // Without this part, Realign stops early and no content layout happens.
  m_contentLayout = AsVisual(FindResource(u"content"));
  if (self) Realign();
}

void TvgScrollBox::FreeStyle() {
  TvgControl::FreeStyle();
  // The animations are children of the style's bars, so they are freed together with the style.
  // The weak refs are cleared so that no later layout reaches parts of the old style.
  FreeAnimations();
  m_contentLayout = nullptr;
  m_hScrollBar = nullptr;
  m_vScrollBar = nullptr;
}

void TvgScrollBox::BindBars(const char16_t* vertical, const char16_t* horizontal) {
  m_vScrollBar = BindBar(vertical, TNotifyEvent::Bind<&TvgScrollBox::VScrollChange>(this));
  m_hScrollBar = BindBar(horizontal, TNotifyEvent::Bind<&TvgScrollBox::HScrollChange>(this));
}

TvgScrollBar* TvgScrollBox::BindBar(const char16_t* name, const TNotifyEvent& onChange) {
  auto* bar = dynamic_cast<TvgScrollBar*>(FindResource(name));
  // A missing part, or one that is not a scroll bar, leaves that direction without a bar.
  if (!bar) return nullptr;
  bar->SetOnChange(onChange);
  bar->SetLocked(true);
  // The style's Align, kept so that a hidden bar can get it back.
  if (bar->GetTag() == 0) bar->SetTag(int32_t(bar->GetAlign()));
  return bar;
}

void TvgScrollBox::HidePart(const char16_t* name) {
  if (TvgVisualObject* part = AsVisual(FindResource(name))) part->SetVisible(false);
}

// ---- layout ----

void TvgScrollBox::BeginUpdate() {
  ++m_updateCount;
  if (m_updateCount > 0) DisableAlign();
}

void TvgScrollBox::EndUpdate() {
  if (m_updateCount <= 0) return;
  --m_updateCount;
  // Only the outermost EndUpdate re-enables align and realigns, so a batch of changes is laid out
  // once.
  if (m_updateCount > 0) return;
  EnableAlign();
  Realign();
}

TvgRect TvgScrollBox::GetContentBounds() {
  TvgRect r { 0, 0, GetWidth(), GetHeight() };
  TvgScrollContent* content = m_content.Get();
  TvgVisualObject* viewport = m_contentLayout.Get();
  if (!content || !viewport) return r;
  // Unions the viewport's local rect with the parented rect of each visible child, so the bounds
  // never fall below the viewport. A 200x100 viewport with one child at 0,0,150,400 gives
  // 0,0,200,400. Without content or a viewport, the box's own size at the origin is returned.
  r = viewport->GetLocalRect();
  for (int i = 0; i < content->GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(content->GetChild(i)); child && child->GetVisible())
      r = vgUnionRect(r, child->GetParentedRect());
  return r;
}

void TvgScrollBox::RealignContent(const TvgRect& r) {
  TvgScrollContent* content = m_content.Get();
  if (!content || !m_contentLayout) return;
  content->SetBounds(r.Left, r.Top, vgRectWidth(r), vgRectHeight(r));
  // The update rect is recomputed for the new bounds, which also changes the uncut rect that keys
  // the content's cached viewport cut.
  content->RecalcUpdateRect();
}

void TvgScrollBox::Realign() {
  // Once destruction has begun, no layout touches parts being torn down.
  if (IsDestroying()) return;
  const TWeakRef<TvgScrollBox> self(this);
  TvgControl::Realign();
  // Layout beyond the base realign needs a style viewport, a finished load and enabled align. An
  // AlignGuard on the box is held for the rest of the work.
  if (!self || IsLoading() || !m_contentLayout || GetAlignDisabled()) return;
  const AlignGuard guard(*this);
  SettleBarsOnMeasurement();
  // m_contentLayout is read again after each step; its weak ref reads null once the style's
  // viewport is gone.
  if (!m_contentLayout) return;
  const TvgRect before = m_contentLayout->GetLocalRect();
  RealignPass();
  // Showing or hiding a bar resizes the viewport: one more pass fits the content to it.
  if (m_contentLayout && SizeDiffers(before, m_contentLayout->GetLocalRect())) RealignPass();
}

// A bar shown or hidden resizes the viewport, which may show or hide the
// other bar: measuring is cheap, so the bars settle before the content is
// laid out, and then it is laid out once.
void TvgScrollBox::SettleBarsOnMeasurement() {
  const std::optional<float> height = MeasureContentHeight();
  // With a measured height, the viewport is fitted to a rect of its own width and that height, at
  // most twice. A pass that leaves the viewport's size unchanged ends the loop, because the bars
  // have then settled. The second pass covers one bar's change resizing the viewport and so
  // changing the other bar.
  for (int pass = 0; height && pass < 2 && m_contentLayout; ++pass) {
    const TvgRect before = m_contentLayout->GetLocalRect();
    FitToContentBounds({ before.Left, before.Top, before.Right, before.Top + *height });
    if (!m_contentLayout || !SizeDiffers(before, m_contentLayout->GetLocalRect())) return;
  }
}

void TvgScrollBox::RealignPass() { FitToContentBounds(GetContentBounds()); }

void TvgScrollBox::FitToContentBounds(TvgRect r) {
  TvgVisualObject* viewport = m_contentLayout.Get();
  // A rect of zero width or height is skipped, which leaves the content and the bars as they were.
  if (!viewport || vgRectWidth(r) * vgRectHeight(r) == 0) return;
  // Moves the rect from content coordinates into the viewport's parent coordinates, then back by
  // the stored scroll of each enabled bar. With the viewport at 10,10 and a vertical scroll of 50,
  // content bounds of 0,0,200,400 are placed at 10,-40,210,360.
  vgOffsetRect(r, viewport->GetPosition()->GetX(), viewport->GetPosition()->GetY());
  if (m_hScrollBar && m_hScrollBar->GetEnabled()) vgOffsetRect(r, -m_scrollPosition.X, 0);
  if (m_vScrollBar && m_vScrollBar->GetEnabled()) vgOffsetRect(r, 0, -m_scrollPosition.Y);
  RealignContent(r);
  if (!m_contentLayout) return;
  PrepareBars(r, *viewport);
  if (!m_contentLayout) return;
  SetUpVerticalBar(r, *viewport);
  if (m_contentLayout) SetUpHorizontalBar(r, *viewport);
}

// Shows or hides the bars for the content's size, then lets the viewport take
// the room they leave.
void TvgScrollBox::PrepareBars(const TvgRect& r, TvgVisualObject& viewport) {
  // Enables each bar when the content exceeds the viewport in that direction and, with AutoHide,
  // makes it visible only then. The frame's align is held while both bars change and realigned
  // once afterwards, so the viewport is resized a single time for the new bar state.
  TvgVisualObject* frame = viewport.GetVisualParent();
  {
    std::optional<AlignGuard> hold;
    if (frame) hold.emplace(*frame);
    if (TvgScrollBar* bar = m_vScrollBar.Get()) {
      bar->SetEnabled(vgRectHeight(r) > viewport.GetHeight());
      if (m_autoHide) bar->SetVisible(bar->GetEnabled());
      ShowBar(*bar, VerticalShown());
    }
    if (TvgScrollBar* bar = m_hScrollBar.Get()) {
      bar->SetEnabled(vgRectWidth(r) > viewport.GetWidth());
      if (m_autoHide) bar->SetVisible(bar->GetEnabled());
      ShowBar(*bar, HorizontalShown());
      // The horizontal bar's right padding keeps the vertical bar's width free, so the two do not
      // overlap in the corner.
      if (HorizontalShown() && m_vScrollBar && m_vScrollBar->GetEnabled())
        bar->GetPadding()->SetRight(m_vScrollBar->GetWidth());
    }
  }
  if (frame) frame->Realign();
}

void TvgScrollBox::ShowBar(TvgScrollBar& bar, bool shown) {
  // A bar that is not to be shown stays in the tree but is made transparent and unaligned, so it
  // takes no room. A shown bar gets back the Align that BindBar saved in its tag.
  bar.SetOpacity(shown ? 1 : 0);
  bar.SetAlign(shown ? TvgAlign(bar.GetTag()) : vaNone);
}

void TvgScrollBox::SetUpVerticalBar(const TvgRect& r, TvgVisualObject& viewport) {
  TvgScrollBar* bar = m_vScrollBar.Get();
  if (!bar) return;
  // Repeats PrepareBars' enable and show step against the viewport as it has now been resized,
  // then sets the range and value.
  bar->SetEnabled(vgRectHeight(r) > viewport.GetHeight());
  if (m_autoHide) bar->SetVisible(bar->GetEnabled());
  ShowBar(*bar, VerticalShown());
  if (VerticalShown()) bar->SetHitTest(true);
  else bar->GetPosition()->SetX(GetWidth() + 100);
  bar->BringToFront();
  if (bar->GetVisible()) {
    // The range is the content height and the page is the viewport height, with a small change of
    // a fifth of a page: content 400 high in a 100 high viewport gives max 400, page 100 and small
    // change 20. The value comes back from m_scrollPosition.Y, and a hidden bar is reset to 0.
    bar->SetMax(vgRectHeight(r));
    bar->SetViewportSize(viewport.GetHeight());
    bar->SetSmallChange(bar->GetViewportSize() / 5);
    bar->SetValue(m_scrollPosition.Y);
  } else {
    bar->SetValue(0);
  }
}

void TvgScrollBox::SetUpHorizontalBar(const TvgRect& r, TvgVisualObject& viewport) {
  TvgScrollBar* bar = m_hScrollBar.Get();
  if (!bar) return;
  bar->SetEnabled(vgRectWidth(r) > viewport.GetWidth());
  // The padding is cleared first and set again only when this bar shows beside an enabled vertical
  // bar.
  bar->GetPadding()->SetRight(0);
  if (m_autoHide) bar->SetVisible(bar->GetEnabled());
  ShowBar(*bar, HorizontalShown());
  // A hidden bar keeps no room for the vertical one.
  if (!HorizontalShown()) bar->GetPosition()->SetY(GetHeight() + 100);
  else if (bar->GetVisible() && m_vScrollBar && m_vScrollBar->GetEnabled())
    bar->GetPadding()->SetRight(m_vScrollBar->GetWidth());
  bar->BringToFront();
  if (bar->GetVisible()) {
    bar->SetMax(vgRectWidth(r));
    bar->SetViewportSize(viewport.GetWidth());
    bar->SetSmallChange(bar->GetViewportSize() / 5);
    TvgScrollContent* content = m_content.Get();
    // Unlike the vertical bar, the value is derived from the offset between the viewport and where
    // the content now sits, not from m_scrollPosition.X.
    bar->SetValue(viewport.GetPosition()->GetX() - (content ? content->GetPosition()->GetX() : 0));
  } else {
    bar->SetValue(0);
  }
}

// ---- scrolling ----

void TvgScrollBox::HScrollChange(TObject* sender) {
  TvgVisualObject* viewport = m_contentLayout.Get();
  TvgScrollContent* content = m_content.Get();
  TvgScrollBar* bar = m_hScrollBar.Get();
  if (!viewport || !content || !bar) return;
  // The content moves left of the viewport by the bar value: with the viewport at x 10 and a value
  // of 50, the content goes to x -40. A hidden bar leaves the content aligned with the viewport,
  // yet its value is still recorded.
  content->GetPosition()->SetX(viewport->GetPosition()->GetX() - (bar->GetVisible() ? bar->GetValue() : 0));
  m_scrollPosition.X = bar->GetValue();
}

void TvgScrollBox::VScrollChange(TObject* sender) {
  TvgVisualObject* viewport = m_contentLayout.Get();
  TvgScrollContent* content = m_content.Get();
  TvgScrollBar* bar = m_vScrollBar.Get();
  if (!viewport || !content || !bar) return;
  // Same as the horizontal handler, for Y and m_scrollPosition.Y.
  content->GetPosition()->SetY(viewport->GetPosition()->GetY() - (bar->GetVisible() ? bar->GetValue() : 0));
  m_scrollPosition.Y = bar->GetValue();
}

TvgScrollBar* TvgScrollBox::VisibleBar(const TWeakRef<TvgScrollBar>& bar) const {
  return bar && bar->GetVisible() ? bar.Get() : nullptr;
}

void TvgScrollBox::Centre() {
  // Each visible bar goes to the middle of its range: max 400 with page 100 gives 150.
  for (TvgScrollBar* bar : { VisibleBar(m_vScrollBar), VisibleBar(m_hScrollBar) })
    if (bar) bar->SetValue((bar->GetMax() - bar->GetViewportSize()) / 2);
}

void TvgScrollBox::ScrollTo(float dx, float dy) {
  // dx and dy are subtracted from the bar values, so a positive dy lowers the vertical value and
  // moves the content down. Hidden bars are left alone.
  if (TvgScrollBar* bar = VisibleBar(m_vScrollBar)) bar->SetValue(bar->GetValue() - dy);
  if (TvgScrollBar* bar = VisibleBar(m_hScrollBar)) bar->SetValue(bar->GetValue() - dx);
}

void TvgScrollBox::AnimateBar(TvgScrollBar& bar, TWeakRef<TvgFloatAnimation>& animation, float target) {
  // The animation is a child of the bar, owned by the box, and drives the bar's Value starting
  // from its current value.
  if (!animation) {
    auto* made = new TvgFloatAnimation(this);
    bar.AddObject(made);
    made->SetAnimationType(TvgAnimationType::vgAnimationOut);
    made->SetInterpolation(TvgInterpolationType::vgInterpolationQuadratic);
    made->SetDuration(m_aniDuration);
    made->SetPropertyName(u"Value");
    made->SetStartFromCurrent(true);
    animation = made;
  }
  // A running animation is halted where it is before retargeting, so another wheel step continues
  // from the present value. The weak ref is checked again because it reads null if the animation
  // is gone by then.
  if (animation->GetRunning()) animation->StopAtCurrent();
  if (!animation) return;
  animation->SetStopValue(target);
  animation->Start();
}

void TvgScrollBox::StopAnimations() {
  for (TvgFloatAnimation* animation : { m_hScrollAni.Get(), m_vScrollAni.Get() })
    if (animation && animation->GetRunning()) animation->StopAtCurrent();
}

void TvgScrollBox::FreeAnimations() {
  TvgFloatAnimation* horizontal = m_hScrollAni.Get();
  TvgFloatAnimation* vertical = m_vScrollAni.Get();
  // The weak refs are cleared before freeing, so nothing reached during Free finds a dying
  // animation through them.
  m_hScrollAni = nullptr;
  m_vScrollAni = nullptr;
  if (horizontal) horizontal->Free();
  if (vertical) vertical->Free();
}

void TvgScrollBox::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  const TWeakRef<TvgScrollBox> self(this);
  TvgControl::MouseWheel(shift, delta, handled);
  // The base handler runs first and may claim the event.
  if (!self || handled || m_disableMouseWheel) return;
  TvgScrollBar* bar = VisibleBar(m_vScrollBar);
  TWeakRef<TvgFloatAnimation>* animation = &m_vScrollAni;
  // The vertical bar scrolls when it is visible, otherwise the horizontal one; with neither
  // visible, the event stays unhandled.
  if (!bar) {
    bar = VisibleBar(m_hScrollBar);
    animation = &m_hScrollAni;
  }
  if (!bar) return;
  // A positive delta lowers the value, and partial notches scale linearly: a delta of 60 moves
  // half as far as 120.
  const float target = bar->GetValue() - bar->GetSmallChange() * kWheelSmallChanges * (float(delta) / kWheelNotch);
  if (m_animated) AnimateBar(*bar, *animation, target);
  else bar->SetValue(target);
  handled = true;
}

// ---- mouse tracking ----

void TvgScrollBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgScrollBox> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  // Dragging starts only with MouseTracking on and the left button. Positions are reset and any
  // animation is stopped, so the drag takes over from the current value.
  if (!self || !m_mouseTracking || button != platform::mbLeft) return;
  m_lastDelta = {};
  m_downPosition = { x, y };
  m_lastPosition = { x, y };
  m_tracking = true;
  StopAnimations();
}

void TvgScrollBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgScrollBox> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  if (!self || !m_tracking) return;
  // Each move shifts the visible bars against the pointer's step since the last move, so the
  // content follows the pointer: moving down 10 px lowers the vertical value by 10. The step is
  // kept in m_lastDelta for a fling, and self is checked after each SetValue.
  if (TvgScrollBar* bar = VisibleBar(m_vScrollBar)) {
    m_lastDelta.Y = y - m_lastPosition.Y;
    bar->SetValue(bar->GetValue() - m_lastDelta.Y);
  }
  if (!self) return;
  if (TvgScrollBar* bar = VisibleBar(m_hScrollBar)) {
    m_lastDelta.X = x - m_lastPosition.X;
    bar->SetValue(bar->GetValue() - m_lastDelta.X);
  }
  if (!self) return;
  // Position and time are updated only after both bars have moved; the time is what MouseUp
  // measures the fling window against.
  m_lastPosition = { x, y };
  m_lastMoveTime = NowMs();
}

void TvgScrollBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgScrollBox> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (!self || !m_tracking) return;
  m_tracking = false;
  const bool moved = m_lastDelta.X != 0 || m_lastDelta.Y != 0;
  // A fling needs Animated, a nonzero last step and a release within kFlingWindowMs of the last
  // move. A longer pause ends the drag where it stands.
  if (!m_animated || !moved || NowMs() - m_lastMoveTime >= kFlingWindowMs) return;
  // Each visible bar animates by kFlingFactor times its last step: a last step of 10 px down gives
  // a target 70 below the current value.
  if (TvgScrollBar* bar = VisibleBar(m_vScrollBar))
    AnimateBar(*bar, m_vScrollAni, bar->GetValue() - m_lastDelta.Y * kFlingFactor);
  if (!self) return;
  if (TvgScrollBar* bar = VisibleBar(m_hScrollBar))
    AnimateBar(*bar, m_hScrollAni, bar->GetValue() - m_lastDelta.X * kFlingFactor);
}

// ---- variants ----

TvgVertScrollBox::TvgVertScrollBox(TComponent* owner) : TvgScrollBox(owner) { SetResource(u"scrollboxstyle"); }

// Children aligned inside the content take the viewport's width.
TvgRect TvgVertScrollBox::GetContentBounds() {
  // The content's width is forced to the viewport's before the bounds are measured, so children
  // aligned inside the content are laid out at that width.
  if (TvgScrollContent* content = GetContent(); content && GetContentLayout())
    content->SetWidth(GetContentLayout()->GetWidth());
  return TvgScrollBox::GetContentBounds();
}

TvgFramedVertScrollBox::TvgFramedVertScrollBox(TComponent* owner) : TvgVertScrollBox(owner) {
  SetResource(u"framedscrollboxstyle");
}

void DeclareScrollBoxClasses(TClassRegistry& registry) {
  using B = TvgScrollBox;
  // Registers the classes with their published properties; each Default matches the member's
  // initializer in the class.
  registry.Class<TvgScrollContent, TvgContent>(u"TvgScrollContent");
  registry.Class<B, TvgControl>(u"TvgScrollBox")
      .Prop(u"AutoHide", &B::GetAutoHide, &B::SetAutoHide)
      .Default(true)
      .Prop(u"Animated", &B::GetAnimated, &B::SetAnimated)
      .Default(true)
      .Prop(u"DisableMouseWheel", &B::GetDisableMouseWheel, &B::SetDisableMouseWheel)
      .Default(false)
      .Prop(u"MouseTracking", &B::GetMouseTracking, &B::SetMouseTracking)
      .Default(false)
      .Prop(u"ShowScrollBars", &B::GetShowScrollBars, &B::SetShowScrollBars)
      .Default(true)
      .Prop(u"ShowHScrollBar", &B::GetShowHScrollBar, &B::SetShowHScrollBar)
      .Default(true)
      .Prop(u"ShowVScrollBar", &B::GetShowVScrollBar, &B::SetShowVScrollBar)
      .Default(true)
      .Prop(u"AniDuration", &B::GetAniDuration, &B::SetAniDuration)
      .Default(0.7f)
      .Prop(u"ShowSizeGrip", &B::GetShowSizeGrip, &B::SetShowSizeGrip)
      .Default(false)
      .Prop(u"UseSmallScrollBars", &B::GetUseSmallScrollBars, &B::SetUseSmallScrollBars)
      .Default(false);
  registry.Class<TvgVertScrollBox, B>(u"TvgVertScrollBox");
  registry.Class<TvgFramedScrollBox, B>(u"TvgFramedScrollBox");
  registry.Class<TvgFramedVertScrollBox, TvgVertScrollBox>(u"TvgFramedVertScrollBox");
}

}  // namespace scene
