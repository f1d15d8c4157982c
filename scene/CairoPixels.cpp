/*
 * Moves 32-bit straight-alpha pixel buffers into and out of Cairo ARGB32 image surfaces, which
 * hold premultiplied alpha, and uses that round trip to draw one buffer onto another through a
 * Cairo matrix. Rows are walked with the surface's stride and converted by PremultiplyPixels and
 * UnpremultiplyPixels; DrawPixelsTransformed loads both buffers, paints source onto target, and
 * stores the result back.
 */
#include "scene/CairoPixels.h"

#include <cstring>

#include "scene/PixelConvert.h"

namespace scene {

namespace {

// Rows of an image surface may be padded; ARGB32 rows of any width are not in
// practice, but the stride is honoured all the same.
uint32_t* SurfaceRow(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     size_t(y) * size_t(cairo_image_surface_get_stride(surface)));
}

}  // namespace

CairoSurfacePtr MakePremultipliedSurface(const uint32_t* straight, int width, int height) {
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  LoadStraightPixels(surface.get(), straight, width, height);
  return surface;
}

void LoadStraightPixels(cairo_surface_t* surface, const uint32_t* straight, int width, int height) {
  // Flushing first lets pending Cairo drawing land before the data is written; mark_dirty
  // afterwards tells Cairo its pixels changed outside its calls.
  cairo_surface_flush(surface);
  for (int y = 0; y < height; ++y)
    PremultiplyPixels(straight + size_t(y) * size_t(width), SurfaceRow(surface, y), size_t(width));
  cairo_surface_mark_dirty(surface);
}

void StoreStraightPixels(cairo_surface_t* surface, uint32_t* straight, int width, int height) {
  cairo_surface_flush(surface);
  for (int y = 0; y < height; ++y)
    UnpremultiplyPixels(SurfaceRow(surface, y), straight + size_t(y) * size_t(width), size_t(width));
}

void DrawPixelsTransformed(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                           int targetWidth, int targetHeight, const cairo_matrix_t& sourceToTarget,
                           cairo_filter_t filter) {
  cairo_matrix_t inverse = sourceToTarget;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;  // would leave Cairo in an error state
  CairoSurfacePtr from = MakePremultipliedSurface(source, sourceWidth, sourceHeight);
  CairoSurfacePtr to = MakePremultipliedSurface(target, targetWidth, targetHeight);
  if (!from || !to) return;
  {
    CairoContextPtr cr(cairo_create(to.get()));
    cairo_set_matrix(cr.get(), &sourceToTarget);
    cairo_set_source_surface(cr.get(), from.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), filter);
    // The rectangle is in source coordinates under the matrix, so only the source's transformed
    // footprint is filled: the target keeps its pixels outside it, and inside it the source is
    // composited over them with Cairo's default OVER.
    cairo_rectangle(cr.get(), 0, 0, sourceWidth, sourceHeight);
    cairo_fill(cr.get());
  }
  StoreStraightPixels(to.get(), target, targetWidth, targetHeight);
}

}  // namespace scene
