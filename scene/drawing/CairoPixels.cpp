/*
 * Moves pixels between straight ARGB buffers and Cairo ARGB32 image surfaces, premultiplying them
 * on the way in and unpremultiplying them on the way out. MakePremultipliedSurface fills an
 * uncleared surface through LoadStraightPixels. MakeReducedSurface averages blocks of pixels into
 * a cleared surface. DrawPixelsTransformed loads both buffers, lets Cairo composite one over the
 * other, and writes the target back through StoreStraightPixels. Each direct write to surface
 * memory comes after cairo_surface_flush and is followed by cairo_surface_mark_dirty.
 */
#include "scene/drawing/CairoPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/drawing/PixelConvert.h"

namespace scene {

namespace {

// Rows of an image surface may be padded; ARGB32 rows of any width are not in
// practice, but the stride is honoured all the same.
uint32_t* SurfaceRow(cairo_surface_t* surface, int y) {
  // The stride is in bytes, so the offset is added to the byte pointer before the cast; y times
  // the stride is worked out in size_t so that tall surfaces do not overflow int.
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     size_t(y) * size_t(cairo_image_surface_get_stride(surface)));
}

// The key under which a surface keeps the buffer it frees with itself.
const cairo_user_data_key_t kOwnedPixelsKey {};

// An ARGB32 surface whose pixels are left as they come: the caller writes every
// one, so Cairo's clearing of a large picture would be work thrown away.
CairoSurfacePtr MakeUnclearedSurface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  // Nothing to clear, or a size Cairo refuses: its own surface, or its error.
  if (stride <= 0 || height <= 0)
    return CairoSurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  void* pixels = std::malloc(size_t(stride) * size_t(height));
  if (!pixels) return nullptr;
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                              width, height, stride));
  // Attaching the buffer with std::free as its destroy function makes it live as long as the
  // surface. If either step fails, the surface is dropped first and the buffer is then freed by
  // hand, because Cairo never took it over.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &kOwnedPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
    surface.reset();
    std::free(pixels);
    return nullptr;
  }
  return surface;
}

}  // namespace

CairoSurfacePtr MakePremultipliedSurface(const uint32_t* straight, int width, int height) {
  CairoSurfacePtr surface = MakeUnclearedSurface(width, height);
  if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  LoadStraightPixels(surface.get(), straight, width, height);
  return surface;
}

CairoSurfacePtr MakeReducedSurface(const uint32_t* straight, int width, int height, int reduceX, int reduceY) {
  if (reduceX <= 1 && reduceY <= 1) return MakePremultipliedSurface(straight, width, height);
  // The output size rounds up, so a partial block at the right or bottom edge still gets a pixel:
  // width 5 with reduceX 2 gives 3 columns.
  const int outWidth = (width + reduceX - 1) / reduceX, outHeight = (height + reduceY - 1) / reduceY;
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outWidth, outHeight));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  std::vector<uint32_t> sums(size_t(outWidth) * 4);
  for (int oy = 0; oy < outHeight; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = oy * reduceY, y1 = std::min(height, y0 + reduceY);
    for (int y = y0; y < y1; ++y) {
      const uint32_t* row = straight + size_t(y) * size_t(width);
      for (int x = 0; x < width; ++x) {
        uint32_t p = PremultiplyPixel(row[x]);
        uint32_t* sum = &sums[size_t(x / reduceX) * 4];
        sum[0] += p >> 24, sum[1] += (p >> 16) & 0xFF, sum[2] += (p >> 8) & 0xFF, sum[3] += p & 0xFF;
      }
    }
    uint32_t* target = SurfaceRow(surface.get(), oy);
    for (int ox = 0; ox < outWidth; ++ox) {
      // This is the block's real pixel count, which is smaller at the edges. With width 5, reduceX
      // 2 and 2 rows, column 2 covers only source column 4, so the count is 1 x 2 = 2.
      const uint32_t count = uint32_t((std::min(width, (ox + 1) * reduceX) - ox * reduceX) * (y1 - y0));
      const uint32_t* sum = &sums[size_t(ox) * 4];
      // Adding half the count before dividing rounds to the nearest value; averaging premultiplied
      // channels keeps each colour channel at or below alpha.
      auto average = [count](uint32_t total) { return (total + count / 2) / count; };
      target[ox] = average(sum[0]) << 24 | average(sum[1]) << 16 | average(sum[2]) << 8 | average(sum[3]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void LoadStraightPixels(cairo_surface_t* surface, const uint32_t* straight, int width, int height) {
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

void DrawPixelsTransformed(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                           int targetHeight, const cairo_matrix_t& sourceToTarget, cairo_filter_t filter) {
  cairo_matrix_t inverse = sourceToTarget;
  // The inverse serves only as a check: a singular matrix would put the context into an error
  // state, so in that case nothing is drawn and the target stays as it was.
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;  // would leave Cairo in an error state
  CairoSurfacePtr from = MakePremultipliedSurface(source, sourceWidth, sourceHeight);
  // The target's current pixels are loaded too, so the source is composited over them instead of
  // replacing them.
  CairoSurfacePtr to = MakePremultipliedSurface(target, targetWidth, targetHeight);
  if (!from || !to) return;
  {
    CairoContextPtr cr(cairo_create(to.get()));
    cairo_set_matrix(cr.get(), &sourceToTarget);
    cairo_set_source_surface(cr.get(), from.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), filter);
    // The matrix is set first, so this rectangle is in source coordinates and the fill covers only
    // the source's mapped footprint in the target.
    cairo_rectangle(cr.get(), 0, 0, sourceWidth, sourceHeight);
    cairo_fill(cr.get());
  }
  StoreStraightPixels(to.get(), target, targetWidth, targetHeight);
}

}  // namespace scene
