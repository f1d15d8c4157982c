#pragma once

#include <memory>

#include "scene/controls/TvgToggleControl.h"
#include "scene/core/TvgPathData.h"

namespace scene {

// A two-state control with a caption; its style shows the state through the
// "IsChecked" trigger. A click or Enter or Space toggles it.
class TvgCheckBox : public TvgToggleControl {
 public:
  using TvgToggleControl::TvgToggleControl;

  void SetIsChecked(bool value) override;
  // Captions for the two states, used only when both are set.
  const UnicodeString& GetTxtOn() const { return m_txtOn; }
  void SetTxtOn(const UnicodeString& value);
  const UnicodeString& GetTxtOff() const { return m_txtOff; }
  void SetTxtOff(const UnicodeString& value);
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;

 private:
  void ShowStateText();

  UnicodeString m_txtOn;
  UnicodeString m_txtOff;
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
