#pragma once

#include <cstdint>

#include "scene/shapes/TvgShape.h"

namespace scene {

enum TvgLineType : uint8_t { vgLineNormal, vgLineHorizontal, vgLineVertical };

// A line across the shape rectangle: its diagonal, its top edge or its left
// edge. The style sheets use the last two as separators.
class TvgLine : public TvgShape {
 public:
  explicit TvgLine(TComponent* owner) : TvgShape(owner) {}

  TvgLineType GetLineType() const { return m_lineType; }
  void SetLineType(TvgLineType value) { ChangeAndRepaint(m_lineType, value); }

  void Paint() override;

 private:
  TvgLineType m_lineType { vgLineNormal };
};

}  // namespace scene
