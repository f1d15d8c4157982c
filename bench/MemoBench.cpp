// A memo of 1,000 to 100,000 lines in a headless scene window: a keystroke
// at the end and one in the middle of the text (typed, then taken back with
// Backspace, through the scene with the line map, caret and repaint), a line
// break typed in the middle and taken back, the same in the widest line, and
// scrolling by a page. Each iteration is two keys. Against them, the memo
// repainted whole.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchRatios.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgMemo.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"

namespace {

using namespace scene;

struct MemoWindow {
  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  std::unique_ptr<TvgScene> Scene;
  TvgMemo* Memo { nullptr };

  explicit MemoWindow(int lines, int wideLine = -1) {
    StartToolkit();
    LoadDefaultStyles();
    Scene = std::make_unique<TvgScene>(nullptr);
    Scene->SetBounds(0, 0, 640, 480);
    Memo = new TvgMemo(nullptr);
    Memo->SetBounds(10, 10, 620, 460);
    Memo->SetAutoSelect(false);
    UnicodeString text;
    for (int i = 0; i < lines; ++i) {
      const UnicodeString line =
          u"Line " + platform::FromAscii(std::to_string(i)) + u" of the text in a long memo, typed over";
      text += (i == wideLine ? line + u" and " + line : line) + u"\r\n";
    }
    Memo->SetText(text);
    Scene->AddObject(Memo);
    Scene->CreateHandle(System);
    Scene->Show();
    System.ProcessMessages();
    Memo->SetFocus();
    System.ProcessMessages();
  }
  ~MemoWindow() { FreeDefaultStyles(); }

  void Key(uint16_t key, std::u16string_view typed = {}) {
    System.PressKey(key, {}, typed);
    System.ReleaseKey(key, {});
  }
};

void Keystroke(benchmark::State& state, bool inTheMiddle) {
  MemoWindow window(int(state.range(0)));
  const int line = inTheMiddle ? window.Memo->GetLineCount() / 2 : window.Memo->GetLineCount() - 1;
  window.Memo->SetCaretPosition({ line, 5 });
  window.System.ProcessMessages();
  const UnicodeString before = window.Memo->GetText();
  for (auto _ : state) {
    window.Key(0, u"x");
    window.Key(platform::vk::Back);
  }
  if (window.Memo->GetText() != before || window.Memo->GetUndoStack().Count() == 0)
    state.SkipWithError("the keys did not edit the memo");
}

void BM_KeystrokeAtTheEnd(benchmark::State& state) { Keystroke(state, false); }
void BM_KeystrokeInTheMiddle(benchmark::State& state) { Keystroke(state, true); }

// Enter in a line, then Backspace: a line comes and goes.
void LineBreak(benchmark::State& state, MemoWindow& window, int line) {
  window.Memo->SetCaretPosition({ line, 5 });
  window.System.ProcessMessages();
  const int lines = window.Memo->GetLineCount();
  for (auto _ : state) {
    window.Key(platform::vk::Return, u"\r");
    window.Key(platform::vk::Back);
  }
  if (window.Memo->GetLineCount() != lines) state.SkipWithError("the keys did not take the line back");
}

void BM_LineBreakInTheMiddle(benchmark::State& state) {
  MemoWindow window(int(state.range(0)));
  LineBreak(state, window, window.Memo->GetLineCount() / 2);
}

// The same in the widest line, narrower than the viewport: each key replaces
// the widest line, so the memo looks for the widest again.
void BM_LineBreakInTheWidestLine(benchmark::State& state) {
  const int wide = int(state.range(0)) / 2;
  MemoWindow window(int(state.range(0)), wide);
  if (window.Memo->GetLineMap().Widest() != wide) state.SkipWithError("the line is not the widest");
  LineBreak(state, window, wide);
}

void BM_ScrollByAPage(benchmark::State& state) {
  MemoWindow window(int(state.range(0)));
  window.Memo->SetCaretPosition({ window.Memo->GetLineCount() / 2, 0 });
  const int line = window.Memo->GetCaretPosition().Line;
  window.Key(platform::vk::Next);
  if (window.Memo->GetCaretPosition().Line <= line) state.SkipWithError("PageDown did not move the caret");
  for (auto _ : state) {
    window.Key(platform::vk::Next);
    window.Key(platform::vk::Prior);
  }
}

// The whole memo through the same path as a key's repaint: its rectangle
// marked dirty, then drawn and put by the scene.
void BM_FullRepaint(benchmark::State& state) {
  MemoWindow window(int(state.range(0)));
  window.Memo->SetCaretPosition({ window.Memo->GetLineCount() / 2, 0 });
  window.System.ProcessMessages();
  for (auto _ : state) {
    window.Memo->Repaint();
    window.System.ProcessMessages();
  }
}

void Lines(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_KeystrokeAtTheEnd)->Apply(Lines);
BENCHMARK(BM_KeystrokeInTheMiddle)->Apply(Lines);
BENCHMARK(BM_LineBreakInTheMiddle)->Apply(Lines);
BENCHMARK(BM_LineBreakInTheWidestLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollByAPage)->Apply(Lines);
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(40000)->Unit(benchmark::kMicrosecond);

constexpr const char* kKeyCases[] = { "BM_KeystrokeAtTheEnd", "BM_KeystrokeInTheMiddle", "BM_LineBreakInTheMiddle",
                                      "BM_ScrollByAPage" };

void PrintRatios(const bench_ratios::RatioReporter& report) {
  std::printf("\nAt 40,000 lines against 1,000:\n");
  for (const char* name : kKeyCases)
    report.PrintRatio(name, std::string(name) + "/40000", 1, std::string(name) + "/1000", 1, 1.1);
  std::printf("\nOne key (half an iteration) against the memo's full repaint:\n");
  for (const char* lines : { "/1000", "/40000" })
    for (const char* name : kKeyCases)
      report.PrintRatio(std::string(name) + lines, std::string(name) + lines, 2, std::string("BM_FullRepaint") + lines,
                        1, 0.5);
  std::printf("\nAt 100,000 lines against 1,000:\n");
  for (const char* name : kKeyCases)
    report.PrintRatio(name, std::string(name) + "/100000", 1, std::string(name) + "/1000", 1, 1.5);
  report.PrintRatio("BM_LineBreakInTheWidestLine", "BM_LineBreakInTheWidestLine/100000", 1,
                    "BM_LineBreakInTheWidestLine/1000", 1, 1.5);
}

}  // namespace

int main(int argc, char** argv) { return bench_ratios::RunAndPrintRatios(argc, argv, PrintRatios); }
