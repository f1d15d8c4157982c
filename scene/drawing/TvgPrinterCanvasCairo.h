#pragma once

#include <memory>

#include "scene/drawing/CairoPixels.h"
#include "scene/drawing/TvgCanvasCairo.h"

namespace scene {

// The printer canvas: the Cairo canvas on a PDF surface, one page of
// widthPt x heightPt after another, written to an open file descriptor that
// the caller keeps.
class TvgPrinterCanvasCairo : public TvgPrinterCanvas {
 public:
  TvgPrinterCanvasCairo(int fd, double widthPt, double heightPt);

  static const TvgPrinterCanvasClass Class;

  TvgCanvas& Canvas() override { return *m_canvas; }
  void NewPage() override;
  bool Finish() override;

 private:
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);

  int m_fd;
  bool m_writeFailed { false };
  CairoSurfacePtr m_surface;
  std::unique_ptr<TvgCanvasCairo> m_canvas;
  bool m_finished { false };
};

}  // namespace scene
