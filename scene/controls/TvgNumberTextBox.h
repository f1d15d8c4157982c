#pragma once

#include "scene/controls/NumberValue.h"
#include "scene/controls/TvgTextBox.h"

namespace scene {

// What the number box and the spin box share: a text box that holds a number
// Value within Min..Max, shows it as text, reads the text back on Change and
// steps the value with Up and Down. Streams know only its two subclasses.
class TvgNumberTextBox : public TvgTextBox {
 public:
  explicit TvgNumberTextBox(TComponent* owner);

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
  virtual void SetValueType(TvgValueType value) { m_number.Type = value; }

  // Text that is no number gives way to the value's own text.
  void Change() override;
  // The value's text once every property is in, whatever order they came in.
  void Loaded() override;
  Variant GetData() override;
  void SetData(const Variant& value) override;
  // Up and Down step the value at once; OnChange follows on Enter or focus loss.
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;

 protected:
  // The step of Up and Down.
  virtual float KeyIncrement() const = 0;

 private:
  NumberValue m_number;
};

}  // namespace scene
