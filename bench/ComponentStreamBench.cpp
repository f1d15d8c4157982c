// Writing and reading binary component streams of many objects with about six
// properties each; the counters give microseconds per object.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/base/Streams.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TReader.h"
#include "tests/scene/support/TestClasses.h"

namespace {

using namespace scene;
using namespace scene::testing;

std::unique_ptr<TTestForm> MakeForm(int64_t objects) {
  RegisterTestClasses();
  auto form = std::make_unique<TTestForm>(nullptr);
  // Built as a loader builds: owners tell nobody of insertions until Loaded.
  form->SetLoading(true);
  // Width cycles through 0..499 and Big equals the index, so the N shapes stream to nearly equal
  // sizes.
  for (int64_t i = 0; i < objects; ++i) {
    auto* shape = new TTestShape(form.get());
    shape->SetParent(form.get());
    shape->SetWidth(int32_t(i % 500));
    shape->SetBig(i);
    shape->SetAlign(TTestAlign::taTop);
    shape->SetOpacity(0.5f);
    shape->SetText(u"caption");
    shape->GetFill()->SetColor(u"#FF336699");
  }
  form->Loaded();
  return form;
}

void PerObject(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
  // A rate of objects per second, inverted to seconds per object: 10 iterations of 1,000 objects
  // in 0.05 s give 5 µs.
  state.counters["time_per_object"] =
      benchmark::Counter(double(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void WriteBinary(benchmark::State& state) {
  const auto form = MakeForm(state.range(0));
  for (auto _ : state) {
    platform::TMemoryStream binary;
    form->SaveToBinStream(binary);
    benchmark::DoNotOptimize(binary.Memory());
  }
  PerObject(state);
}

void ReadBinary(benchmark::State& state) {
  platform::TMemoryStream binary;
  MakeForm(state.range(0))->SaveToBinStream(binary);
  for (auto _ : state) {
    // Written once before the loop; rewinding makes each iteration read it from the start.
    binary.SetPosition(0);
    std::unique_ptr<TvgObject> read(CreateObjectFromBinStream(nullptr, binary));
    if (!read || read->GetChildrenCount() != state.range(0)) state.SkipWithError("read failed");
    // Freeing is kept out of the timing, so only reading counts.
    state.PauseTiming();
    read.reset();
    state.ResumeTiming();
  }
  PerObject(state);
}

}  // namespace

// Runs with 1,000, 10,000 and 100,000 objects; Complexity fits the times against the N that
// PerObject sets.
BENCHMARK(WriteBinary)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ReadBinary)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
