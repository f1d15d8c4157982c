#pragma once

#include <cstdint>
#include <memory>

#include "scene/core/TvgPathData.h"
#include "scene/shapes/TvgShape.h"

namespace scene {

enum TvgPathWrap : uint8_t { vgPathOriginal, vgPathFit, vgPathStretch, vgPathTile };

// Vector path data filled and outlined, placed in the shape rectangle
// unscaled, fitted, stretched or tiled. A path that is flat along an axis is
// not scaled along it and tiles once along it.
class TvgPath : public TvgShape {
 public:
  explicit TvgPath(TComponent* owner);
  ~TvgPath() override;

  // The published Data (the object's GetData/SetData carry bindings).
  TvgPathData* GetPathData() const { return m_data.get(); }
  void SetPathData(TvgPathData* value) { m_data->Assign(value); }
  TvgPathWrap GetWrapMode() const { return m_wrapMode; }
  void SetWrapMode(TvgPathWrap value) { ChangeAndRepaint(m_wrapMode, value); }

  void Paint() override;
  // The path mapped onto the shape rectangle decides, whatever the wrap mode.
  bool PointInObject(float x, float y) override;

  // Tiles drawn at most along one axis, and in all.
  static constexpr int32_t kMaxTilesPerAxis = 4096;
  static constexpr int64_t kMaxTiles = 65536;

 private:
  void DataChanged(TObject* sender) { Repaint(); }
  // The path to draw: a linked resource's, else the own data.
  const TvgPathData& PathToDraw();
  void PaintTiles(TvgCanvas& canvas, const TvgPathData& path, const TvgRect& shape, float opacity);

  std::unique_ptr<TvgPathData> m_data { std::make_unique<TvgPathData>() };
  TvgPathWrap m_wrapMode { vgPathStretch };
};

}  // namespace scene
