#pragma once

#include "scene/core/TEvent.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

using TvgPaintEvent = TEvent<TObject*, TvgCanvas*>;

// Hands its canvas to OnPaint, set to the box's own coordinates.
class TvgPaintBox : public TvgVisualObject {
 public:
  explicit TvgPaintBox(TComponent* owner) : TvgVisualObject(owner) {}

  const TvgPaintEvent& GetOnPaint() const { return m_onPaint; }
  void SetOnPaint(const TvgPaintEvent& value) { m_onPaint = value; }

  void Paint() override;

 private:
  TvgPaintEvent m_onPaint;
};

}  // namespace scene
