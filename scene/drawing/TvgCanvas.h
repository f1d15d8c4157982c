#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/base/ZeroedMemory.h"
#include "scene/core/Geometry.h"
#include "scene/core/TPersistent.h"
#include "scene/core/TvgPathData.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/NarrowedPicture.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/drawing/TvgParagraphLayouts.h"

namespace scene {

// Where a canvas's back buffer is copied to: 32-bit words, Stride words a row.
struct TvgPixelTarget {
  uint32_t* Bits { nullptr };
  int32_t Width { 0 };
  int32_t Height { 0 };
  int32_t Stride { 0 };
};

// The abstract drawing surface of the toolkit: the drawing state (matrix,
// fill, stroke and its style, font), an optional back buffer of premultiplied
// 32-bit words, and the primitives, which a backend supplies.
class TvgCanvas : public TPersistent {
 public:
  // A canvas with its own back buffer.
  TvgCanvas(int32_t width, int32_t height);
  // A canvas on a bitmap (no back buffer).
  explicit TvgCanvas(TvgBitmap& bitmap);
  // A canvas on a printer's surface of that size (no back buffer, no bitmap).
  struct TvgOnPrinter {};
  TvgCanvas(TvgOnPrinter, int32_t width, int32_t height);
  ~TvgCanvas() override;

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool IsBuffered() const { return m_buffered; }
  // The back buffer's words, rows top to bottom; null without a buffer.
  uint32_t* GetBufferBits() const { return m_buffer.get(); }

  const TvgMatrix& GetMatrix() const { return m_matrix; }
  TvgBrush* GetFill() const { return m_fill.get(); }
  TvgBrush* GetStroke() const { return m_stroke.get(); }
  TvgFont* GetFont() const { return m_font.get(); }
  float GetStrokeThickness() const { return m_strokeThickness; }
  void SetStrokeThickness(float thickness) { m_strokeThickness = thickness; }
  TvgStrokeCap GetStrokeCap() const { return m_strokeCap; }
  void SetStrokeCap(TvgStrokeCap cap) { m_strokeCap = cap; }
  TvgStrokeJoin GetStrokeJoin() const { return m_strokeJoin; }
  void SetStrokeJoin(TvgStrokeJoin join) { m_strokeJoin = join; }
  TvgStrokeDash GetStrokeDash() const { return m_strokeDash; }
  // Lengths in multiples of the stroke thickness; empty means solid.
  const std::vector<float>& GetDashArray() const { return m_dashArray; }
  float GetDashOffset() const { return m_dashOffset; }
  void SetStrokeDash(TvgStrokeDash dash);
  void SetCustomDash(std::span<const float> lengths, float offset);

  virtual void FontChanged(TObject* sender) {}
  virtual bool BeginScene() { return true; }
  virtual void EndScene() {}
  void FlushBuffer(int32_t x, int32_t y, const TvgPixelTarget& target);
  // Copies Trunc(Left), Trunc(Top) .. Trunc(Right), Trunc(Bottom) inclusive, to
  // the same place offset by (x, y), within both the buffer and the target.
  void FlushBufferRect(int32_t x, int32_t y, const TvgPixelTarget& target, const TvgRect& rect);
  // Moves the buffer's pixels in columns left .. right - 1 of rows top ..
  // bottom - 1 by dy rows, within those rows: the rows moved past the edge
  // are dropped and the rows they leave keep their old pixels. Whole pixels
  // only; the range is cut to the buffer.
  void ScrollBufferRows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dy);
  virtual void FreeBuffer();
  // Reallocates only on a change; sizes below 1 become 1.
  virtual void ResizeBuffer(int32_t width, int32_t height);

  virtual void SetMatrix(const TvgMatrix& matrix) { m_matrix = matrix; }
  // Pre-multiplies the drawing transform; the stored matrix stays.
  virtual void MultyMatrix(const TvgMatrix& matrix) {}
  virtual uint32_t SaveCanvas() = 0;
  virtual void RestoreCanvas(uint32_t index) = 0;
  // Replaces the clip with the rectangles (under a usable matrix).
  virtual void SetClipRects(std::span<const TvgRect> rects) = 0;
  virtual void IntersectClipRect(const TvgRect& rect) = 0;
  virtual void ExcludeClipRect(const TvgRect& rect) = 0;
  virtual void ResetClipRect() = 0;

  virtual void DrawLine(TvgPoint p1, TvgPoint p2, float opacity) = 0;
  virtual void FillRect(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                        TvgCornerType cornerType = vgCornerRound) = 0;
  virtual void DrawRect(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                        TvgCornerType cornerType = vgCornerRound) = 0;
  virtual void FillEllipse(const TvgRect& rect, float opacity) = 0;
  virtual void DrawEllipse(const TvgRect& rect, float opacity) = 0;
  virtual bool PtInPath(TvgPoint point, const TvgRect& rect, const TvgPathData& path) = 0;
  virtual void FillPath(const TvgPathData& path, const TvgRect& rect, float opacity) = 0;
  virtual void DrawPath(const TvgPathData& path, const TvgRect& rect, float opacity) = 0;
  virtual void DrawBitmap(TvgBitmap& bitmap, const TvgRect& source, const TvgRect& target, float opacity,
                          bool highSpeed = false) = 0;
  // Draws the picture `narrow` stands for, widened along both axes, into
  // target as DrawBitmap of the whole with highSpeed would, at the cost of
  // the narrow picture. False (nothing drawn) where this canvas cannot: under
  // a matrix that turns or skews, or a canvas without it.
  virtual bool DrawNarrowedBitmap(TvgBitmap& narrow, const TNarrowAxis& x, const TNarrowAxis& y, const TvgRect& target,
                                  float opacity) {
    return false;
  }
  virtual void DrawThumbnail(TvgBitmap& bitmap, float width, float height) = 0;
  void FillPolygon(const TvgPolygon& points, float opacity);
  void DrawPolygon(const TvgPolygon& points, float opacity);

  // Makes a font file's families available to text drawing.
  virtual bool LoadFontFromStream(platform::TStream& stream) { return false; }
  virtual void FillText(const TvgRect& rect, const TvgRect& clipRect, std::u16string_view text, bool wordWrap,
                        float opacity, TvgTextAlign horizontal = vgTextAlignCenter,
                        TvgTextAlign vertical = vgTextAlignCenter) = 0;
  // Replaces rect by the bounds of the laid-out text.
  virtual void MeasureText(TvgRect& rect, const TvgRect& clipRect, std::u16string_view text, bool wordWrap,
                           TvgTextAlign horizontal = vgTextAlignCenter, TvgTextAlign vertical = vgTextAlignCenter) = 0;
  // Whether the font's own face draws the character (a code point): a text
  // of such characters only is drawn in no other face. False when unknown.
  virtual bool FontHasCharacter(char32_t c) { return false; }
  virtual bool TextToPath(TvgPathData& path, const TvgRect& rect, std::u16string_view text, bool wordWrap,
                          TvgTextAlign horizontal = vgTextAlignCenter, TvgTextAlign vertical = vgTextAlignCenter) = 0;
  // Fills one line of a laid-out paragraph with the fill brush, its baseline
  // starting at the point; nothing for layouts of another back end's engine.
  virtual void FillParagraphLine(const TvgParagraphLayouts& layouts, size_t paragraph, int line, TvgPoint baseline,
                                 float opacity) = 0;

  // Buffer words as given (the buffer holds premultiplied words).
  void Clear(TvgColor color);
  void ClearRect(const TvgRect& rect, TvgColor color);
  // ClearRect of each, done before anything else touches the pixels. A canvas
  // may leave it out when the first thing painted is an opaque fill over
  // every one of them, which leaves the same pixels.
  virtual void ClearBeforePaint(std::span<const TvgRect> rects, TvgColor color);
  // The buffer as a PNG picture.
  void SaveToStream(platform::TStream& stream);
  void SaveToBits(uint32_t* target);
  float TextWidth(std::u16string_view text);
  float TextHeight(std::u16string_view text);
  void FillArc(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle, float opacity);
  void DrawArc(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle, float opacity);
  void DrawRectSides(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                     TvgSides sides, TvgCornerType cornerType = vgCornerRound);

  // A canvas on a bitmap may hold drawing that is not in the bitmap's buffer
  // yet; the bitmap calls this before its pixels are read or written.
  virtual void FlushToBitmap() {}

 protected:
  // A bitmap takes the canvas's size and, from a buffered canvas, its picture.
  void AssignTo(TPersistent* dest) const override;

  // Before the base reads or writes the buffer directly, and after it wrote.
  virtual void BeforeBufferAccess() {}
  virtual void AfterBufferWrite() {}
  // Called before anything but a clear draws into the buffer.
  void BufferDrawnOn() { m_zeroed = false; }

  // The target bitmap's buffer as it is, without asking the canvas to flush.
  static uint32_t* BitmapBuffer(TvgBitmap& bitmap) { return bitmap.m_bits.get(); }
  // Tells the bitmap that the canvas wrote into its buffer.
  static void BitmapDrawn(TvgBitmap& bitmap) { ++bitmap.m_generation; }

  TvgMatrix m_matrix { IdentityMatrix };
  TvgBitmap* m_bitmap { nullptr };

 private:
  void CreateState();

  int32_t m_width { 0 };
  int32_t m_height { 0 };
  bool m_buffered { false };
  // Whether every pixel is still the zero it was allocated with: clearing
  // it to transparent black then writes nothing (a new window's first paint).
  bool m_zeroed { false };
  std::unique_ptr<uint32_t[], platform::ZeroedMemoryFree> m_buffer;
  std::unique_ptr<TvgBrush> m_fill;
  std::unique_ptr<TvgBrush> m_stroke;
  std::unique_ptr<TvgFont> m_font;
  float m_strokeThickness { 0 };
  TvgStrokeCap m_strokeCap { vgCapFlat };
  TvgStrokeJoin m_strokeJoin { vgJoinMiter };
  TvgStrokeDash m_strokeDash { vgDashSolid };
  std::vector<float> m_dashArray;
  float m_dashOffset { 0 };

  friend class TvgCanvasCairo;  // restores dash state from its saved slots
};

// The class that scenes and bitmaps instantiate their canvases from, and
// rich text its paragraph layouts (in the font family named).
struct TvgCanvasClass {
  std::unique_ptr<TvgCanvas> (*CreateBuffered)(int32_t width, int32_t height);
  std::unique_ptr<TvgCanvas> (*CreateOnBitmap)(TvgBitmap& bitmap);
  std::unique_ptr<TvgParagraphLayouts> (*CreateParagraphLayouts)(const std::string& family);
};
extern const TvgCanvasClass* DefaultCanvasClass;

// A canvas that draws onto pages. Units are points (1/72 inch) with the
// origin at the top left of each page.
class TvgPrinterCanvas {
 public:
  virtual ~TvgPrinterCanvas() = default;
  virtual TvgCanvas& Canvas() = 0;
  // Ends the page drawn so far and starts an empty one.
  virtual void NewPage() = 0;
  // Ends the last page and completes the document; false when the document
  // could not be written completely.
  virtual bool Finish() = 0;
};

// The class that printing instantiates its canvases from: a document of
// pages of widthPt x heightPt, written to the open descriptor fd (which the
// caller keeps and closes).
struct TvgPrinterCanvasClass {
  std::unique_ptr<TvgPrinterCanvas> (*CreateDocument)(int fd, double widthPt, double heightPt);
};
extern const TvgPrinterCanvasClass* DefaultPrinterCanvasClass;

}  // namespace scene
