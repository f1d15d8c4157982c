#pragma once

#include "scene/shapes/TvgEffect.h"

namespace scene {

// A mirror image below the object that fades out after Length times its
// height; Offset moves it down (negative: up into the object).
class TvgReflectionEffect : public TvgEffect {
 public:
  explicit TvgReflectionEffect(TComponent* owner) : TvgEffect(owner) {}

  int32_t GetOffsetValue() const { return m_offset; }
  void SetOffsetValue(int32_t value) { Change(m_offset, value); }
  // Stored as given; the picture uses it limited to 0..1.
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float value) { Change(m_opacity, value); }
  float GetLength() const { return m_length; }
  void SetLength(float value) { Change(m_length, ClampSetting(value, 0.1f, 1)); }

  TvgRect GetRect(const TvgRect& rect) override;
  TvgPoint GetOffset() override { return { kMargin, kMargin }; }
  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override;

 private:
  static constexpr float kMargin = 2;

  int32_t m_offset { 0 };
  float m_opacity { 0.5f };
  float m_length { 0.5f };
};

}  // namespace scene
