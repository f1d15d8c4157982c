#pragma once

#include "scene/shapes/TvgEffect.h"

namespace scene {

// Shows the object lit from Direction as if its silhouette were raised: the
// blurred alpha serves as a height field that lightens and darkens the edges.
class TvgBevelEffect : public TvgEffect {
 public:
  explicit TvgBevelEffect(TComponent* owner) : TvgEffect(owner, { .DisablePaint = true }) {}

  float GetDirection() const { return m_direction; }
  // Values that are not finite are ignored.
  void SetDirection(float value);
  int32_t GetSize() const { return m_size; }
  void SetSize(int32_t value) { Change(m_size, value); }

  TvgRect GetRect(const TvgRect& rect) override;
  TvgPoint GetOffset() override { return { kMargin, kMargin }; }
  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override;

 private:
  static constexpr float kMargin = 5;

  float m_direction { 45 };
  int32_t m_size { 10 };
};

}  // namespace scene
