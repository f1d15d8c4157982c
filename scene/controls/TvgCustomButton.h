#pragma once

#include <memory>

#include "scene/controls/ControlTypes.h"
#include "scene/controls/TvgTextControl.h"
#include "scene/core/TvgTimer.h"

namespace scene {

// The press-and-release logic of every push button: the pressed look through
// the style's "IsPressed" trigger, toggle buttons (StaysPressed), buttons
// that stay down (StaysPressedDown), auto-repeat while held (RepeatClick: the
// first repeat 600 ms after the press, then every 100 ms) and the modal
// result handed to the hosting window on Click.
class TvgCustomButton : public TvgTextControl {
 public:
  explicit TvgCustomButton(TComponent* owner);
  ~TvgCustomButton() override;

  bool GetIsPressed() const { return m_isPressed; }
  // Acts only on StaysPressed buttons (and while a stream restores the state).
  virtual void SetIsPressed(bool value);
  bool GetStaysPressed() const { return m_staysPressed; }
  void SetStaysPressed(bool value) { m_staysPressed = value; }
  bool GetStaysPressedDown() const { return m_staysPressedDown; }
  void SetStaysPressedDown(bool value) { m_staysPressedDown = value; }
  bool GetRepeatClick() const { return m_repeatClick; }
  void SetRepeatClick(bool value) { m_repeatClick = value; }
  TModalResult GetModalResult() const { return m_modalResult; }
  void SetModalResult(TModalResult value) { m_modalResult = value; }

  void Click() override;
  void DblClick() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  bool HandlesEnterKey() const override { return true; }
  void SetData(const Variant& value) override;

 protected:
  void ApplyStyle() override;
  void PressedTrigger() { FireTrigger(u"IsPressed"); }

 private:
  void StartRepeating();
  void DoRepeatDelayTimer(TObject* sender);
  void DoRepeatTimer(TObject* sender);

  bool m_isPressed { false };
  bool m_staysPressed { false };
  bool m_staysPressedDown { false };
  bool m_repeatClick { false };
  TModalResult m_modalResult { 0 };
  bool m_pressing { false };
  std::unique_ptr<TvgTimer> m_repeatTimer;
};

void DeclareCustomButtonClass(TClassRegistry& registry);

}  // namespace scene
