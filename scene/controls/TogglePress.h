#pragma once

#include "scene/core/TWeakRef.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// The pointer behaviour that check boxes and radio buttons share: a left
// press shows as IsPressed while the pointer stays over the control, and a
// release over it toggles. The control publishes IsPressed from Pressed()
// so that its style's "IsPressed" trigger can read it.
class TogglePress {
 public:
  bool Pressed() const { return m_pressed; }

  void Down(TvgVisualObject& control, TMouseButton button) {
    if (button != platform::mbLeft) return;
    m_pressing = true;
    m_pressed = true;
    control.StartTriggerAnimation(&control, u"IsPressed");
  }

  void Move(TvgVisualObject& control, TShiftState shift, float x, float y) {
    if (!shift.Contains(platform::ssLeft) || !m_pressing) return;
    const bool inside = vgPtInRect({ x, y }, control.GetLocalRect());
    if (inside == m_pressed) return;
    m_pressed = inside;
    control.StartTriggerAnimation(&control, u"IsPressed");
  }

  // Ends a press; true when it should toggle the control (it ended over it).
  // The control may be gone when this returns false.
  bool Up(TvgVisualObject& control, float x, float y) {
    if (!m_pressing) return false;
    m_pressing = false;
    m_pressed = false;
    const TWeakRef<TvgVisualObject> alive(&control);
    control.StartTriggerAnimation(&control, u"IsPressed");
    return alive && vgPtInRect({ x, y }, control.GetLocalRect());
  }

 private:
  bool m_pressing { false };
  bool m_pressed { false };
};

}  // namespace scene
