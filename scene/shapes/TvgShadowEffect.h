#pragma once

#include "scene/shapes/TvgEffect.h"

namespace scene {

// A soft shadow of the object's silhouette, cast Distance units towards
// Direction (degrees, y down: 45 is lower right) and drawn under the object.
// No shadow shows through a translucent object.
class TvgShadowEffect : public TvgEffect {
 public:
  explicit TvgShadowEffect(TComponent* owner) : TvgEffect(owner) {}

  float GetDistance() const { return m_distance; }
  // Values that are not finite are ignored.
  void SetDistance(float value);
  float GetDirection() const { return m_direction; }
  void SetDirection(float value);
  float GetSoftness() const { return m_softness; }
  void SetSoftness(float value) { Change(m_softness, ClampSetting(value, 0, 3)); }
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float value) { Change(m_opacity, ClampSetting(value, 0, 1)); }
  UnicodeString GetShadowColor() const;
  void SetShadowColor(const UnicodeString& value);
  bool IsShadowColorStored() const { return m_shadowColor != kDefaultColor; }

  TvgRect GetRect(const TvgRect& rect) override;
  TvgPoint GetOffset() override;
  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override;
  int GetReach(float scale) override;

  static constexpr TvgColor kDefaultColor = 0xFF000000;

 private:
  int32_t Margin() const;
  int32_t BlurRadius() const;
  TvgPoint Shift() const;

  float m_distance { 3 };
  float m_direction { 45 };
  float m_softness { 0.3f };
  float m_opacity { 0.6f };
  TvgColor m_shadowColor { kDefaultColor };
};

}  // namespace scene
