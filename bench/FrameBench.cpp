// A full 660 x 516 frame of about 200 objects drawn through the toolkit's
// Cairo canvas, against the same frame drawn with Cairo and Pango directly
// (BenchFrame.h): the floor on this machine.

#include <benchmark/benchmark.h>

#include "bench/BenchFrame.h"
#include "bench/BenchRatios.h"
#include "scene/drawing/DrawingClasses.h"
#include "scene/drawing/TvgCanvasCairo.h"
#include "scene/toolkit/Toolkit.h"

namespace {

using namespace scene;
using namespace bench_frame;

// --- Through the toolkit's canvas ------------------------------------------

struct CanvasFrame {
  // The canvas, brushes, font, pictures and check-mark path are built once; Draw only assigns
  // them, so creating them stays outside the timed loops.
  TvgCanvasCairo Canvas { kWidth, kHeight };
  TvgBrush Background { vgBrushGradient, 0 }, Solid { vgBrushSolid, 0xFFE8EEF4 }, Shine { vgBrushGradient, 0 };
  TvgBrush Border { vgBrushSolid, 0xFF7A8A99 }, Text { vgBrushSolid, 0xFF202830 }, Check { vgBrushSolid, 0xFF2A7A2A };
  TvgFont Font;
  std::vector<std::unique_ptr<TvgBitmap>> Pictures;
  TvgPathData CheckMark;

  CanvasFrame() {
    // Points 0 and 1 of each gradient are recoloured here, which needs gradients of at least two
    // points.
    Background.GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFFF4F7FA;
    Background.GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFFC8D4E0;
    Shine.GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFFFFFFFF;
    Shine.GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFFB0C4D8;
    Font.SetFamily(platform::FromAscii(kFamily));
    // Draw indexes Layout().Pictures by these three bitmaps, so the layout must hold at least
    // three picture rects.
    for (int i = 0; i < 3; ++i) Pictures.push_back(MakePicture(i));
    // The path spans 0..12 by 0..9, the bounds later passed to DrawPath.
    CheckMark.MoveTo({ 0, 5 });
    CheckMark.LineTo({ 4, 9 });
    CheckMark.LineTo({ 12, 0 });
  }

  // Identity with only m31 and m32 set to x and y, so that an object's local (0, 0) lands at its
  // layout rect's top-left.
  static TvgMatrix At(float x, float y) {
    TvgMatrix m = IdentityMatrix;
    m.m31 = x;
    m.m32 = y;
    return m;
  }

  // As painters do: each object sets its matrix, assigns its brushes and font,
  // then draws in its own coordinates.
  void Draw() {
    TvgCanvas& c = Canvas;
    c.BeginScene();
    c.Clear(0);
    c.GetFill()->Assign(&Background);
    // Zero corner radii fill the whole frame. This runs at identity only because the previous Draw
    // reset the matrix before EndScene.
    c.FillRect({ 0, 0, float(kWidth), float(kHeight) }, 0, 0, AllCorners, 1);
    // The width of 1 serves the box borders. The check marks switch it to 2, and it stays 2 until
    // the next frame resets it here.
    c.SetStrokeThickness(1);
    for (const Box& box : Layout().Boxes) {
      const float w = vgRectWidth(box.Rect), h = vgRectHeight(box.Rect);
      c.SetMatrix(At(box.Rect.Left, box.Rect.Top));
      c.GetFill()->Assign(box.Gradient ? &Shine : &Solid);
      c.FillRect({ 0, 0, w, h }, 4, 4, AllCorners, 1);
      c.GetStroke()->Assign(&Border);
      // Inset by half a pixel so a 1-pixel line centres on the edge pixels. For example, w = 100
      // strokes 0.5..99.5, covering pixels 0 and 99.
      c.DrawRect({ 0.5f, 0.5f, w - 0.5f, h - 0.5f }, 4, 4, AllCorners, 1);
    }
    for (const Label& label : Layout().Labels) {
      c.SetMatrix(At(label.Rect.Left, label.Rect.Top));
      c.GetFill()->Assign(&Text);
      // The size changes per label, so the font is assigned to the canvas again after each change.
      Font.SetSize(label.Size);
      c.GetFont()->Assign(&Font);
      const TvgRect local { 0, 0, vgRectWidth(label.Rect), vgRectHeight(label.Rect) };
      c.FillText(local, local, label.Text, false, 1, vgTextAlignNear, vgTextAlignCenter);
    }
    for (size_t i = 0; i < Pictures.size(); ++i) {
      const TvgRect& r = Layout().Pictures[i];
      c.SetMatrix(At(r.Left, r.Top));
      // Each bitmap's 200 x 150 source area is scaled into the picture's layout rect.
      c.DrawBitmap(*Pictures[i], { 0, 0, 200, 150 }, { 0, 0, vgRectWidth(r), vgRectHeight(r) }, 1, false);
    }
    c.SetStrokeThickness(2);
    for (TvgPoint p : Layout().Checks) {
      c.SetMatrix(At(p.X, p.Y));
      c.GetStroke()->Assign(&Check);
      c.DrawPath(CheckMark, { 0, 0, 12, 9 }, 1);
    }
    // Resetting here lets the next frame's background fill start at identity.
    c.SetMatrix(IdentityMatrix);
    c.EndScene();
  }
};

// The toolkit is started and the drawing classes are registered before any canvas exists. One
// untimed Draw keeps first-frame costs out of the loop.
void BM_FrameCanvas(benchmark::State& state) {
  StartToolkit();
  RegisterDrawingClasses();
  CanvasFrame frame;
  frame.Draw();
  for (auto _ : state) frame.Draw();
}

void BM_FrameReference(benchmark::State& state) {
  ReferenceFrame frame;
  frame.Draw();
  for (auto _ : state) frame.Draw();
}

// Global, so that main can print its ratio after the benchmarks have run.
bench_ratios::RatiosInTurn framesInTurn;

// Both frames drawn in turn in each iteration (bench/BenchRatios.h).
void BM_FramesInTurn(benchmark::State& state) {
  StartToolkit();
  RegisterDrawingClasses();
  CanvasFrame canvas;
  ReferenceFrame reference;
  canvas.Draw();
  reference.Draw();
  for (auto _ : state) framesInTurn.TimeInTurn([&] { canvas.Draw(); }, [&] { reference.Draw(); });
}

BENCHMARK(BM_FrameCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesInTurn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_ratios::RunAndPrintRatios(argc, argv, [](const bench_ratios::RatioReporter& report) {
    std::printf("\nProcessor time against Cairo directly:\n");
    // Compares the two separate benchmarks, each counted once per iteration, against 1.15, the
    // same figure given to the in-turn print.
    report.PrintRatio("canvas frame", "BM_FrameCanvas", 1, "BM_FrameReference", 1, 1.15);
    framesInTurn.Print("canvas frame", 1.15);
  });
}
