/*
 * Keeps a shape's fill brush, outline brush and stroke settings. It repaints and marks effects
 * stale when any of these change, and copies them onto the canvas around painting. Each brush
 * reports its changes back through an OnChange handler bound to this object.
 */
#include "scene/shapes/TvgShape.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr TvgColor kDefaultFillColor = 0xFFE0E0E0;
constexpr TvgColor kDefaultStrokeColor = 0xFF000000;

}  // namespace

// Each brush is made with its start colour rather than assigned one later, because a brush's
// stored default is fixed when it is made.
TvgShape::TvgShape(TComponent* owner) : TvgVisualObject(owner) {
  ResetFill(vgBrushSolid, kDefaultFillColor);
  ResetStroke(vgBrushSolid, kDefaultStrokeColor);
}

TvgShape::~TvgShape() = default;

// The old brush is destroyed here, so a pointer from an earlier GetFill dangles after a reset. The
// handler is bound again because the new brush has none.
void TvgShape::ResetFill(TvgBrushStyle style, TvgColor color) {
  m_fill = std::make_unique<TvgBrush>(style, color);
  m_fill->SetOnChange(TNotifyEvent::Bind<&TvgShape::FillChanged>(this));
}

void TvgShape::ResetStroke(TvgBrushStyle style, TvgColor color) {
  m_stroke = std::make_unique<TvgBrush>(style, color);
  m_stroke->SetOnChange(TNotifyEvent::Bind<&TvgShape::StrokeChanged>(this));
}

void TvgShape::SetStrokeThickness(float value) { ChangeShape(m_strokeThickness, value); }
void TvgShape::SetStrokeCap(TvgStrokeCap value) { ChangeShape(m_strokeCap, value); }
void TvgShape::SetStrokeJoin(TvgStrokeJoin value) { ChangeShape(m_strokeJoin, value); }
void TvgShape::SetStrokeDash(TvgStrokeDash value) { ChangeShape(m_strokeDash, value); }

void TvgShape::ShapeChanged() {
  UpdateEffects();
  Repaint();
}

void TvgShape::FillChanged(TObject* /*sender*/) {
  Repaint();
  UpdateEffects();
}

void TvgShape::StrokeChanged(TObject* /*sender*/) {
  Repaint();
  UpdateEffects();
}

TvgRect TvgShape::GetShapeRect() {
  TvgRect r = GetLocalRect();
  // With a thickness of 2, each side moves in by 1, so a 100-wide object has a 98-wide shape rect.
  // Without an outline, nothing is inset.
  if (m_stroke->GetStyle() != vgBrushNone) vgInflateRect(r, -m_strokeThickness / 2, -m_strokeThickness / 2);
  return r;
}

// The canvas is shared by every object painted on it, so this shape's brushes and stroke settings
// must be on it before Paint draws.
void TvgShape::BeforePaint() {
  TvgVisualObject::BeforePaint();
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  canvas->GetFill()->Assign(m_fill.get());
  canvas->GetStroke()->Assign(m_stroke.get());
  canvas->SetStrokeThickness(m_strokeThickness);
  canvas->SetStrokeCap(m_strokeCap);
  canvas->SetStrokeJoin(m_strokeJoin);
  canvas->SetStrokeDash(m_strokeDash);
}

// Only the dash and thickness are put back, to solid and 1. The brushes, cap and join stay as this
// shape left them.
void TvgShape::AfterPaint() {
  TvgVisualObject::AfterPaint();
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  canvas->SetStrokeDash(vgDashSolid);
  canvas->SetStrokeThickness(1);
}

}  // namespace scene
