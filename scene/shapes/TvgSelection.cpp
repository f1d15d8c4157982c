/*
 * Implements an interactive selection frame. MouseDown records the press point and the aspect
 * ratio, and notes whether a grip or the inside was hit. With the left button held, MouseMove then
 * moves or resizes the frame and raises OnTrack at each step. MouseUp clears the drag and raises
 * OnChange once. Hit testing and painting share GripRect, so the grips are drawn exactly where
 * they react.
 */
#include "scene/shapes/TvgSelection.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numbers.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr TvgColor kFrameColor = 0xFF1072C5;

TvgRect Inflated(TvgRect r, float dx, float dy) { return vgInflateRect(r, dx, dy); }

}  // namespace

TvgSelection::TvgSelection(TComponent* owner) : TvgVisualObject(owner) { SetAutoCapture(true); }

void TvgSelection::SetGripSize(float value) {
  value = std::clamp(value, 1.0f, 20.0f);
  if (value == m_gripSize) return;
  // The grips reach as far as the update rectangle: the old area, then the new.
  Repaint();
  // The update area depends on the grip size, so it is recalculated before the second repaint.
  m_gripSize = value;
  RecalcUpdateRect();
  Repaint();
}

void TvgSelection::SetHideSelection(bool value) {
  if (value == m_hideSelection) return;
  m_hideSelection = value;
  Repaint();
}

TvgRect TvgSelection::GetAbsoluteRect() { return Inflated(TvgVisualObject::GetAbsoluteRect(), 5, 5); }

TvgRect TvgSelection::GetUpdateRect() {
  return Inflated(TvgVisualObject::GetUpdateRect(), m_gripSize / 2, m_gripSize / 2);
}

TvgRect TvgSelection::GripRect(TGrip grip) const {
  const float g = m_gripSize;
  // Each grip is a square twice GripSize wide, centred on its corner: with size 3 on a 100 x 50
  // frame, the bottom-right grip spans 97..103 by 47..53.
  const float x = grip == gripTopLeft || grip == gripBottomLeft ? 0 : GetWidth();
  const float y = grip == gripTopLeft || grip == gripTopRight ? 0 : GetHeight();
  return { x - g, y - g, x + g, y + g };
}

TvgSelection::TGrip TvgSelection::GripAt(TvgPoint local) const {
  // Grips are tested in enum order, so where they overlap on a tiny frame the earlier one wins.
  for (int grip = gripTopLeft; grip < gripCount; ++grip)
    if (vgPtInRect(local, GripRect(TGrip(grip)))) return TGrip(grip);
  return gripNone;
}

bool TvgSelection::PointInObject(float x, float y) {
  // A point inside the frame or on any grip counts as a hit.
  if (TvgVisualObject::PointInObject(x, y)) return true;
  return HasUsableMatrix() && GripAt(AbsoluteToLocal({ x, y })) != gripNone;
}

void TvgSelection::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (m_hideSelection || !canvas) return;
  const float opacity = GetAbsoluteOpacity();
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->GetStroke()->SetSolidColor(kFrameColor);
  canvas->SetStrokeThickness(1);
  canvas->SetStrokeDash(vgDashDash);
  // The rectangle is inset by half a pixel so the 1-pixel dashed line falls inside the local
  // rectangle.
  canvas->DrawRect(Inflated(GetLocalRect(), -0.5f, -0.5f), 0, 0, AllCorners, opacity, vgCornerRound);
  // The dash is reset so the grips get solid outlines.
  canvas->SetStrokeDash(vgDashSolid);
  canvas->GetFill()->SetStyle(vgBrushSolid);
  for (TGrip grip : { gripTopLeft, gripTopRight, gripBottomLeft, gripBottomRight }) {
    canvas->GetFill()->SetSolidColor(grip == m_hoverGrip ? 0xFFFF0000 : 0xFFFFFFFF);
    canvas->FillEllipse(GripRect(grip), opacity);
    canvas->DrawEllipse(GripRect(grip), opacity);
  }
}

void TvgSelection::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgSelection> self(this);
  TvgVisualObject::MouseDown(button, shift, x, y);
  // The base handler may free the frame, so nothing is touched after that.
  if (!self) return;
  // The press point is kept in local coordinates for every button; a drag starts only with the
  // left one.
  m_pressPoint = { x, y };
  if (button != platform::mbLeft) return;
  // A flat selection has no aspect to keep: it resizes as a square would.
  m_ratio = GetHeight() != 0 ? GetWidth() / GetHeight() : 1;
  // Infinite, NaN or non-positive ratios fall back to 1.
  if (!std::isfinite(m_ratio) || m_ratio <= 0) m_ratio = 1;
  m_dragGrip = GripAt(m_pressPoint);
  // A press that hits no grip starts a move.
  m_moving = m_dragGrip == gripNone;
}

void TvgSelection::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgSelection> self(this);
  TvgVisualObject::MouseMove(shift, x, y, dx, dy);
  if (!self) return;
  if (shift.Contains(platform::ssLeft)) {
    if (m_moving) Move({ x, y });
    else if (m_dragGrip != gripNone) Resize({ x, y });
    return;
  }
  // Hover follows the mouse only when no button is held.
  if (!shift.Contains(platform::ssRight) && !shift.Contains(platform::ssMiddle)) UpdateHover({ x, y });
}

void TvgSelection::UpdateHover(TvgPoint local) {
  const TGrip grip = GripAt(local);
  if (grip == m_hoverGrip) return;
  m_hoverGrip = grip;
  Repaint();
}

void TvgSelection::Move(TvgPoint local) {
  TvgPosition& position = *GetPosition();
  // The position changes by how far the pointer has travelled from the press point. Because the
  // frame moves with the pointer, the press point stays under it.
  TvgPoint p { position.GetX() + local.X - m_pressPoint.X, position.GetY() + local.Y - m_pressPoint.Y };
  TvgVisualObject* parent = GetVisualParent();
  if (m_parentBounds && parent) {
    // This keeps the frame inside the parent; a frame larger than its parent is placed at 0.
    p.X = std::max(0.0f, std::min(p.X, parent->GetWidth() - GetWidth()));
    p.Y = std::max(0.0f, std::min(p.Y, parent->GetHeight() - GetHeight()));
  }
  position.SetPoint(p);
  m_onTrack(this);
}

TvgPoint TvgSelection::PointInParent(TvgPoint local) {
  TvgPoint a = LocalToAbsolute(local);
  TvgVisualObject* parent = GetVisualParent();
  if (!parent) return a;
  a = parent->AbsoluteToLocal(a);
  if (m_parentBounds) {
    a.X = std::clamp(a.X, 0.0f, std::max(parent->GetWidth(), 0.0f));
    a.Y = std::clamp(a.Y, 0.0f, std::max(parent->GetHeight(), 0.0f));
  }
  return a;
}

void TvgSelection::Resize(TvgPoint local) {
  const TvgPoint a = PointInParent(local);
  const TvgPoint at = GetPosition()->GetPoint();
  const TvgPoint anchor { a.X + m_pressPoint.X, a.Y + m_pressPoint.Y };
  TvgPoint delta;
  // For grips on the left or top edge, delta is how far that edge moves outward (position minus
  // anchor) and is added to the size. For grips on the right or bottom edge, it is the new size
  // itself (pointer minus position).
  switch (m_dragGrip) {
    case gripTopLeft: delta = { at.X - anchor.X, at.Y - anchor.Y }; break;
    case gripTopRight: delta = { a.X - at.X, at.Y - anchor.Y }; break;
    case gripBottomRight: delta = { a.X - at.X, a.Y - at.Y }; break;
    default: delta = { at.X - anchor.X, a.Y - at.Y }; break;
  }
  // The delta goes from the parent's coordinates to absolute and then into the frame's own, so a
  // scaled frame resizes in its own units.
  if (TvgVisualObject* parent = GetVisualParent()) delta = parent->LocalToAbsoluteVector(delta);
  delta = AbsoluteToLocalVector(delta);
  // The old area is repainted before resizing and the new area after.
  Repaint();
  if (m_proportional) ResizeProportional(anchor, delta);
  else ResizeFree(anchor, delta);
  Repaint();
  m_onTrack(this);
}

void TvgSelection::ResizeFree(TvgPoint anchor, TvgPoint delta) {
  TvgPosition& position = *GetPosition();
  switch (m_dragGrip) {
    case gripTopLeft:
      SetWidth(GetWidth() + delta.X);
      SetHeight(GetHeight() + delta.Y);
      position.SetPoint(anchor);
      break;
    case gripTopRight:
      SetWidth(delta.X);
      SetHeight(GetHeight() + delta.Y);
      position.SetY(anchor.Y);
      break;
    case gripBottomRight:
      SetWidth(delta.X);
      SetHeight(delta.Y);
      break;
    default:
      SetWidth(GetWidth() + delta.X);
      position.SetX(anchor.X);
      SetHeight(delta.Y);
      break;
  }
  // The minimum is enforced after the position is set.
  if (GetWidth() < m_minSize) SetWidth(float(m_minSize));
  if (GetHeight() < m_minSize) SetHeight(float(m_minSize));
}

// The width leads; the height follows from the ratio taken at the press, and
// the grip's opposite edges stay where they were.
void TvgSelection::ResizeProportional(TvgPoint anchor, TvgPoint delta) {
  const bool left = m_dragGrip == gripTopLeft || m_dragGrip == gripBottomLeft;
  const bool top = m_dragGrip == gripTopLeft || m_dragGrip == gripTopRight;
  SetWidth(left ? GetWidth() + delta.X : delta.X);
  // widthBefore is the width before the minimum clamps. For a left grip the position moves back by
  // whatever the clamps added, so the right edge stays put: anchor.X 10 with width 8 clamped to 15
  // gives X 3.
  const float widthBefore = GetWidth();
  if (GetWidth() < m_minSize) SetWidth(float(m_minSize));
  // The height must not fall below the minimum either: with minimum 15 and ratio 2, a width of 20
  // would give height 10, so the width becomes 30.
  if (GetWidth() / m_ratio < m_minSize) SetWidth(float(platform::Round(double(m_minSize) * m_ratio)));
  TvgPosition& position = *GetPosition();
  if (left) position.SetX(anchor.X - (GetWidth() - widthBefore));
  const float height = float(platform::Round(double(GetWidth()) / m_ratio));
  // Top grips move Y by the height change, which keeps the bottom edge in place.
  if (top) position.SetY(position.GetY() + GetHeight() - height);
  SetHeight(height);
}

void TvgSelection::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgSelection> self(this);
  TvgVisualObject::MouseUp(button, shift, x, y);
  if (!self) return;
  // Any move or grip drag counts as a change, even if nothing moved.
  const bool dragged = m_moving || m_dragGrip != gripNone;
  m_moving = false;
  m_dragGrip = gripNone;
  if (dragged) m_onChange(this);
}

void TvgSelection::MouseLeave() {
  TvgVisualObject::MouseLeave();
  // Clearing the hover grip and repainting ends any red highlight.
  m_hoverGrip = gripNone;
  Repaint();
}

}  // namespace scene
