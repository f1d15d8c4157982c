// Popup menus of 100, 2,000 and 100,000 entries opened in a headless window
// of 1024 x 768, in the program's own style, filled as application menus
// are: captions of mixed length and script (English, Polish, Russian,
// Chinese, Arabic), shortcuts on half of them, a separator after every
// ninth entry and a submenu on every eighth one.
//
// Each action a user takes on the menu (the first opening of a menu just
// filled, a later opening, the letter of the entry 90 % down, Escape, a
// wheel notch, Down, a click that chooses an entry) is timed in turn with
// the same action on a menu of 100 entries; the ratio, the median times and
// the median page faults at 100, 2,000 and 100,000 entries are printed at
// the end. Filling a menu is timed per entry against 1,000 entries,
// and the memory a filled and opened menu takes is printed per item (goal: at most 600 B), the items of its submenus
// counted too. The smoke run takes the cases of 2,000 entries.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/StyledWindow.h"
#include "platform/window/InputTypes.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MENU_BENCH_ASAN 1
#endif
#endif
#ifdef MENU_BENCH_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

using namespace scene;
namespace vk = platform::vk;

constexpr int kLarge = 100000, kSmoke = 2000, kSmall = 100, kBuildBase = 1000;

// Bytes the heap holds now.
size_t HeapInUse() {
#ifdef MENU_BENCH_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  // The blocks the allocator maps on their own too: a large array lands there or in the heap.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// No caption but the one 90 % down is chosen by the letter Z.
UnicodeString Caption(int entry, int entries) {
  if (entry == entries * 9 / 10) return u"&Zoom to the selection";
  static const char16_t* const kWords[] = {
    u"Open",
    u"Save &as",
    u"Print preview of the whole page",
    u"Properties",
    u"Ustawienia wydruku",
    u"Łącza",
    u"Настройки",
    u"Открыть последний файл",
    u"文件",
    u"打开最近使用的文件",
    u"فتح الملف",
    u"Café crème",
    u"Export the selection to a new drawing",
    u"Undo",
  };
  return UnicodeString(kWords[entry % std::size(kWords)]) + u" " + platform::FromAscii(std::to_string(entry).c_str());
}

void FillMenu(TvgPopupMenu& menu, int entries) {
  for (int i = 0; i < entries; ++i) {
    if (i % 10 == 9 && i != entries * 9 / 10) {
      menu.AddSeparator();
      continue;
    }
    const UnicodeString shortCut =
        i % 2 ? UnicodeString() : u"Ctrl+Shift+F" + platform::FromAscii(std::to_string(i % 12 + 1).c_str());
    TvgMenuItem* item = menu.Add(Caption(i, entries), {}, shortCut);
    if (i % 8 == 7)
      for (int sub = 0; sub < 4; ++sub) item->Add(u"Option " + platform::FromAscii(std::to_string(sub).c_str()));
  }
}

struct MenuWindow : bench::StyledWindow {
  TvgButton* Target { nullptr };
  std::unique_ptr<TvgPopupMenu> Menu;
  int Entries;

  explicit MenuWindow(int entries) : Entries(entries) {
    Target = new TvgButton(nullptr);
    Target->SetBounds(20, 20, 80, 22);
    Scene->AddObject(Target);
    System.ProcessMessages();
  }
  ~MenuWindow() {
    Menu.reset();
    System.ProcessMessages();
  }

  void Build() {
    Menu.reset();
    System.ProcessMessages();
    Fill();
  }
  void Fill() {
    Menu = std::make_unique<TvgPopupMenu>(nullptr);
    FillMenu(*Menu, Entries);
    Menu->SetPopupComponent(Target);
  }
  void Open() {
    Menu->Popup(50, 30);
    System.ProcessMessages();
  }
  void OpenIfClosed() {
    if (!Menu->IsOpen()) Open();
  }
  void Close() {
    Menu->CloseMenu();
    System.ProcessMessages();
  }
  void Press(uint16_t key) {
    System.PressKey(key);
    System.ReleaseKey(key, {});
    System.ProcessMessages();
  }
  // The middle of the third row shown.
  platform::IntPoint OverRows() const { return { 100, 30 + 2 + 22 * 2 + 11 }; }
};

// One action: what comes before it (untimed) and the action.
struct MenuCase {
  const char* Name;
  std::function<void(MenuWindow&)> Before;
  std::function<void(MenuWindow&)> Act;
};
const MenuCase kCases[] = {
  { "first opening", [](MenuWindow& w) { w.Build(); }, [](MenuWindow& w) { w.Open(); } },
  { "later opening",
    [](MenuWindow& w) {
      if (!w.Menu) w.Fill();
      if (w.Menu->IsOpen()) w.Close();
      w.Open();
      w.Close();
    },
    [](MenuWindow& w) { w.Open(); } },
  { "letter of the entry 90 % down",
    [](MenuWindow& w) {
      if (!w.Menu) w.Fill();
      w.OpenIfClosed();
    },
    [](MenuWindow& w) { w.Press(uint16_t(vk::LetterA + ('Z' - 'A'))); } },
  { "Escape",
    [](MenuWindow& w) {
      if (!w.Menu) w.Fill();
      w.OpenIfClosed();
    },
    [](MenuWindow& w) { w.Press(vk::Escape); } },
  { "wheel notch down and up",
    [](MenuWindow& w) {
      if (!w.Menu) w.Fill();
      w.OpenIfClosed();
    },
    [](MenuWindow& w) {
      w.System.TurnWheel(-120, w.OverRows());
      w.System.TurnWheel(120, w.OverRows());
      w.System.ProcessMessages();
    } },
  { "Down",
    [](MenuWindow& w) {
      if (!w.Menu) w.Fill();
      w.OpenIfClosed();
    },
    [](MenuWindow& w) { w.Press(vk::Down); } },
  { "click choosing an entry",
    [](MenuWindow& w) {
      if (!w.Menu) w.Fill();
      w.OpenIfClosed();
    },
    [](MenuWindow& w) {
      w.System.PressMouse(platform::mbLeft, w.OverRows());
      w.System.ReleaseMouse(platform::mbLeft, w.OverRows());
      w.System.ProcessMessages();
    } },
};

struct CaseTimes {
  bench_ratios::RatiosInTurn Ratios;
  std::vector<double> LargeSeconds;
  // Pages touched fresh: where a case meets memory the system must map
  // anew (a new window's buffers), these cost more than the instructions.
  std::vector<double> LargeFaults;
};
CaseTimes times[std::size(kCases)];
// The same at 2,000 entries, and the times of the menu of 100 beside them.
CaseTimes smokeTimes[std::size(kCases)];
std::vector<double> smallSeconds[std::size(kCases)];
std::vector<double> smallFaults[std::size(kCases)];

// The action on range(1) entries and on 100, timed in turn.
void BM_MenuInTurn(benchmark::State& state) {
  const MenuCase& c = kCases[state.range(0)];
  MenuWindow large(int(state.range(1)));
  MenuWindow small(kSmall);
  CaseTimes& kept = state.range(1) == kLarge ? times[state.range(0)] : smokeTimes[state.range(0)];
  for (auto _ : state) {
    c.Before(large);
    c.Before(small);
    const long faultsBefore = bench_ratios::ThreadPageFaults();
    const double began = bench_ratios::ThreadSeconds();
    c.Act(large);
    const double between = bench_ratios::ThreadSeconds();
    const long faultsBetween = bench_ratios::ThreadPageFaults();
    c.Act(small);
    const double ended = bench_ratios::ThreadSeconds();
    kept.Ratios.Keep(between - began, ended - between);
    kept.LargeSeconds.push_back(between - began);
    kept.LargeFaults.push_back(double(faultsBetween - faultsBefore));
    smallSeconds[state.range(0)].push_back(ended - between);
    smallFaults[state.range(0)].push_back(double(bench_ratios::ThreadPageFaults() - faultsBetween));
  }
  state.SetLabel(c.Name);
}

BENCHMARK(BM_MenuInTurn)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, int(std::size(kCases)) - 1, 1), { kSmoke, kLarge } })
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// One action, out of line so that valgrind can count its instructions alone.
[[gnu::noinline]] void MenuActAlone(const MenuCase& c, MenuWindow& w) { c.Act(w); }

// An opening (first, later) on range(1) entries alone, with no menu beside
// it: for a count of instructions that the machine's load does not change,
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MenuActAlone*' \
//     menu_bench --benchmark_filter='BM_MenuAlone/1/100000/'
// (the count over its 3 iterations).
void BM_MenuAlone(benchmark::State& state) {
  const MenuCase& c = kCases[state.range(0)];
  MenuWindow window(int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    c.Before(window);
    state.ResumeTiming();
    MenuActAlone(c, window);
  }
  state.SetLabel(c.Name);
}

BENCHMARK(BM_MenuAlone)
    ->ArgsProduct({ { 0, 1 }, { kSmall, kSmoke, kLarge } })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Filling a menu of range(0) entries; the cost per entry against 1,000.
void BM_FillMenu(benchmark::State& state) {
  MenuWindow window(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    window.Menu.reset();
    state.ResumeTiming();
    window.Fill();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FillMenu)->Arg(kBuildBase)->Arg(kSmoke)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);

// The items of a menu, those of its submenus too.
int ItemCount(const TvgMenuItem& item) {
  int count = item.GetCount();
  for (int i = 0; i < item.GetCount(); ++i) count += ItemCount(*item.GetItem(i));
  return count;
}

// The heap a filled and opened menu takes, per item (submenus' items too).
double OpenMenuBytesPerItem(int entries) {
  MenuWindow window(entries);
  const size_t before = HeapInUse();
  window.Fill();
  window.Open();
  const size_t after = HeapInUse();
  const int items = ItemCount(*window.Menu->GetItems());
  return after > before ? double(after - before) / items : 0;
}

void BM_OpenMenuMemory(benchmark::State& state) {
  double bytes = 0;
  for (auto _ : state) bytes = OpenMenuBytesPerItem(int(state.range(0)));
  state.counters["B/item"] = bytes;
}

BENCHMARK(BM_OpenMenuMemory)->Arg(kSmoke)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

// The median page faults of a case's runs at 100, 2,000 and 100,000 entries, on one line.
void PrintMedianFaults(const char* name, const std::vector<double>& small, const std::vector<double>& smoke,
                       const std::vector<double>& large) {
  const auto median = [](const std::vector<double>& faults) {
    return faults.empty() ? std::string("-") : std::to_string(long(bench_ratios::Median(faults)));
  };
  std::printf("  %s, pages touched fresh at 100 / 2,000 / 100,000: %s / %s / %s\n", name, median(small).c_str(),
              median(smoke).c_str(), median(large).c_str());
}

void PrintRatios(const bench_ratios::RatioReporter& report) {
  std::printf("\nAt 100,000 entries against 100, each in turn:\n");
  for (size_t i = 0; i < std::size(kCases); ++i) {
    times[i].Ratios.Print(kCases[i].Name, 2);
    bench_ratios::PrintMedianMilliseconds(std::string("  ") + kCases[i].Name + " at 100", smallSeconds[i], 16);
    bench_ratios::PrintMedianMilliseconds(std::string("  ") + kCases[i].Name + " at 2,000", smokeTimes[i].LargeSeconds,
                                          16);
    bench_ratios::PrintMedianMilliseconds(std::string("  ") + kCases[i].Name + " at 100,000", times[i].LargeSeconds,
                                          16);
    PrintMedianFaults(kCases[i].Name, smallFaults[i], smokeTimes[i].LargeFaults, times[i].LargeFaults);
  }
  std::printf("\n");
  report.PrintRatio("filling, per entry, 100,000 against 1,000", "BM_FillMenu/100000/iterations:3", kLarge,
                    "BM_FillMenu/1000/iterations:3", kBuildBase, 2);
}

}  // namespace

int main(int argc, char** argv) { return bench_ratios::RunAndPrintRatios(argc, argv, PrintRatios); }
