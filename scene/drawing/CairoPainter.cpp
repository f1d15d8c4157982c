#include "scene/drawing/CairoPainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scene/drawing/TvgBitmap.h"

namespace scene {

namespace {

// Cairo keeps coordinates in 24.8 fixed point; beyond this they stop meaning anything.
constexpr float kMaxCoordinate = 4.0e6f;

bool IsDrawable(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

// A straight colour's channels as Cairo takes them.
struct TChannels {
  double R, G, B, A;
};
TChannels ChannelsOf(TvgColor c) {
  return { ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0 };
}

void AddStop(cairo_pattern_t* pattern, double offset, TvgColor color) {
  const TChannels c = ChannelsOf(color);
  cairo_pattern_add_color_stop_rgba(pattern, std::clamp(offset, 0.0, 1.0), c.R, c.G, c.B, c.A);
}

bool IsHairline(const TvgPen& pen) { return !(pen.Thickness > 0) || !std::isfinite(pen.Thickness); }

bool IsInvertible(const cairo_matrix_t& m) {
  cairo_matrix_t inverse = m;
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
         std::isfinite(m.x0) && std::isfinite(m.y0) && cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
}

// Cairo works out a matrix's inverse whenever one is set: the matrix in place
// already (a child's where its parent is, a clip's of the moment) is not set again.
void SetMatrixUnlessInPlace(cairo_t* cr, const cairo_matrix_t& matrix) {
  cairo_matrix_t inPlace;
  cairo_get_matrix(cr, &inPlace);
  const bool same = inPlace.xx == matrix.xx && inPlace.yx == matrix.yx && inPlace.xy == matrix.xy &&
                    inPlace.yy == matrix.yy && inPlace.x0 == matrix.x0 && inPlace.y0 == matrix.y0;
  if (!same) cairo_set_matrix(cr, &matrix);
}

// The picture doubled with its mirror image beside it: tiled, it mirrors along X.
CairoSurfacePtr MirroredPair(cairo_surface_t* image, int width, int height) {
  CairoSurfacePtr pair(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * 2, height));
  if (cairo_surface_status(pair.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  CairoContextPtr cr(cairo_create(pair.get()));
  cairo_set_source_surface(cr.get(), image, 0, 0);
  cairo_paint(cr.get());
  cairo_matrix_t mirror = { -1, 0, 0, 1, 2.0 * width, 0 };
  cairo_set_matrix(cr.get(), &mirror);
  cairo_set_source_surface(cr.get(), image, 0, 0);
  cairo_paint(cr.get());
  return pair;
}

// Fills a rectangle with the source, at an opacity below 1 by painting it
// through the rectangle as a clip.
void FillRectangle(cairo_t* cr, cairo_pattern_t* source, double x, double y, double width, double height,
                   float opacity) {
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, width, height);
  cairo_set_source(cr, source);
  if (opacity >= 1) {
    cairo_fill(cr);
    return;
  }
  cairo_save(cr);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

// One of the three parts of an axis of a narrowed picture (head, the band
// between, tail): where it lies on the device, and how a device coordinate
// there maps to the narrow picture (times Scale plus Offset).
struct TNarrowPart {
  double DeviceFrom { 0 }, DeviceTo { 0 };
  double Scale { 1 }, Offset { 0 };
  int From { 0 }, To { 0 };  // its pixels in the narrow picture
};

// The parts of an axis whose full picture covers start .. end on the device
// (end below start when mirrored). The whole picture drawn nearest-neighbour
// changes from one of its pixels to the next on the pixel whose centre
// passes the boundary, so the parts meet on the nearest pixel edge: each
// device pixel is drawn by one part, from the pixel the whole would give it.
// The outer edges stay as they are, covered in part as the whole covers them.
std::array<TNarrowPart, 3> NarrowParts(const TNarrowAxis& axis, double start, double end) {
  const double perPixel = (end - start) / axis.Full;
  const auto edge = [&](int fullPixel) { return std::floor(start + perPixel * fullPixel + 0.5); };
  const int bandEnd = axis.Full - axis.Tail;
  // Full pixels [fullFrom, fullTo) drawn from the narrow picture's [from, to).
  const auto part = [&](int fullFrom, int fullTo, int from, int to, double deviceFrom, double deviceTo) {
    TNarrowPart p { deviceFrom, deviceTo, 1, 0, from, to };
    if (fullTo <= fullFrom) return TNarrowPart { deviceFrom, deviceFrom, 1, 0, from, from };
    const double narrowPerFull = double(to - from) / (fullTo - fullFrom);
    p.Scale = narrowPerFull / perPixel;
    p.Offset = from - (start / perPixel + fullFrom) * narrowPerFull;
    return p;
  };
  const double headEnd = axis.Head > 0 ? edge(axis.Head) : start;
  const double tailStart = axis.Tail > 0 ? edge(bandEnd) : end;
  return { part(0, axis.Head, 0, axis.Head, start, headEnd),
           part(axis.Head, bandEnd, axis.Head, axis.Head + 1, headEnd, tailStart),
           part(bandEnd, axis.Full, axis.Head + 1, axis.Kept(), tailStart, end) };
}

// Whether every pixel of a part of a straight picture `width` pixels wide is transparent.
bool PartIsTransparent(const uint32_t* pixels, int width, const TNarrowPart& column, const TNarrowPart& row) {
  for (int y = row.From; y < row.To; ++y)
    for (int x = column.From; x < column.To; ++x)
      if (pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) return false;
  return true;
}

}  // namespace

bool IsDrawableRect(const TvgRect& r) {
  return IsDrawable(r.Left) && IsDrawable(r.Top) && IsDrawable(r.Right) && IsDrawable(r.Bottom);
}

bool IsDrawablePoint(TvgPoint p) { return IsDrawable(p.X) && IsDrawable(p.Y); }

CairoPainter::CairoPainter(cairo_surface_t* surface) : m_surface(surface), m_context(cairo_create(surface)) {
  cairo_set_fill_rule(m_context.get(), CAIRO_FILL_RULE_EVEN_ODD);
}

bool CairoPainter::SetMatrix(const TvgMatrix& matrix) {
  const cairo_matrix_t m = ToCairo(matrix);
  // The same matrix again (a child where its parent is, or one set before
  // and after its own set-up) was found usable already.
  m_matrixUsable = (m_matrixUsable && matrix == m_matrix) || IsInvertible(m);
  m_matrix = matrix;
  if (m_matrixUsable) SetMatrixUnlessInPlace(m_context.get(), m);
  return m_matrixUsable;
}

int CairoPainter::Save() {
  cairo_save(m_context.get());
  m_levels.emplace_back();
  return Depth();
}

void CairoPainter::Restore() {
  if (m_levels.size() <= 1) return;  // a restore without a save would break the context for good
  cairo_restore(m_context.get());
  m_levels.pop_back();
}

void CairoPainter::RestoreTo(int depth) {
  while (Depth() > std::max(depth, 0)) Restore();
}

void CairoPainter::Record(ClipOp op) {
  ApplyClip(op);
  // A clip that starts afresh makes this level's earlier steps moot: the
  // record stays as long as what a recovery needs, however many frames pass.
  if (op.Kind == TClipKind::Reset || op.Kind == TClipKind::Rects) m_levels.back().clear();
  m_levels.back().push_back(std::move(op));
  CheckStatus();
}

void CairoPainter::ApplyClip(const ClipOp& op) {
  cairo_t* cr = m_context.get();
  cairo_matrix_t current;
  cairo_get_matrix(cr, &current);
  cairo_matrix_t at = ToCairo(op.Matrix);
  cairo_new_path(cr);
  switch (op.Kind) {
    case TClipKind::Reset: cairo_reset_clip(cr); break;
    case TClipKind::Rects:
      cairo_reset_clip(cr);
      SetMatrixUnlessInPlace(cr, at);
      for (const TvgRect& r : op.Rects) cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);  // overlapping rectangles unite
      cairo_clip(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      break;
    case TClipKind::Intersect:
      SetMatrixUnlessInPlace(cr, at);
      cairo_rectangle(cr, op.Rects[0].Left, op.Rects[0].Top, op.Rects[0].Right - op.Rects[0].Left,
                      op.Rects[0].Bottom - op.Rects[0].Top);
      cairo_clip(cr);
      break;
    case TClipKind::Exclude: {
      // Cairo clips only intersect: an even-odd path of the whole surface with the
      // rectangle inside keeps everything but the rectangle.
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, -1, -1, cairo_image_surface_get_width(m_surface) + 2.0,
                      cairo_image_surface_get_height(m_surface) + 2.0);
      cairo_set_matrix(cr, &at);
      const TvgRect& r = op.Rects[0];
      cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      cairo_clip(cr);
      break;
    }
  }
  SetMatrixUnlessInPlace(cr, current);
}

void CairoPainter::SetClipRects(std::span<const TvgRect> rects) {
  ClipOp op { TClipKind::Rects, {}, m_matrix };
  for (const TvgRect& r : rects)
    if (IsDrawableRect(r)) op.Rects.push_back(vgNormalizeRect2(r));
  if (!m_matrixUsable) return;
  Record(std::move(op));
}

void CairoPainter::IntersectClipRect(const TvgRect& rect) {
  if (!m_matrixUsable || !IsDrawableRect(rect)) return;
  Record(ClipOp { TClipKind::Intersect, { vgNormalizeRect2(rect) }, m_matrix });
}

void CairoPainter::ExcludeClipRect(const TvgRect& rect) {
  if (!m_matrixUsable || !IsDrawableRect(rect)) return;
  Record(ClipOp { TClipKind::Exclude, { vgNormalizeRect2(rect) }, m_matrix });
}

void CairoPainter::ResetClip() { Record(ClipOp { TClipKind::Reset, {}, m_matrix }); }

void CairoPainter::CheckStatus() {
  if (cairo_status(m_context.get()) == CAIRO_STATUS_SUCCESS) return;
  m_context.reset(cairo_create(m_surface));
  cairo_set_fill_rule(m_context.get(), CAIRO_FILL_RULE_EVEN_ODD);
  for (size_t level = 0; level < m_levels.size(); ++level) {
    if (level > 0) cairo_save(m_context.get());
    for (const ClipOp& op : m_levels[level]) ApplyClip(op);
  }
  if (m_matrixUsable) {
    cairo_matrix_t m = ToCairo(m_matrix);
    cairo_set_matrix(m_context.get(), &m);
  }
}

size_t CairoPainter::RecordedClipSteps() const {
  size_t steps = 0;
  for (const std::vector<ClipOp>& level : m_levels) steps += level.size();
  return steps;
}

bool CairoPainter::ClipIsOnly(std::span<const TvgRect> rects) const {
  const auto levelEmpty = [](const std::vector<ClipOp>& level) { return level.empty(); };
  if (m_levels.front().size() != 1 || !std::all_of(m_levels.begin() + 1, m_levels.end(), levelEmpty)) return false;
  const ClipOp& op = m_levels.front().front();
  return op.Kind == TClipKind::Rects && op.Matrix == IdentityMatrix &&
         std::equal(op.Rects.begin(), op.Rects.end(), rects.begin(), rects.end());
}

CairoPatternPtr CairoPainter::MakeSource(const TvgPaint& paint) const {
  switch (paint.Kind) {
    // A solid colour needs no pattern of its own (SetSource).
    case TvgPaint::TKind::None:
    case TvgPaint::TKind::Solid: return nullptr;
    case TvgPaint::TKind::Linear: {
      if (!IsDrawablePoint(paint.Start) || !IsDrawablePoint(paint.Stop)) return nullptr;
      cairo_matrix_t userToPattern = ToCairo(paint.PatternToUser);
      if (!IsInvertible(userToPattern)) return nullptr;
      cairo_matrix_invert(&userToPattern);
      CairoPatternPtr pattern(cairo_pattern_create_linear(paint.Start.X, paint.Start.Y, paint.Stop.X, paint.Stop.Y));
      for (const TvgPaintStop& stop : paint.Stops) AddStop(pattern.get(), stop.Offset, stop.Color);
      cairo_pattern_set_extend(pattern.get(), paint.Extend);
      cairo_pattern_set_matrix(pattern.get(), &userToPattern);
      return pattern;
    }
    case TvgPaint::TKind::Radial: {
      cairo_matrix_t toUser = ToCairo(paint.UnitToUser);
      if (!IsInvertible(toUser)) return nullptr;
      cairo_matrix_invert(&toUser);
      CairoPatternPtr pattern(cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.5));
      // Stops run from the outline (0) to the centre (1).
      for (auto stop = paint.Stops.rbegin(); stop != paint.Stops.rend(); ++stop)
        AddStop(pattern.get(), 1.0 - stop->Offset, stop->Color);
      cairo_pattern_set_matrix(pattern.get(), &toUser);
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
      return pattern;
    }
    case TvgPaint::TKind::Bitmap: {
      TvgBitmap* bitmap = paint.Bitmap;
      if (!bitmap || bitmap->IsEmpty()) return nullptr;
      const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
      cairo_surface_t* image = m_bitmapCopies.Get(*bitmap, 1, 1);
      if (!image) return nullptr;
      CairoSurfacePtr mirrored;
      if (paint.Wrap == vgWrapTileOriginal) {
        mirrored = MirroredPair(image, w, h);
        if (!mirrored) return nullptr;
        image = mirrored.get();
      }
      CairoPatternPtr pattern(cairo_pattern_create_for_surface(image));
      cairo_pattern_set_filter(pattern.get(), m_highSpeed ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
      if (paint.Wrap == vgWrapTileStretch) {
        if (!(paint.StretchX > 0) || !(paint.StretchY > 0) || !std::isfinite(paint.StretchX) ||
            !std::isfinite(paint.StretchY))
          return nullptr;
        cairo_matrix_t scale;
        cairo_matrix_init_scale(&scale, 1.0 / paint.StretchX, 1.0 / paint.StretchY);
        cairo_pattern_set_matrix(pattern.get(), &scale);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      } else {
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
      }
      return pattern;
    }
  }
  return nullptr;
}

bool CairoPainter::SetSource(const TvgPaint& paint) {
  if (paint.Kind == TvgPaint::TKind::Solid) {
    // Cairo keeps a pool of solid sources: no pattern is made and freed here.
    const TChannels c = ChannelsOf(paint.Color);
    cairo_set_source_rgba(m_context.get(), c.R, c.G, c.B, c.A);
    return true;
  }
  const bool gradient = paint.Kind == TvgPaint::TKind::Linear || paint.Kind == TvgPaint::TKind::Radial;
  CairoPatternPtr made = gradient ? nullptr : MakeSource(paint);
  cairo_pattern_t* source = gradient ? GradientSource(paint) : made.get();
  if (!source) return false;
  cairo_set_source(m_context.get(), source);
  return true;
}

// A gradient's pattern holds nothing but what the paint says.
cairo_pattern_t* CairoPainter::GradientSource(const TvgPaint& paint) {
  if (!m_gradientPattern || !(paint == m_gradientPaint)) {
    m_gradientPattern = MakeSource(paint);
    m_gradientPaint = paint;
  }
  return m_gradientPattern.get();
}

void CairoPainter::Fill(const PathBuilder& path, const TvgPaint& paint) {
  if (!m_matrixUsable) return;
  cairo_t* cr = m_context.get();
  if (!SetSource(paint)) return;
  cairo_new_path(cr);
  if (path(cr)) cairo_fill(cr);
  cairo_new_path(cr);
  CheckStatus();
}

void CairoPainter::ApplyPen(const TvgPen& pen) {
  cairo_t* cr = m_context.get();
  // A pen without width draws one device pixel, dashes measured in that pixel.
  const bool hairline = IsHairline(pen);
  const double width = hairline ? 1.0 : pen.Thickness;
  if (hairline) cairo_identity_matrix(cr);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, pen.Cap == vgCapRound ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, pen.Join == vgJoinRound   ? CAIRO_LINE_JOIN_ROUND
                          : pen.Join == vgJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                    : CAIRO_LINE_JOIN_MITER);
  std::vector<double> dashes;
  double total = 0;
  bool valid = std::isfinite(pen.DashOffset);
  for (float d : pen.Dashes) {
    valid = valid && std::isfinite(d) && d >= 0;
    dashes.push_back(double(d) * width);
    total += double(d) * width;
  }
  if (valid && total > 0) cairo_set_dash(cr, dashes.data(), int(dashes.size()), double(pen.DashOffset) * width);
  else cairo_set_dash(cr, nullptr, 0, 0);
}

void CairoPainter::Stroke(const PathBuilder& path, const TvgPaint& paint, const TvgPen& pen) {
  if (!m_matrixUsable) return;
  cairo_t* cr = m_context.get();
  // Only a hairline changes the matrix; any other pen is set afresh by each
  // stroke and needs no saved state to undo.
  const bool hairline = IsHairline(pen);
  if (hairline) cairo_save(cr);
  // The source is bound to user space before a hairline drops the matrix.
  if (!SetSource(paint)) {
    if (hairline) cairo_restore(cr);
    return;
  }
  cairo_new_path(cr);
  if (path(cr)) {
    ApplyPen(pen);
    StrokeWithoutAMove();
  }
  if (hairline) cairo_restore(cr);
  cairo_new_path(cr);
  CheckStatus();
}

// The path is kept in device space as it is made. Under a matrix that only
// moves, the pen is the same in device space, and Cairo strokes faster with
// no matrix at all than with one that it must undo at every segment.
void CairoPainter::StrokeWithoutAMove() {
  cairo_t* cr = m_context.get();
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  const bool moveOnly = matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0;
  if (!moveOnly || (matrix.x0 == 0 && matrix.y0 == 0)) {
    cairo_stroke(cr);
    return;
  }
  cairo_identity_matrix(cr);
  cairo_stroke(cr);
  cairo_set_matrix(cr, &matrix);
}

void CairoPainter::ClipAndPaint(const PathBuilder& path, const std::function<void()>& draw) {
  if (!m_matrixUsable) return;
  cairo_t* cr = m_context.get();
  cairo_new_path(cr);
  if (!path(cr)) {
    cairo_new_path(cr);
    return;
  }
  Save();
  cairo_clip(m_context.get());
  draw();
  Restore();
  CheckStatus();
}

std::optional<TvgRect> CairoPainter::ClipBox() const {
  if (!m_matrixUsable || m_matrix.m12 != 0 || m_matrix.m21 != 0) return std::nullopt;
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(m_context.get(), &left, &top, &right, &bottom);
  return TvgRect { float(left), float(top), float(right), float(bottom) };
}

bool CairoPainter::InFill(const PathBuilder& path, TvgPoint point) {
  if (!IsDrawablePoint(point)) return false;
  CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  CairoContextPtr cr(cairo_create(scratch.get()));
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
  return path(cr.get()) && cairo_in_fill(cr.get(), point.X, point.Y);
}

void CairoPainter::ShowLayout(PangoLayout* layout, double x, double y, const TvgPaint& paint) {
  if (!layout) return;
  ShowText([layout](cairo_t* cr) { pango_cairo_show_layout(cr, layout); }, x, y, paint);
}

void CairoPainter::ShowLayoutLine(PangoLayoutLine* line, double x, double y, const TvgPaint& paint) {
  if (!line) return;
  ShowText([line](cairo_t* cr) { pango_cairo_show_layout_line(cr, line); }, x, y, paint);
}

void CairoPainter::ShowText(const std::function<void(cairo_t*)>& show, double x, double y, const TvgPaint& paint) {
  if (!m_matrixUsable || !std::isfinite(x) || !std::isfinite(y)) return;
  cairo_t* cr = m_context.get();
  if (!SetSource(paint)) return;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  show(cr);
  cairo_new_path(cr);
  CheckStatus();
}

void CairoPainter::DrawBitmap(TvgBitmap& bitmap, const TvgRect& source, const TvgRect& target, float opacity,
                              bool highSpeed) {
  m_highSpeed = highSpeed;
  if (!m_matrixUsable || !(opacity > 0) || bitmap.IsEmpty() || !IsDrawableRect(source) || !IsDrawableRect(target))
    return;
  const double sourceWidth = source.Right - source.Left, sourceHeight = source.Bottom - source.Top;
  const double targetWidth = target.Right - target.Left, targetHeight = target.Bottom - target.Top;
  if (!(sourceWidth > 0) || !(sourceHeight > 0) || !(targetWidth > 0) || !(targetHeight > 0)) return;

  // A picture shown at half its size or less is first shrunk by whole factors,
  // so that a bilinear filter gives a smooth result at the speed of one.
  const double deviceScaleX = targetWidth / sourceWidth * std::hypot(m_matrix.m11, m_matrix.m12);
  const double deviceScaleY = targetHeight / sourceHeight * std::hypot(m_matrix.m21, m_matrix.m22);
  int reduceX = 1, reduceY = 1;
  if (!highSpeed) {
    if (deviceScaleX < 0.5) reduceX = int(std::min(1.0 / deviceScaleX, 1024.0));
    if (deviceScaleY < 0.5) reduceY = int(std::min(1.0 / deviceScaleY, 1024.0));
  }
  cairo_surface_t* image = m_bitmapCopies.Get(bitmap, reduceX, reduceY);
  if (!image) return;
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(image));
  cairo_matrix_t userToImage;
  cairo_matrix_init_scale(&userToImage, 1.0 / reduceX, 1.0 / reduceY);
  cairo_matrix_translate(&userToImage, source.Left, source.Top);
  cairo_matrix_scale(&userToImage, sourceWidth / targetWidth, sourceHeight / targetHeight);
  cairo_matrix_translate(&userToImage, -target.Left, -target.Top);
  cairo_pattern_set_matrix(pattern.get(), &userToImage);
  cairo_pattern_set_filter(pattern.get(), highSpeed ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);

  cairo_save(m_context.get());
  FillRectangle(m_context.get(), pattern.get(), target.Left, target.Top, targetWidth, targetHeight, opacity);
  cairo_restore(m_context.get());
  CheckStatus();
}

bool CairoPainter::DrawNarrowedBitmap(TvgBitmap& narrow, const TNarrowAxis& x, const TNarrowAxis& y,
                                      const TvgRect& target, float opacity) {
  cairo_t* cr = m_context.get();
  cairo_matrix_t userToDevice;
  cairo_get_matrix(cr, &userToDevice);
  if (userToDevice.xy != 0 || userToDevice.yx != 0) return false;
  m_highSpeed = true;
  if (!m_matrixUsable || !(opacity > 0) || narrow.IsEmpty() || !IsDrawableRect(target)) return true;
  if (narrow.GetWidth() != x.Kept() || narrow.GetHeight() != y.Kept() || x.Full < 1 || y.Full < 1) return true;
  cairo_surface_t* image = m_bitmapCopies.Get(narrow, 1, 1);
  if (!image) return true;
  double left = target.Left, top = target.Top, right = target.Right, bottom = target.Bottom;
  cairo_user_to_device(cr, &left, &top);
  cairo_user_to_device(cr, &right, &bottom);
  const std::array<TNarrowPart, 3> columns = NarrowParts(x, left, right), rows = NarrowParts(y, top, bottom);
  const uint32_t* pixels = narrow.ReadBits();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  for (const TNarrowPart& row : rows)
    for (const TNarrowPart& column : columns) {
      if (column.DeviceFrom == column.DeviceTo || row.DeviceFrom == row.DeviceTo) continue;
      if (PartIsTransparent(pixels, narrow.GetWidth(), column, row)) continue;
      CairoPatternPtr pattern(cairo_pattern_create_for_surface(image));
      cairo_matrix_t deviceToImage;
      cairo_matrix_init(&deviceToImage, column.Scale, 0, 0, row.Scale, column.Offset, row.Offset);
      cairo_pattern_set_matrix(pattern.get(), &deviceToImage);
      cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      const double partLeft = std::min(column.DeviceFrom, column.DeviceTo);
      const double partTop = std::min(row.DeviceFrom, row.DeviceTo);
      FillRectangle(cr, pattern.get(), partLeft, partTop, std::abs(column.DeviceTo - column.DeviceFrom),
                    std::abs(row.DeviceTo - row.DeviceFrom), opacity);
    }
  cairo_restore(cr);
  CheckStatus();
  return true;
}

}  // namespace scene
