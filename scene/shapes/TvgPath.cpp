/*
 * Paints and hit-tests a path. The linked path, or else the own data, is mapped from its bounds
 * onto the shape rectangle according to WrapMode, filled and then outlined. The design frame is
 * drawn last, over it. An axis whose bounds span kFlatExtent or less keeps its own size and counts
 * as one tile. PointInObject uses the canvas's path test when it can, and otherwise the inherited
 * test.
 */
#include "scene/shapes/TvgPath.h"

#include <algorithm>

#include "scene/drawing/TvgCanvas.h"
#include "scene/shapes/TvgImage.h"

namespace scene {

namespace {

// Path bounds report a flat extent as this much.
constexpr float kFlatExtent = 0.001f;

// Written as a negated comparison so that NaN also counts as flat.
bool IsFlat(float extent) { return !(extent > kFlatExtent); }

// A flat axis keeps the path's own extent and place, offset by the shape's origin.
TvgRect StretchTarget(const TvgRect& bounds, const TvgRect& shape) {
  TvgRect target = shape;
  if (IsFlat(vgRectWidth(bounds))) {
    // For example, bounds with Top 5 and height 0.001 in a shape rect with Top 2 give Top 7 and
    // keep the height 0.001, while the width is stretched.
    target.Left = shape.Left + bounds.Left;
    target.Right = target.Left + vgRectWidth(bounds);
  }
  if (IsFlat(vgRectHeight(bounds))) {
    target.Top = shape.Top + bounds.Top;
    target.Bottom = target.Top + vgRectHeight(bounds);
  }
  return target;
}

}  // namespace

TvgPath::TvgPath(TComponent* owner) : TvgShape(owner) {
  m_data->SetOnChange(TNotifyEvent::Bind<&TvgPath::DataChanged>(this));
}

TvgPath::~TvgPath() = default;

const TvgPathData& TvgPath::PathToDraw() {
  const TvgPathData* linked = m_data->GetPath();
  return linked ? *linked : *m_data;
}

void TvgPath::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TvgPathData& path = PathToDraw();
  // An empty path skips drawing but still gets the design frame below.
  if (!path.IsEmpty()) {
    const TvgRect shape = GetShapeRect();
    const TvgRect bounds = path.GetBounds();
    const float opacity = GetAbsoluteOpacity();
    const auto draw = [&](const TvgRect& target) {
      canvas->FillPath(path, target, opacity);
      canvas->DrawPath(path, target, opacity);
    };
    switch (m_wrapMode) {
      case vgPathOriginal: {
        const uint32_t state = canvas->SaveCanvas();
        canvas->IntersectClipRect(GetLocalRect());
        TvgRect target = bounds;
        // The path keeps its own coordinates, shifted by the shape origin and clipped to the
        // object.
        draw(vgOffsetRect(target, shape.Left, shape.Top));
        canvas->RestoreCanvas(state);
        break;
      }
      case vgPathFit: {
        TvgRect target = bounds;
        vgFitRect(target, shape);
        draw(target);
        break;
      }
      case vgPathStretch: draw(StretchTarget(bounds, shape)); break;
      case vgPathTile: PaintTiles(*canvas, path, shape, opacity); break;
    }
  }
  DrawDesignFrame(*this, *canvas);
}

void TvgPath::PaintTiles(TvgCanvas& canvas, const TvgPathData& path, const TvgRect& shape, float opacity) {
  const TvgRect bounds = path.GetBounds();
  const float width = vgRectWidth(bounds), height = vgRectHeight(bounds);
  // Columns are capped at 4096. Rows are then capped so that columns times rows stays within
  // 65536; 4096 columns leave 16 rows. std::max keeps the division defined when there are no
  // columns.
  const int32_t columns = IsFlat(width) ? 1 : TileCount(GetWidth(), width, kMaxTilesPerAxis);
  const int32_t rowLimit = int32_t(std::min<int64_t>(kMaxTilesPerAxis, kMaxTiles / std::max(columns, 1)));
  const int32_t rows = IsFlat(height) ? 1 : TileCount(GetHeight(), height, rowLimit);
  const uint32_t state = canvas.SaveCanvas();
  canvas.IntersectClipRect(GetLocalRect());
  for (int32_t i = 0; i < columns; ++i)
    for (int32_t j = 0; j < rows; ++j) {
      TvgRect target = bounds;
      vgOffsetRect(target, shape.Left, shape.Top);
      // The step is the path size plus twice the shape offset. With bounds Left 0, width 20 and
      // shape Left 2, tiles start at 2, 26 and 50.
      vgOffsetRect(target, (width + 2 * shape.Left) * float(i), (height + 2 * shape.Top) * float(j));
      canvas.FillPath(path, target, opacity);
      canvas.DrawPath(path, target, opacity);
    }
  canvas.RestoreCanvas(state);
}

bool TvgPath::PointInObject(float x, float y) {
  IvgScene* scene = GetScene();
  // At design time an unlocked object that is not being painted elsewhere is hit by the inherited
  // test.
  if (scene && scene->GetDesignTime() && !GetLocked() && !GetInPaintTo()) return TvgShape::PointInObject(x, y);
  TvgCanvas* canvas = GetCanvas();
  if (!canvas || !HasUsableMatrix()) return TvgShape::PointInObject(x, y);
  const TvgPathData* linked = m_data->GetPath();
  // A path is tested only when it has more than one point. The linked path is tried first, then
  // the own data; otherwise the inherited test decides.
  const TvgPathData* path = linked && linked->Points().size() > 1 ? linked
                            : m_data->Points().size() > 1         ? m_data.get()
                                                                  : nullptr;
  if (!path) return TvgShape::PointInObject(x, y);
  return canvas->PtInPath(AbsoluteToLocal({ x, y }), GetShapeRect(), *path);
}

}  // namespace scene
