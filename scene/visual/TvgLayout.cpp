/*
 * Layouts draw only a dashed design-time frame, through PaintLayoutDesignFrame, which any visual
 * object can call from its own Paint.
 */
#include "scene/visual/TvgLayout.h"

#include "scene/core/IvgScene.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {
constexpr TvgColor kDesignFrame = 0xA0909090;
}

TvgLayout::TvgLayout(TComponent* owner) : TvgVisualObject(owner) { SetHitTest(false); }

void TvgLayout::Paint() { PaintLayoutDesignFrame(*this); }

void PaintLayoutDesignFrame(TvgVisualObject& layout) {
  IvgScene* scene = layout.GetScene();
  if (!scene || !scene->GetDesignTime() || layout.GetLocked() || layout.GetInPaintTo()) return;
  TvgCanvas* canvas = layout.GetCanvas();
  if (!canvas) return;
  TvgRect frame = layout.GetLocalRect();
  // Shrinking by half a pixel centres the one-pixel stroke inside the object: a width of 100 gives
  // a frame from 0.5 to 99.5.
  vgInflateRect(frame, -0.5f, -0.5f);
  canvas->SetStrokeThickness(1);
  canvas->SetStrokeDash(vgDashDash);
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->GetStroke()->SetSolidColor(kDesignFrame);
  canvas->DrawRect(frame, 0, 0, AllCorners, layout.GetAbsoluteOpacity());
  // The canvas is shared by later painting, so the dash is set back to solid.
  canvas->SetStrokeDash(vgDashSolid);
}

}  // namespace scene
