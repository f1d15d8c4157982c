/*
 * Holds a canvas's drawing state and handles its pixel buffer. A canvas either owns a zeroed,
 * premultiplied buffer (buffered constructor), draws for a TvgBitmap, or is only sized, for
 * printing. Pixel operations call BeforeBufferAccess before touching the buffer and
 * AfterBufferWrite after changing it. m_zeroed records that the whole buffer is still the fresh
 * all-zero allocation, so clearing to 0 can be skipped. Arcs, polygons and rectangle outlines are
 * built into a TvgPathData and passed to FillPath or DrawPath.
 */
#include "scene/drawing/TvgCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/Numbers.h"
#include "scene/core/Utilities.h"
#include "scene/drawing/PixelConvert.h"

namespace scene {

// m_buffered is set before ResizeBuffer runs; with no buffer yet, the size check there fails and a
// buffer is allocated.
TvgCanvas::TvgCanvas(int32_t width, int32_t height) : m_buffered(true) {
  CreateState();
  ResizeBuffer(width, height);
}

// The bitmap's current size is taken here; this constructor allocates no buffer.
TvgCanvas::TvgCanvas(TvgBitmap& bitmap) : m_bitmap(&bitmap), m_width(bitmap.GetWidth()), m_height(bitmap.GetHeight()) {
  CreateState();
}

// Sizes are clamped to at least 1, and no buffer is made.
TvgCanvas::TvgCanvas(TvgOnPrinter, int32_t width, int32_t height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
  CreateState();
}

TvgCanvas::~TvgCanvas() = default;

// Each canvas starts with an opaque white fill, an opaque black stroke and a font whose edits
// reach FontChanged.
void TvgCanvas::CreateState() {
  m_fill = std::make_unique<TvgBrush>(vgBrushSolid, 0xFFFFFFFF);
  m_stroke = std::make_unique<TvgBrush>(vgBrushSolid, 0xFF000000);
  m_font = std::make_unique<TvgFont>();
  m_font->SetOnChange(TNotifyEvent::Bind<&TvgCanvas::FontChanged>(this));
}

// Each named style has a fixed pattern and resets the offset to 0. Choosing custom keeps the
// current array and offset, and any other style clears the array.
void TvgCanvas::SetStrokeDash(TvgStrokeDash dash) {
  if (dash == m_strokeDash) return;
  m_strokeDash = dash;
  switch (dash) {
    case vgDashDash: m_dashArray = { 3, 1 }; break;
    case vgDashDot: m_dashArray = { 1, 1 }; break;
    case vgDashDashDot: m_dashArray = { 3, 1, 1, 1 }; break;
    case vgDashDashDotDot: m_dashArray = { 3, 1, 1, 1, 1, 1 }; break;
    case vgDashCustom: return;  // keeps the array and offset it has
    default: m_dashArray.clear(); break;
  }
  m_dashOffset = 0;
}

// This always switches to custom, even when the lengths are unchanged; an empty span leaves custom
// with an empty array.
void TvgCanvas::SetCustomDash(std::span<const float> lengths, float offset) {
  m_strokeDash = vgDashCustom;
  m_dashArray.assign(lengths.begin(), lengths.end());
  m_dashOffset = offset;
}

void TvgCanvas::FreeBuffer() { m_buffer.reset(); }

// Example: (0, -5) becomes 1 x 1. The early return needs the same size and either an existing
// buffer or an unbuffered canvas, so a buffered canvas whose buffer was freed reallocates even at
// the same size.
void TvgCanvas::ResizeBuffer(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == m_width && height == m_height && (m_buffer || !m_buffered)) return;
  FreeBuffer();
  m_width = width;
  m_height = height;
  if (m_buffered) m_buffer = platform::AllocateZeroed<uint32_t>(size_t(width) * size_t(height));
  m_zeroed = m_buffered;
}

void TvgCanvas::FlushBuffer(int32_t x, int32_t y, const TvgPixelTarget& target) {
  // Right and bottom are width - 1 and height - 1 because FlushBufferRect includes edge pixels;
  // Trunc(w - 1) + 1 gives w again.
  FlushBufferRect(x, y, target, TvgRect { 0, 0, float(m_width - 1), float(m_height - 1) });
}

// Premultiplied words are copied as they are, row by row, with no conversion.
void TvgCanvas::FlushBufferRect(int32_t x, int32_t y, const TvgPixelTarget& target, const TvgRect& rect) {
  if (!m_buffer || !target.Bits) return;
  BeforeBufferAccess();
  // The rectangle's edge pixels are included; it is cut to the buffer first
  // and then to the target at the offset.
  int64_t left = std::max<int64_t>(platform::Trunc(rect.Left), 0);
  int64_t top = std::max<int64_t>(platform::Trunc(rect.Top), 0);
  int64_t right = std::min<int64_t>(int64_t(platform::Trunc(rect.Right)) + 1, m_width);
  int64_t bottom = std::min<int64_t>(int64_t(platform::Trunc(rect.Bottom)) + 1, m_height);
  // Example: with x = -15 and rect.Left = 10, left becomes 15, and that column lands at target
  // column 0. The 64-bit arithmetic keeps the subtractions from overflowing.
  left = std::max<int64_t>(left, -int64_t(x));
  top = std::max<int64_t>(top, -int64_t(y));
  right = std::min<int64_t>(right, int64_t(target.Width) - x);
  bottom = std::min<int64_t>(bottom, int64_t(target.Height) - y);
  for (int64_t row = top; row < bottom && left < right; ++row)
    std::memcpy(target.Bits + (row + y) * target.Stride + left + x, m_buffer.get() + row * m_width + left,
                size_t(right - left) * 4);
}

// Right and bottom are exclusive. A shift as tall as the region or taller would leave nothing to
// move, so it returns early. Vacated rows keep their old pixels.
void TvgCanvas::ScrollBufferRows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dy) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_width);
  bottom = std::min(bottom, m_height);
  if (!m_buffer || left >= right || dy == 0 || std::abs(int64_t(dy)) >= int64_t(bottom) - top) return;
  BeforeBufferAccess();
  const size_t rowBytes = size_t(right - left) * 4;
  const auto row = [&](int32_t y) { return m_buffer.get() + size_t(y) * size_t(m_width) + size_t(left); };
  // Rows are taken in the order that reads each before it is overwritten.
  if (dy < 0) {
    // Example: top 0, bottom 10, dy = -3: rows 3..9 move up to 0..6, copied from the top down so
    // each source is read before it is overwritten; rows 7..9 are left as they were.
    for (int32_t y = top - dy; y < bottom; ++y) std::memcpy(row(y + dy), row(y), rowBytes);
  } else {
    for (int32_t y = bottom - 1 - dy; y >= top; --y) std::memcpy(row(y + dy), row(y), rowBytes);
  }
  AfterBufferWrite();
}

void TvgCanvas::Clear(TvgColor color) {
  // The colour word is stored unchanged. After any clear, even to 0, m_zeroed is false, so a later
  // Clear(0) does fill.
  if (!m_buffer || (m_zeroed && color == 0)) return;
  m_zeroed = false;
  BeforeBufferAccess();
  std::fill_n(m_buffer.get(), size_t(m_width) * size_t(m_height), color);
  AfterBufferWrite();
}

void TvgCanvas::ClearRect(const TvgRect& rect, TvgColor color) {
  // The flag covers only the whole buffer, so even a partial clear drops it.
  if (!m_buffer || (m_zeroed && color == 0)) return;
  m_zeroed = false;
  BeforeBufferAccess();
  // Left and top are truncated while right and bottom are rounded.
  FillLongwordRect(m_buffer.get(), m_width, m_height, platform::Trunc(rect.Left), platform::Trunc(rect.Top),
                   platform::Round(rect.Right), platform::Round(rect.Bottom), color);
  AfterBufferWrite();
}

void TvgCanvas::ClearBeforePaint(std::span<const TvgRect> rects, TvgColor color) {
  for (const TvgRect& rect : rects) ClearRect(rect, color);
}

// Without a buffer nothing is written to the stream.
void TvgCanvas::SaveToStream(platform::TStream& stream) {
  if (!m_buffer) return;
  BeforeBufferAccess();
  TvgBitmap bitmap(m_width, m_height);
  // The buffer is premultiplied; the picture is stored straight.
  UnpremultiplyPixels(m_buffer.get(), bitmap.GetBits(), size_t(m_width) * size_t(m_height));
  bitmap.SaveToStream(stream);
}

void TvgCanvas::AssignTo(TPersistent* dest) const {
  auto* bitmap = dynamic_cast<TvgBitmap*>(dest);
  if (!bitmap) {
    TPersistent::AssignTo(dest);
    return;
  }
  // The bitmap is resized even when there is no buffer, so it ends up at the canvas size with its
  // pixels discarded.
  bitmap->SetSize(m_width, m_height);
  if (!m_buffer) return;
  // BeforeBufferAccess is non-const, so const_cast is needed inside this const method.
  const_cast<TvgCanvas*>(this)->BeforeBufferAccess();
  UnpremultiplyPixels(m_buffer.get(), bitmap->GetBits(), size_t(m_width) * size_t(m_height));
  bitmap->BitmapChanged();
}

// The target must hold width x height words; they receive the premultiplied pixels unchanged.
void TvgCanvas::SaveToBits(uint32_t* target) {
  if (!m_buffer || !target) return;
  BeforeBufferAccess();
  std::memcpy(target, m_buffer.get(), size_t(m_width) * size_t(m_height) * 4);
}

// MeasureText fits the rect to the text, which is measured inside a box 10000 wide, and the fitted
// width is returned.
float TvgCanvas::TextWidth(std::u16string_view text) {
  TvgRect rect { 0, 0, 10000, 20 };
  MeasureText(rect, rect, text, false, vgTextAlignNear, vgTextAlignCenter);
  return vgRectWidth(rect);
}

float TvgCanvas::TextHeight(std::u16string_view text) {
  TvgRect rect { 0, 0, 10000, 10000 };
  MeasureText(rect, rect, text, false, vgTextAlignNear, vgTextAlignCenter);
  return vgRectHeight(rect);
}

void TvgCanvas::FillArc(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle, float opacity) {
  TvgPathData path;
  path.AddArc(center, radius, startAngle, sweepAngle);
  FillPath(path, path.GetBounds(), opacity);
}

void TvgCanvas::DrawArc(TvgPoint center, TvgPoint radius, float startAngle, float sweepAngle, float opacity) {
  TvgPathData path;
  path.AddArc(center, radius, startAngle, sweepAngle);
  DrawPath(path, path.GetBounds(), opacity);
}

namespace {

// One record per point: a move first and after every close, ClosePolygon closes.
void PolygonToPath(const TvgPolygon& points, bool closeLast, TvgPathData& path) {
  bool figureStart = true;
  for (size_t i = 0; i < points.size(); ++i) {
    const TvgPoint p = points[i];
    if (p == ClosePolygon) {
      path.ClosePath();
      figureStart = true;
    } else if (figureStart) {
      path.MoveTo(p);
      figureStart = false;
    } else {
      path.LineTo(p);
    }
  }
  if (closeLast && !points.empty() && points.back() != ClosePolygon) path.ClosePath();
}

}  // namespace

void TvgCanvas::FillPolygon(const TvgPolygon& points, float opacity) {
  if (points.empty()) return;
  TvgPathData path;
  // Filling closes the last figure; DrawPolygon below leaves it open.
  PolygonToPath(points, true, path);
  FillPath(path, path.GetBounds(), opacity);
}

void TvgCanvas::DrawPolygon(const TvgPolygon& points, float opacity) {
  if (points.empty()) return;
  TvgPathData path;
  PolygonToPath(points, false, path);
  DrawPath(path, path.GetBounds(), opacity);
}

void TvgCanvas::DrawRectSides(const TvgRect& rect, float xRadius, float yRadius, TvgCorners corners, float opacity,
                              TvgSides sides, TvgCornerType cornerType) {
  const float width = vgRectWidth(rect), height = vgRectHeight(rect);
  float rx = xRadius, ry = yRadius;
  // Example: a rect 10 wide with xRadius 8 gives rx = 5, so the two corners meet in the middle of
  // the side.
  if (width < 2 * rx) rx = width / 2;
  if (height < 2 * ry) ry = height / 2;
  const TvgPoint tl { rect.Left, rect.Top }, tr { rect.Right, rect.Top };
  const TvgPoint br { rect.Right, rect.Bottom }, bl { rect.Left, rect.Bottom };
  TvgPathData path;
  // The path starts on the left side just below the top-left corner and goes round top, right,
  // bottom and left. A side missing from sides becomes a move, so it is skipped but the path
  // carries on from its end point.
  path.MoveTo({ rect.Left, rect.Top + ry });
  auto side = [&](TvgSide s, TvgPoint end) {
    if (sides.Contains(s)) path.LineTo(end);
    else path.MoveTo(end);
  };
  auto mid = [](TvgPoint a, TvgPoint b) { return TvgPoint { (a.X + b.X) / 2, (a.Y + b.Y) / 2 }; };
  // A corner from A (on the side before it) to B (on the side after it) around C.
  auto corner = [&](TvgCorner c, TvgPoint a, TvgPoint cp, TvgPoint b, TvgSide before, TvgSide after) {
    // An unselected corner is square: the path goes to the corner point and on to b, each leg
    // drawn only if its side is in sides. A selected corner is drawn whatever sides says.
    if (!corners.Contains(c)) {
      side(before, cp);
      side(after, b);
      return;
    }
    // d is the corner point mirrored through the middle of a-b. For top-left, a = (L, T + ry), cp
    // = (L, T) and b = (L + rx, T), so d = (L + rx, T + ry) lies inside the rect, and the inner
    // styles bend toward it.
    const TvgPoint d { a.X + b.X - cp.X, a.Y + b.Y - cp.Y };
    switch (cornerType) {
      case vgCornerBevel: path.LineTo(b); break;
      case vgCornerInnerRound: path.CurveTo(mid(a, d), mid(d, b), b); break;
      case vgCornerInnerLine:
        path.LineTo(mid(a, d));
        path.LineTo(mid(d, b));
        path.LineTo(b);
        break;
      // The default rounded corner uses control points halfway from a and from b toward the corner
      // point.
      default: path.CurveTo(mid(a, cp), mid(cp, b), b); break;
    }
  };
  corner(vgCornerTopLeft, { rect.Left, rect.Top + ry }, tl, { rect.Left + rx, rect.Top }, vgSideLeft, vgSideTop);
  side(vgSideTop, { rect.Right - rx, rect.Top });
  corner(vgCornerTopRight, { rect.Right - rx, rect.Top }, tr, { rect.Right, rect.Top + ry }, vgSideTop, vgSideRight);
  side(vgSideRight, { rect.Right, rect.Bottom - ry });
  corner(vgCornerBottomRight, { rect.Right, rect.Bottom - ry }, br, { rect.Right - rx, rect.Bottom }, vgSideRight,
         vgSideBottom);
  side(vgSideBottom, { rect.Left + rx, rect.Bottom });
  corner(vgCornerBottomLeft, { rect.Left + rx, rect.Bottom }, bl, { rect.Left, rect.Bottom - ry }, vgSideBottom,
         vgSideLeft);
  side(vgSideLeft, { rect.Left, rect.Top + ry });
  // The rect, not the path's bounds, is passed as the bounds.
  DrawPath(path, rect, opacity);
}

}  // namespace scene
