#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "scene/drawing/CairoPainter.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/drawing/TvgTextLayouts.h"

namespace scene {

// The canvas on Cairo and Pango. A buffered canvas draws into its own
// premultiplied back buffer; a canvas on a bitmap draws into a premultiplied
// copy of the bitmap's straight pixels and writes it back whenever the bitmap
// is read.
class TvgCanvasCairo : public TvgCanvas {
 public:
  TvgCanvasCairo(int32_t width, int32_t height);
  explicit TvgCanvasCairo(TvgBitmap& bitmap);
  // A canvas on a surface that another owner made (a printer's page); the
  // canvas keeps a reference to it.
  TvgCanvasCairo(cairo_surface_t* surface, int32_t width, int32_t height);
  ~TvgCanvasCairo() override;

  static const TvgCanvasClass Class;

  void FreeBuffer() override;
  void ResizeBuffer(int32_t width, int32_t height) override;
  void SetMatrix(const TvgMatrix& matrix) override;
  void MultyMatrix(const TvgMatrix& matrix) override;
  uint32_t SaveCanvas() override;
  void RestoreCanvas(uint32_t index) override;
  void SetClipRects(std::span<const TvgRect> rects) override;
  void IntersectClipRect(const TvgRect& rect) override;
  void ExcludeClipRect(const TvgRect& rect) override;
  void ResetClipRect() override;

  void DrawLine(TvgPoint p1, TvgPoint p2, float opacity) override;
  void FillRect(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                TvgCornerType cornerType = vgCornerRound) override;
  void DrawRect(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                TvgCornerType cornerType = vgCornerRound) override;
  void FillEllipse(const TvgRect& rect, float opacity) override;
  void DrawEllipse(const TvgRect& rect, float opacity) override;
  bool PtInPath(TvgPoint point, const TvgRect& rect, const TvgPathData& path) override;
  void FillPath(const TvgPathData& path, const TvgRect& rect, float opacity) override;
  void DrawPath(const TvgPathData& path, const TvgRect& rect, float opacity) override;
  void DrawBitmap(TvgBitmap& bitmap, const TvgRect& source, const TvgRect& target, float opacity,
                  bool highSpeed = false) override;
  bool DrawNarrowedBitmap(TvgBitmap& narrow, const TNarrowAxis& x, const TNarrowAxis& y, const TvgRect& target,
                          float opacity) override;
  void DrawThumbnail(TvgBitmap& bitmap, float width, float height) override;

  bool LoadFontFromStream(platform::TStream& stream) override;
  void FillText(const TvgRect& rect, const TvgRect& clipRect, std::u16string_view text, bool wordWrap, float opacity,
                TvgTextAlign horizontal = vgTextAlignCenter, TvgTextAlign vertical = vgTextAlignCenter) override;
  void MeasureText(TvgRect& rect, const TvgRect& clipRect, std::u16string_view text, bool wordWrap,
                   TvgTextAlign horizontal = vgTextAlignCenter, TvgTextAlign vertical = vgTextAlignCenter) override;
  bool FontHasCharacter(char32_t c) override;
  bool TextToPath(TvgPathData& path, const TvgRect& rect, std::u16string_view text, bool wordWrap,
                  TvgTextAlign horizontal = vgTextAlignCenter, TvgTextAlign vertical = vgTextAlignCenter) override;
  void FillParagraphLine(const TvgParagraphLayouts& layouts, size_t paragraph, int line, TvgPoint baseline,
                         float opacity) override;

  void FlushToBitmap() override;
  void EndScene() override;
  void ClearBeforePaint(std::span<const TvgRect> rects, TvgColor color) override;

  // Ends the surface's current page (a printer's surface).
  void ShowPage();

 protected:
  void BeforeBufferAccess() override;
  void AfterBufferWrite() override;

 private:
  struct SaveSlot {
    bool Used { false };
    int Depth { 0 };
    TvgMatrix Matrix;
    std::unique_ptr<TvgBrush> Fill;
    std::unique_ptr<TvgBrush> Stroke;
    float StrokeThickness { 0 };
    TvgStrokeCap StrokeCap { vgCapFlat };
    TvgStrokeJoin StrokeJoin { vgJoinMiter };
    TvgStrokeDash StrokeDash { vgDashSolid };
    std::vector<float> DashArray;
    float DashOffset { 0 };
    std::unique_ptr<TvgFont> Font;
  };

  void MakeSurface();
  // Brings the bitmap's pixels into the surface when they changed behind the canvas.
  bool PrepareTarget();
  // Does the clear that waits for the first paint.
  void SettleClear();
  // Whether a plain rectangle fill paints every pixel of the waiting clear opaquely.
  bool CoversClear(const TvgRect& rect, float opacity);
  void Drawn();

  TvgPaint FillPaint(const TvgRect& rect, float opacity);
  TvgPaint StrokePaint(const TvgRect& rect, float opacity);
  TvgPaint PaintOf(TvgBrush& brush, const TvgRect& rect, float opacity, bool forStroke);
  TvgPen Pen() const;
  void FillRectArea(const TvgRect& rect, float opacity);
  bool StrokeMissesClip(const TvgRect& rect, float xRadius, float yRadius) const;
  std::optional<TvgRect> ClipInsideFill(const TvgRect& rect, float xRadius, float yRadius) const;
  void FillShape(const CairoPainter::PathBuilder& path, const TvgRect& rect, float opacity);
  void PaintVisual(const TvgRect& rect, float opacity);
  TvgTextFont TextFont() const;

  CairoSurfacePtr m_surface;
  std::unique_ptr<CairoPainter> m_painter;
  uint64_t m_bitmapGeneration { 0 };
  bool m_bitmapDirty { false };
  std::vector<SaveSlot> m_slots;
  std::vector<TvgRect> m_waitingClear;  // whole-pixel rectangles, the clip when they came
  TvgColor m_waitingClearColor { 0 };
  TvgTextLayouts m_layouts;
  // Visual objects being painted as a brush right now: a visual that reaches
  // itself again through its own paint paints nothing the second time.
  std::unordered_set<const TvgObject*> m_visualsInPaint;
};

}  // namespace scene
