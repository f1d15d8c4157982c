// The installer's folder chooser opened on a folder that holds 20,000
// subfolders (a Wine prefix's windows folder holds thousands), from the call
// to its first frame, against what it cannot do without: listing that folder
// with std::filesystem, plus the chooser's first frame on a folder with
// nothing below. The ratio is printed at the end twice: from the cases as
// each ran, and from the three taken in turn within each iteration.
//
// The first open in a process also pays for what later ones find ready (the
// fonts, the default style sheet, the first touch of the memory its rows take;
// the wizard has the first two before it opens the chooser). Timed with the
// others it made one iteration of several hundred milliseconds on a busy
// machine, after which Google Benchmark stopped and printed a ratio of 20 to 40.
// It is made untimed before the runs and printed on a line of its own.
//
// Users' folders are not all ASCII names that begin alike: the same is
// measured on a folder of 20,000 subfolders named as users name them, in
// Polish, German, Cyrillic, Greek, Georgian and Japanese, of short and long
// names, with sets of names alike but for case, against its own listing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/ShellOps.h"
#include "installer/wizard/ToolkitFolderChooser.h"
#include "installer/wizard/WizardClasses.h"
#include "platform/base/Collation.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/forms/TApplication.h"
#include "scene/visual/TvgScene.h"
#include "tests/installer/support/TestFileOpHost.h"

namespace {

namespace fs = std::filesystem;
using platform::UnicodeString;

constexpr int kSubfolders = 20000;
constexpr int kRepetitions = 3;
const UnicodeString kBigStart = u"C:\\Big\\Folder 10000\\";
const UnicodeString kMixedStart = u"C:\\Mixed\\łazienka 1000\\";

// Beginnings of folder names in the scripts users write them in.
constexpr const char16_t* kStems[] = {
  u"Projekt",        u"łazienka", u"Płytki ścienne i podłogowe",
  u"Küche",          u"Bücher",   u"Кухня",
  u"Ванная комната", u"Σχέδια",   u"ლექსი",
  u"図面",           u"Été",      u"a",
  u"Materiały 2015", u"ŻÓŁW",
};
constexpr size_t kStemCount = sizeof kStems / sizeof kStems[0];

// The mixed folder's names: a stem and a number, every 64th followed by its
// twins in upper and in lower case, kSubfolders names in all.
std::vector<std::string> MixedNames() {
  std::vector<std::string> names;
  std::set<std::string> taken;
  const auto add = [&](const UnicodeString& name) {
    if (names.size() < size_t(kSubfolders) && taken.insert(platform::Utf16ToUtf8(name)).second)
      names.push_back(platform::Utf16ToUtf8(name));
  };
  for (int i = 0; names.size() < size_t(kSubfolders); ++i) {
    const UnicodeString name =
        UnicodeString(kStems[size_t(i) % kStemCount]) + u" " + platform::FromAscii(std::to_string(i / 7));
    add(name);
    if (i % 64 == 0) {
      add(platform::UnicodeUpperCase(name));
      add(platform::FoldCase(name));
    }
  }
  return names;
}

using bench_ratios::ThreadSeconds;

// A prefix whose C: holds "Big" and "Mixed", with the subfolders, and "Empty".
struct Machine {
  installer::testing::TestFileOpHost Host { testing_support::MakePrefix().WithDrive('C') };
  installer::MyFileOp FileOp { true, Host, nullptr, std::make_unique<installer::ShellOps>(Host) };
  platform::HeadlessWindowSystem System;
  scene::TApplication Application { System };
  installer::ToolkitFolderChooser Chooser { FileOp };

  Machine() {
    installer::RegisterInstallerForms();
    fs::create_directories(Big());
    fs::create_directories(Mixed());
    fs::create_directories(Host.Prefix().DriveFolder('C') / "Empty");
    char name[32];
    for (int i = 0; i < kSubfolders; ++i) {
      std::snprintf(name, sizeof name, "Folder %05d", i);
      fs::create_directory(Big() / name);
    }
    for (const std::string& mixed : MixedNames()) fs::create_directory(Mixed() / mixed);
    const long faults = bench_ratios::ThreadPageFaults();
    if (Open(kBigStart, FirstOpenSeconds)) FirstOpenFaults = bench_ratios::ThreadPageFaults() - faults;
  }
  fs::path Big() { return Host.Prefix().DriveFolder('C') / "Big"; }
  fs::path Mixed() { return Host.Prefix().DriveFolder('C') / "Mixed"; }

  // CPU seconds from the call to the chooser's first rest, when its first
  // frame is on the window; false when it showed nothing.
  bool Open(const UnicodeString& start, double& seconds) {
    const double began = ThreadSeconds();
    bool painted = false;
    System.SetOnIdle([&] {
      installer::ToolkitFolderChooser* open = installer::ToolkitFolderChooser::Open();
      if (!open) return;
      seconds = ThreadSeconds() - began;
      painted = open->Window()->GetScene()->GetDrawCount() > 0;
      open->Answer({});
    });
    Chooser.Choose(u"Pick a folder", start);
    System.SetOnIdle({});
    return painted;
  }

  double FirstOpenSeconds = 0;
  long FirstOpenFaults = -1;  // -1: the first open showed nothing
  bench_ratios::RatiosInTurn InTurn;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

void Open(benchmark::State& state, const UnicodeString& start) {
  Machine& machine = TheMachine();
  for (auto _ : state) {
    double seconds = 0;
    if (!machine.Open(start, seconds)) state.SkipWithError("the chooser showed no frame");
    state.SetIterationTime(seconds);
  }
}

// The start folder lies in the big one: that one is opened and listed.
void BM_ChooserOnTheBigFolder(benchmark::State& state) { Open(state, kBigStart); }
void BM_ChooserOnAnEmptyFolder(benchmark::State& state) { Open(state, u"C:\\Empty\\"); }
void BM_ChooserOnTheMixedFolder(benchmark::State& state) { Open(state, kMixedStart); }

// The yardstick's listing: false when the folder was not listed whole.
bool ListTheFolder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  benchmark::DoNotOptimize(names.data());
  return names.size() == kSubfolders;
}
bool ListTheBigFolder() { return ListTheFolder(TheMachine().Big()); }

void BM_ListTheBigFolder(benchmark::State& state) {
  for (auto _ : state)
    if (!ListTheBigFolder()) state.SkipWithError("the folder was not listed");
}
void BM_ListTheMixedFolder(benchmark::State& state) {
  for (auto _ : state)
    if (!ListTheFolder(TheMachine().Mixed())) state.SkipWithError("the folder was not listed");
}

// The three measures above taken in turn within each iteration, so that the
// machine's speed, which drifts over the seconds between the cases, is the
// same for each ratio. The iteration's time is the big open's.
void BM_ChooserInTurnWithItsYardstick(benchmark::State& state) {
  Machine& machine = TheMachine();
  for (auto _ : state) {
    double big = 0, empty = 0;
    const bool opened = machine.Open(kBigStart, big);
    const double listingBegan = ThreadSeconds();
    const bool listed = ListTheBigFolder();
    const double listing = ThreadSeconds() - listingBegan;
    if (!opened || !listed || !machine.Open(u"C:\\Empty\\", empty)) {
      state.SkipWithError("the chooser showed no frame or the folder was not listed");
      break;
    }
    machine.InTurn.Keep(big, listing + empty);
    state.SetIterationTime(big);
  }
}

// The least of each case's repetitions counts (bench/BenchRatios.h).
BENCHMARK(BM_ChooserOnTheBigFolder)->UseManualTime()->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserOnAnEmptyFolder)->UseManualTime()->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTheBigFolder)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserOnTheMixedFolder)->UseManualTime()->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTheMixedFolder)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserInTurnWithItsYardstick)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_ratios::RunAndPrintRatios(argc, argv, [](const bench_ratios::RatioReporter& report) {
    const std::string repeats = bench_ratios::RepeatsSuffix(kRepetitions);
    const double big = report.ManualSeconds("BM_ChooserOnTheBigFolder" + repeats + "/manual_time");
    const double empty = report.ManualSeconds("BM_ChooserOnAnEmptyFolder" + repeats + "/manual_time");
    const double listing = report.Seconds("BM_ListTheBigFolder" + repeats);
    if (big > 0 && TheMachine().FirstOpenFaults >= 0)
      std::printf("\nFirst open in a fresh process, untimed above: %.1f ms, %ld page faults\n",
                  TheMachine().FirstOpenSeconds * 1e3, TheMachine().FirstOpenFaults);
    if (big > 0 && empty > 0 && listing > 0) {
      const double ratio = big / (listing + empty);
      std::printf("\nChooser on 20,000 subfolders / (listing them + a first frame): %.2f  (goal <= 2.00)%s\n", ratio,
                  ratio <= 2 ? "" : "  MISSED");
    }
    TheMachine().InTurn.Print("The same, the three taken in turn:", 2);
    const double mixed = report.ManualSeconds("BM_ChooserOnTheMixedFolder" + repeats + "/manual_time");
    const double mixedListing = report.Seconds("BM_ListTheMixedFolder" + repeats);
    if (mixed > 0 && empty > 0 && mixedListing > 0) {
      const double ratio = mixed / (mixedListing + empty);
      std::printf(
          "\nChooser on 20,000 subfolders of users' names / (listing them + a first frame): %.2f  (goal <= "
          "2.00)%s\n",
          ratio, ratio <= 2 ? "" : "  MISSED");
    }
  });
}
