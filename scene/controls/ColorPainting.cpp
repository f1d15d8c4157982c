/*
 * Drawing helpers for the colour controls: a checkerboard backdrop and a ring marker.
 */
#include "scene/controls/ColorPainting.h"

#include "platform/base/Numbers.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

void PaintCheckerboard(TvgCanvas& canvas, const TvgRect& area) {
  // The clip and the drawing are bracketed by SaveCanvas and RestoreCanvas.
  const uint32_t state = canvas.SaveCanvas();
  canvas.IntersectClipRect(area);
  canvas.GetStroke()->SetStyle(vgBrushNone);
  canvas.GetFill()->SetStyle(vgBrushSolid);
  canvas.GetFill()->SetSolidColor(0xFFFFFFFF);
  canvas.FillRect(area, 0, 0, AllCorners, 1);
  canvas.GetFill()->SetSolidColor(0xFFD3D3D3);
  // Squares run from the origin to the area's right and bottom edges plus one more. With Right =
  // 35, i runs 0..4 and the last square covers 40..50, which the clip cuts off.
  const int columns = platform::Trunc(area.Right / 10) + 1, rows = platform::Trunc(area.Bottom / 10) + 1;
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j)
      if ((i + j) % 2 == 1)
        canvas.FillRect({ i * 10.0f, j * 10.0f, i * 10.0f + 10, j * 10.0f + 10 }, 0, 0, AllCorners, 1);
  canvas.RestoreCanvas(state);
}

void PaintColorMarker(TvgCanvas& canvas, TvgPoint centre, TvgColor color, float opacity) {
  TvgRect ring { centre.X - 5, centre.Y - 5, centre.X + 5, centre.Y + 5 };
  canvas.GetStroke()->SetStyle(vgBrushSolid);
  canvas.SetStrokeThickness(1);
  canvas.GetStroke()->SetSolidColor(0xFF000000);
  canvas.DrawEllipse(ring, opacity);
  // Each step shrinks the ring by one pixel per side: a 10 x 10 black ring, then an 8 x 8 white
  // ring, then a 6 x 6 colour fill.
  vgInflateRect(ring, -1, -1);
  canvas.GetStroke()->SetSolidColor(0xFFFFFFFF);
  canvas.DrawEllipse(ring, opacity);
  vgInflateRect(ring, -1, -1);
  canvas.GetFill()->SetStyle(vgBrushSolid);
  canvas.GetFill()->SetSolidColor(color);
  canvas.FillEllipse(ring, opacity);
}

}  // namespace scene
