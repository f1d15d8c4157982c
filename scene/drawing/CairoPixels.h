#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "scene/core/Geometry.h"

// Small bridges between straight ARGB pixel buffers and Cairo, which only
// draws premultiplied pixels.
namespace scene {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct CairoPatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextDeleter>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// The matrix as Cairo takes it.
inline cairo_matrix_t ToCairo(const TvgMatrix& m) { return { m.m11, m.m12, m.m21, m.m22, m.m31, m.m32 }; }

// A new image surface holding the premultiplied copy of straight pixels; null
// when Cairo cannot make one.
CairoSurfacePtr MakePremultipliedSurface(const uint32_t* straight, int width, int height);

// The premultiplied copy of straight pixels shrunk by whole factors: each
// pixel the average of a block of reduceX x reduceY source pixels. Drawing a
// picture at a fraction of its size from this copy needs only a bilinear filter.
CairoSurfacePtr MakeReducedSurface(const uint32_t* straight, int width, int height, int reduceX, int reduceY);

// Copies a surface of the same size into a straight buffer.
void StoreStraightPixels(cairo_surface_t* surface, uint32_t* straight, int width, int height);

// Copies straight pixels into a surface of the same size, premultiplying them.
void LoadStraightPixels(cairo_surface_t* surface, const uint32_t* straight, int width, int height);

// Draws a straight source picture over a straight target through a matrix
// that maps source pixels to target pixels.
void DrawPixelsTransformed(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                           int targetHeight, const cairo_matrix_t& sourceToTarget, cairo_filter_t filter);

}  // namespace scene
