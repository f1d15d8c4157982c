#include "scene/styles/TvgBackground.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgBackground::TvgBackground(TComponent* owner) : TvgControl(owner) {
  m_fill->SetOnChange(TNotifyEvent::Bind<&TvgBackground::FillChanged>(this));
}

TvgBackground::~TvgBackground() { m_fill->SetOnChange({}); }

void TvgBackground::FillChanged(TObject*) { Repaint(); }

void TvgBackground::Paint() {
  if (m_fill->GetStyle() == vgBrushNone) return;
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  canvas->GetFill()->Assign(m_fill.get());
  canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
}

void TvgBackground::PaintChildren() {
  // With a fill of its own, or as a transparent scene's root, the background
  // shows its fill and its other children, never its style.
  IvgScene* scene = GetScene();
  const bool ownLook = m_fill->GetStyle() != vgBrushNone ||
                       (!GetParent() && scene && scene->GetTransparency() && scene->GetRoot() == this);
  TvgVisualObject* style = AsVisual(GetStyleObject());
  if (!ownLook || !style || !style->GetVisible()) {
    TvgControl::PaintChildren();
    return;
  }
  style->SetVisibleQuietly(false);
  try {
    TvgControl::PaintChildren();
  } catch (...) {
    style->SetVisibleQuietly(true);
    throw;
  }
  style->SetVisibleQuietly(true);
}

}  // namespace scene
