/*
 * Lets the user drag a bar to resize the sibling beside it. On a left-button press the splitter
 * finds that sibling by probing one unit past its aligned edge. It works out once how large the
 * sibling may grow and keeps it in a weak reference for the drag. Each move turns the pointer's
 * offset from the press point into a new size clamped to MinSize..MaxSize and applies it, firing
 * OnSplitChange when the size really changed; release ends the drag. The style's grip follows
 * ShowGrip and the bar's direction, and at design time a dashed outline marks the bar.
 */
#include "scene/controls/TvgSplitter.h"

#include <algorithm>

#include "platform/window/Cursors.h"
#include "scene/core/IvgScene.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

// Aligns that stack along the x axis; a splitter with one of them moves sideways and resizes
// widths.
bool InHorizontalGroup(TvgAlign align) {
  return align == vaLeft || align == vaRight || align == vaMostLeft || align == vaMostRight;
}

// Aligns that stack along the y axis; of these, only vaTop and vaBottom get a neighbour from
// FindObject.
bool InVerticalGroup(TvgAlign align) {
  return align == vaTop || align == vaBottom || align == vaMostTop || align == vaMostBottom;
}

}  // namespace

// Starts 5 wide and left-aligned; SetAlign also sets the cursor and turns the grip.
TvgSplitter::TvgSplitter(TComponent* owner) : TvgControl(owner) {
  SetAutoCapture(true);
  SetWidth(5);
  SetAlign(vaLeft);
}

bool TvgSplitter::IsHorizontal() const { return InHorizontalGroup(GetAlign()); }

void TvgSplitter::SetAlign(TvgAlign value) {
  TvgControl::SetAlign(value);
  // Only vaTop and vaBottom take the vertical split cursor; every other align, vaMostTop and
  // vaMostBottom included, takes the horizontal one.
  SetCursor(value == vaTop || value == vaBottom ? platform::crVSplit : platform::crHSplit);
  OrientGrip();
}

// The style's grip is drawn for one direction; its long side is turned to
// run along the bar, so that it never sticks out of a horizontal one.
void TvgSplitter::OrientGrip() {
  TvgVisualObject* grip = AsVisual(FindResource(u"grip"));
  if (!grip) return;
  // For a 3 by 20 grip, a left-aligned bar keeps it 3 wide and 20 tall, while a top-aligned one
  // makes it 20 wide and 3 tall.
  const float longSide = std::max(grip->GetWidth(), grip->GetHeight());
  const float shortSide = std::min(grip->GetWidth(), grip->GetHeight());
  const bool across = InVerticalGroup(GetAlign());
  grip->SetWidth(across ? longSide : shortSide);
  grip->SetHeight(across ? shortSide : longSide);
}

void TvgSplitter::SetShowGrip(bool value) {
  if (value == m_showGrip) return;
  m_showGrip = value;
  // Reapplying the style is how the new visibility reaches the grip.
  ApplyStyle();
}

void TvgSplitter::ApplyStyle() {
  TvgControl::ApplyStyle();
  if (TvgVisualObject* grip = AsVisual(FindResource(u"grip"))) grip->SetVisible(m_showGrip);
  // Turned after every style load, since the style brings the grip at its own size.
  OrientGrip();
}

TvgVisualObject* TvgSplitter::FindObject() {
  TvgVisualObject* parent = GetVisualParent();
  if (!parent) return nullptr;
  const TvgAlign align = GetAlign();
  // The probe lands one unit outside the aligned edge: a left-aligned bar at x 100 probes x 99,
  // and a right-aligned one at x 300 and 5 wide probes x 306. Other aligns have no neighbour.
  TvgPoint probe = GetPosition()->GetPoint();
  switch (align) {
    case vaTop: probe.Y -= 1; break;
    case vaLeft:
    case vaMostLeft: probe.X -= 1; break;
    case vaRight:
    case vaMostRight: probe.X += GetWidth() + 1; break;
    case vaBottom: probe.Y += GetHeight() + 1; break;
    default: return nullptr;
  }
  // True when the neighbour lies above or to the left of the bar.
  const bool before = align == vaTop || align == vaLeft || align == vaMostLeft;
  for (int i = 0; i < parent->GetChildrenCount(); ++i) {
    TvgVisualObject* child = AsVisual(parent->GetChild(i));
    // Locked and hidden siblings are never resized.
    if (!child || child == this || child->GetLocked() || !child->GetVisible()) continue;
    const bool sameGroup = IsHorizontal() ? InHorizontalGroup(child->GetAlign()) : InVerticalGroup(child->GetAlign());
    if (!sameGroup) continue;
    const TvgPoint at = child->GetPosition()->GetPoint();
    TvgRect r { at.X, at.Y, at.X + child->GetWidth(), at.Y + child->GetHeight() };
    // A sibling dragged down to zero size still gets a one-unit rect toward the probe: a zero-wide
    // one at x 305, after the bar, spans 305..306 and catches the probe at 306.
    if (r.Right == r.Left) (before ? r.Left : r.Right) += before ? -1 : 1;
    if (r.Bottom == r.Top) (before ? r.Top : r.Bottom) += before ? -1 : 1;
    if (vgPtInRect(probe, r)) return child;
  }
  return nullptr;
}

// What the parent leaves for the neighbour: its size less MinSize, its
// margins and every sibling of the same direction with its padding.
void TvgSplitter::ComputeMaxSize(TvgVisualObject& neighbour) {
  TvgVisualObject* parent = GetVisualParent();
  if (!parent) return;
  const bool horizontal = IsHorizontal();
  const TvgRect margins = parent->GetMargins()->GetRect();
  // Every child counts here, the splitter itself and hidden ones included.
  m_maxSize = horizontal ? parent->GetWidth() - m_minSize - margins.Left - margins.Right
                         : parent->GetHeight() - m_minSize - margins.Top - margins.Bottom;
  for (int i = 0; i < parent->GetChildrenCount(); ++i) {
    TvgVisualObject* child = AsVisual(parent->GetChild(i));
    if (!child) continue;
    const TvgRect padding = child->GetPadding()->GetRect();
    if (horizontal && InHorizontalGroup(child->GetAlign()))
      m_maxSize -= child->GetWidth() + padding.Left + padding.Right;
    else if (!horizontal && InVerticalGroup(child->GetAlign()))
      m_maxSize -= child->GetHeight() + padding.Top + padding.Bottom;
  }
  // The neighbour was subtracted in the loop as a same-direction child, so its own size goes back
  // in. Take a parent 400 wide with no margins, MinSize 20, a neighbour 100 wide, a bar 5 wide and
  // another right-aligned child 150 wide: 400 - 20 - 255 + 100 gives 225, which leaves exactly
  // MinSize for the rest.
  m_maxSize += horizontal ? neighbour.GetWidth() : neighbour.GetHeight();
}

void TvgSplitter::CalcSplitSize(float x, float y, float& newSize, float& split) {
  // Split is the pointer's travel along the bar's axis since the press.
  split = IsHorizontal() ? x - m_pressPoint.X : y - m_pressPoint.Y;
  TvgVisualObject* neighbour = m_neighbour.Get();
  newSize = 0;
  // Without a neighbour the size stays 0 and the split unclamped.
  if (!neighbour) return;
  const TvgAlign align = GetAlign();
  switch (align) {
    case vaTop: newSize = neighbour->GetHeight() + split; break;
    case vaLeft:
    case vaMostLeft: newSize = neighbour->GetWidth() + split; break;
    case vaRight:
    // A neighbour on the right or below shrinks as the pointer moves toward it.
    case vaMostRight: newSize = neighbour->GetWidth() - split; break;
    case vaBottom: newSize = neighbour->GetHeight() - split; break;
    default: break;
  }
  const float unclamped = newSize;
  if (newSize < m_minSize) newSize = m_minSize;
  else if (newSize > m_maxSize) newSize = m_maxSize;
  const float d = unclamped - newSize;
  // The clamped-off part is taken back from the split, so it tells how far the edge really moved.
  // Left-aligned, with a neighbour 100 wide and the pointer 102 to the left: the new size -2 is
  // clamped to 20, d is -22, and the split becomes -102 + 22 = -80.
  split += align == vaRight || align == vaBottom || align == vaMostRight ? d : -d;
}

// Called at press time with the press point, so the split is 0 and the size is the neighbour's
// current one within the limits.
void TvgSplitter::UpdateSize(float x, float y) { CalcSplitSize(x, y, m_splitSize, m_split); }

void TvgSplitter::UpdateControlSize() {
  TvgVisualObject* neighbour = m_neighbour.Get();
  // m_lastSize starts at -1, so the first applied size counts; an unchanged size neither resizes
  // nor fires OnSplitChange.
  if (!neighbour || m_splitSize == m_lastSize) return;
  TvgPosition& at = *neighbour->GetPosition();
  switch (GetAlign()) {
    case vaTop: neighbour->SetHeight(m_splitSize); break;
    case vaLeft:
    case vaMostLeft: neighbour->SetWidth(m_splitSize); break;
    case vaRight:
    case vaMostRight:
      // The far edge stays against the bar: a neighbour at x 300 and 100 wide, resized to 80,
      // moves to x 320.
      at.SetX(at.GetX() + neighbour->GetWidth() - m_splitSize);
      neighbour->SetWidth(m_splitSize);
      break;
    case vaBottom:
      at.SetY(at.GetY() + neighbour->GetHeight() - m_splitSize);
      neighbour->SetHeight(m_splitSize);
      break;
    default: break;
  }
  m_lastSize = m_splitSize;
  m_onSplitChange(this);
}

void TvgSplitter::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // The base handler may free the splitter; the weak reference tells whether it did.
  const TWeakRef<TvgSplitter> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  m_pressed = true;
  m_pressPoint = { x, y };
  // The neighbour and its limit are fixed for the whole drag.
  m_neighbour = FindObject();
  TvgVisualObject* neighbour = m_neighbour.Get();
  if (!neighbour) return;
  ComputeMaxSize(*neighbour);
  UpdateSize(x, y);
}

void TvgSplitter::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgSplitter> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  // A neighbour freed during the drag ends the resizing.
  if (!self || !m_pressed || !m_neighbour) return;
  float newSize = 0, split = 0;
  CalcSplitSize(x, y, newSize, split);
  if (newSize <= m_minSize) newSize = m_minSize;
  m_splitSize = newSize;
  m_split = split;
  UpdateControlSize();
}

void TvgSplitter::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgSplitter> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (!self) return;
  // Any button ends the drag.
  m_pressed = false;
  m_neighbour = nullptr;
}

void TvgSplitter::Paint() {
  TvgControl::Paint();
  IvgScene* scene = GetScene();
  TvgCanvas* canvas = GetCanvas();
  // The outline shows only at design time, and not for a locked bar or while GetInPaintTo is set.
  if (!scene || !scene->GetDesignTime() || GetLocked() || GetInPaintTo() || !canvas) return;
  TvgRect outline = GetLocalRect();
  // Inset by half a unit so the 1-wide stroke falls inside the bounds.
  vgInflateRect(outline, -0.5f, -0.5f);
  canvas->SetStrokeThickness(1);
  canvas->SetStrokeDash(vgDashDash);
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->GetStroke()->SetSolidColor(0xA0909090);
  canvas->DrawRect(outline, 0, 0, AllCorners, GetAbsoluteOpacity());
  // The dash is set back to solid for whatever paints next.
  canvas->SetStrokeDash(vgDashSolid);
}

void DeclareSplitterClass(TClassRegistry& registry) {
  using S = TvgSplitter;
  // The defaults match the constructor and field initialisers: vaLeft, 20 and true.
  registry.Class<S, TvgControl>(u"TvgSplitter")
      .Prop(u"Align", &S::GetAlign, &S::SetAlign)
      .Default(vaLeft)
      .Prop(u"MinSize", &S::GetMinSize, &S::SetMinSize)
      .Default(20.0f)
      .Prop(u"MaxSize", &S::GetMaxSize, &S::SetMaxSize)
      .Prop(u"SplitSize", &S::GetSplitSize, &S::SetSplitSize)
      .Prop(u"ShowGrip", &S::GetShowGrip, &S::SetShowGrip)
      .Default(true)
      .Prop(u"OnSplitChange", &S::GetOnSplitChange, &S::SetOnSplitChange);
}

}  // namespace scene
