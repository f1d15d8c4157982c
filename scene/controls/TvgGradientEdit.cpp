/*
 * Edits a gradient's color stops on a bar with round markers in a 10 px strip below it. Pressing a
 * marker selects it and starts a drag; pressing the bar elsewhere inserts a stop with the
 * gradient's color at that point. Dragging moves the selected stop and keeps stop order by
 * swapping with a neighbour, and a release more than 10 px below the control deletes it. Each
 * change of the stops runs DoChanged, which reclamps the selection, raises OnChange and passes the
 * selected stop's color to an attached picker.
 */
#include "scene/controls/TvgGradientEdit.h"

#include <algorithm>
#include <cmath>

#include "scene/controls/ColorPainting.h"
#include "scene/controls/TvgColorPicker.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgGradientEdit::TvgGradientEdit(TComponent* owner) : TvgControl(owner) {
  SetWidth(200);
  SetHeight(20);
  SetAutoCapture(true);
  // Every change the gradient reports runs DoChanged.
  m_gradient->SetOnChange(TNotifyEvent::Bind<&TvgGradientEdit::DoChanged>(this));
}

TvgGradientEdit::~TvgGradientEdit() = default;

TvgColorPicker* TvgGradientEdit::GetColorPicker() const { return m_colorPicker.Get(); }

void TvgGradientEdit::SetGradient(TvgGradient* value) {
  m_gradient->Assign(value);
  ClampCurrentPoint();
}

// Every change of the stops may leave the current index past the end.
void TvgGradientEdit::ClampCurrentPoint() {
  // Example: 3 stops and index 5 give 2; with no stops the index becomes 0, not -1.
  m_currentPoint = std::clamp(m_currentPoint, 0, std::max(StopCount() - 1, 0));
}

void TvgGradientEdit::SetCurrentPoint(int index) {
  if (index == m_currentPoint) return;
  m_currentPoint = index;
  const TWeakRef<TvgGradientEdit> self(this);
  m_onSelectPoint(this);
  // A negative index selects nothing and leaves the picker's color as it was.
  if (self && index >= 0) PassColorToPicker();
}

void TvgGradientEdit::PassColorToPicker() {
  TvgColorPicker* picker = m_colorPicker.Get();
  if (picker && m_currentPoint >= 0 && m_currentPoint < StopCount()) picker->SetColor(Stop(m_currentPoint)->ColorValue);
}

void TvgGradientEdit::SetColorPicker(TvgColorPicker* value) {
  m_colorPicker = value;
  PassColorToPicker();
}

void TvgGradientEdit::DoChanged(TObject*) {
  ClampCurrentPoint();
  const TWeakRef<TvgGradientEdit> self(this);
  m_onChange(this);
  if (self) UpdateGradient();
}

void TvgGradientEdit::UpdateGradient() { PassColorToPicker(); }

TvgRect TvgGradientEdit::GetPointRect(int index) {
  if (index < 0 || index >= StopCount()) return {};
  // Markers sit 10 px in from each side. Example: width 200 and offset 0.5 give x 100, a marker
  // from 95 to 105 across the bottom 10 px.
  const float x = 10 + Stop(index)->GetOffset() * (GetWidth() - 20);
  return { x - 5, GetHeight() - 10, x + 5, GetHeight() };
}

// A bar no wider than its margins has no length to divide.
float TvgGradientEdit::OffsetAt(float x) const {
  const float length = GetWidth() - 20;
  if (!(length > 0)) return 0;
  // Example: on a 200-wide control x 190 gives 1 and x 0 gives a negative value, clamped to 0.
  const float t = (x - 10) / length;
  return std::isnan(t) ? 0 : std::clamp(t, 0.0f, 1.0f);
}

void TvgGradientEdit::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgGradientEdit> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (!self) return;
  m_dragging = false;
  if (button != platform::mbLeft) return;
  // Markers are tested in index order, so where two overlap the lower index is picked.
  for (int i = 0; i < StopCount(); ++i) {
    if (!vgPtInRect({ x, y }, GetPointRect(i))) continue;
    SetCurrentPoint(i);
    if (!self) return;
    m_onSelectPoint(this);
    if (!self) return;
    m_dragging = true;
    Repaint();
    return;
  }
  // Only a press on the color bar, not the marker strip, adds a stop; DoChanged runs only when one
  // was inserted.
  if (y > 0 && y < GetHeight() - 10 && InsertStopAt(x)) DoChanged(this);
}

bool TvgGradientEdit::InsertStopAt(float x) {
  const float t = OffsetAt(x);
  const TvgColor color = m_gradient->InterpolateColor(t);
  // The new stop goes before the first stop from index 1 lying past t; with fewer than two stops,
  // or none past t, nothing is added. Example: stops at 0 and 1, t 0.4 gives a new stop at index
  // 1.
  for (int i = 1; i < StopCount(); ++i) {
    if (Stop(i)->GetOffset() <= t) continue;
    TvgGradientPoint* stop = m_gradient->GetPoints()->AddPoint(color, t);
    stop->SetIndex(i);
    SetCurrentPoint(i);
    Repaint();
    return true;
  }
  return false;
}

void TvgGradientEdit::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgGradientEdit> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  if (!self || !shift.Contains(platform::ssLeft) || !m_dragging) return;
  const int count = StopCount();
  // Leaving more than 10 px above or below marks the stop for removal, which hides its marker in
  // Paint; the first and last stops never qualify.
  m_removePending = (y < -10 || y > GetHeight() + 10) && count >= 2 && m_currentPoint > 0 && m_currentPoint < count - 1;
  DragCurrentStop(x);
  Repaint();
  DoChanged(this);
}

// The dragged stop passes a neighbour by swapping places with it; only stops
// that exist are compared.
void TvgGradientEdit::DragCurrentStop(float x) {
  if (m_currentPoint < 0 || m_currentPoint >= StopCount()) return;
  TvgGradientPoint* stop = Stop(m_currentPoint);
  // The offset follows the pointer clamped to 0..1; each move swaps at most once to the right,
  // then checks the left neighbour of the new index.
  stop->SetOffset(OffsetAt(x));
  if (m_currentPoint + 1 < StopCount() && stop->GetOffset() > Stop(m_currentPoint + 1)->GetOffset()) {
    stop->SetIndex(m_currentPoint + 1);
    SetCurrentPoint(m_currentPoint + 1);
  }
  if (m_currentPoint > 0 && m_currentPoint < StopCount() &&
      Stop(m_currentPoint)->GetOffset() < Stop(m_currentPoint - 1)->GetOffset()) {
    Stop(m_currentPoint)->SetIndex(m_currentPoint - 1);
    SetCurrentPoint(m_currentPoint - 1);
  }
}

void TvgGradientEdit::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgGradientEdit> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (!self) return;
  m_removePending = false;
  const bool deletes =
      m_dragging && y > GetHeight() + 10 && StopCount() >= 2 && m_currentPoint >= 0 && m_currentPoint < StopCount();
  m_dragging = false;
  if (!deletes) return;
  m_gradient->GetPoints()->Delete(m_currentPoint);
  // The index before the deleted one becomes current, e.g. deleting stop 2 selects 1, deleting
  // stop 0 selects 0.
  SetCurrentPoint(std::max(m_currentPoint - 1, 0));
  if (!self) return;
  Repaint();
  DoChanged(this);
}

void TvgGradientEdit::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const float width = GetWidth(), height = GetHeight();
  // The bitmap is sized from the control at the first paint and only refilled after that.
  if (!m_picture) m_picture = MakeColorPicture(width, height - 10, [](int, int, int, int) { return 0u; });
  const int pictureWidth = m_picture->GetWidth(), pictureHeight = m_picture->GetHeight();
  uint32_t* bits = m_picture->GetBits();
  for (int i = 0; i < pictureWidth; ++i) {
    // Each column takes the gradient's color at i / pictureWidth and fills it top to bottom.
    const TvgColor color = m_gradient->InterpolateColor(float(i) / float(pictureWidth));
    for (int j = 0; j < pictureHeight; ++j) bits[j * pictureWidth + i] = color;
  }
  const TvgRect bar { 10, 0, width - 10, height - 10 };
  // A checkerboard under the bar makes transparent colors show as such.
  PaintCheckerboard(*canvas, bar);
  const float opacity = GetAbsoluteOpacity();
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->SetStrokeThickness(0);
  canvas->DrawBitmap(*m_picture, { 0, 0, float(pictureWidth), float(pictureHeight) }, bar, opacity);
  canvas->SetStrokeThickness(1);
  for (int i = 0; i < StopCount(); ++i) {
    if (i == m_currentPoint && m_removePending) continue;
    TvgRect marker = GetPointRect(i);
    // The current stop gets a white disc; the color marker drawn over it is one pixel smaller on
    // each side, leaving a white ring.
    if (i == m_currentPoint) {
      canvas->GetFill()->SetSolidColor(0xFFFFFFFF);
      canvas->FillEllipse(marker, opacity);
    }
    vgInflateRect(marker, -1, -1);
    canvas->GetFill()->SetStyle(vgBrushSolid);
    canvas->GetFill()->SetSolidColor(Stop(i)->ColorValue);
    canvas->GetStroke()->SetSolidColor(0xFF757575);
    canvas->FillEllipse(marker, opacity);
    canvas->DrawEllipse(marker, opacity);
  }
}

}  // namespace scene
