#pragma once

#include <memory>

#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgColorQuad;

// A vertical hue strip; the picked hue goes to ColorQuad.
class TvgColorPicker : public TvgControl {
 public:
  explicit TvgColorPicker(TComponent* owner);
  ~TvgColorPicker() override;

  float GetHue() const { return m_hue; }
  void SetHue(float value);
  TvgColorQuad* GetColorQuad() const;
  void SetColorQuad(TvgColorQuad* value);
  // The fully saturated colour of the hue.
  TvgColor GetColor() const;
  // Takes the hue, and hands saturation, lightness and alpha to the quad.
  void SetColor(TvgColor color);

  TvgRect GetAbsoluteRect() override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint() override;

 private:
  float m_hue { 0 };
  TWeakRef<TvgColorQuad> m_colorQuad;
  std::unique_ptr<TvgBitmap> m_picture;
};

}  // namespace scene
