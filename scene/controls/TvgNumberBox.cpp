/*
 * Adds mouse dragging to a number text box. A left press starts a drag, each move then steps the
 * value by one increment, and release ends it with a change notice. While dragging, a bar is drawn
 * along the edge that matches the drag's direction.
 */
#include "scene/controls/TvgNumberBox.h"

#include <cmath>

#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr TvgColor kDragBarColor = 0xAA505050;
constexpr float kDragBarSize = 5;

}  // namespace

TvgNumberBox::TvgNumberBox(TComponent* owner) : TvgNumberTextBox(owner) {}

void TvgNumberBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // The base handler may free the box; the weak reference is checked before any field is touched.
  const TWeakRef<TvgNumberBox> self(this);
  TvgNumberTextBox::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  m_dragging = true;
  m_lastPoint = { x, y };
  m_verticalDrag = false;
}

// Every move is one step: sideways by HorzIncrement (right adds), else by
// VertIncrement (up adds).
void TvgNumberBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgNumberBox> self(this);
  TvgNumberTextBox::MouseMove(shift, x, y, dx, dy);
  if (!self || !m_dragging) return;
  // The larger movement picks the axis, and a tie goes sideways. A move 3 right and 5 up is
  // vertical and adds VertIncrement, one step however far.
  const bool horizontal = std::fabs(x - m_lastPoint.X) >= std::fabs(y - m_lastPoint.Y);
  if (horizontal) SetValue(GetValue() + (x > m_lastPoint.X ? m_horzIncrement : -m_horzIncrement));
  else SetValue(GetValue() + (y < m_lastPoint.Y ? m_vertIncrement : -m_vertIncrement));
  m_verticalDrag = !horizontal;
  // AskForChange while dragging; a full Change only on release.
  AskForChange();
  m_lastPoint = { x, y };
}

void TvgNumberBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgNumberBox> self(this);
  TvgNumberTextBox::MouseUp(button, shift, x, y);
  if (!self || !m_dragging) return;
  m_dragging = false;
  Change();
  if (self) Repaint();
}

// While dragging, a bar along the side that the drag follows.
void TvgNumberBox::PaintChildren() {
  TvgNumberTextBox::PaintChildren();
  TvgCanvas* canvas = GetCanvas();
  if (!m_dragging || !canvas) return;
  TvgRect bar = GetLocalRect();
  vgInflateRect(bar, -1, -1);
  // Inset by 1 pixel: 5 wide along the right edge for a vertical drag, else 5 high along the
  // bottom.
  if (m_verticalDrag) bar.Left = bar.Right - kDragBarSize;
  else bar.Top = bar.Bottom - kDragBarSize;
  // Restored after drawing, so the matrix and fill set here reach no later painting.
  const uint32_t state = canvas->SaveCanvas();
  canvas->SetMatrix(GetAbsoluteMatrix());
  canvas->GetFill()->SetStyle(vgBrushSolid);
  canvas->GetFill()->SetSolidColor(kDragBarColor);
  canvas->FillRect(bar, 1, 1, AllCorners, GetAbsoluteOpacity());
  canvas->RestoreCanvas(state);
}

void DeclareNumberBoxClasses(TClassRegistry& registry) {
  // Registered only once, though more than one declare function may ask for it.
  if (!registry.EnumOf<TvgValueType>())
    registry.Enum<TvgValueType>(u"TvgValueType", { u"vgValueInteger", u"vgValueFloat" });
  using N = TvgNumberBox;
  registry.Class<N, TvgTextBox>(u"TvgNumberBox")
      .Prop(u"DecimalDigits", &N::GetDecimalDigits, &N::SetDecimalDigits)
      .Default(2)
      .Prop(u"Min", &N::GetMin, &N::SetMin)
      .Prop(u"Max", &N::GetMax, &N::SetMax)
      .Prop(u"Text", &N::GetText, &N::SetText)
      .Stored(false)
      .Prop(u"ShowCaret", &N::GetShowCaret, &N::SetShowCaret)
      .Default(true)
      .Prop(u"Value", &N::GetValue, &N::SetValue)
      .Prop(u"ValueType", &N::GetValueType, &N::SetValueType)
      .Default(vgValueInteger)
      .Prop(u"HorzIncrement", &N::GetHorzIncrement, &N::SetHorzIncrement)
      .Prop(u"VertIncrement", &N::GetVertIncrement, &N::SetVertIncrement);
  registry.Class<TvgHudNumberBox, N>(u"TvgHudNumberBox");
}

}  // namespace scene
