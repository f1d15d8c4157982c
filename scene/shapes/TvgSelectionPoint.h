#pragma once

#include "scene/core/TEvent.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// A small round handle that follows the mouse within its parent. Its
// Position is the handle's centre: it paints and hit-tests around its origin,
// and its size is always twice GripSize.
class TvgSelectionPoint : public TvgVisualObject {
 public:
  explicit TvgSelectionPoint(TComponent* owner);

  float GetGripSize() const { return m_gripSize; }
  // Clamped to 1..20.
  void SetGripSize(float value);
  bool GetParentBounds() const { return m_parentBounds; }
  void SetParentBounds(bool value) { m_parentBounds = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnTrack() const { return m_onTrack; }
  void SetOnTrack(const TNotifyEvent& value) { m_onTrack = value; }

  // Both ignore the value: the size follows GripSize.
  void SetWidth(float value) override;
  void SetHeight(float value) override;
  TvgRect GetUpdateRect() override;
  bool PointInObject(float x, float y) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  float m_gripSize { 3 };
  bool m_parentBounds { true };
  bool m_dragging { false };
  TNotifyEvent m_onChange;
  TNotifyEvent m_onTrack;
};

}  // namespace scene
