#pragma once

#include <cstdint>

#include "scene/drawing/TvgCanvas.h"

namespace scene {

// Saves the canvas state and restores it when the scope ends, errors included.
class CanvasStateGuard {
 public:
  explicit CanvasStateGuard(TvgCanvas& canvas) : m_canvas(canvas), m_state(canvas.SaveCanvas()) {}
  CanvasStateGuard(const CanvasStateGuard&) = delete;
  CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;
  ~CanvasStateGuard() { m_canvas.RestoreCanvas(m_state); }

 private:
  TvgCanvas& m_canvas;
  uint32_t m_state;
};

}  // namespace scene
