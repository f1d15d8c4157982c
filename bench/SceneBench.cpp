// The benchmark frame (BenchFrame.h) built as a scene tree and repainted by a
// scene window, against the frame drawn with Cairo and Pango directly; and one
// progress step: a 400 x 20 bar whose width changes, repainted through its
// dirty rectangle, against the same rectangle redrawn directly. Then a text
// box's caret blink and a key typed in it beside (or among) 100 to 100,000
// rectangles of a plain layout, against the same with 100.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchFrame.h"
#include "bench/BenchRatios.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"

namespace {

using namespace scene;
using namespace bench_frame;

// In the band between the last labels and the pictures: it meets only the background.
constexpr TvgRect kBar { 130, 358, 530, 378 };

// The brushes and font the frame's objects paint with.
struct Paints {
  TvgBrush Background { vgBrushGradient, 0 }, Solid { vgBrushSolid, 0xFFE8EEF4 }, Shine { vgBrushGradient, 0 };
  TvgBrush Border { vgBrushSolid, 0xFF7A8A99 }, Text { vgBrushSolid, 0xFF202830 }, Check { vgBrushSolid, 0xFF2A7A2A };
  TvgBrush Bar { vgBrushSolid, 0xFF3A7BD5 };
  TvgFont Font;
  TvgPathData CheckMark;

  Paints() {
    Background.GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFFF4F7FA;
    Background.GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFFC8D4E0;
    Shine.GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFFFFFFFF;
    Shine.GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFFB0C4D8;
    Font.SetFamily(platform::FromAscii(kFamily));
    CheckMark.MoveTo({ 0, 5 });
    CheckMark.LineTo({ 4, 9 });
    CheckMark.LineTo({ 12, 0 });
  }
};

// A scene object that paints one thing of the frame in its own coordinates.
class FrameObject : public TvgVisualObject {
 public:
  using Painter = std::function<void(TvgCanvas&, const TvgRect&)>;
  FrameObject(TvgObject* parent, const TvgRect& r, Painter painter)
      : TvgVisualObject(nullptr), m_painter(std::move(painter)) {
    SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (parent) parent->AddObject(this);
  }
  void Paint() override { m_painter(*GetCanvas(), GetLocalRect()); }

 private:
  Painter m_painter;
};

// The frame as a tree: the background as root, every object its child.
struct SceneFrame {
  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  Paints Brushes;
  std::vector<std::unique_ptr<TvgBitmap>> Pictures;
  std::unique_ptr<TvgScene> Scene;
  FrameObject* ProgressBar { nullptr };

  SceneFrame() {
    StartToolkit();
    for (int i = 0; i < 3; ++i) Pictures.push_back(MakePicture(i));
    Scene = std::make_unique<TvgScene>(nullptr);
    Scene->SetBounds(0, 0, kWidth, kHeight);
    Paints& p = Brushes;
    auto* root =
        new FrameObject(nullptr, { 0, 0, float(kWidth), float(kHeight) }, [&p](TvgCanvas& c, const TvgRect& r) {
          c.GetFill()->Assign(&p.Background);
          c.FillRect(r, 0, 0, AllCorners, 1);
        });
    Scene->AddObject(root);
    for (const Box& box : Layout().Boxes) {
      const bool gradient = box.Gradient;
      new FrameObject(root, box.Rect, [&p, gradient](TvgCanvas& c, const TvgRect& r) {
        c.SetStrokeThickness(1);
        c.GetFill()->Assign(gradient ? &p.Shine : &p.Solid);
        c.FillRect(r, 4, 4, AllCorners, 1);
        c.GetStroke()->Assign(&p.Border);
        c.DrawRect({ 0.5f, 0.5f, r.Right - 0.5f, r.Bottom - 0.5f }, 4, 4, AllCorners, 1);
      });
    }
    for (const Label& label : Layout().Labels) {
      new FrameObject(root, label.Rect, [&p, &label](TvgCanvas& c, const TvgRect& r) {
        c.GetFill()->Assign(&p.Text);
        p.Font.SetSize(label.Size);
        c.GetFont()->Assign(&p.Font);
        c.FillText(r, r, label.Text, false, 1, vgTextAlignNear, vgTextAlignCenter);
      });
    }
    for (size_t i = 0; i < Pictures.size(); ++i) {
      TvgBitmap* picture = Pictures[i].get();
      new FrameObject(root, Layout().Pictures[i], [picture](TvgCanvas& c, const TvgRect& r) {
        c.DrawBitmap(*picture, { 0, 0, 200, 150 }, r, 1, false);
      });
    }
    for (TvgPoint at : Layout().Checks) {
      new FrameObject(root, { at.X, at.Y, at.X + 12, at.Y + 9 }, [&p](TvgCanvas& c, const TvgRect&) {
        c.SetStrokeThickness(2);
        c.GetStroke()->Assign(&p.Check);
        c.DrawPath(p.CheckMark, { 0, 0, 12, 9 }, 1);
      });
    }
    ProgressBar = new FrameObject(root, kBar, [&p](TvgCanvas& c, const TvgRect& r) {
      c.GetFill()->Assign(&p.Bar);
      c.FillRect(r, 0, 0, AllCorners, 1);
    });
    Scene->CreateHandle(System);
    Scene->Show();
    System.ProcessMessages();
  }
};

// The bar's rectangle redrawn directly: clipped to it, the background and the
// bar, then its pixels copied into a window-sized frame, as the scene's step
// puts its dirty rectangle on the window.
struct ReferenceBar {
  CairoSurfacePtr Surface { cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight) };
  std::vector<uint8_t> WindowFrame = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);

  void Draw(double width) {
    cairo_t* cr = cairo_create(Surface.get());
    cairo_rectangle(cr, kBar.Left, kBar.Top, kBar.Right - kBar.Left, kBar.Bottom - kBar.Top);
    cairo_clip(cr);
    cairo_pattern_t* background = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(background, 0, 0.96, 0.97, 0.98);
    cairo_pattern_add_color_stop_rgb(background, 1, 0.78, 0.83, 0.88);
    cairo_set_source(cr, background);
    cairo_paint(cr);
    cairo_pattern_destroy(background);
    cairo_rectangle(cr, kBar.Left, kBar.Top, width, kBar.Bottom - kBar.Top);
    cairo_set_source_rgb(cr, 0.23, 0.48, 0.84);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(Surface.get());
    Put();
  }

  void Put() {
    const unsigned char* pixels = cairo_image_surface_get_data(Surface.get());
    const int stride = cairo_image_surface_get_stride(Surface.get());
    const auto left = size_t(kBar.Left), width = size_t(kBar.Right - kBar.Left);
    for (auto y = size_t(kBar.Top); y < size_t(kBar.Bottom); ++y)
      std::memcpy(WindowFrame.data() + (y * kWidth + left) * 4, pixels + y * size_t(stride) + left * 4, width * 4);
  }
};

void BM_SceneFullRepaint(benchmark::State& state) {
  SceneFrame frame;
  for (auto _ : state) frame.Scene->UpdateBuffer();
}

void BM_ReferenceFullFrame(benchmark::State& state) {
  ReferenceFrame frame;
  frame.Draw();
  for (auto _ : state) frame.Draw();
}

// The whole step: the new width, the paint of the dirty rectangle, and the put
// of those pixels on the (headless) window.
void BM_SceneProgressStep(benchmark::State& state) {
  SceneFrame frame;
  auto& window = static_cast<platform::HeadlessWindow&>(*frame.Scene->GetWindow());
  bool wide = false;
  window.ResetPutCounters();
  for (auto _ : state) {
    wide = !wide;
    frame.ProgressBar->SetWidth(wide ? 400 : 399);
    frame.System.ProcessMessages();
  }
  state.counters["put_px_per_step"] = double(window.PutArea()) / double(state.iterations());
}

void BM_ReferenceProgressStep(benchmark::State& state) {
  ReferenceBar bar;
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    bar.Draw(wide ? 400 : 399);
  }
}

// ---- a caret among many objects ----

// Rectangles of a plain layout (it does not clip) in rows of 100 going down
// past the window, so that the window shows as many of them whatever their
// count, and a focused text box: beside the layout in the window's root, or
// the layout's last child.
struct RectanglesAndTextBox {
  static constexpr int kPerRow = 100;
  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  std::unique_ptr<TvgScene> Scene;
  TvgTextBox* Box { nullptr };

  RectanglesAndTextBox(int rectangles, bool boxInside) {
    StartToolkit();
    LoadDefaultStyles();
    Scene = std::make_unique<TvgScene>(nullptr);
    Scene->SetBounds(0, 0, kWidth, kHeight);
    // A window's root, and in it the layout.
    auto* root = new TvgLayout(nullptr);
    root->SetBounds(0, 0, kWidth, kHeight);
    Scene->AddObject(root);
    auto* layout = new TvgLayout(nullptr);
    layout->SetBounds(0, 0, 500, kHeight);
    for (int i = 0; i < rectangles; ++i) {
      auto* rectangle = new TvgRectangle(nullptr);
      rectangle->SetBounds(float(i % kPerRow) * 5, float(i / kPerRow) * 5, 4, 4);
      layout->AddObject(rectangle);
    }
    root->AddObject(layout);
    Box = new TvgTextBox(nullptr);
    Box->SetBounds(520, 40, 120, 22);
    Box->SetText(u"a folder typed by hand");
    (boxInside ? layout : root)->AddObject(Box);
    Scene->CreateHandle(System);
    Scene->Show();
    System.ProcessMessages();
    Box->SetFocus();
    System.ProcessMessages();
  }
  ~RectanglesAndTextBox() { FreeDefaultStyles(); }
};

// The caret's clock steps every third tick of 33 ms.
constexpr int kCaretStepMs = 99;

void BM_CaretBlink(benchmark::State& state) {
  RectanglesAndTextBox window(int(state.range(0)), state.range(1) != 0);
  const int drawn = window.Scene->GetDrawCount();
  for (auto _ : state) {
    window.System.Advance(kCaretStepMs);
    window.System.ProcessMessages();
  }
  if (window.Scene->GetDrawCount() == drawn) state.SkipWithError("the caret did not blink");
}

// A letter typed and taken back with Backspace.
void BM_KeyInTextBox(benchmark::State& state) {
  RectanglesAndTextBox window(int(state.range(0)), state.range(1) != 0);
  // Typed at the end, not over the text the focus selected.
  window.Box->SetSelLength(0);
  window.Box->SetCaretPosition(int(window.Box->GetText().size()));
  window.System.ProcessMessages();
  const UnicodeString before = window.Box->GetText();
  for (auto _ : state) {
    window.System.PressKey(0, {}, u"x");
    window.System.ProcessMessages();
    window.System.PressKey(platform::vk::Back);
    window.System.ReleaseKey(platform::vk::Back);
    window.System.ProcessMessages();
  }
  if (window.Box->GetText() != before) state.SkipWithError("the keys did not type and take back a letter");
}

void RectangleCounts(benchmark::internal::Benchmark* b) {
  for (const int inside : { 0, 1 })
    for (const int count : { 100, 100000 }) b->Args({ count, inside });
  b->Unit(benchmark::kMicrosecond);
}

bench_ratios::RatiosInTurn repaintsInTurn, stepsInTurn;

// The scene's full repaint and the reference frame in turn in each iteration
// (bench/BenchRatios.h).
void BM_FullFramesInTurn(benchmark::State& state) {
  SceneFrame scene;
  ReferenceFrame reference;
  reference.Draw();
  for (auto _ : state) repaintsInTurn.TimeInTurn([&] { scene.Scene->UpdateBuffer(); }, [&] { reference.Draw(); });
}

// The progress steps in turn, a batch of each at a time: one step takes a few
// microseconds, about what reading the clock costs.
void BM_ProgressStepsInTurn(benchmark::State& state) {
  constexpr int kBatch = 64;
  SceneFrame scene;
  ReferenceBar reference;
  const auto sceneSteps = [&] {
    for (int i = 0; i < kBatch; ++i) {
      scene.ProgressBar->SetWidth(i % 2 ? 400 : 399);
      scene.System.ProcessMessages();
    }
  };
  const auto referenceSteps = [&] {
    for (int i = 0; i < kBatch; ++i) reference.Draw(i % 2 ? 400 : 399);
  };
  for (auto _ : state) stepsInTurn.TimeInTurn(sceneSteps, referenceSteps);
}

// Each case takes a second or less, so one run scatters with what else the
// machine does: the least of five counts (bench/BenchRatios.h).
constexpr int kRepetitions = 5;
const std::string kRepeats = bench_ratios::RepeatsSuffix(kRepetitions);

BENCHMARK(BM_SceneFullRepaint)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFullFrame)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneProgressStep)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceProgressStep)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFramesInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressStepsInTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretBlink)->Apply(RectangleCounts);
BENCHMARK(BM_KeyInTextBox)->Apply(RectangleCounts);

}  // namespace

int main(int argc, char** argv) {
  return bench_ratios::RunAndPrintRatios(argc, argv, [](const bench_ratios::RatioReporter& report) {
    std::printf("\nProcessor time against Cairo directly:\n");
    report.PrintRatio("scene full repaint", "BM_SceneFullRepaint" + kRepeats, 1, "BM_ReferenceFullFrame" + kRepeats, 1,
                      1.10);
    report.PrintRatio("progress step through its dirty rectangle", "BM_SceneProgressStep" + kRepeats, 1,
                      "BM_ReferenceProgressStep" + kRepeats, 1, 1.5);
    repaintsInTurn.Print("scene full repaint", 1.10);
    stepsInTurn.Print("progress step through its dirty rectangle", 1.5);
    std::printf("\nAmong 100,000 rectangles against 100 (box beside the layout, then inside it):\n");
    for (const char* name : { "BM_CaretBlink", "BM_KeyInTextBox" })
      for (const char* inside : { "/0", "/1" })
        report.PrintRatio(std::string(name) + inside, std::string(name) + "/100000" + inside, 1,
                          std::string(name) + "/100" + inside, 1, 2);
  });
}
