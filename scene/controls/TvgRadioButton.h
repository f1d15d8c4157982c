#pragma once

#include "scene/controls/TogglePress.h"
#include "scene/controls/TvgTextControl.h"

namespace scene {

// A check box whose checked state is exclusive among the sibling radio
// buttons (same parent) with exactly the same GroupName. It is unchecked only
// by checking another member of its group; keys do not toggle it.
class TvgRadioButton : public TvgTextControl {
 public:
  explicit TvgRadioButton(TComponent* owner);

  bool GetIsChecked() const { return m_isChecked; }
  void SetIsChecked(bool value);
  bool GetIsPressed() const { return m_press.Pressed(); }
  const UnicodeString& GetGroupName() const { return m_groupName; }
  void SetGroupName(const UnicodeString& value) { m_groupName = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

 protected:
  void ApplyStyle() override;

 private:
  bool IsGroupMember(const TvgObject* object) const;

  bool m_isChecked { false };
  UnicodeString m_groupName;
  TNotifyEvent m_onChange;
  TogglePress m_press;
};

class TvgHudRadioButton : public TvgRadioButton {
 public:
  using TvgRadioButton::TvgRadioButton;
};

void DeclareRadioButtonClasses(TClassRegistry& registry);

}  // namespace scene
