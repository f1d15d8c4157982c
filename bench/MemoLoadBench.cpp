// Loading a memo of 25,000 to 200,000 lines: vgstream's check of its text
// form (the text read to the binary form, then the memo made from it), which
// should grow with the lines and no faster. The memo's text comes as its Text,
// as the toolkit writes it, or as the string list of its Lines, each line
// added in turn.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchRatios.h"
#include "bench/MemoBenchText.h"
#include "platform/base/Streams.h"
#include "scene/controls/TvgMemo.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TWriter.h"
#include "scene/toolkit/Toolkit.h"
#include "tools/vgstream/VgStreamCommand.h"

namespace {

using namespace scene;
namespace fs = std::filesystem;

// A folder of the benchmark's own, removed when it ends.
struct TempFolder {
  fs::path Path { fs::temp_directory_path() / ("memo_load_bench." + std::to_string(::getpid())) };
  TempFolder() { fs::create_directories(Path); }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

std::u16string LineText(int i) { return memo_bench_text::OrdinaryLine(i); }

// The memo's text form as the toolkit writes it.
void WriteMemoText(const fs::path& file, int lines) {
  TvgMemo memo(nullptr);
  memo.SetName(u"Memo");
  memo.SetBounds(0, 0, 480, 460);
  UnicodeString text;
  for (int i = 0; i < lines; ++i) text += LineText(i) + u"\r\n";
  memo.SetText(text);
  platform::TMemoryStream binary, textForm;
  {
    TWriter writer(binary);
    writer.WriteRootComponent(&memo);
  }
  binary.SetPosition(0);
  ObjectBinaryToText(binary, textForm);
  textForm.SaveToFile(file);
}

// A line as a string of the text form: printable ASCII quoted, any other
// character by its code.
std::string QuotedLine(std::u16string_view line) {
  std::string quoted;
  bool inQuotes = false;
  for (const char16_t c : line) {
    const bool plain = c >= 0x20 && c < 0x7F;
    if (plain != inQuotes) quoted += '\'';
    inQuotes = plain;
    if (plain) quoted += c == u'\'' ? "''" : std::string(1, char(c));
    else quoted += "#" + std::to_string(int(c));
  }
  return inQuotes ? quoted + "'" : quoted;
}

// The same lines as the string list of the memo's Lines.
void WriteMemoLines(const fs::path& file, int lines) {
  std::string text = "object Memo: TvgMemo\n  Width = 480\n  Height = 460\n  Lines.strings = (";
  for (int i = 0; i < lines; ++i) text += "\n    " + QuotedLine(LineText(i));
  text += ")\nend\n";
  platform::TMemoryStream textForm(text.data(), text.size());
  textForm.SaveToFile(file);
}

// The first pass over fresh pages costs several warm passes here, and the
// smaller sizes, run many more times, would hide theirs; the machine is
// shared besides. So each size is timed five times over and the least
// counts (see BenchRatios.h): the first time warms the memory the size needs,
// and a later time now and then meets fresh pages again. "faults" counts the
// page faults of a check; "bytes" is the size of the text checked, which
// grows a little faster than the lines as their numbers get longer.
void Check(benchmark::State& state, void (*write)(const fs::path&, int)) {
  const TToolkitScope toolkit;
  const TempFolder folder;
  const fs::path file = folder.Path / "memo.txt";
  write(file, int(state.range(0)));
  const long faultsBefore = bench_ratios::ThreadPageFaults();
  for (auto _ : state) {
    std::string out, err;
    if (vgstream::Run({ "check", file.string() }, out, err) != 0) state.SkipWithError(err.c_str());
  }
  const double faults = double(bench_ratios::ThreadPageFaults() - faultsBefore);
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = double(fs::file_size(file));
}

void BM_CheckMemoText(benchmark::State& state) { Check(state, WriteMemoText); }
void BM_CheckMemoLines(benchmark::State& state) { Check(state, WriteMemoLines); }

bench_ratios::RatiosInTurn textInTurn, linesInTurn;

// Seconds of this thread to check file; negative when the check failed.
double TimedCheck(const fs::path& file) {
  const double began = bench_ratios::ThreadSeconds();
  std::string out, err;
  if (vgstream::Run({ "check", file.string() }, out, err) != 0) return -1;
  return bench_ratios::ThreadSeconds() - began;
}

// 200,000 lines against 25,000 checked in turn in each iteration
// (bench/BenchRatios.h), after a check of each that warms their memory.
void CheckInTurn(benchmark::State& state, void (*write)(const fs::path&, int), bench_ratios::RatiosInTurn& ratios) {
  const TToolkitScope toolkit;
  const TempFolder folder;
  const fs::path small = folder.Path / "small.txt", large = folder.Path / "large.txt";
  write(small, 25000);
  write(large, 200000);
  if (TimedCheck(small) < 0 || TimedCheck(large) < 0) state.SkipWithError("a memo did not load");
  for (auto _ : state) {
    const double smallSeconds = TimedCheck(small), largeSeconds = TimedCheck(large);
    if (smallSeconds < 0 || largeSeconds < 0) {
      state.SkipWithError("a memo did not load");
      break;
    }
    ratios.Keep(largeSeconds, smallSeconds);
  }
}

void BM_CheckMemoTextInTurn(benchmark::State& state) { CheckInTurn(state, WriteMemoText, textInTurn); }
void BM_CheckMemoLinesInTurn(benchmark::State& state) { CheckInTurn(state, WriteMemoLines, linesInTurn); }

constexpr int kRepetitions = 5;
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CheckMemoText)->Apply(Sizes);
BENCHMARK(BM_CheckMemoLines)->Apply(Sizes);
BENCHMARK(BM_CheckMemoTextInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckMemoLinesInTurn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_ratios::RunAndPrintRatios(argc, argv, [](const bench_ratios::RatioReporter& report) {
    std::printf("\nProcessor time of 200,000 lines against 25,000 (linear: 8):\n");
    const std::string repeats = bench_ratios::RepeatsSuffix(kRepetitions);
    for (const std::string name : { "BM_CheckMemoText", "BM_CheckMemoLines" })
      report.PrintRatio(name, name + "/200000" + repeats, 1, name + "/25000" + repeats, 1, 8);
    textInTurn.Print("BM_CheckMemoText", 8);
    linesInTurn.Print("BM_CheckMemoLines", 8);
  });
}
