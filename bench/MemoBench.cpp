// A memo of 1,000 to 100,000 lines of ordinary text (MemoBenchText.h), 480
// pixels wide, in a headless scene window: a keystroke
// at the end and one in the middle of the text (typed, then taken back with
// Backspace, through the scene with the line map, caret and repaint), a line
// break typed in the middle and taken back, the same in the widest line,
// scrolling by a page, and a key in one line of up to 1,000,000 characters.
// Each iteration is two keys. Against them, the memo repainted whole. Then bulk changes of 1,000 and 200,000 lines, of
// ordinary text and of other scripts: select all and delete, its undo, a change of the font's size, and the text loaded
// from a file to the first frame, against what a load cannot do without and against the same with ordinary text.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/MemoBenchText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgMemo.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace scene;

// The text of line i of a memo of `lines` lines (a multiple of 1,000): the
// lines about the middle and at the end, where the keys work, are those of
// 1,000 lines whatever the count, so that counts compare like with like.
int TextIndex(int i, int lines) {
  constexpr int kAround = 250, kSmall = 1000;
  if (i <= kAround) return i;
  if (std::abs(i - lines / 2) <= kAround) return i - lines / 2 + kSmall / 2;
  if (i >= lines - kAround) return i - lines + kSmall;
  return kSmall + i;
}

// Lines of about 60 characters, the one numbered wideLine of several such
// lines, wider than any other.
constexpr size_t kWideLineUnits = 300;
constexpr int kWideLineParts = 1000000000;
using memo_bench_text::Script;
UnicodeString MemoText(int lines, int wideLine = -1, Script script = Script::Ordinary) {
  UnicodeString text;
  for (int i = 0; i < lines; ++i) {
    UnicodeString line = memo_bench_text::ScriptLine(TextIndex(i, lines), script);
    for (int part = kWideLineParts; i == wideLine && line.size() < kWideLineUnits; ++part)
      line += u" " + memo_bench_text::OrdinaryLine(part);
    text += line + u"\r\n";
  }
  return text;
}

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
    Memo->SetBounds(10, 10, 480, 460);
    Memo->SetAutoSelect(false);
    Memo->SetText(MemoText(lines, wideLine));
    Scene->AddObject(Memo);
    Scene->CreateHandle(System);
    Scene->Show();
    System.ProcessMessages();
    Memo->SetFocus();
    System.ProcessMessages();
  }
  ~MemoWindow() { FreeDefaultStyles(); }

  void Key(uint16_t key, std::u16string_view typed = {}, TShiftState shift = {}) {
    System.PressKey(key, shift, typed);
    System.ReleaseKey(key, shift);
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

// The same in the widest line: each key replaces the widest line, so the
// memo looks for the widest again.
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

// One line of about `units` units, no break: the words of ordinary lines,
// or of lines of every script in turn (ordinary, Chinese and Japanese,
// combining marks, Arabic, emoji), as a long line of exported text runs.
UnicodeString LongLine(size_t units, bool mixed) {
  UnicodeString line;
  for (int part = 0; line.size() < units; ++part) {
    const Script partScript =
        mixed ? memo_bench_text::kScripts[size_t(part) % std::size(memo_bench_text::kScripts)] : Script::Ordinary;
    line += memo_bench_text::ScriptLine(part, partScript) + u" ";
  }
  return line;
}

// The keys timed in a long line, each followed by one that takes it back
// (untimed): a letter and Backspace, Backspace and the letter it took,
// Delete and the letter it took with Left, Enter and Backspace.
enum class LongLineKey { Letter, Backspace, Delete, Enter };
enum class LinePlace { Start, Middle, End };
constexpr LongLineKey kLongLineKeys[] = { LongLineKey::Letter, LongLineKey::Backspace, LongLineKey::Delete,
                                          LongLineKey::Enter };
constexpr LinePlace kLinePlaces[] = { LinePlace::Start, LinePlace::Middle, LinePlace::End };
const char* KeyName(LongLineKey key) {
  switch (key) {
    case LongLineKey::Letter: return "letter";
    case LongLineKey::Backspace: return "Backspace";
    case LongLineKey::Delete: return "Delete";
    case LongLineKey::Enter: return "Enter";
  }
  return "";
}
const char* PlaceName(LinePlace place) {
  switch (place) {
    case LinePlace::Start: return "start";
    case LinePlace::Middle: return "middle";
    case LinePlace::End: return "end";
  }
  return "";
}

// The column a key works at: at the line's start, middle or end, moved
// inwards to a plain letter where Backspace or Delete takes one, so that
// each takes one character.
int KeyColumn(const UnicodeString& line, LongLineKey key, LinePlace place) {
  int column = place == LinePlace::Start ? 0 : place == LinePlace::Middle ? int(line.size() / 2) : int(line.size());
  if (key != LongLineKey::Backspace && key != LongLineKey::Delete) return column;
  const int takenOffset = key == LongLineKey::Backspace ? -1 : 0;
  const auto plain = [&](int at) {
    return at >= 0 && at < int(line.size()) && line[size_t(at)] >= u'a' && line[size_t(at)] <= u'z';
  };
  while (!plain(column + takenOffset)) column += place == LinePlace::End ? -1 : 1;
  return column;
}

void TimedKey(benchmark::State& state, MemoWindow& window, LongLineKey key, std::u16string_view taken) {
  const double began = bench_ratios::ThreadSeconds();
  switch (key) {
    case LongLineKey::Letter: window.Key(0, u"x"); break;
    case LongLineKey::Backspace: window.Key(platform::vk::Back); break;
    case LongLineKey::Delete: window.Key(platform::vk::Delete); break;
    case LongLineKey::Enter: window.Key(platform::vk::Return, u"\r"); break;
  }
  state.SetIterationTime(bench_ratios::ThreadSeconds() - began);
  switch (key) {
    case LongLineKey::Letter:
    case LongLineKey::Enter: window.Key(platform::vk::Back); break;
    case LongLineKey::Backspace: window.Key(0, taken); break;
    case LongLineKey::Delete:
      window.Key(0, taken);
      window.Key(platform::vk::Left);
      break;
  }
}

// A key in one line of state.range(0) units between lines of ordinary
// text: the key of state.range(2) at the place of state.range(3), in a line
// of ordinary text or, with state.range(1), of mixed scripts. Each iteration's time is the key's, in
// processor seconds of this thread up to its repaint; the key that takes it
// back is not timed.
void BM_KeyInALongLine(benchmark::State& state) {
  const bool mixed = state.range(1) != 0;
  const auto key = LongLineKey(state.range(2));
  const auto place = LinePlace(state.range(3));
  MemoWindow window(0);
  const UnicodeString line = LongLine(size_t(state.range(0)), mixed);
  window.Memo->SetText(MemoText(20) + line + u"\r\n" + MemoText(20));
  const int column = KeyColumn(line, key, place);
  window.Memo->SetCaretPosition({ 20, column });
  window.System.ProcessMessages();
  const UnicodeString before = window.Memo->GetText();
  const UnicodeString taken = key == LongLineKey::Backspace ? line.substr(size_t(column) - 1, 1)
                              : key == LongLineKey::Delete  ? line.substr(size_t(column), 1)
                                                            : UnicodeString();
  for (auto _ : state) TimedKey(state, window, key, taken);
  if (window.Memo->GetText() != before || window.Memo->GetCaretPosition().Line != 20 ||
      window.Memo->GetCaretPosition().Pos != column)
    state.SkipWithError("the keys did not edit the memo and take it back");
}

void LongLineKeys(benchmark::internal::Benchmark* b) {
  for (const int mixed : { 0, 1 })
    for (const LongLineKey key : kLongLineKeys)
      for (const LinePlace place : kLinePlaces)
        for (const int units : { 100000, 1000000 }) b->Args({ units, mixed, int(key), int(place) });
  b->UseManualTime()->Unit(benchmark::kMillisecond);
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

// ---- bulk changes ----

// A memo of many lines whose text is also in a file. Each step is timed in
// processor seconds of this thread up to the frame that shows its result.
struct BulkMemo {
  testing_support::TempFolder Folder;
  std::filesystem::path File;
  MemoWindow Window { 0 };
  int Units { 0 };

  BulkMemo(int lines, Script script) {
    const UnicodeString text = MemoText(lines, -1, script);
    Units = int(text.size());
    File = Folder.WriteFile("memo.txt", platform::Utf16ToUtf8(text));
  }

  template <class Work>
  double Seconds(Work work) {
    const double began = bench_ratios::ThreadSeconds();
    work();
    Window.System.ProcessMessages();
    return bench_ratios::ThreadSeconds() - began;
  }
  UnicodeString Read() const {
    std::ifstream in(File, std::ios::binary);
    return platform::Utf8ToUtf16(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  void Empty() {
    Window.Memo->SetText({});
    Window.System.ProcessMessages();
  }
  double Load() {
    return Seconds([&] { Window.Memo->SetText(Read()); });
  }
  double SelectAllAndDelete() {
    return Seconds([&] {
      Window.Key(platform::vk::LetterA, u"\x01", { platform::ssCtrl });
      Window.Key(platform::vk::Delete);
    });
  }
  double Undo() {
    return Seconds([&] { Window.Memo->UnDo(); });
  }
  // From the style's font size to another and back, in turn.
  double FontChange() {
    TvgFont& font = *Window.Memo->GetFont();
    return Seconds([&] { font.SetSize(font.GetSize() == kOtherFontSize ? kFontSize : kOtherFontSize); });
  }
  static constexpr float kFontSize = 11, kOtherFontSize = 13;
  // The yardstick: the file read and split into lines, and the memo's first
  // frame given only the lines that frame shows.
  double ReadSplitAndFirstFrame() {
    return Seconds([&] {
      const UnicodeString text = Read();
      std::vector<std::u16string_view> lines;
      for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find(u"\r\n", from), text.size());
        lines.emplace_back(text.data() + from, end - from);
        from = end + 2;
      }
      const int shown = int(Window.Memo->GetPageSize()) + 1;
      UnicodeString page;
      for (int line = 0; line < shown && line < int(lines.size()); ++line)
        page += UnicodeString(lines[size_t(line)]) + u"\r\n";
      Window.Memo->SetText(page);
    });
  }
};

struct BulkTimes {
  std::vector<double> Deletes, Loads, Undos, FontChanges;
  bench_ratios::RatiosInTurn UndoToLoad, LoadToYardstick;
};
// By lines and script.
std::map<std::pair<int, Script>, BulkTimes> bulkTimes;

// The five in turn in each iteration (bench/BenchRatios.h): load, select all
// and delete, undo, a font change, the yardstick. The iteration's time is the
// load's.
void BM_BulkChangesInTurn(benchmark::State& state) {
  const auto script = Script(state.range(1));
  BulkMemo memo(int(state.range(0)), script);
  BulkTimes& times = bulkTimes[{ int(state.range(0)), script }];
  memo.Window.Memo->GetFont()->SetSize(BulkMemo::kFontSize);
  for (auto _ : state) {
    memo.Empty();
    const int measuredBefore = memo.Window.Memo->GetLineMap().Measurements();
    const double load = memo.Load();
    state.counters["lines_measured"] = memo.Window.Memo->GetLineMap().Measurements() - measuredBefore;
    const bool loaded = memo.Window.Memo->GetText().size() == size_t(memo.Units);
    const double deleteAll = memo.SelectAllAndDelete();
    const bool deleted = memo.Window.Memo->GetText().empty();
    const double undo = memo.Undo();
    const bool undone = memo.Window.Memo->GetText().size() == size_t(memo.Units);
    const double fontChange = memo.FontChange();
    memo.Empty();
    const double yardstick = memo.ReadSplitAndFirstFrame();
    if (!loaded || !deleted || !undone || memo.Window.Memo->GetLineCount() == 0) {
      state.SkipWithError("the memo did not load, delete or undo the text");
      break;
    }
    times.Deletes.push_back(deleteAll);
    times.Loads.push_back(load);
    times.Undos.push_back(undo);
    times.FontChanges.push_back(fontChange);
    times.UndoToLoad.Keep(undo, load);
    times.LoadToYardstick.Keep(load, yardstick);
    state.SetIterationTime(load);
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
BENCHMARK(BM_KeyInALongLine)->Apply(LongLineKeys);
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(40000)->Unit(benchmark::kMicrosecond);
void BulkSizes(benchmark::internal::Benchmark* b) {
  for (const int lines : { 1000, 200000 })
    for (const Script script : memo_bench_text::kScripts) b->Args({ lines, int(script) });
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BulkChangesInTurn)->Apply(BulkSizes);

constexpr int kHeapBlockBytes = 32 << 20;
constexpr int kHeapKeptBytes = 512 << 20;

constexpr const char* kKeyCases[] = { "BM_KeystrokeAtTheEnd", "BM_KeystrokeInTheMiddle", "BM_LineBreakInTheMiddle",
                                      "BM_ScrollByAPage" };

// Medians: the cases ran one after the other, not in turn.
void PrintAgainstOrdinary(const char* what, const std::vector<double>& times, const std::vector<double>& ordinary) {
  const double ratio = bench_ratios::Median(times) / bench_ratios::Median(ordinary);
  std::printf("%-44s %7.2f  (goal <= 2.00)%s\n", (std::string(what) + " against ordinary text").c_str(), ratio,
              ratio <= 2 ? "" : "  MISSED");
}

// Each key at 1,000,000 units against 16 ms and against the same key at 100,000.
void PrintLongLineKeys(const bench_ratios::RatioReporter& report) {
  std::printf("\nA key in one long line: 100,000 and 1,000,000 units (goal <= 16 ms, <= 2x):\n");
  for (const int mixed : { 0, 1 })
    for (const LongLineKey key : kLongLineKeys)
      for (const LinePlace place : kLinePlaces) {
        const auto name = [&](int units) {
          return "BM_KeyInALongLine/" + std::to_string(units) + "/" + std::to_string(mixed) + "/" +
                 std::to_string(int(key)) + "/" + std::to_string(int(place)) + "/manual_time";
        };
        const double small = report.ManualSeconds(name(100000)), big = report.ManualSeconds(name(1000000));
        if (small <= 0 || big < 0) continue;
        const std::string what =
            std::string(mixed ? "mixed scripts, " : "ordinary, ") + KeyName(key) + " at the " + PlaceName(place);
        const bool missed = big > 0.016 || big / small > 2;
        std::printf("%-40s %7.2f ms %7.2f ms %6.2fx%s\n", what.c_str(), small * 1e3, big * 1e3, big / small,
                    missed ? "  MISSED" : "");
      }
}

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
  PrintLongLineKeys(report);
  for (const auto& [key, times] : bulkTimes) {
    std::printf("\nBulk changes at %d lines of %s text, in turn:\n", key.first,
                memo_bench_text::ScriptName(key.second));
    bench_ratios::PrintMedianMilliseconds("select all + delete", times.Deletes, 50);
    times.UndoToLoad.Print("its undo against the load", 2);
    times.LoadToYardstick.Print("load against read, split, first frame", 2);
    const auto ordinary = bulkTimes.find({ key.first, Script::Ordinary });
    if (key.second == Script::Ordinary || ordinary == bulkTimes.end()) continue;
    PrintAgainstOrdinary("load", times.Loads, ordinary->second.Loads);
    PrintAgainstOrdinary("undo", times.Undos, ordinary->second.Undos);
    PrintAgainstOrdinary("font change", times.FontChanges, ordinary->second.FontChanges);
  }
}

}  // namespace

// The bulk changes copy texts of some 20 MB. Mapped afresh for each copy,
// as the heap does with blocks that big by default, they would take a page
// fault every 4 KB, which on a virtual machine costs more than the copy and
// varies with the machine's load; from the heap, the second iteration on
// reuses pages and the times are those of the work.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes);
  return bench_ratios::RunAndPrintRatios(argc, argv, PrintRatios);
}
