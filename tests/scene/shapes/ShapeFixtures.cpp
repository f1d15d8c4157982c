/*
 * Implements the painting fixtures. PaintScene puts a white root box the size of the scene, with
 * the private fonts in use, and pumps once. Pixel and Frame pump before reading, so pending
 * drawing shows. Paint sets a solid fill and an optional solid stroke. SolidBitmap makes a bitmap
 * cleared to one colour.
 */
#include "tests/scene/shapes/ShapeFixtures.h"

#include "scene/drawing/TvgBitmap.h"
#include "tests/support/PrivateFonts.h"

namespace scene::testing {

PaintScene::PaintScene(int width, int height) : SceneFixture(width, height) {
  // The private fonts are installed before anything can draw text.
  testing_support::UsePrivateFonts();
  Root = AddBox(nullptr, 0, 0, float(width), float(height), "Root");
  Root->Color = kWhite;
  Pump();
}

uint32_t PaintScene::Pixel(int x, int y) {
  Pump();
  return Window().PixelAt(x, y);
}

std::vector<uint32_t> PaintScene::Frame() {
  Pump();
  std::vector<uint32_t> frame;
  // The frame is in row order: the pixel at (x, y) is at index y * width + x.
  for (int y = 0; y < Scene->GetHeight(); ++y)
    for (int x = 0; x < Scene->GetWidth(); ++x) frame.push_back(Window().PixelAt(x, y));
  return frame;
}

void Paint(TvgShape& shape, TvgColor fill, TvgColor stroke, float thickness) {
  shape.GetFill()->SetStyle(vgBrushSolid);
  shape.GetFill()->SetSolidColor(fill);
  // With a thickness of 0 the stroke is switched off, and the stroke colour is left as it was.
  if (thickness == 0) {
    shape.GetStroke()->SetStyle(vgBrushNone);
    return;
  }
  shape.GetStroke()->SetStyle(vgBrushSolid);
  shape.GetStroke()->SetSolidColor(stroke);
  shape.SetStrokeThickness(thickness);
}

std::unique_ptr<TvgBitmap> SolidBitmap(int width, int height, TvgColor color) {
  auto bitmap = std::make_unique<TvgBitmap>(width, height);
  bitmap->Clear(color);
  return bitmap;
}

}  // namespace scene::testing
