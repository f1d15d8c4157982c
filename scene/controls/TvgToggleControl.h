#pragma once

#include "scene/controls/TogglePress.h"
#include "scene/controls/TvgTextControl.h"

namespace scene {

// What check boxes and radio buttons share: a captioned control with a checked
// state that its style shows through the "IsChecked" trigger, the press that
// toggles it (TogglePress), and the state as its data. Each kind decides in
// SetIsChecked what a change means.
class TvgToggleControl : public TvgTextControl {
 public:
  explicit TvgToggleControl(TComponent* owner);

  bool GetIsChecked() const { return m_isChecked; }
  virtual void SetIsChecked(bool value) = 0;
  bool GetIsPressed() const { return m_press.Pressed(); }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

 protected:
  void ApplyStyle() override;
  void StoreChecked(bool value) { m_isChecked = value; }
  // Fires the "IsChecked" trigger, then OnChange unless the trigger freed the control.
  void AnnounceChecked();

 private:
  bool m_isChecked { false };
  TNotifyEvent m_onChange;
  TogglePress m_press;
};

}  // namespace scene
