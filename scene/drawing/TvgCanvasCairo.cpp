/*
 * Draws the abstract canvas with Cairo. Each canvas owns an image surface and a CairoPainter on it
 * that keeps the drawing transform, the clip and a save stack. The surface wraps the canvas's own
 * back buffer, or holds a copy of a bitmap's pixels, or is a printer's surface. Every primitive
 * first passes PrepareTarget, which settles a waiting background clear, reloads a bitmap changed
 * by others and marks the copy dirty so that FlushToBitmap writes it back. Shapes reach the
 * painter as PathBuilder callbacks, and brushes become TvgPaint values through PaintOf; visual
 * brushes are painted under a clip to the shape. SaveCanvas and RestoreCanvas pair a painter depth
 * with copies of the brush, pen and font state held in reusable slots.
 */
#include "scene/drawing/TvgCanvasCairo.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "platform/base/Numbers.h"
#include "scene/drawing/TvgFontLibrary.h"
#include "scene/drawing/TvgPangoParagraphs.h"

namespace scene {

namespace {

// Entries of the class table below: both build a canvas of this back end, one with its own buffer
// and one on a bitmap.
std::unique_ptr<TvgCanvas> CreateBufferedCairo(int32_t width, int32_t height) {
  return std::make_unique<TvgCanvasCairo>(width, height);
}
std::unique_ptr<TvgCanvas> CreateCairoOnBitmap(TvgBitmap& bitmap) { return std::make_unique<TvgCanvasCairo>(bitmap); }

// Quarter circles as cubic curves: control points this far from the corner, as a fraction of the radius.
constexpr float kCornerFactor = 0.4477152502f;
// Visual brushes painting visual brushes: no deeper than this across all canvases.
constexpr int kMaxVisualDepth = 16;
// Nesting of visual paints in progress, shared by every canvas. TVisualPaintScope raises and
// lowers it, and PaintVisual paints nothing once it reaches kMaxVisualDepth.
int g_visualDepth = 0;

// A visual in paint: one level deeper and marked on its canvas for as long as
// this lives, so a painter that throws leaves both as they were.
class TVisualPaintScope {
 public:
  // PaintVisual checks the set before building a scope. A visual that paints itself again on this
  // canvas, directly or through other visuals, therefore stops at its second entry.
  TVisualPaintScope(std::unordered_set<const TvgObject*>& inPaint, const TvgObject* visual)
      : m_inPaint(inPaint), m_visual(visual) {
    m_inPaint.insert(visual);
    ++g_visualDepth;
  }
  // Runs whether the painter returned or threw, so the depth and the set stay matched.
  ~TVisualPaintScope() {
    --g_visualDepth;
    m_inPaint.erase(m_visual);
  }
  TVisualPaintScope(const TVisualPaintScope&) = delete;
  TVisualPaintScope& operator=(const TVisualPaintScope&) = delete;

 private:
  std::unordered_set<const TvgObject*>& m_inPaint;
  const TvgObject* m_visual;
};

// Example: t 0.25 from (0, 0) to (8, 4) gives (2, 1). t 0 gives `from`, and t 1 gives `to`.
TvgPoint Lerp(TvgPoint from, TvgPoint to, float t) {
  return { from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t };
}

// Scales x by sx and y by sy and does nothing else. Used to size gradient patterns to a rectangle.
TvgMatrix Scaling(float sx, float sy) {
  TvgMatrix m = IdentityMatrix;
  m.m11 = sx;
  m.m22 = sy;
  return m;
}

// Refuses only NaN. Any other value reaches the paint as given.
bool IsValidOpacity(float opacity) { return !std::isnan(opacity); }

// Whether a rectangle is finite and not turned inside out.
bool IsPositiveRect(const TvgRect& r) { return IsDrawableRect(r) && r.Right >= r.Left && r.Bottom >= r.Top; }

// A rectangle of whole pixels, not empty: ClearRect and a clip to it meet the same pixels.
bool IsWholePixels(const TvgRect& r) {
  // Example: {0, 0, 10, 5} passes, {0.5, 0, 10, 5} fails on its left edge, and {3, 3, 3, 8} fails
  // because it has no width.
  const auto whole = [](float v) { return std::isfinite(v) && v == std::floor(v); };
  return whole(r.Left) && whole(r.Top) && whole(r.Right) && whole(r.Bottom) && r.Right > r.Left && r.Bottom > r.Top;
}

// The top byte of a 32-bit colour is its alpha.
bool IsOpaqueColor(TvgColor color) { return color >> 24 == 0xFF; }

// Whether a fill with the brush at full opacity leaves no pixel it covers see-through:
// a solid colour, or a linear gradient (repeated or reflected past its ends) of such colours.
bool FillsOpaque(TvgBrush& brush) {
  // A solid brush covers exactly when its one colour has full alpha.
  if (brush.GetStyle() == vgBrushSolid) return IsOpaqueColor(brush.GetSolidColor());
  if (brush.GetStyle() != vgBrushGradient) return false;
  TvgGradient* gradient = brush.GetGradient();
  TvgGradientPoints* points = gradient->GetPoints();
  // With fewer than two stops, PaintOf paints the brush's solid colour instead, so that colour
  // decides.
  if (points->GetCount() < 2) return IsOpaqueColor(brush.GetSolidColor());
  // A radial gradient, or a linear one whose start and stop are the same point, is not counted as
  // covering.
  if (gradient->GetStyle() != vgLinearGradient ||
      gradient->GetStartPosition()->GetPoint() == gradient->GetStopPosition()->GetPoint())
    return false;
  // Every stop must be opaque. One see-through stop lets some pixels show what lies under them.
  for (int i = 0; i < points->GetCount(); ++i)
    if (!IsOpaqueColor(points->GetPoint(i)->ColorValue)) return false;
  return true;
}

// Points of a path placed into a rectangle: its bounds are stretched onto it.
struct PathFit {
  // The path's own bounds, which are stretched onto Target.
  TvgRect Bounds;
  TvgRect Target;
  // Example: Bounds {0, 0, 10, 10} and Target {100, 100, 120, 140} map (5, 5) to (110, 120).
  TvgPoint Map(TvgPoint p) const {
    return { Target.Left + (p.X - Bounds.Left) / vgRectWidth(Bounds) * vgRectWidth(Target),
             Target.Top + (p.Y - Bounds.Top) / vgRectHeight(Bounds) * vgRectHeight(Target) };
  }
};

// Map divides by the width and height of the bounds. A path with no area, such as one straight
// horizontal line, is therefore refused here, and the callers draw nothing for it.
bool MakeFit(const TvgPathData& path, const TvgRect& rect, PathFit& fit) {
  fit.Bounds = path.GetBounds();
  fit.Target = rect;
  return IsDrawableRect(rect) && IsDrawableRect(fit.Bounds) && vgRectWidth(fit.Bounds) * vgRectHeight(fit.Bounds) != 0;
}

// The fitted path as figures: moves start them, closes close them.
CairoPainter::PathBuilder FiguresOf(const TvgPathData& path, const PathFit& fit) {
  // The path is held by reference, so the builder must run while the path still exists. The fit is
  // copied into it.
  return [&path, fit](cairo_t* cr) {
    const auto& points = path.Points();
    // The end of the last segment, starting at the origin. A line or curve with no current point
    // in Cairo starts from here.
    TvgPoint current {};
    for (size_t i = 0; i < points.size(); ++i) {
      const TvgPathPoint& record = points[i];
      if (record.Kind == vgPathPointClose) {
        cairo_close_path(cr);
        continue;
      }
      const TvgPoint p = fit.Map(record.Point);
      // An undrawable point abandons the whole builder with false. Figures already added are not
      // kept as success.
      if (!IsDrawablePoint(p)) return false;
      if (record.Kind == vgPathPointMoveTo) {
        cairo_move_to(cr, p.X, p.Y);
      } else if (record.Kind == vgPathPointLineTo) {
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, current.X, current.Y);
        cairo_line_to(cr, p.X, p.Y);
      } else {
        if (i + 2 >= points.size()) break;  // a curve without its two partners
        // A curve takes three records: this point is its first control point, the next is its
        // second, and the one after is its end.
        const TvgPoint c2 = fit.Map(points[i + 1].Point), end = fit.Map(points[i + 2].Point);
        if (!IsDrawablePoint(c2) || !IsDrawablePoint(end)) return false;
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, current.X, current.Y);
        cairo_curve_to(cr, p.X, p.Y, c2.X, c2.Y, end.X, end.Y);
        // Skips the two partner records, because they were consumed above.
        i += 2;
        current = end;
        continue;
      }
      current = p;
    }
    return true;
  };
}

// The fitted path as separate pieces, each its own sub-path: no joins between
// them, and dashes start again on each.
CairoPainter::PathBuilder PiecesOf(const TvgPathData& path, const PathFit& fit) {
  // Every segment begins with its own move_to, so Cairo neither joins it to the previous segment
  // nor carries the dash pattern across.
  return [&path, fit](cairo_t* cr) {
    const auto& points = path.Points();
    TvgPoint current {}, figureStart {};
    for (size_t i = 0; i < points.size(); ++i) {
      const TvgPathPoint& record = points[i];
      if (record.Kind == vgPathPointClose) {
        // A close adds a separate straight piece from the current point back to the figure's
        // start. It does not move `current`.
        cairo_move_to(cr, current.X, current.Y);
        cairo_line_to(cr, figureStart.X, figureStart.Y);
        continue;
      }
      const TvgPoint p = fit.Map(record.Point);
      if (!IsDrawablePoint(p)) return false;
      if (record.Kind == vgPathPointMoveTo) {
        // A move draws nothing. It only sets where the next piece and a later close begin.
        current = figureStart = p;
      } else if (record.Kind == vgPathPointLineTo) {
        cairo_move_to(cr, current.X, current.Y);
        cairo_line_to(cr, p.X, p.Y);
        current = p;
      } else {
        if (i + 2 >= points.size()) break;
        const TvgPoint c2 = fit.Map(points[i + 1].Point), end = fit.Map(points[i + 2].Point);
        if (!IsDrawablePoint(c2) || !IsDrawablePoint(end)) return false;
        cairo_move_to(cr, current.X, current.Y);
        cairo_curve_to(cr, p.X, p.Y, c2.X, c2.Y, end.X, end.Y);
        current = end;
        i += 2;
      }
    }
    return true;
  };
}

// Whether the box lies inside the rectangle with its edges moved in by
// (dx, dy), and by the corner radii along one of the two axes: inside the
// part of a rounded rectangle that its corners leave alone.
bool InsideAwayFromCorners(const TvgRect& box, const TvgRect& r, float dx, float dy, float rx, float ry) {
  // Example: r {0, 0, 100, 50}, dx = dy = 2 and rx = ry = 10. The box {20, 5, 80, 45} passes
  // inside(12, 2), since 20 >= 12, 80 <= 88, 5 >= 2 and 45 <= 48.
  const auto inside = [&box, &r](float x, float y) {
    return box.Left >= r.Left + x && box.Right <= r.Right - x && box.Top >= r.Top + y && box.Bottom <= r.Bottom - y;
  };
  // The first band keeps away from the corners along x, the second along y. A box fitting either
  // one misses every rounded corner.
  return inside(dx + rx, dy) || inside(dx, dy + ry);
}

CairoPainter::PathBuilder RectangleOf(const TvgRect& r) {
  return [r](cairo_t* cr) {
    // A NaN or inside-out rectangle builds nothing, and the painter then draws nothing.
    if (!IsPositiveRect(r)) return false;
    cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    return true;
  };
}

// An ellipse of four cubic curves, clockwise from the right.
CairoPainter::PathBuilder EllipseOf(const TvgRect& r) {
  return [r](cairo_t* cr) {
    if (!IsPositiveRect(r)) return false;
    const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    const double rx = (r.Right - r.Left) / 2.0, ry = (r.Bottom - r.Top) / 2.0;
    // The distance of each control point from its curve's end, as a fraction of the radius along
    // the tangent. It makes each quarter closely follow an elliptical arc.
    const double k = 0.5522847498;
    cairo_move_to(cr, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy);
    cairo_close_path(cr);
    return true;
  };
}

// A rectangle whose corners in the set take the corner type, built clockwise
// from the top-left corner and closed.
CairoPainter::PathBuilder RoundedRectOf(const TvgRect& r, float xRadius, float yRadius, TvgCorners corners,
                                        TvgCornerType type) {
  return [=](cairo_t* cr) {
    // Non-finite radii build nothing. Negative radii are treated as zero below.
    if (!IsPositiveRect(r) || !std::isfinite(xRadius) || !std::isfinite(yRadius)) return false;
    const float width = r.Right - r.Left, height = r.Bottom - r.Top;
    float rx = std::max(xRadius, 0.0f), ry = std::max(yRadius, 0.0f);
    // Each radius is cut to half its side. Example: width 10 with xRadius 8 gives rx 5, so the two
    // x-corners meet in the middle.
    if (width < 2 * rx) rx = width / 2;
    if (height < 2 * ry) ry = height / 2;
    struct Corner {
      TvgCorner Which;
      TvgPoint A, C, B;
    };
    // For each corner, going clockwise, A is where the arriving side ends, C is the corner itself,
    // and B is where the leaving side starts.
    const Corner all[4] = {
      { vgCornerTopLeft, { r.Left, r.Top + ry }, { r.Left, r.Top }, { r.Left + rx, r.Top } },
      { vgCornerTopRight, { r.Right - rx, r.Top }, { r.Right, r.Top }, { r.Right, r.Top + ry } },
      { vgCornerBottomRight, { r.Right, r.Bottom - ry }, { r.Right, r.Bottom }, { r.Right - rx, r.Bottom } },
      { vgCornerBottomLeft, { r.Left + rx, r.Bottom }, { r.Left, r.Bottom }, { r.Left, r.Bottom - ry } },
    };
    // Starts at the top-left corner's A, so the first line_to in the loop has zero length.
    cairo_move_to(cr, all[0].A.X, all[0].A.Y);
    for (const Corner& c : all) {
      cairo_line_to(cr, c.A.X, c.A.Y);
      // d is C mirrored across the middle of A and B: the point inside the shape opposite the
      // corner.
      const TvgPoint d { c.A.X + c.B.X - c.C.X, c.A.Y + c.B.Y - c.C.Y };
      // A corner outside the set stays square: the path goes through C itself.
      if (!corners.Contains(c.Which)) {
        cairo_line_to(cr, c.C.X, c.C.Y);
        cairo_line_to(cr, c.B.X, c.B.Y);
        continue;
      }
      switch (type) {
        case vgCornerBevel: cairo_line_to(cr, c.B.X, c.B.Y); break;
        // The curve bows toward d instead of toward C, cutting a concave scoop into the corner.
        case vgCornerInnerRound: {
          const TvgPoint c1 = Lerp(c.A, d, kCornerFactor), c2 = Lerp(c.B, d, kCornerFactor);
          cairo_curve_to(cr, c1.X, c1.Y, c2.X, c2.Y, c.B.X, c.B.Y);
          break;
        }
        // Two straight steps toward d make a notch in place of a curve.
        case vgCornerInnerLine: {
          const TvgPoint p1 = Lerp(c.A, d, kCornerFactor), p2 = Lerp(c.B, d, kCornerFactor);
          cairo_line_to(cr, p1.X, p1.Y);
          cairo_line_to(cr, p2.X, p2.Y);
          cairo_line_to(cr, c.B.X, c.B.Y);
          break;
        }
        default: {
          // The control points lie kCornerFactor of the radius from the corner, along each side.
          // That is 1 − 0.5522847498 of it, so each lies 0.5522847498 of the radius from its end,
          // the same curve EllipseOf uses.
          const TvgPoint c1 = Lerp(c.C, c.A, kCornerFactor), c2 = Lerp(c.C, c.B, kCornerFactor);
          cairo_curve_to(cr, c1.X, c1.Y, c2.X, c2.Y, c.B.X, c.B.Y);
          break;
        }
      }
    }
    cairo_close_path(cr);
    return true;
  };
}

// Layouts built here are Pango paragraphs, the only kind FillParagraphLine below draws.
std::unique_ptr<TvgParagraphLayouts> CreatePangoParagraphs(const std::string& family) {
  return std::make_unique<TvgPangoParagraphs>(family);
}

}  // namespace

// The table through which scenes and bitmaps create canvases and paragraph layouts of this back
// end. It is also the default below.
const TvgCanvasClass TvgCanvasCairo::Class { CreateBufferedCairo, CreateCairoOnBitmap, CreatePangoParagraphs };
const TvgCanvasClass* DefaultCanvasClass = &TvgCanvasCairo::Class;

// MakeSurface wraps the buffer the base just allocated.
TvgCanvasCairo::TvgCanvasCairo(int32_t width, int32_t height) : TvgCanvas(width, height) { MakeSurface(); }

// MakeSurface copies the bitmap's pixels into a surface of their own.
TvgCanvasCairo::TvgCanvasCairo(TvgBitmap& bitmap) : TvgCanvas(bitmap) { MakeSurface(); }

// The canvas takes its own reference on the given surface, and the caller keeps its own. A surface
// in an error state leaves no painter, so every primitive then does nothing.
TvgCanvasCairo::TvgCanvasCairo(cairo_surface_t* surface, int32_t width, int32_t height)
    : TvgCanvas(TvgOnPrinter {}, width, height) {
  m_surface.reset(cairo_surface_reference(surface));
  if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) {
    m_surface.reset();
    return;
  }
  m_painter = std::make_unique<CairoPainter>(m_surface.get());
  m_painter->SetMatrix(m_matrix);
}

// The painter draws on the surface, so it goes first.
TvgCanvasCairo::~TvgCanvasCairo() {
  m_painter.reset();
  m_surface.reset();
}

// Drops the old painter and surface before building new ones, so a failure leaves neither behind.
void TvgCanvasCairo::MakeSurface() {
  m_painter.reset();
  m_surface.reset();
  const int32_t width = GetWidth(), height = GetHeight();
  if (IsBuffered()) {
    // A buffered canvas without buffer words gets no surface and no painter.
    if (!GetBufferBits()) return;
    // Drawing lands directly in the back buffer words. A row is width words, which is width * 4
    // bytes.
    m_surface.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(GetBufferBits()),
                                                        CAIRO_FORMAT_ARGB32, width, height, width * 4));
  } else if (m_bitmap && !m_bitmap->IsEmpty()) {
    // A bitmap gets a separate surface, loaded from its buffer. The generation records which
    // version of the bitmap was loaded.
    m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS)
      LoadStraightPixels(m_surface.get(), BitmapBuffer(*m_bitmap), width, height);
    m_bitmapGeneration = m_bitmap->GetGeneration();
  }
  if (!m_surface || cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) {
    m_surface.reset();
    return;
  }
  m_painter = std::make_unique<CairoPainter>(m_surface.get());
  // The painter starts from the stored matrix. A MultyMatrix applied before this is not carried
  // over.
  m_painter->SetMatrix(m_matrix);
}

// The surface points into the buffer, so it and its painter go before the base frees the words.
void TvgCanvasCairo::FreeBuffer() {
  m_painter.reset();
  m_surface.reset();
  TvgCanvas::FreeBuffer();
}

void TvgCanvasCairo::ResizeBuffer(int32_t width, int32_t height) {
  // A waiting clear is settled while the buffer it refers to still exists.
  SettleClear();
  const uint32_t* before = GetBufferBits();
  TvgCanvas::ResizeBuffer(width, height);
  // A new surface is built only when the buffer moved, or when there was no painter yet. The same
  // words keep the surface and its clip.
  if (GetBufferBits() != before || !m_painter) MakeSurface();
}

void TvgCanvasCairo::BeforeBufferAccess() {
  // Settles any waiting clear before the base reads or writes words. A flush then writes Cairo's
  // pending drawing into memory.
  SettleClear();
  if (m_surface) cairo_surface_flush(m_surface.get());
}

void TvgCanvasCairo::AfterBufferWrite() {
  // Tells Cairo the memory changed under it, so it does not draw from stale cached data.
  if (m_surface) cairo_surface_mark_dirty(m_surface.get());
}

bool TvgCanvasCairo::PrepareTarget() {
  if (!m_painter) return false;
  // Settles any waiting clear before drawing, so that the clear lands first. BufferDrawnOn then
  // records that the buffer is no longer all zero.
  SettleClear();
  BufferDrawnOn();
  if (m_bitmap) {
    // Someone else wrote the bitmap since it was loaded. Reloading keeps that writing instead of
    // overwriting it with a stale copy on the next flush.
    if (m_bitmap->GetGeneration() != m_bitmapGeneration) {
      LoadStraightPixels(m_surface.get(), BitmapBuffer(*m_bitmap), GetWidth(), GetHeight());
      m_bitmapGeneration = m_bitmap->GetGeneration();
    }
    // Marks the copy for FlushToBitmap, which writes it back only when this flag is set.
    m_bitmapDirty = true;
  }
  return true;
}

void TvgCanvasCairo::ShowPage() {
  SettleClear();
  // A waiting clear belongs to the page being ended, so it is painted before the page is shown.
  if (m_painter) cairo_show_page(m_painter->Context());
}

// A clear still waiting at the end of the scene is painted now, since no primitive came to cover
// it.
void TvgCanvasCairo::EndScene() { SettleClear(); }

// The clear waits only while the clip is its rectangles and nothing else holds
// the pixels: a canvas on a bitmap may load the bitmap's pixels first.
void TvgCanvasCairo::ClearBeforePaint(std::span<const TvgRect> rects, TvgColor color) {
  // Any earlier waiting clear is painted first, so a new one never takes its place unpainted.
  SettleClear();
  // The clear waits only when it is on its own buffer, the rectangles are whole pixels, and the
  // clip is exactly these rectangles. Otherwise it is painted at once.
  if (!m_painter || m_bitmap || rects.empty() || !std::all_of(rects.begin(), rects.end(), IsWholePixels) ||
      !m_painter->ClipIsOnly(rects)) {
    TvgCanvas::ClearBeforePaint(rects, color);
    return;
  }
  // Kept until SettleClear paints it on the next primitive, buffer access, resize, page or
  // EndScene. A FillRect that covers all of it drops it instead.
  m_waitingClear.assign(rects.begin(), rects.end());
  m_waitingClearColor = color;
}

void TvgCanvasCairo::SettleClear() {
  if (m_waitingClear.empty()) return;
  // Emptied before the base clear runs. SettleClear reached again through BeforeBufferAccess
  // during that clear then finds nothing and returns.
  const std::vector<TvgRect> rects = std::exchange(m_waitingClear, {});
  TvgCanvas::ClearBeforePaint(rects, m_waitingClearColor);
}

// An axis-aligned fill over the whole clip, which is still the clear's
// rectangles, paints every one of their pixels. The edges keep a margin for
// Cairo's fixed point, which may move a computed edge by a fraction of a
// pixel; whole numbers throughout land on whole pixels exactly, as a
// background over the whole window does.
bool TvgCanvasCairo::CoversClear(const TvgRect& rect, float opacity) {
  // Needs a waiting clear, full opacity (NaN fails the test), a positive rectangle and a fill that
  // leaves no pixel see-through.
  if (m_waitingClear.empty() || !(opacity >= 1) || !IsPositiveRect(rect) || !FillsOpaque(*GetFill())) return false;
  if (!m_painter->IsMatrixUsable() || !m_painter->ClipIsOnly(m_waitingClear)) return false;
  const TvgMatrix& m = m_painter->GetMatrix();
  // A matrix that turns or skews does not map the rectangle onto an axis-aligned box.
  if (m.m12 != 0 || m.m21 != 0) return false;
  // The rectangle's edges in device space, computed in double.
  const double x1 = double(m.m11) * rect.Left + m.m31, x2 = double(m.m11) * rect.Right + m.m31;
  const double y1 = double(m.m22) * rect.Top + m.m32, y2 = double(m.m22) * rect.Bottom + m.m32;
  const auto whole = [](float v) { return v == std::floor(v); };
  const bool exact = IsWholePixels(rect) && whole(m.m11) && whole(m.m22) && whole(m.m31) && whole(m.m32);
  // Example: the identity matrix and rect {0, 0, 800, 600} are exact, with margin 0, so they cover
  // a clear of {0, 0, 800, 600}. With m31 0.5 the margin is 1/64, and left becomes 0.515 > 0, so
  // the test fails.
  const double margin = exact ? 0 : 1.0 / 64;
  const double left = std::min(x1, x2) + margin, right = std::max(x1, x2) - margin;
  const double top = std::min(y1, y2) + margin, bottom = std::max(y1, y2) - margin;
  // Every waiting rectangle must lie inside the shrunken box.
  return std::all_of(m_waitingClear.begin(), m_waitingClear.end(), [&](const TvgRect& r) {
    return left <= r.Left && right >= r.Right && top <= r.Top && bottom >= r.Bottom;
  });
}

void TvgCanvasCairo::FlushToBitmap() {
  SettleClear();
  // Copies back only after drawing since the last flush, and only for a canvas on a bitmap with a
  // surface.
  if (!m_bitmapDirty || !m_bitmap || !m_surface) return;
  m_bitmapDirty = false;
  StoreStraightPixels(m_surface.get(), BitmapBuffer(*m_bitmap), GetWidth(), GetHeight());
  // BitmapDrawn bumps the generation. Recording the new value keeps this canvas's own write from
  // causing a reload in PrepareTarget.
  BitmapDrawn(*m_bitmap);
  m_bitmapGeneration = m_bitmap->GetGeneration();
}

// --- Transform, state and clips ----------------------------------------------

void TvgCanvasCairo::SetMatrix(const TvgMatrix& matrix) {
  // Stores the matrix and hands it to the painter as the drawing transform.
  TvgCanvas::SetMatrix(matrix);
  if (m_painter) m_painter->SetMatrix(matrix);
}

void TvgCanvasCairo::MultyMatrix(const TvgMatrix& matrix) {
  // Only the painter's transform changes. GetMatrix still returns the stored one, and SaveCanvas
  // copies that.
  if (m_painter) m_painter->SetMatrix(vgMatrixMultiply(matrix, m_painter->GetMatrix()));
}

uint32_t TvgCanvasCairo::SaveCanvas() {
  // Without a painter, the returned index is all ones, which RestoreCanvas finds past its slots
  // and ignores.
  if (!m_painter) return uint32_t(-1);
  size_t index = 0;
  while (index < m_slots.size() && m_slots[index].Used) ++index;
  if (index == m_slots.size()) m_slots.emplace_back();
  SaveSlot& slot = m_slots[index];
  slot.Used = true;
  // Save returns the painter's depth, and RestoreCanvas pops back to one below it.
  slot.Depth = m_painter->Save();
  slot.Matrix = m_matrix;
  // New brushes whose colours Assign then overwrites with copies of the current fill and stroke.
  slot.Fill = std::make_unique<TvgBrush>(vgBrushSolid, 0xFFFFFFFF);
  slot.Fill->Assign(GetFill());
  slot.Stroke = std::make_unique<TvgBrush>(vgBrushSolid, 0xFF000000);
  slot.Stroke->Assign(GetStroke());
  slot.StrokeThickness = GetStrokeThickness();
  slot.StrokeCap = GetStrokeCap();
  slot.StrokeJoin = GetStrokeJoin();
  slot.StrokeDash = GetStrokeDash();
  // A solid dash keeps no array, and RestoreCanvas clears the array for it.
  slot.DashArray = slot.StrokeDash != vgDashSolid ? GetDashArray() : std::vector<float> {};
  slot.DashOffset = GetDashOffset();
  slot.Font = std::make_unique<TvgFont>();
  slot.Font->Assign(GetFont());
  return uint32_t(index);
}

void TvgCanvasCairo::RestoreCanvas(uint32_t index) {
  // A free slot or one never handed out is ignored: its copies are gone.
  if (!m_painter || index >= m_slots.size() || !m_slots[index].Used) return;
  SaveSlot& slot = m_slots[index];
  // Pops the painter's transform and clip back to what they were before this save. Restoring an
  // earlier slot also drops any later saves from the painter.
  m_painter->RestoreTo(slot.Depth - 1);
  slot.Used = false;
  // Goes through SetMatrix, so both the stored matrix and the painter get the saved one.
  SetMatrix(slot.Matrix);
  GetStroke()->Assign(slot.Stroke.get());
  GetFill()->Assign(slot.Fill.get());
  SetStrokeThickness(slot.StrokeThickness);
  SetStrokeCap(slot.StrokeCap);
  SetStrokeJoin(slot.StrokeJoin);
  m_strokeDash = slot.StrokeDash;
  if (slot.StrokeDash == vgDashSolid) m_dashArray.clear();
  else m_dashArray = slot.DashArray;
  m_dashOffset = slot.DashOffset;
  GetFont()->Assign(slot.Font.get());
  // The copies are freed and the slot becomes free for the next SaveCanvas.
  slot.Fill.reset();
  slot.Stroke.reset();
  slot.Font.reset();
}

void TvgCanvasCairo::SetClipRects(std::span<const TvgRect> rects) {
  // Clip changes without a painter are dropped, as every primitive is.
  if (m_painter) m_painter->SetClipRects(rects);
}

void TvgCanvasCairo::IntersectClipRect(const TvgRect& rect) {
  // Narrows the painter's clip to the rectangle.
  if (m_painter) m_painter->IntersectClipRect(rect);
}

void TvgCanvasCairo::ExcludeClipRect(const TvgRect& rect) {
  // Removes the rectangle from the painter's clip.
  if (m_painter) m_painter->ExcludeClipRect(rect);
}

void TvgCanvasCairo::ResetClipRect() {
  // Clears the clip, so the whole surface can be drawn again.
  if (m_painter) m_painter->ResetClip();
}

// --- Brushes and pens --------------------------------------------------------

TvgPaint TvgCanvasCairo::PaintOf(TvgBrush& brush, const TvgRect& rect, float opacity, bool forStroke) {
  // A resource brush hands its content to the canvas's own brush for the rest of the paint.
  if (brush.GetStyle() == vgBrushResource) {
    if (TvgBrush* resolved = brush.ResolveResource()) brush.Assign(resolved);
  }
  TvgPaint paint;
  // The rectangle's four edges are used below as they stand, not as a width and height.
  const float a = rect.Left, b = rect.Top, c = rect.Right, d = rect.Bottom;
  TvgGradient* gradient = brush.GetGradient();
  switch (brush.GetStyle()) {
    case vgBrushSolid:
      paint.Kind = TvgPaint::TKind::Solid;
      paint.Color = vgOpacity(brush.GetSolidColor(), opacity);
      return paint;
    case vgBrushGradient: {
      TvgGradientPoints* points = gradient->GetPoints();
      const int count = points->GetCount();
      // Below two stops a gradient paints the brush's solid colour instead.
      if (count < 2) {
        paint.Kind = TvgPaint::TKind::Solid;
        paint.Color = vgOpacity(brush.GetSolidColor(), opacity);
        return paint;
      }
      // Sized per call: a streamed gradient may have any number of stops.
      paint.Stops.reserve(size_t(count) + 2);
      const TvgGradientPoint* first = points->GetPoint(0);
      const TvgGradientPoint* last = points->GetPoint(count - 1);
      // A fill pads both ends with the end colours. Example: stops at 0.2 and 0.8 become 0, 0.2,
      // 0.8 and 1, and the first two share a colour.
      if (!forStroke && first->GetOffset() > 0) paint.Stops.push_back({ 0, vgOpacity(first->ColorValue, opacity) });
      for (int i = 0; i < count; ++i) {
        const TvgGradientPoint* point = points->GetPoint(i);
        paint.Stops.push_back({ point->GetOffset(), vgOpacity(point->ColorValue, opacity) });
      }
      if (!forStroke && last->GetOffset() < 1) paint.Stops.push_back({ 1, vgOpacity(last->ColorValue, opacity) });
      // Only fills get a radial paint. A stroke with a radial gradient is painted as a linear one.
      if (gradient->GetStyle() == vgRadialGradient && !forStroke) {
        paint.Kind = TvgPaint::TKind::Radial;
        // Maps the unit square onto the rectangle, and the gradient's own transform is then
        // multiplied on.
        TvgMatrix unitToPath = vgMatrixMultiply(Scaling(c - a, d - b), vgCreateTranslationMatrix(a, b));
        paint.UnitToUser = vgMatrixMultiply(unitToPath, gradient->GetRadialTransform()->GetMatrix());
        return paint;
      }
      const TvgPoint start = gradient->GetStartPosition()->GetPoint(), stop = gradient->GetStopPosition()->GetPoint();
      paint.Kind = TvgPaint::TKind::Linear;
      paint.Start = { a + start.X * c, b + start.Y * d };
      paint.Stop = { a + stop.X * c, b + stop.Y * d };
      if (!forStroke) {
        // A vertical gradient (same x at start and stop) repeats past its ends, and any other one
        // reflects.
        paint.Extend = start.X == stop.X ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_REFLECT;
      } else {
        const float w = c - a, h = d - b;
        // The pattern is scaled by width and height when the gradient runs more across than down,
        // and swapped otherwise.
        const bool across = std::fabs(start.X - stop.X) >= std::fabs(start.Y - stop.Y);
        paint.PatternToUser = across ? Scaling(w, h) : Scaling(h, w);
      }
      return paint;
    }
    case vgBrushBitmap: {
      TvgBitmap* bitmap = brush.GetBitmap()->GetBitmap();
      // With no bitmap, or an empty one, the paint stays at its default kind.
      if (!bitmap || bitmap->IsEmpty()) return paint;
      paint.Kind = TvgPaint::TKind::Bitmap;
      paint.Bitmap = bitmap;
      paint.Wrap = brush.GetBitmap()->GetWrapMode();
      // Fills stretch the bitmap over half the stroke thickness more. Example: width 100,
      // thickness 4 and a bitmap 50 wide give (100 + 2) / 50 = 2.04.
      const float extra = forStroke ? 0 : GetStrokeThickness() / 2;
      paint.StretchX = (c - a + extra) / float(bitmap->GetWidth());
      paint.StretchY = (d - b + extra) / float(bitmap->GetHeight());
      return paint;
    }
    default: return paint;  // none, an unresolved resource, a visual: nothing
  }
}

TvgPaint TvgCanvasCairo::FillPaint(const TvgRect& rect, float opacity) {
  // The fill brush sized to the rectangle.
  return PaintOf(*GetFill(), rect, opacity, false);
}
TvgPaint TvgCanvasCairo::StrokePaint(const TvgRect& rect, float opacity) {
  // The stroke brush sized to the rectangle.
  return PaintOf(*GetStroke(), rect, opacity, true);
}

TvgPen TvgCanvasCairo::Pen() const {
  // The pen copies the thickness, cap, join and dashes.
  TvgPen pen;
  pen.Thickness = GetStrokeThickness();
  pen.Cap = GetStrokeCap();
  pen.Join = GetStrokeJoin();
  pen.Dashes = GetDashArray();
  pen.DashOffset = GetDashOffset();
  return pen;
}

void TvgCanvasCairo::PaintVisual(const TvgRect& rect, float opacity) {
  TvgObject* visual = GetFill()->GetVisual()->GetVisualObject();
  // Paints nothing without a visual or a painter callback. It also paints nothing for a visual
  // already painting on this canvas, or at the depth limit.
  if (!visual || !vgVisualPainter || m_visualsInPaint.count(visual) || g_visualDepth >= kMaxVisualDepth) return;
  const TVisualPaintScope scope(m_visualsInPaint, visual);
  // The visual painter may change the stroke and its thickness. Both are copied here and put back
  // after it returns.
  TvgBrush stroke(vgBrushSolid, 0xFF000000);
  stroke.Assign(GetStroke());
  const float thickness = GetStrokeThickness();
  vgVisualPainter(*visual, *this, rect, opacity);
  GetStroke()->Assign(&stroke);
  SetStrokeThickness(thickness);
}

void TvgCanvasCairo::FillShape(const CairoPainter::PathBuilder& path, const TvgRect& rect, float opacity) {
  // A visual fill clips to the shape, and the visual is painted inside the clip. Other fills
  // become a paint for the painter.
  if (GetFill()->GetStyle() == vgBrushVisual) m_painter->ClipAndPaint(path, [&] { PaintVisual(rect, opacity); });
  else m_painter->Fill(path, FillPaint(rect, opacity));
}

void TvgCanvasCairo::FillRectArea(const TvgRect& rect, float opacity) {
  if (!IsPositiveRect(rect)) return;
  TvgBrush* fill = GetFill();
  if (fill->GetStyle() == vgBrushVisual) {
    // A visual fill on a rectangle uses a full canvas save and restore around the clip, instead of
    // the painter's clip-and-paint.
    uint32_t slot = SaveCanvas();
    IntersectClipRect(rect);
    PaintVisual(rect, opacity);
    RestoreCanvas(slot);
    return;
  }
  TvgRect paintRect = rect;
  TvgGradient* gradient = fill->GetGradient();
  if (fill->GetStyle() == vgBrushGradient && gradient->GetStyle() == vgLinearGradient &&
      gradient->GetStartPosition()->GetX() == gradient->GetStopPosition()->GetX()) {
    // A vertical gradient repeats every height from the rectangle's top,
    // wherever the rectangle is.
    const float h = std::fabs(rect.Bottom - rect.Top);
    // Example: a rectangle 100 high with Top 250 gives period 100 and t = 50. The start Y is then
    // 0.5 and the stop Y 1.5, written into the fill's own gradient, and the paint rectangle
    // becomes {0, 0, width, 100}.
    const int32_t period = platform::Round(h);
    if (period != 0 && std::isfinite(h)) {
      const int32_t t = platform::Round(rect.Top) % period;
      gradient->GetStartPosition()->SetY(float(t) / h);
      gradient->GetStopPosition()->SetY((h + float(t)) / h);
      paintRect = TvgRect { 0, 0, std::fabs(rect.Right - rect.Left), h };
    }
  }
  // When the clip lies inside the rectangle, its box is filled instead of the rectangle. The paint
  // is still sized by paintRect, so gradients do not move.
  m_painter->Fill(RectangleOf(ClipInsideFill(rect, 0, 0).value_or(rect)), FillPaint(paintRect, opacity));
}

// --- Primitives --------------------------------------------------------------

void TvgCanvasCairo::DrawLine(TvgPoint p1, TvgPoint p2, float opacity) {
  // Nothing is drawn without a stroke brush, with a NaN opacity, or without a painter.
  if (GetStroke()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !PrepareTarget()) return;
  m_painter->Stroke(
      [p1, p2](cairo_t* cr) {
        if (!IsDrawablePoint(p1) || !IsDrawablePoint(p2)) return false;
        cairo_move_to(cr, p1.X, p1.Y);
        cairo_line_to(cr, p2.X, p2.Y);
        return true;
      },
      StrokePaint({ p1.X, p1.Y, p2.X, p2.Y }, opacity), Pen());
}

void TvgCanvasCairo::DrawRect(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                              TvgCornerType cornerType) {
  if (GetStroke()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !PrepareTarget()) return;
  // A clip wholly inside the outline, clear of the stroke, gets no pixel of it, so nothing is
  // drawn.
  if (StrokeMissesClip(rect, xRadius, yRadius)) return;
  TvgPaint paint = StrokePaint(rect, opacity);
  // Radii both below Epsilon give a square rectangle, and the corner set is then ignored.
  if (xRadius < Epsilon && yRadius < Epsilon) m_painter->Stroke(RectangleOf(rect), paint, Pen());
  else m_painter->Stroke(RoundedRectOf(rect, xRadius, yRadius, corners, cornerType), paint, Pen());
}

void TvgCanvasCairo::FillRect(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                              TvgCornerType cornerType) {
  if (GetFill()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity)) return;
  // No radii, or no rounded corners, is a plain rectangle.
  const bool plain = (xRadius == 0 && yRadius == 0) || corners.Empty();
  // Dropped before PrepareTarget, which would otherwise paint the clear only to have this fill
  // cover it.
  if (plain && CoversClear(rect, opacity)) m_waitingClear.clear();
  if (!PrepareTarget()) return;
  if (plain) FillRectArea(rect, opacity);
  else if (const std::optional<TvgRect> box = ClipInsideFill(rect, xRadius, yRadius))
    FillShape(RectangleOf(*box), rect, opacity);
  else FillShape(RoundedRectOf(rect, xRadius, yRadius, corners, cornerType), rect, opacity);
}

// A stroke is centred on its path: a clip all inside the outline, clear of
// the stroke's inner half, its corners and a device pixel its edge shades,
// gets nothing of it. A caret blinking inside a framed box repaints so.
bool TvgCanvasCairo::StrokeMissesClip(const TvgRect& rect, float xRadius, float yRadius) const {
  // Without a clip box, or with a rectangle that is not positive, the stroke counts as reaching
  // the clip.
  const std::optional<TvgRect> clip = m_painter->ClipBox();
  if (!clip || !IsPositiveRect(rect)) return false;
  const TvgMatrix& matrix = m_painter->GetMatrix();
  const float thickness = Pen().Thickness;
  const float pixelX = 1 / std::fabs(matrix.m11), pixelY = 1 / std::fabs(matrix.m22);
  // Example: identity matrix and thickness 2 give dx = 1 + 1 = 2 units in from the path. A
  // hairline of thickness 0 gives 0.5 + 1 = 1.5.
  const float dx = (thickness > 0 ? thickness / 2 : pixelX / 2) + pixelX;
  const float dy = (thickness > 0 ? thickness / 2 : pixelY / 2) + pixelY;
  return InsideAwayFromCorners(*clip, rect, dx, dy, std::max(xRadius, 0.0f), std::max(yRadius, 0.0f));
}

// The clip's box when it lies all inside the solid part of a filled
// rectangle: filling the box paints the same pixels, each wholly covered, as
// a box on whole pixels, which Cairo fills without working out coverage.
std::optional<TvgRect> TvgCanvasCairo::ClipInsideFill(const TvgRect& rect, float xRadius, float yRadius) const {
  const std::optional<TvgRect> clip = m_painter->ClipBox();
  // Both the rectangle and the clip box must be positive.
  if (!clip || !IsPositiveRect(rect) || !IsPositiveRect(*clip)) return std::nullopt;
  // Only the part of the rectangle away from its corners counts as solid.
  if (!InsideAwayFromCorners(*clip, rect, 0, 0, std::max(xRadius, 0.0f), std::max(yRadius, 0.0f))) return std::nullopt;
  return clip;
}

void TvgCanvasCairo::DrawEllipse(const TvgRect& rect, float opacity) {
  // The stroke brush is sized to the ellipse's bounding rectangle.
  if (GetStroke()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !PrepareTarget()) return;
  m_painter->Stroke(EllipseOf(rect), StrokePaint(rect, opacity), Pen());
}

void TvgCanvasCairo::FillEllipse(const TvgRect& rect, float opacity) {
  if (GetFill()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !PrepareTarget()) return;
  // The brush gets the rectangle as left, top, width, height, as callers painting
  // from their own origin have always seen it.
  FillShape(EllipseOf(rect), TvgRect { rect.Left, rect.Top, vgRectWidth(rect), vgRectHeight(rect) }, opacity);
}

bool TvgCanvasCairo::PtInPath(TvgPoint point, const TvgRect& rect, const TvgPathData& path) {
  PathFit fit;
  // A point outside the rectangle, or a path that cannot be fitted, is never inside.
  if (!vgPtInRect(point, rect) || !MakeFit(path, rect, fit)) return false;
  if (!m_painter) {
    // Without a painter, a 1×1 alpha surface gives Cairo a context to test against, so hit tests
    // still work.
    CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    CairoPainter painter(scratch.get());
    return painter.InFill(FiguresOf(path, fit), point);
  }
  return m_painter->InFill(FiguresOf(path, fit), point);
}

void TvgCanvasCairo::FillPath(const TvgPathData& path, const TvgRect& rect, float opacity) {
  PathFit fit;
  // Nothing is filled without a fill brush, with a NaN opacity, for a path that cannot be fitted,
  // or without a painter.
  if (GetFill()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !MakeFit(path, rect, fit) || !PrepareTarget())
    return;
  FillShape(FiguresOf(path, fit), rect, opacity);
}

void TvgCanvasCairo::DrawPath(const TvgPathData& path, const TvgRect& rect, float opacity) {
  PathFit fit;
  if (GetStroke()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !MakeFit(path, rect, fit) ||
      !PrepareTarget())
    return;
  // The stroke brush is sized to the path's own bounds, not to the target rectangle.
  m_painter->Stroke(PiecesOf(path, fit), StrokePaint(path.GetBounds(), opacity), Pen());
}

void TvgCanvasCairo::DrawBitmap(TvgBitmap& bitmap, const TvgRect& source, const TvgRect& target, float opacity,
                                bool highSpeed) {
  if (!PrepareTarget()) return;
  // The painter draws the source part of the bitmap into the target rectangle.
  m_painter->DrawBitmap(bitmap, source, target, opacity, highSpeed);
}

bool TvgCanvasCairo::DrawNarrowedBitmap(TvgBitmap& narrow, const TNarrowAxis& x, const TNarrowAxis& y,
                                        const TvgRect& target, float opacity) {
  if (!PrepareTarget()) return true;
  return m_painter->DrawNarrowedBitmap(narrow, x, y, target, opacity);
}

void TvgCanvasCairo::DrawThumbnail(TvgBitmap& bitmap, float width, float height) {
  // Draws only on a canvas on a bitmap, and only from a bitmap with pixels.
  if (!m_bitmap || bitmap.IsEmpty() || !PrepareTarget()) return;
  // The scale follows the width alone, so the picture keeps its aspect ratio.
  const float scale = width / float(bitmap.GetWidth());
  const float w = float(bitmap.GetWidth()), h = float(bitmap.GetHeight());
  // The scaled picture is placed at the top-left corner. The height argument is not used.
  m_painter->DrawBitmap(bitmap, { 0, 0, w, h }, { 0, 0, w * scale, h * scale }, 1, false);
}

// --- Text --------------------------------------------------------------------

TvgTextFont TvgCanvasCairo::TextFont() const {
  // The family is converted from UTF-16 to UTF-8, alongside the font's size and style.
  return { platform::Utf16ToUtf8(GetFont()->GetFamily()), GetFont()->GetSize(), GetFont()->GetStyle() };
}

bool TvgCanvasCairo::LoadFontFromStream(platform::TStream& stream) {
  // From the position to the end; the library keeps the bytes for good.
  return TvgFontLibrary::Instance().AddFontData(stream.ReadBytes());
}

void TvgCanvasCairo::FillText(const TvgRect& rect, const TvgRect& clipRect, std::u16string_view text, bool wordWrap,
                              float opacity, TvgTextAlign horizontal, TvgTextAlign vertical) {
  if (GetFill()->GetStyle() == vgBrushNone || text.empty() || !IsValidOpacity(opacity) || !PrepareTarget()) return;
  // Nothing is drawn when the text cannot be laid out.
  std::optional<TvgPlacedText> placed = m_layouts.Place(rect, text, TextFont(), wordWrap, horizontal, vertical);
  if (!placed) return;
  // Opaque text is drawn at 0.99 of its alpha, as it always has been.
  m_painter->ShowLayout(placed->Layout, placed->X, placed->Y, FillPaint(rect, opacity == 1 ? 0.99f : opacity));
}

void TvgCanvasCairo::FillParagraphLine(const TvgParagraphLayouts& layouts, size_t paragraph, int line,
                                       TvgPoint baseline, float opacity) {
  // Only the engine of this back end lays out what this canvas can draw.
  const auto* pango = dynamic_cast<const TvgPangoParagraphs*>(&layouts);
  // Unknown paragraphs or lines, like layouts of another engine, give no line, and nothing is
  // drawn.
  PangoLayoutLine* layoutLine = pango ? pango->LineAt(paragraph, line) : nullptr;
  if (!layoutLine || GetFill()->GetStyle() == vgBrushNone || !IsValidOpacity(opacity) || !PrepareTarget()) return;
  PangoRectangle logical;
  pango_layout_line_get_extents(layoutLine, nullptr, &logical);
  // Pango's logical extents are in Pango units, relative to the baseline. Example: logical.y of
  // −12 × PANGO_SCALE with a baseline at y 100 puts the extent's top at 88.
  const TvgRect extent { baseline.X + float(logical.x) / PANGO_SCALE, baseline.Y + float(logical.y) / PANGO_SCALE,
                         baseline.X + float(logical.x + logical.width) / PANGO_SCALE,
                         baseline.Y + float(logical.y + logical.height) / PANGO_SCALE };
  // The fill brush is sized to the line's logical box, so gradients span this line.
  m_painter->ShowLayoutLine(layoutLine, baseline.X, baseline.Y, FillPaint(extent, opacity));
}

void TvgCanvasCairo::MeasureText(TvgRect& rect, const TvgRect& clipRect, std::u16string_view text, bool wordWrap,
                                 TvgTextAlign horizontal, TvgTextAlign vertical) {
  // Unwrapped text is measured from a zero-width box placed by the alignment.
  if (!wordWrap) rect.Right = rect.Left;
  // Empty text returns the rectangle with only the unwrapped change above.
  if (text.empty()) return;
  // When the text cannot be laid out, the rectangle keeps its input value.
  if (std::optional<TvgPlacedText> placed = m_layouts.Place(rect, text, TextFont(), wordWrap, horizontal, vertical))
    rect = placed->Bounds;
}

// Asks the font library whether the current family, size and style's face has the code point.
bool TvgCanvasCairo::FontHasCharacter(char32_t c) { return TvgFontLibrary::Instance().FaceHasCharacter(TextFont(), c); }

bool TvgCanvasCairo::TextToPath(TvgPathData& path, const TvgRect& rect, std::u16string_view text, bool wordWrap,
                                TvgTextAlign horizontal, TvgTextAlign vertical) {
  // Empty text gives no path.
  if (text.empty()) return false;
  TvgTextFont font = TextFont();
  TvgFontLibrary& library = TvgFontLibrary::Instance();
  // No fallback to another face here: a family without the style has no outline for it.
  if (!library.HasFace(library.ResolveFamily(font.Family), FaceOfStyle(font.Style))) return false;
  std::optional<TvgPlacedText> placed = m_layouts.Place(rect, text, font, wordWrap, horizontal, vertical);
  if (!placed) return false;
  // A 1×1 alpha surface only serves as a context. Only the path is read back, and nothing is
  // drawn.
  CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  CairoContextPtr cr(cairo_create(scratch.get()));
  // The layout's path starts at the placed origin, so the outline has the placed coordinates.
  cairo_move_to(cr.get(), placed->X, placed->Y);
  pango_cairo_layout_path(cr.get(), placed->Layout);
  cairo_path_t* outline = cairo_copy_path(cr.get());
  path.Clear();
  // Each record's header gives its length, covering the header and its points. The walk stops if
  // Cairo reports an error in the copied path.
  for (int i = 0; outline->status == CAIRO_STATUS_SUCCESS && i < outline->num_data;
       i += outline->data[i].header.length) {
    const cairo_path_data_t* data = &outline->data[i];
    // data[0] is the header, and the points follow it at 1 to 3.
    auto point = [data](int k) { return TvgPoint { float(data[k].point.x), float(data[k].point.y) }; };
    switch (data->header.type) {
      case CAIRO_PATH_MOVE_TO: path.MoveTo(point(1)); break;
      case CAIRO_PATH_LINE_TO: path.LineTo(point(1)); break;
      case CAIRO_PATH_CURVE_TO:
        path.CurveTo(point(1), point(2), point(3));
        path.LineTo(point(3));  // every curve is followed by a line to its own end, as outlines always came
        break;
      case CAIRO_PATH_CLOSE_PATH: path.ClosePath(); break;
    }
  }
  // The copied path is owned here and freed once it has been turned into `path`.
  cairo_path_destroy(outline);
  return true;
}

}  // namespace scene
