#pragma once

#include "scene/controls/TvgNumberTextBox.h"

namespace scene {

// A text box that holds a number Value within Min..Max. Dragging the mouse
// over it changes the value by one increment per move, Up and Down by
// HorzIncrement; the text is read back into Value on Change.
class TvgNumberBox : public TvgNumberTextBox {
 public:
  explicit TvgNumberBox(TComponent* owner);

  float GetHorzIncrement() const { return m_horzIncrement; }
  void SetHorzIncrement(float value) { m_horzIncrement = value; }
  float GetVertIncrement() const { return m_vertIncrement; }
  void SetVertIncrement(float value) { m_vertIncrement = value; }
  bool GetIsDragging() const { return m_dragging; }

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void PaintChildren() override;

 protected:
  float KeyIncrement() const override { return m_horzIncrement; }

 private:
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
