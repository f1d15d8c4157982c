#pragma once

#include <functional>
#include <memory>

#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgRoundRect.h"

namespace scene {

class TvgBitmap;

// The blurred picture that a soft-edged rectangle draws, kept between paints
// and rebuilt only when stale.
class TvgBlurCache {
 public:
  TvgBlurCache();
  ~TvgBlurCache();
  TvgBlurCache(const TvgBlurCache&) = delete;
  TvgBlurCache& operator=(const TvgBlurCache&) = delete;

  void MarkStale() { m_stale = true; }
  // The figure drawn into the cache's canvas before it is blurred.
  using TFigure = std::function<void(TvgCanvas& canvas, const TvgRect& inner)>;
  // Draws the cached picture of shape over its local rectangle, first
  // rebuilding it when stale or when the rounded size changed: figure drawn
  // into the rectangle inset by Trunc(softness x 15), then blurred by that
  // inset. A size below one pixel, or above the picture limit, draws nothing.
  void Paint(TvgShape& shape, float softness, const TFigure& figure);
  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }

  // Pictures with more pixels than this are not made.
  static constexpr int64_t kMaxPixels = int64_t(1) << 24;

 private:
  void Rebuild(TvgShape& shape, int32_t inset, const TFigure& figure);

  std::unique_ptr<TvgBitmap> m_bitmap;
  bool m_stale { true };
};

// A rectangle with edges blurred by Softness, drawn from a cached picture.
class TvgBlurRectangle : public TvgRectangle {
 public:
  explicit TvgBlurRectangle(TComponent* owner);

  float GetSoftness() const { return m_softness; }
  void SetSoftness(float value);
  void SetxRadius(float value) override;
  void SetyRadius(float value) override;
  void SetCorners(TvgCorners value) override;
  void SetCornerType(TvgCornerType value) override;

  void Paint() override;
  const TvgBlurCache& GetCache() const { return m_cache; }

 protected:
  void FillChanged(TObject* sender) override;

 private:
  float m_softness { 0.3f };
  TvgBlurCache m_cache;
};

// A capsule with edges blurred by Softness, drawn from a cached picture.
class TvgBlurRoundRect : public TvgRoundRect {
 public:
  explicit TvgBlurRoundRect(TComponent* owner);

  float GetSoftness() const { return m_softness; }
  void SetSoftness(float value);
  void SetCorners(TvgCorners value) override;

  void Paint() override;
  const TvgBlurCache& GetCache() const { return m_cache; }

 protected:
  void FillChanged(TObject* sender) override;

 private:
  float m_softness { 0.3f };
  TvgBlurCache m_cache;
};

}  // namespace scene
