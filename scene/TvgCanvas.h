#pragma once

#include <memory>

#include "scene/TvgBitmap.h"

namespace scene {

// The abstract drawing surface of the toolkit.
class TvgCanvas {
 public:
  TvgCanvas() = default;
  TvgCanvas(const TvgCanvas&) = delete;
  TvgCanvas& operator=(const TvgCanvas&) = delete;
  virtual ~TvgCanvas() = default;

  // A canvas on a bitmap may hold drawing that is not in the bitmap's buffer
  // yet; the bitmap calls this before its pixels are read or written.
  virtual void FlushToBitmap() {}

 protected:
  // The target bitmap's buffer as it is, without asking the canvas to flush.
  static uint32_t* BitmapBuffer(TvgBitmap& bitmap) { return bitmap.m_bits.get(); }
  // Tells the bitmap that the canvas wrote into its buffer.
  static void BitmapDrawn(TvgBitmap& bitmap) { ++bitmap.m_generation; }
};

// The canvas class that bitmaps instantiate for themselves.
using TvgBitmapCanvasClass = std::unique_ptr<TvgCanvas> (*)(TvgBitmap& bitmap);
extern TvgBitmapCanvasClass DefaultCanvasClass;

}  // namespace scene
