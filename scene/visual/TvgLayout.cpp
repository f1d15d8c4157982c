#include "scene/visual/TvgLayout.h"

#include "scene/core/IvgScene.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {
constexpr TvgColor kDesignFrame = 0xA0909090;
}

TvgLayout::TvgLayout(TComponent* owner) : TvgVisualObject(owner) { SetHitTest(false); }

void TvgLayout::Paint() {
  IvgScene* scene = GetScene();
  if (!scene || !scene->GetDesignTime() || GetLocked() || GetInPaintTo()) return;
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TvgRect frame = GetLocalRect();
  vgInflateRect(frame, -0.5f, -0.5f);
  canvas->SetStrokeThickness(1);
  canvas->SetStrokeDash(vgDashDash);
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->GetStroke()->SetSolidColor(kDesignFrame);
  canvas->DrawRect(frame, 0, 0, AllCorners, GetAbsoluteOpacity());
  canvas->SetStrokeDash(vgDashSolid);
}

}  // namespace scene
