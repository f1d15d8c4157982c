#pragma once

#include "scene/core/TEvent.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// A dashed frame the user moves by dragging inside it and resizes by its four
// round corner grips, in its parent's coordinates: never below MinSize,
// optionally keeping its aspect, and with ParentBounds inside the parent.
class TvgSelection : public TvgVisualObject {
 public:
  explicit TvgSelection(TComponent* owner);

  float GetGripSize() const { return m_gripSize; }
  // Clamped to 1..20.
  void SetGripSize(float value);
  bool GetParentBounds() const { return m_parentBounds; }
  void SetParentBounds(bool value) { m_parentBounds = value; }
  bool GetHideSelection() const { return m_hideSelection; }
  void SetHideSelection(bool value);
  int GetMinSize() const { return m_minSize; }
  // Values <= 0 are stored as 1.
  void SetMinSize(int value) { m_minSize = value <= 0 ? 1 : value; }
  bool GetProportional() const { return m_proportional; }
  void SetProportional(bool value) { m_proportional = value; }
  // Raised at the release that ends a move or resize.
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  // Raised after each step of a move or resize.
  const TNotifyEvent& GetOnTrack() const { return m_onTrack; }
  void SetOnTrack(const TNotifyEvent& value) { m_onTrack = value; }

  TvgRect GetAbsoluteRect() override;
  TvgRect GetUpdateRect() override;
  bool PointInObject(float x, float y) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseLeave() override;

 private:
  enum TGrip { gripNone = -1, gripTopLeft, gripTopRight, gripBottomRight, gripBottomLeft, gripCount };

  TvgRect GripRect(TGrip grip) const;
  TGrip GripAt(TvgPoint local) const;
  void UpdateHover(TvgPoint local);
  void Move(TvgPoint local);
  void Resize(TvgPoint local);
  // The pointer in the parent's coordinates, kept inside it with ParentBounds.
  TvgPoint PointInParent(TvgPoint local);
  void ResizeFree(TvgPoint anchor, TvgPoint delta);
  void ResizeProportional(TvgPoint anchor, TvgPoint delta);

  float m_gripSize { 3 };
  bool m_parentBounds { true };
  bool m_hideSelection { false };
  int m_minSize { 15 };
  bool m_proportional { false };
  TNotifyEvent m_onChange;
  TNotifyEvent m_onTrack;

  TvgPoint m_pressPoint;
  float m_ratio { 1 };
  bool m_moving { false };
  TGrip m_dragGrip { gripNone };
  TGrip m_hoverGrip { gripNone };
};

// Carries the selection's events for design tools; it draws and does nothing.
class TvgDesignFrame : public TvgVisualObject {
 public:
  using TvgVisualObject::TvgVisualObject;

  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnTrack() const { return m_onTrack; }
  void SetOnTrack(const TNotifyEvent& value) { m_onTrack = value; }

 private:
  TNotifyEvent m_onChange;
  TNotifyEvent m_onTrack;
};

}  // namespace scene
