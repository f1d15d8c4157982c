#pragma once

#include <cstdint>
#include <memory>

#include "scene/core/TvgBounds.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

enum TvgImageWrap : uint8_t { vgImageOriginal, vgImageFit, vgImageStretch, vgImageTile };

// Draws its bitmap unscaled, fitted, stretched or tiled, or, with
// BitmapMargins, as a nine-slice picture whose corners keep their size.
class TvgImage : public TvgVisualObject {
 public:
  explicit TvgImage(TComponent* owner);
  ~TvgImage() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  void SetBitmap(TvgBitmap* value);
  TvgBounds* GetBitmapMargins() const { return m_bitmapMargins.get(); }
  void SetBitmapMargins(TvgBounds* value) { m_bitmapMargins->Assign(value); }
  TvgImageWrap GetWrapMode() const { return m_wrapMode; }
  void SetWrapMode(TvgImageWrap value);
  bool GetDisableInterpolation() const { return m_disableInterpolation; }
  void SetDisableInterpolation(bool value) { m_disableInterpolation = value; }
  const TNotifyEvent& GetOnBitmapLoaded() const { return m_onBitmapLoaded; }
  void SetOnBitmapLoaded(const TNotifyEvent& value) { m_onBitmapLoaded = value; }

  void Paint() override;
  // The bitmap as an object.
  Variant GetData() override;
  // An object is copied into the bitmap; any other value names a file to load.
  void SetData(const Variant& value) override;

  // Beyond this many tiles the picture is laid as one repeating pattern
  // instead of being drawn tile by tile.
  static constexpr int32_t kMaxTileDraws = 1024;

 protected:
  virtual void DoBitmapChanged(TObject* sender);

 private:
  void BitmapLoaded(TObject* sender);
  void MarginsChanged(TObject* sender) { Repaint(); }
  void PaintNineSlice(TvgCanvas& canvas, TvgBitmap& bitmap, float opacity);
  void PaintTiles(TvgCanvas& canvas, TvgBitmap& bitmap, float opacity);
  void PaintPattern(TvgCanvas& canvas, TvgBitmap& bitmap, float opacity);

  std::unique_ptr<TvgBitmap> m_bitmap { std::make_unique<TvgBitmap>(1, 1) };
  std::unique_ptr<TvgBounds> m_bitmapMargins { std::make_unique<TvgBounds>() };
  TvgImageWrap m_wrapMode { vgImageFit };
  bool m_disableInterpolation { false };
  TNotifyEvent m_onBitmapLoaded;
};

// How many tiles of size tile start within extent: 0 .. Round(extent / tile),
// limited to limit (at least one).
int32_t TileCount(float extent, float tile, int32_t limit);

// The design-time frame of images and paths: a dashed grey outline.
void DrawDesignFrame(TvgVisualObject& object, TvgCanvas& canvas);

}  // namespace scene
