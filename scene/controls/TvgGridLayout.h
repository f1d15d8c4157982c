#pragma once

#include "scene/controls/ControlTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// Places its children in equal cells, row by row (or column by column with
// vgVertical), wrapping at its edge.
class TvgGridLayout : public TvgVisualObject {
 public:
  explicit TvgGridLayout(TComponent* owner);

  float GetItemWidth() const { return m_itemWidth; }
  void SetItemWidth(float value);
  float GetItemHeight() const { return m_itemHeight; }
  void SetItemHeight(float value);
  TvgOrientation GetOrientation() const { return m_orientation; }
  void SetOrientation(TvgOrientation value);

  void Realign() override;

 private:
  float m_itemWidth { 64 };
  float m_itemHeight { 64 };
  TvgOrientation m_orientation { vgHorizontal };
};

void DeclareGridLayoutClasses(TClassRegistry& registry);

}  // namespace scene
