#pragma once

#include "scene/shapes/TvgEffect.h"

namespace scene {

// A coloured halo around the object's silhouette, drawn under the object
// (the style sheets use it for the focused control).
class TvgGlowEffect : public TvgEffect {
 public:
  explicit TvgGlowEffect(TComponent* owner) : TvgEffect(owner) {}

  float GetSoftness() const { return m_softness; }
  void SetSoftness(float value) { Change(m_softness, ClampSetting(value, 0, 9)); }
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float value) { Change(m_opacity, ClampSetting(value, 0, 1)); }
  UnicodeString GetGlowColor() const;
  void SetGlowColor(const UnicodeString& value);
  bool IsGlowColorStored() const { return m_glowColor != kDefaultColor; }

  TvgRect GetRect(const TvgRect& rect) override;
  TvgPoint GetOffset() override;
  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override;

  static constexpr TvgColor kDefaultColor = 0xFFFFD700;

 protected:
  TvgGlowEffect(TComponent* owner, TFlags flags) : TvgEffect(owner, flags) {}
  virtual int32_t Margin() const;
  TvgColor GlowColour() const { return vgOpacity(m_glowColor, m_opacity); }
  int32_t BlurRadius() const;

 private:
  float m_softness { 0.4f };
  float m_opacity { 1 };
  TvgColor m_glowColor { kDefaultColor };
};

// The glow inside the object's edges, drawn over the object.
class TvgInnerGlowEffect : public TvgGlowEffect {
 public:
  explicit TvgInnerGlowEffect(TComponent* owner) : TvgGlowEffect(owner, { .AfterPaint = true }) {}

  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override;

 protected:
  int32_t Margin() const override;
};

}  // namespace scene
