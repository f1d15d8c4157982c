#pragma once

#include "scene/shapes/TvgEffect.h"

namespace scene {

// Shows a blurred picture of the object instead of the object.
class TvgBlurEffect : public TvgEffect {
 public:
  explicit TvgBlurEffect(TComponent* owner) : TvgEffect(owner, { .DisablePaint = true }) {}

  float GetSoftness() const { return m_softness; }
  void SetSoftness(float value) { Change(m_softness, ClampSetting(value, 0, 9)); }

  TvgRect GetRect(const TvgRect& rect) override;
  TvgPoint GetOffset() override;
  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override;

 private:
  float m_softness { 0.3f };
};

}  // namespace scene
