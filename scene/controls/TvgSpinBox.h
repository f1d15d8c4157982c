#pragma once

#include "scene/controls/NumberValue.h"
#include "scene/controls/TvgTextBox.h"

namespace scene {

class TvgCustomButton;

// A text box that holds a number Value within Min..Max, stepped by Increment
// through the minus and plus buttons of its style or Up and Down, and shown
// with an optional Suffix after the number.
class TvgSpinBox : public TvgTextBox {
 public:
  explicit TvgSpinBox(TComponent* owner);
  ~TvgSpinBox() override;

  float GetValue() const { return m_number.Value; }
  // Clamped into Min..Max; a value that is not finite is ignored.
  void SetValue(float value);
  float GetMin() const { return m_number.Min; }
  void SetMin(float value) { m_number.Min = value; }
  float GetMax() const { return m_number.Max; }
  void SetMax(float value) { m_number.Max = value; }
  int GetDecimalDigits() const { return m_number.DecimalDigits; }
  void SetDecimalDigits(int value) { m_number.DecimalDigits = value; }
  TvgValueType GetValueType() const { return m_number.Type; }
  // Whole values cannot take a fractional Increment: it becomes 1.
  void SetValueType(TvgValueType value);
  float GetIncrement() const { return m_increment; }
  void SetIncrement(float value) { m_increment = value; }
  const UnicodeString& GetSuffix() const { return m_suffix; }
  void SetSuffix(const UnicodeString& value);

  void Change() override;
  // The value's text once every property is in, whatever order they came in.
  void Loaded() override;
  Variant GetData() override;
  void SetData(const Variant& value) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  float GetCharX(int position) override;
  int GetCoordinatePosition(float x) override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;
  void DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) override;

 private:
  void DoMinusClick(TObject* sender) { Step(-m_increment); }
  void DoPlusClick(TObject* sender) { Step(m_increment); }
  void Step(float delta);
  TvgCustomButton* StepButton(std::u16string_view part, const TNotifyEvent& onClick);
  float SuffixShift();

  NumberValue m_number;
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
