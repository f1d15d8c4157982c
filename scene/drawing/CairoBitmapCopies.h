#pragma once

#include <cstdint>
#include <vector>

#include "scene/core/TWeakRef.h"
#include "scene/drawing/CairoPixels.h"

namespace scene {

class TvgBitmap;

// The premultiplied copies (CairoPixels.h) of the bitmaps a painter draws,
// made once and kept while the bitmap lives and its pixels stay as they were:
// a picture or an effect image drawn on every repaint is converted once. The
// least recently drawn go first when more than a few, or too many pixels, are kept.
class CairoBitmapCopies {
 public:
  // Out of line: only the source knows the bitmap class the copies refer to.
  CairoBitmapCopies();
  ~CairoBitmapCopies();
  CairoBitmapCopies(const CairoBitmapCopies&) = delete;
  CairoBitmapCopies& operator=(const CairoBitmapCopies&) = delete;

  // The copy of the bitmap shrunk by whole factors; null when Cairo cannot make one.
  cairo_surface_t* Get(TvgBitmap& bitmap, int reduceX, int reduceY);
  size_t Count() const { return m_copies.size(); }

 private:
  struct Copy {
    TWeakRef<TvgBitmap> Bitmap;
    uint64_t Generation { 0 };
    int ReduceX { 1 }, ReduceY { 1 };
    CairoSurfacePtr Surface;
  };
  void MakeRoomFor(int64_t pixels);

  // The most recently drawn last.
  std::vector<Copy> m_copies;
  int64_t m_pixels { 0 };
};

}  // namespace scene
