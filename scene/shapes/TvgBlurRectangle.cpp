/*
 * Blurred rectangles drawn from a cached picture. TvgBlurCache draws the shape's figure into a
 * bitmap, inset by the blur radius, blurs it, and keeps it until it is marked stale or the rounded
 * size changes. Each setter that changes softness, corners, radii or fill marks the cache stale
 * before the repaint. Each Paint passes the cache a lambda that draws the figure.
 */
#include "scene/shapes/TvgBlurRectangle.h"

#include "platform/base/Numbers.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/shapes/Blur.h"

namespace scene {

// ---- the cached picture ----

TvgBlurCache::TvgBlurCache() = default;
TvgBlurCache::~TvgBlurCache() = default;

// Sizes under one pixel or above kMaxPixels draw nothing. A new bitmap or a new size forces a
// rebuild.
void TvgBlurCache::Paint(TvgShape& shape, float softness, const TFigure& figure) {
  TvgCanvas* canvas = shape.GetCanvas();
  if (!canvas) return;
  const int32_t width = platform::Round(shape.GetWidth());
  const int32_t height = platform::Round(shape.GetHeight());
  if (width < 1 || height < 1 || int64_t(width) * height > kMaxPixels) return;
  if (!m_bitmap) {
    m_bitmap = std::make_unique<TvgBitmap>(width, height);
    m_stale = true;
  } else if (m_bitmap->GetWidth() != width || m_bitmap->GetHeight() != height) {
    m_bitmap->SetSize(width, height);
    m_stale = true;
  }
  // The inset equals the blur radius, so the blur has room to fade within the bitmap: softness 0.3
  // gives 4 pixels.
  if (m_stale) Rebuild(shape, platform::Trunc(softness * 15), figure);
  const TvgRect local = shape.GetLocalRect();
  canvas->DrawBitmap(*m_bitmap, local, local, shape.GetAbsoluteOpacity(), true);
}

// The picture is made at full opacity: the object's opacity applies once,
// when it is drawn, so a picture made during a fade does not keep the fade.
void TvgBlurCache::Rebuild(TvgShape& shape, int32_t inset, const TFigure& figure) {
  m_bitmap->Clear(0);
  TvgCanvas* canvas = m_bitmap->GetCanvas();
  if (!canvas) return;
  // The state is saved before the brushes are set from the shape, and restored after the scene and
  // before the blur.
  const uint32_t state = canvas->SaveCanvas();
  if (canvas->BeginScene()) {
    canvas->SetMatrix(IdentityMatrix);
    canvas->GetFill()->Assign(shape.GetFill());
    canvas->GetStroke()->Assign(shape.GetStroke());
    canvas->SetStrokeThickness(shape.GetStrokeThickness());
    canvas->SetStrokeCap(shape.GetStrokeCap());
    canvas->SetStrokeJoin(shape.GetStrokeJoin());
    canvas->SetStrokeDash(shape.GetStrokeDash());
    const float b = float(inset);
    const TvgRect inner { b, b, shape.GetWidth() - b, shape.GetHeight() - b };
    // When the inset leaves no area, the bitmap stays clear but is still blurred and marked
    // current.
    if (inner.Right > inner.Left && inner.Bottom > inner.Top) figure(*canvas, inner);
    canvas->EndScene();
  }
  canvas->RestoreCanvas(state);
  Blur(canvas, *m_bitmap, inset, true);
  m_stale = false;
}

// ---- blur rectangle ----

TvgBlurRectangle::TvgBlurRectangle(TComponent* owner) : TvgRectangle(owner) { GetStroke()->SetStyle(vgBrushNone); }

void TvgBlurRectangle::SetSoftness(float value) {
  if (value == m_softness) return;
  m_softness = value;
  m_cache.MarkStale();
  Repaint();
}

// The cache is marked stale before the base setter runs, so any repaint it causes already sees the
// change.
void TvgBlurRectangle::SetxRadius(float value) {
  if (value == GetxRadius()) return;
  m_cache.MarkStale();
  TvgRectangle::SetxRadius(value);
}

void TvgBlurRectangle::SetyRadius(float value) {
  if (value == GetyRadius()) return;
  m_cache.MarkStale();
  TvgRectangle::SetyRadius(value);
}

void TvgBlurRectangle::SetCorners(TvgCorners value) {
  if (value == GetCorners()) return;
  m_cache.MarkStale();
  TvgRectangle::SetCorners(value);
}

void TvgBlurRectangle::SetCornerType(TvgCornerType value) {
  if (value == GetCornerType()) return;
  m_cache.MarkStale();
  TvgRectangle::SetCornerType(value);
}

void TvgBlurRectangle::FillChanged(TObject* sender) {
  m_cache.MarkStale();
  TvgRectangle::FillChanged(sender);
}

void TvgBlurRectangle::Paint() {
  // Drawn at full opacity; the cache applies the object's opacity when it draws the bitmap.
  const float opacity = 1;
  m_cache.Paint(*this, m_softness, [this, opacity](TvgCanvas& canvas, const TvgRect& inner) {
    canvas.FillRect(inner, GetxRadius(), GetyRadius(), GetCorners(), opacity, GetCornerType());
    canvas.DrawRect(inner, GetxRadius(), GetyRadius(), GetCorners(), opacity, GetCornerType());
  });
}

// ---- blur round rectangle ----

TvgBlurRoundRect::TvgBlurRoundRect(TComponent* owner) : TvgRoundRect(owner) { GetStroke()->SetStyle(vgBrushNone); }

void TvgBlurRoundRect::SetSoftness(float value) {
  if (value == m_softness) return;
  m_softness = value;
  m_cache.MarkStale();
  Repaint();
}

void TvgBlurRoundRect::SetCorners(TvgCorners value) {
  if (value == GetCorners()) return;
  m_cache.MarkStale();
  TvgRoundRect::SetCorners(value);
}

void TvgBlurRoundRect::FillChanged(TObject* sender) {
  m_cache.MarkStale();
  TvgRoundRect::FillChanged(sender);
}

void TvgBlurRoundRect::Paint() {
  m_cache.Paint(*this, m_softness, [this](TvgCanvas& canvas, const TvgRect& inner) {
    // The radius is half the inner height: a 100 × 40 rectangle gets a radius of 20, so its short
    // ends are half circles.
    const float radius = vgRectHeight(inner) / 2;
    canvas.FillRect(inner, radius, radius, GetCorners(), 1, vgCornerRound);
    canvas.DrawRect(inner, radius, radius, GetCorners(), 1, vgCornerRound);
  });
}

}  // namespace scene
