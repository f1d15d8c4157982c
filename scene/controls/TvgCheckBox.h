#pragma once

#include <memory>

#include "scene/controls/TogglePress.h"
#include "scene/controls/TvgTextControl.h"
#include "scene/core/TvgPathData.h"

namespace scene {

// A two-state control with a caption; its style shows the state through the
// "IsChecked" trigger. A click or Enter or Space toggles it.
class TvgCheckBox : public TvgTextControl {
 public:
  explicit TvgCheckBox(TComponent* owner);

  bool GetIsChecked() const { return m_isChecked; }
  void SetIsChecked(bool value);
  bool GetIsPressed() const { return m_press.Pressed(); }
  // Captions for the two states, used only when both are set.
  const UnicodeString& GetTxtOn() const { return m_txtOn; }
  void SetTxtOn(const UnicodeString& value);
  const UnicodeString& GetTxtOff() const { return m_txtOff; }
  void SetTxtOff(const UnicodeString& value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;

 protected:
  void ApplyStyle() override;

 private:
  void ShowStateText();

  bool m_isChecked { false };
  UnicodeString m_txtOn;
  UnicodeString m_txtOff;
  TNotifyEvent m_onChange;
  TogglePress m_press;
};

// A check box whose check mark is a path it carries itself.
class TvgPathCheckBox : public TvgCheckBox {
 public:
  explicit TvgPathCheckBox(TComponent* owner);
  ~TvgPathCheckBox() override;

  TvgPathData* GetPath() const { return m_path.get(); }
  void SetPath(TvgPathData* value) { m_path->Assign(value); }

 protected:
  void ApplyStyle() override;

 private:
  void PathChanged(TObject* sender) { ApplyStyle(); }

  std::unique_ptr<TvgPathData> m_path { std::make_unique<TvgPathData>() };
};

class TvgHudCheckBox : public TvgCheckBox {
 public:
  using TvgCheckBox::TvgCheckBox;
};

void DeclareCheckBoxClasses(TClassRegistry& registry);

}  // namespace scene
