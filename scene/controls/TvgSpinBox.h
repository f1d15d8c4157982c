#pragma once

#include "scene/controls/TvgNumberTextBox.h"

namespace scene {

class TvgCustomButton;

// A text box that holds a number Value within Min..Max, stepped by Increment
// through the minus and plus buttons of its style or Up and Down, and shown
// with an optional Suffix after the number.
class TvgSpinBox : public TvgNumberTextBox {
 public:
  explicit TvgSpinBox(TComponent* owner);
  ~TvgSpinBox() override;

  // Whole values cannot take a fractional Increment: it becomes 1.
  void SetValueType(TvgValueType value) override;
  float GetIncrement() const { return m_increment; }
  void SetIncrement(float value) { m_increment = value; }
  const UnicodeString& GetSuffix() const { return m_suffix; }
  void SetSuffix(const UnicodeString& value);

  float GetCharX(int position) override;
  int GetCoordinatePosition(float x) override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;
  void DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) override;
  float KeyIncrement() const override { return m_increment; }

 private:
  void DoMinusClick(TObject* sender) { Step(-m_increment); }
  void DoPlusClick(TObject* sender) { Step(m_increment); }
  void Step(float delta);
  TvgCustomButton* StepButton(std::u16string_view part, const TNotifyEvent& onClick);
  float SuffixShift();

  float m_increment { 1 };
  UnicodeString m_suffix;
  TWeakRef<TvgCustomButton> m_minusButton;
  TWeakRef<TvgCustomButton> m_plusButton;
};

class TvgHudSpinBox : public TvgSpinBox {
 public:
  using TvgSpinBox::TvgSpinBox;
};

void DeclareSpinBoxClasses(TClassRegistry& registry);

}  // namespace scene
