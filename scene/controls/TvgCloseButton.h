#pragma once

#include "scene/core/ClassRegistry.h"
#include "scene/styles/TvgControl.h"

namespace scene {

// Closes the window that hosts its scene when pressed and released over it
// (unless CloseForm is off), then raises its own OnClick.
class TvgCloseButton : public TvgControl {
 public:
  explicit TvgCloseButton(TComponent* owner);

  bool GetCloseForm() const { return m_closeForm; }
  void SetCloseForm(bool value) { m_closeForm = value; }
  // Its own event, raised after the close; the visual object's click event
  // is not the one streams reach.
  const TNotifyEvent& GetOnClick() const { return m_onCloseClick; }
  void SetOnClick(const TNotifyEvent& value) { m_onCloseClick = value; }

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

 private:
  bool m_closeForm { true };
  bool m_pressed { false };
  TNotifyEvent m_onCloseClick;
};

class TvgHudCloseButton : public TvgCloseButton {
 public:
  using TvgCloseButton::TvgCloseButton;
};

void DeclareCloseButtonClasses(TClassRegistry& registry);

}  // namespace scene
