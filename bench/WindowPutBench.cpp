// What putting a frame on a real window costs: a full 660 x 516 frame, and the
// 400 x 20 strip of one progress step, through shared memory and through plain
// requests. Needs DISPLAY (an X server such as Xvfb).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/window/WindowListener.h"
#include "platform/window/x11/X11WindowSystem.h"

namespace {

using platform::IntRect;

// Creates a 660 x 516 window on the X server, shows it and processes messages twenty times, all
// before any timing starts.
struct OpenWindow {
  OpenWindow() : system(std::make_unique<platform::X11WindowSystem>()) {
    platform::WindowOptions options;
    options.bounds = IntRect::OfSize(0, 0, 660, 516);
    window = system->CreateWindow(options, listener);
    window->Show();
    for (int i = 0; i < 20; ++i) system->ProcessMessages();
  }
  platform::WindowListener listener;
  std::unique_ptr<platform::X11WindowSystem> system;
  std::unique_ptr<platform::Window> window;
};

// Skips without an X display; otherwise times PutImage of one rectangle of a full-size frame, with
// the window system's shared memory switched on or off.
void PutFrame(benchmark::State& state, bool sharedMemory, IntRect rect) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  OpenWindow open;
  open.system->SetSharedMemory(sharedMemory);
  std::vector<uint8_t> pixels(660 * 516 * 4, 0x80);
  // Covers the whole buffer: 660 pixels of 4 bytes give a row stride of 2640 bytes, and the
  // rectangle chooses what is sent.
  const platform::PixelView view { pixels.data(), 660, 516, 660 * 4 };
  const IntRect rects[] = { rect };
  for (auto _ : state) {
    open.window->PutImage(view, rects);
    // Changes one byte each put, so no two consecutive puts carry identical pixels.
    ++pixels[0];
  }
  // One item per put, so the report gives puts per second.
  state.SetItemsProcessed(state.iterations());
}

void FullFrameShared(benchmark::State& state) { PutFrame(state, true, IntRect::OfSize(0, 0, 660, 516)); }
void FullFramePlain(benchmark::State& state) { PutFrame(state, false, IntRect::OfSize(0, 0, 660, 516)); }
// The strip spans x 130 to 530 and y 400 to 420, inside the 660 x 516 frame.
void ProgressStripShared(benchmark::State& state) { PutFrame(state, true, IntRect::OfSize(130, 400, 400, 20)); }
void ProgressStripPlain(benchmark::State& state) { PutFrame(state, false, IntRect::OfSize(130, 400, 400, 20)); }

BENCHMARK(FullFrameShared)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullFramePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProgressStripShared)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProgressStripPlain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
