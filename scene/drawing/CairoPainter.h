#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "scene/core/Colors.h"
#include "scene/core/Geometry.h"
#include "scene/drawing/CairoBitmapCopies.h"
#include "scene/drawing/CairoPixels.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/NarrowedPicture.h"

namespace scene {

class TvgBitmap;

// One stop of a gradient as Cairo gets it: offset 0..1, straight colour with
// the opacity already applied.
struct TvgPaintStop {
  float Offset { 0 };
  TvgColor Color { 0 };
  friend bool operator==(const TvgPaintStop&, const TvgPaintStop&) = default;
};

// What an area is painted with, resolved from a brush for one primitive.
struct TvgPaint {
  enum class TKind : uint8_t { None, Solid, Linear, Radial, Bitmap };
  TKind Kind { TKind::None };
  TvgColor Color { 0 };
  std::vector<TvgPaintStop> Stops;
  TvgPoint Start, Stop;                           // Linear, in pattern space
  cairo_extend_t Extend { CAIRO_EXTEND_REPEAT };  // Linear
  TvgMatrix PatternToUser { IdentityMatrix };     // Linear
  TvgMatrix UnitToUser { IdentityMatrix };        // Radial: the unit square's circle to user space
  TvgBitmap* Bitmap { nullptr };                  // Bitmap
  TvgWrapMode Wrap { vgWrapTile };                // Bitmap
  float StretchX { 1 }, StretchY { 1 };           // Bitmap with vgWrapTileStretch
  friend bool operator==(const TvgPaint&, const TvgPaint&) = default;
};

struct TvgPen {
  float Thickness { 0 };  // 0 or less: one device pixel
  TvgStrokeCap Cap { vgCapFlat };
  TvgStrokeJoin Join { vgJoinMiter };
  std::vector<float> Dashes;  // in multiples of the thickness; empty: solid
  float DashOffset { 0 };
};

// The Cairo side of TvgCanvasCairo: one context on one surface, with every
// value checked before Cairo sees it. A context in an error state draws
// nothing ever again, so a primitive that still leaves it in one is followed
// by a fresh context with the same transform and clips.
class CairoPainter {
 public:
  explicit CairoPainter(cairo_surface_t* surface);
  CairoPainter(const CairoPainter&) = delete;
  CairoPainter& operator=(const CairoPainter&) = delete;

  cairo_t* Context() const { return m_context.get(); }

  // False (and nothing applied) for a matrix that is not finite or not invertible;
  // until a good one comes, primitives draw nothing.
  bool SetMatrix(const TvgMatrix& matrix);
  const TvgMatrix& GetMatrix() const { return m_matrix; }
  bool IsMatrixUsable() const { return m_matrixUsable; }

  // Last-in-first-out; a restore without a save does nothing. Each save returns its depth.
  int Save();
  void Restore();
  int Depth() const { return int(m_levels.size()) - 1; }
  // Back to the given depth (restores until there).
  void RestoreTo(int depth);

  void SetClipRects(std::span<const TvgRect> rects);
  void IntersectClipRect(const TvgRect& rect);
  void ExcludeClipRect(const TvgRect& rect);
  void ResetClip();

  // Path building in user space; a builder returns false when its input cannot be drawn.
  using PathBuilder = std::function<bool(cairo_t*)>;
  void Fill(const PathBuilder& path, const TvgPaint& paint);
  void Stroke(const PathBuilder& path, const TvgPaint& paint, const TvgPen& pen);
  // Clips to the path for what draw paints, then restores.
  void ClipAndPaint(const PathBuilder& path, const std::function<void()>& draw);
  bool InFill(const PathBuilder& path, TvgPoint point);

  // A Pango layout with its top-left corner at (x, y).
  void ShowLayout(PangoLayout* layout, double x, double y, const TvgPaint& paint);
  // One line of a Pango layout with its baseline starting at (x, y).
  void ShowLayoutLine(PangoLayoutLine* line, double x, double y, const TvgPaint& paint);

  // Nearest-neighbour when highSpeed, else a smooth filter.
  void DrawBitmap(TvgBitmap& bitmap, const TvgRect& source, const TvgRect& target, float opacity, bool highSpeed);
  // TvgCanvas::DrawNarrowedBitmap: false under a matrix that turns or skews.
  bool DrawNarrowedBitmap(TvgBitmap& narrow, const TNarrowAxis& x, const TNarrowAxis& y, const TvgRect& target,
                          float opacity);

  // The source pattern of a gradient or picture paint; null for any other
  // paint, or when it paints nothing.
  CairoPatternPtr MakeSource(const TvgPaint& paint) const;
  // Makes the paint the context's source; false when it paints nothing.
  bool SetSource(const TvgPaint& paint);

  // Recovers from an error state: a fresh context, replaying transform and clips.
  void CheckStatus();
  // How many clip steps such a recovery would replay.
  size_t RecordedClipSteps() const;
  // The box around what the clip leaves, in user space; nullopt under a
  // matrix that turns or skews (the box would take in more than the clip).
  std::optional<TvgRect> ClipBox() const;
  // Whether the clip is these rectangles in device space, and nothing since has narrowed it.
  bool ClipIsOnly(std::span<const TvgRect> rects) const;

 private:
  enum class TClipKind : uint8_t { Rects, Intersect, Exclude, Reset };
  struct ClipOp {
    TClipKind Kind;
    std::vector<TvgRect> Rects;
    TvgMatrix Matrix;
  };
  void ApplyClip(const ClipOp& op);
  void Record(ClipOp op);
  void ApplyPen(const TvgPen& pen);
  // Strokes the current path with the pen applied.
  void StrokeWithoutAMove();
  cairo_pattern_t* GradientSource(const TvgPaint& paint);
  // Shows text from (x, y) in the paint.
  void ShowText(const std::function<void(cairo_t*)>& show, double x, double y, const TvgPaint& paint);

  cairo_surface_t* m_surface;
  CairoContextPtr m_context;
  TvgMatrix m_matrix { IdentityMatrix };
  bool m_matrixUsable { true };
  bool m_highSpeed { false };
  // Clip operations of each save level, the outermost first, for replaying.
  std::vector<std::vector<ClipOp>> m_levels { {} };
  mutable CairoBitmapCopies m_bitmapCopies;
  // The last gradient painted and its pattern: a brush painted again and
  // again (a background at every step of a progress bar) gets it back.
  TvgPaint m_gradientPaint;
  CairoPatternPtr m_gradientPattern;
};

// Whether every value is finite and within what Cairo's fixed point holds.
bool IsDrawableRect(const TvgRect& rect);
bool IsDrawablePoint(TvgPoint point);

}  // namespace scene
