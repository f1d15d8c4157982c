/*
 * Paints images. A design-time frame is drawn first. Then the linked or own bitmap is drawn in one
 * of four wrap modes, or as nine slices when any margin is set. Events bound in the constructor
 * turn bitmap, load and margin changes into repaints. Tiling switches to a single repeating
 * pattern fill when the tile count would exceed kMaxTileDraws. TileCount and DrawDesignFrame are
 * shared with paths.
 */
#include "scene/shapes/TvgImage.h"

#include <algorithm>

#include "platform/base/Numbers.h"
#include "scene/core/ObjectVariants.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr TvgColor kDesignFrameColor = 0xA0909090;

}  // namespace

int32_t TileCount(float extent, float tile, int32_t limit) {
  // Rounded in 64 bits so a huge ratio is clamped rather than overflowing. For example, extent 260
  // with tile 100 gives Round(2.6) + 1 = 4 tiles.
  const int64_t last = platform::Round64(double(extent) / double(tile));
  return int32_t(std::clamp<int64_t>(last + 1, 0, limit));
}

void DrawDesignFrame(TvgVisualObject& object, TvgCanvas& canvas) {
  IvgScene* scene = object.GetScene();
  if (!scene || !scene->GetDesignTime() || object.GetLocked() || object.GetInPaintTo()) return;
  TvgRect frame = object.GetLocalRect();
  // Inset by half a pixel so the 1-pixel outline lies within the local rectangle.
  vgInflateRect(frame, -0.5f, -0.5f);
  canvas.GetStroke()->SetStyle(vgBrushSolid);
  canvas.GetStroke()->SetSolidColor(kDesignFrameColor);
  canvas.SetStrokeThickness(1);
  canvas.SetStrokeDash(vgDashDash);
  canvas.DrawRect(frame, 0, 0, AllCorners, object.GetAbsoluteOpacity());
  // The dash is set back to solid for later drawing on the same canvas.
  canvas.SetStrokeDash(vgDashSolid);
}

TvgImage::TvgImage(TComponent* owner) : TvgVisualObject(owner) {
  // A bitmap change updates the effects and repaints. A finished load fires OnBitmapLoaded. A
  // margin change repaints.
  m_bitmap->SetOnChange(TNotifyEvent::Bind<&TvgImage::DoBitmapChanged>(this));
  m_bitmap->SetOnBitmapLoaded(TNotifyEvent::Bind<&TvgImage::BitmapLoaded>(this));
  m_bitmapMargins->SetOnChange(TNotifyEvent::Bind<&TvgImage::MarginsChanged>(this));
}

TvgImage::~TvgImage() = default;

void TvgImage::SetBitmap(TvgBitmap* value) {
  m_bitmap->Assign(value);
  Repaint();
}

void TvgImage::SetWrapMode(TvgImageWrap value) {
  if (value == m_wrapMode) return;
  m_wrapMode = value;
  Repaint();
}

void TvgImage::DoBitmapChanged(TObject* /*sender*/) {
  UpdateEffects();
  Repaint();
}

void TvgImage::BitmapLoaded(TObject* /*sender*/) {
  // The handler runs before the check, so no repaint happens if the image is being destroyed by
  // then.
  m_onBitmapLoaded(this);
  if (!IsDestroying()) Repaint();
}

Variant TvgImage::GetData() { return ObjectToVariant(m_bitmap.get()); }

void TvgImage::SetData(const Variant& value) {
  if (VarIsObject(value)) {
    // An object that is not a TPersistent is ignored.
    if (auto* source = dynamic_cast<TPersistent*>(VariantToObject(value))) m_bitmap->Assign(source);
    return;
  }
  m_bitmap->LoadFromFile(value.AsString(), 0);
}

void TvgImage::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  DrawDesignFrame(*this, *canvas);
  // A linked bitmap, when one is returned, is drawn instead of the own copy.
  TvgBitmap* linked = m_bitmap->GetBitmap();
  TvgBitmap& bitmap = linked ? *linked : *m_bitmap;
  // The frame was drawn before this return, so an empty image still shows it at design time.
  if (bitmap.IsEmpty()) return;
  const float opacity = GetAbsoluteOpacity();
  // Any non-empty margin selects nine-slice drawing, and WrapMode is then ignored.
  if (!m_bitmapMargins->MarginEmpty()) {
    PaintNineSlice(*canvas, bitmap, opacity);
    return;
  }
  const TvgRect source { 0, 0, float(bitmap.GetWidth()), float(bitmap.GetHeight()) };
  const TvgRect local = GetLocalRect();
  switch (m_wrapMode) {
    case vgImageOriginal: {
      // Original mode draws at 1:1 from the local origin, without interpolation, clipped to the
      // object. The saved state is restored so the clip does not affect later drawing.
      const uint32_t state = canvas->SaveCanvas();
      canvas->IntersectClipRect(local);
      canvas->DrawBitmap(bitmap, source, source, opacity, true);
      canvas->RestoreCanvas(state);
      break;
    }
    case vgImageFit: {
      TvgRect target = source;
      // Keeps the aspect ratio: a 200 x 100 bitmap in a 100 x 100 object becomes 100 x 50.
      vgFitRect(target, local);
      canvas->DrawBitmap(bitmap, source, target, opacity, m_disableInterpolation);
      break;
    }
    case vgImageStretch: canvas->DrawBitmap(bitmap, source, local, opacity, m_disableInterpolation); break;
    case vgImageTile: PaintTiles(*canvas, bitmap, opacity); break;
  }
}

void TvgImage::PaintTiles(TvgCanvas& canvas, TvgBitmap& bitmap, float opacity) {
  const float tileWidth = float(bitmap.GetWidth()), tileHeight = float(bitmap.GetHeight());
  // Each count is capped one above the limit so an excess still shows. A 2000-pixel width with
  // 1-pixel tiles gives 1025 columns, and any product over 1024 switches to the pattern fill.
  const int32_t columns = TileCount(GetWidth(), tileWidth, kMaxTileDraws + 1);
  const int32_t rows = TileCount(GetHeight(), tileHeight, kMaxTileDraws + 1);
  if (int64_t(columns) * rows > kMaxTileDraws) {
    PaintPattern(canvas, bitmap, opacity);
    return;
  }
  const TvgRect source { 0, 0, tileWidth, tileHeight };
  const uint32_t state = canvas.SaveCanvas();
  canvas.IntersectClipRect(GetLocalRect());
  for (int32_t i = 0; i < columns; ++i)
    for (int32_t j = 0; j < rows; ++j) {
      TvgRect target = source;
      // Tile (i, j) starts i tile widths and j tile heights from the local origin; the clip cuts
      // tiles at the right and bottom edges.
      vgOffsetRect(target, float(i) * tileWidth, float(j) * tileHeight);
      canvas.DrawBitmap(bitmap, source, target, opacity, true);
    }
  canvas.RestoreCanvas(state);
}

// The same tiles from the local origin, as one fill with a repeating picture.
void TvgImage::PaintPattern(TvgCanvas& canvas, TvgBitmap& bitmap, float opacity) {
  TvgBrush& fill = *canvas.GetFill();
  const TvgBrushStyle style = fill.GetStyle();
  // The canvas fill brush's own bitmap is borrowed for the copy, and the brush's previous style is
  // put back afterwards.
  TvgBitmap& pattern = *fill.GetBitmap()->GetBitmap();
  pattern.Assign(&bitmap);
  fill.GetBitmap()->SetWrapMode(vgWrapTile);
  fill.SetStyle(vgBrushBitmap);
  canvas.FillRect(GetLocalRect(), 0, 0, AllCorners, opacity);
  // The canvas keeps no copy of the picture between paints.
  pattern.SetSize(1, 1);
  fill.SetStyle(style);
}

void TvgImage::PaintNineSlice(TvgCanvas& canvas, TvgBitmap& bitmap, float opacity) {
  // Each margin maps a band of the bitmap to a band of equal thickness in the object. With left
  // and right 10, a 30-wide bitmap and a 100-wide object, the middle column 10..20 stretches to
  // 10..90.
  const float l = m_bitmapMargins->GetLeft(), t = m_bitmapMargins->GetTop();
  const float r = m_bitmapMargins->GetRight(), b = m_bitmapMargins->GetBottom();
  const float w = GetWidth(), h = GetHeight();
  const float W = float(bitmap.GetWidth()), H = float(bitmap.GetHeight());
  const auto draw = [&](TvgRect from, TvgRect to) { canvas.DrawBitmap(bitmap, from, to, opacity, true); };
  // The four corners are copied unscaled, the four edges stretch along one axis, and the centre
  // stretches along both.
  draw({ 0, 0, l, t }, { 0, 0, l, t });
  draw({ W - r, 0, W, t }, { w - r, 0, w, t });
  draw({ 0, H - b, l, H }, { 0, h - b, l, h });
  draw({ W - r, H - b, W, H }, { w - r, h - b, w, h });
  draw({ l, 0, W - r, t }, { l, 0, w - r, t });
  draw({ 0, t, l, H - b }, { 0, t, l, h - b });
  draw({ W - r, t, W, H - b }, { w - r, t, w, h - b });
  draw({ l, H - b, W - r, H }, { l, h - b, w - r, h });
  draw({ l, t, W - r, H - b }, { l, t, w - r, h - b });
}

}  // namespace scene
