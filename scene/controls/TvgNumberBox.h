#pragma once

#include "scene/controls/NumberValue.h"
#include "scene/controls/TvgTextBox.h"

namespace scene {

// A text box that holds a number Value within Min..Max. Dragging the mouse
// over it changes the value by one increment per move, Up and Down by
// HorzIncrement; the text is read back into Value on Change.
class TvgNumberBox : public TvgTextBox {
 public:
  explicit TvgNumberBox(TComponent* owner);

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
  void SetValueType(TvgValueType value) { m_number.Type = value; }
  float GetHorzIncrement() const { return m_horzIncrement; }
  void SetHorzIncrement(float value) { m_horzIncrement = value; }
  float GetVertIncrement() const { return m_vertIncrement; }
  void SetVertIncrement(float value) { m_vertIncrement = value; }
  bool GetIsDragging() const { return m_dragging; }

  void Change() override;
  // The value's text once every property is in, whatever order they came in.
  void Loaded() override;
  Variant GetData() override;
  void SetData(const Variant& value) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void PaintChildren() override;

 private:
  NumberValue m_number;
  float m_horzIncrement { 1 };
  float m_vertIncrement { 5 };
  bool m_dragging { false };
  bool m_verticalDrag { false };
  TvgPoint m_lastPoint;
};

class TvgHudNumberBox : public TvgNumberBox {
 public:
  using TvgNumberBox::TvgNumberBox;
};

void DeclareNumberBoxClasses(TClassRegistry& registry);

}  // namespace scene
