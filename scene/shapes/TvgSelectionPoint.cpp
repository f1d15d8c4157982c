/*
 * Implements a draggable point handle. Its size is always twice GripSize, whatever is requested,
 * and it is drawn and hit-tested around its local origin. A left drag places that origin at the
 * pointer in the parent's coordinates, raising OnTrack at each move and OnChange on release. It is
 * lit red while hovered or selected in the scene.
 */
#include "scene/shapes/TvgSelectionPoint.h"

#include <algorithm>
#include <cmath>

#include "scene/core/IvgScene.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgSelectionPoint::TvgSelectionPoint(TComponent* owner) : TvgVisualObject(owner) {
  SetAutoCapture(true);
  SetDisableDesignResize(true);
  // The values passed are ignored; these calls size the handle from the grip size.
  SetWidth(0);
  SetHeight(0);
}

void TvgSelectionPoint::SetGripSize(float value) {
  value = std::clamp(value, 1.0f, 20.0f);
  if (value == m_gripSize) return;
  m_gripSize = value;
  // This re-applies the size for the new grip size.
  SetWidth(0);
  SetHeight(0);
  Repaint();
}

// For example, GripSize 4 gives a width of 8, whatever value is passed.
void TvgSelectionPoint::SetWidth(float) { TvgVisualObject::SetWidth(m_gripSize * 2); }

void TvgSelectionPoint::SetHeight(float) { TvgVisualObject::SetHeight(m_gripSize * 2); }

TvgRect TvgSelectionPoint::GetUpdateRect() {
  TvgRect r = TvgVisualObject::GetUpdateRect();
  // The handle is drawn around the origin and reaches GripSize to every side, so the update area
  // is grown by that plus a pixel.
  return vgInflateRect(r, m_gripSize + 1, m_gripSize + 1);
}

bool TvgSelectionPoint::PointInObject(float x, float y) {
  if (!HasUsableMatrix()) return false;
  const TvgPoint p = AbsoluteToLocal({ x, y });
  // The hit area is a square reaching GripSize from the origin on each axis.
  return std::abs(p.X) < m_gripSize && std::abs(p.Y) < m_gripSize;
}

void TvgSelectionPoint::Paint() {
  TvgVisualObject::Paint();
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  IvgScene* scene = GetScene();
  // The handle is lit while hovered or while it is the scene's selected object.
  const bool lit = GetIsMouseOver() || (scene && scene->GetSelected() == this);
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->GetStroke()->SetSolidColor(0xFF1072C5);
  canvas->SetStrokeThickness(1);
  canvas->GetFill()->SetStyle(vgBrushSolid);
  canvas->GetFill()->SetSolidColor(lit ? 0xFFFF0000 : 0xFFFFFFFF);
  const TvgRect handle { -m_gripSize, -m_gripSize, m_gripSize, m_gripSize };
  const float opacity = GetAbsoluteOpacity();
  canvas->FillEllipse(handle, opacity);
  canvas->DrawEllipse(handle, opacity);
}

void TvgSelectionPoint::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgSelectionPoint> self(this);
  TvgVisualObject::MouseDown(button, shift, x, y);
  // Dragging starts only on a left press, and only if the base handler did not free the handle.
  if (self && button == platform::mbLeft) m_dragging = true;
}

void TvgSelectionPoint::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgSelectionPoint> self(this);
  TvgVisualObject::MouseMove(shift, x, y, dx, dy);
  if (!self) return;
  TvgVisualObject* parent = GetVisualParent();
  if (!m_dragging || !parent) return;
  // The pointer goes from local to absolute to the parent's local coordinates, where the position
  // lives.
  TvgPoint p = parent->AbsoluteToLocal(LocalToAbsolute({ x, y }));
  if (m_parentBounds) {
    // The max keeps the clamp range valid if the parent's size is negative.
    p.X = std::clamp(p.X, 0.0f, std::max(parent->GetWidth(), 0.0f));
    p.Y = std::clamp(p.Y, 0.0f, std::max(parent->GetHeight(), 0.0f));
  }
  GetPosition()->SetPoint(p);
  m_onTrack(this);
}

void TvgSelectionPoint::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgSelectionPoint> self(this);
  TvgVisualObject::MouseUp(button, shift, x, y);
  if (!self) return;
  const bool dragged = m_dragging;
  m_dragging = false;
  // OnChange is raised once per drag, at the release.
  if (dragged) m_onChange(this);
}

void TvgSelectionPoint::MouseEnter() {
  TvgVisualObject::MouseEnter();
  // Repainting on enter and leave updates the hover colour.
  Repaint();
}

void TvgSelectionPoint::MouseLeave() {
  TvgVisualObject::MouseLeave();
  Repaint();
}

}  // namespace scene
