#pragma once

#include <memory>

#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgColorPicker;

// A gradient bar with draggable colour stops below it: a click on the bar
// inserts a stop, dragging a stop moves it past its neighbours, and a release
// below the control deletes it. The current stop's colour goes to ColorPicker.
class TvgGradientEdit : public TvgControl {
 public:
  explicit TvgGradientEdit(TComponent* owner);
  ~TvgGradientEdit() override;

  TvgGradient* GetGradient() const { return m_gradient.get(); }
  // Copies value; CurrentPoint is kept within the new stops.
  void SetGradient(TvgGradient* value);
  int GetCurrentPoint() const { return m_currentPoint; }
  void SetCurrentPoint(int index);
  TvgColorPicker* GetColorPicker() const;
  void SetColorPicker(TvgColorPicker* value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnSelectPoint() const { return m_onSelectPoint; }
  void SetOnSelectPoint(const TNotifyEvent& value) { m_onSelectPoint = value; }

  // The marker of stop index below the bar; empty outside the stops.
  TvgRect GetPointRect(int index);
  // The stop offset under x; 0 on a bar too narrow to have a length.
  float OffsetAt(float x) const;
  void DoChanged(TObject* sender);
  void UpdateGradient();

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint() override;

 private:
  int StopCount() const { return m_gradient->GetPoints()->GetCount(); }
  TvgGradientPoint* Stop(int index) const { return m_gradient->GetPoints()->GetPoint(index); }
  void ClampCurrentPoint();
  bool InsertStopAt(float x);
  void DragCurrentStop(float x);
  void PassColorToPicker();

  std::unique_ptr<TvgGradient> m_gradient { std::make_unique<TvgGradient>() };
  int m_currentPoint { 0 };
  TWeakRef<TvgColorPicker> m_colorPicker;
  TNotifyEvent m_onChange;
  TNotifyEvent m_onSelectPoint;
  std::unique_ptr<TvgBitmap> m_picture;
  bool m_dragging { false };
  bool m_removePending { false };
};

}  // namespace scene
