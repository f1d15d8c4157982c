#pragma once

#include <memory>

#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgColorBox;

// A square that picks saturation (across) and lightness (down) for the
// current hue, plus an alpha value; the picked colour goes to ColorBox.
class TvgColorQuad : public TvgControl {
 public:
  explicit TvgColorQuad(TComponent* owner);
  ~TvgColorQuad() override;

  float GetHue() const { return m_hue; }
  // Each setter clamps to 0..1, hands the colour on and raises OnChange.
  void SetHue(float value);
  float GetSat() const { return m_sat; }
  void SetSat(float value);
  float GetLum() const { return m_lum; }
  void SetLum(float value);
  float GetAlpha() const { return m_alpha; }
  void SetAlpha(float value);
  TvgColorBox* GetColorBox() const;
  // Also shows the current colour in the new swatch.
  void SetColorBox(TvgColorBox* value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  // HSL of the square with the alpha byte from Alpha.
  TvgColor LinkedColor() const;

  TvgRect GetAbsoluteRect() override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint() override;

 private:
  // Stores value in field; false when nothing changed.
  bool Store(float& field, float value);
  void Changed(bool repaint);

  float m_hue { 0 };
  float m_sat { 0 };
  float m_lum { 0 };
  float m_alpha { 0 };
  TWeakRef<TvgColorBox> m_colorBox;
  TNotifyEvent m_onChange;
  std::unique_ptr<TvgBitmap> m_picture;
};

}  // namespace scene
