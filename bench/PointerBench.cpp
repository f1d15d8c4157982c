// The pointer over an open popup menu (of plain items, and of items with
// shortcuts, separators and submenus) and over a combo box's open drop-down
// list of 100,000 items, and over a memo of 100,000 lines, against the same
// over 100: moving from one row to the next, a wheel notch, a click and a
// drag. The menu and the list take the events in a popup window of their own
// on a headless screen of 1024 x 768, so a menu that long is cut to the
// screen and scrolls.
//
// Each case is timed in turn with the same work over 100 items; the ratio
// printed at the end should stay near 1. The smoke run takes the cases of
// 2,000 items.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BenchRatios.h"
#include "bench/PointerWork.h"
#include "bench/StyledWindow.h"
#include "platform/window/InputTypes.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"

namespace {

using namespace scene;
namespace vk = platform::vk;

UnicodeString Caption(int row) { return platform::FromAscii(("Item " + std::to_string(row)).c_str()); }

// The screen point at the middle of an object.
platform::IntPoint Centre(TvgVisualObject& object) {
  const TvgPoint p =
      object.GetScene()->LocalToScreen(object.LocalToAbsolute({ object.GetWidth() / 2, object.GetHeight() / 2 }));
  return { int(p.X), int(p.Y) };
}

using PointerWindow = bench::StyledWindow;

using bench::PointerWork;
enum class Place { Top, End };

// The work done again and again over two rows of what is shown.
struct PointerScene {
  PointerWindow Window;
  bench::PointerRound Round;

  void Do(PointerWork work) {
    Round.Do(Window.System, work);
    Window.System.ProcessMessages();
  }
  virtual ~PointerScene() = default;
  // Whatever the work closed comes back, untimed.
  virtual void Reopen() {}
};

enum class MenuShape { Plain, Mixed };

// Plain: captions only. Mixed, as application menus are: shortcuts, a
// separator after every ninth item and a submenu of five items on every
// fourth one, so that the pointer going from the third row shown to the
// fourth opens and closes a submenu.
void FillMenu(TvgPopupMenu& menu, int count, MenuShape shape) {
  for (int i = 0; i < count; ++i) {
    if (shape == MenuShape::Plain) {
      menu.Add(Caption(i));
      continue;
    }
    if (i % 10 == 9) {
      menu.AddSeparator();
      continue;
    }
    TvgMenuItem* item =
        menu.Add(Caption(i), {}, u"Ctrl+Shift+F" + platform::FromAscii(std::to_string(i % 12 + 1).c_str()));
    if (i % 4 == 3)
      for (int sub = 0; sub < 5; ++sub)
        item->Add(Caption(sub), {}, u"Alt+" + platform::FromAscii(std::to_string(sub).c_str()));
  }
}

// A popup menu of `count` items opened on a button, the pointer on its
// third row shown, at its top or scrolled to its last row.
struct MenuScene : PointerScene {
  TvgPopupMenu* Menu;

  MenuScene(int count, Place place, MenuShape shape) {
    auto* target = new TvgButton(nullptr);
    target->SetBounds(20, 20, 80, 22);
    Window.Scene->AddObject(target);
    Menu = new TvgPopupMenu(target);
    FillMenu(*Menu, count, shape);
    Menu->SetPopupComponent(target);
    Menu->Popup(50, 30);
    Window.System.ProcessMessages();
    if (place == Place::End) {
      Window.System.PressKey(vk::End);
      Window.System.ProcessMessages();
    }
    TvgMenuPopup* level = Menu->GetLevel(0);
    const int top = level->GetTopRow();
    Round.row = Centre(*level->GetView(top + 2));
    Round.otherRow = Centre(*level->GetView(top + 3));
    Window.System.MoveMouse(Round.row);
    Window.System.ProcessMessages();
  }
};

// A combo box of `count` items with its list dropped down, the pointer on
// the third row shown, at its top or scrolled to its last row.
struct ComboScene : PointerScene {
  TvgComboBox* Combo;

  ComboScene(int count, Place place) {
    Combo = new TvgComboBox(nullptr);
    Combo->SetBounds(20, 20, 200, 23);
    Window.Scene->AddObject(Combo);
    TvgComboListBox* list = Combo->GetListBox();
    list->BeginUpdate();
    for (int i = 0; i < count; ++i) {
      auto* item = new TvgListBoxItem(Combo);
      item->SetText(Caption(i));
      Combo->AddObject(item);
    }
    list->EndUpdate();
    Combo->SetDropDownCount(20);
    Combo->SetItemIndex(place == Place::End ? count - 1 : 0);
    Combo->SetFocus();
    Reopen();
    const int shown = place == Place::End ? count - 20 : 0;
    Round.row = Centre(*list->GetItem(shown + 2));
    Round.otherRow = Centre(*list->GetItem(shown + 3));
    Window.System.MoveMouse(Round.row);
    Window.System.ProcessMessages();
  }
  void Reopen() override {
    if (Combo->GetPopup()->GetIsOpen()) return;
    Combo->DropDown();
    Window.System.ProcessMessages();
  }
};

// A memo of `count` lines filling the window, its caret on the first or the
// last line; the pointer over the third and fourth line shown.
struct MemoScene : PointerScene {
  MemoScene(int count, Place place) {
    UnicodeString text;
    for (int i = 0; i < count; ++i) text += u"Line " + Caption(i) + u" of the text in a long memo\r\n";
    auto* memo = new TvgMemo(nullptr);
    memo->SetBounds(10, 10, 380, 280);
    memo->SetAutoSelect(false);
    memo->SetText(text);
    Window.Scene->AddObject(memo);
    Window.System.ProcessMessages();
    memo->SetFocus();
    memo->SetCaretPosition({ place == Place::End ? memo->GetLineCount() - 1 : 0, 0 });
    Window.System.ProcessMessages();
    Round.row = { 100, 60 };
    Round.otherRow = { 100, 80 };
    Window.System.MoveMouse(Round.row);
    Window.System.ProcessMessages();
  }
};

struct PointerCase {
  const char* Name;
  enum { Menu, MixedMenu, Combo, Memo } Control;
  PointerWork What;
  Place Where { Place::Top };
};
const PointerCase kCases[] = {
  { "menu: pointer move", PointerCase::Menu, PointerWork::Move },
  { "menu: pointer move at the end", PointerCase::Menu, PointerWork::Move, Place::End },
  { "menu: wheel notch", PointerCase::Menu, PointerWork::Wheel },
  { "mixed menu: pointer move", PointerCase::MixedMenu, PointerWork::Move },
  { "mixed menu: pointer move at the end", PointerCase::MixedMenu, PointerWork::Move, Place::End },
  { "mixed menu: wheel notch at the end", PointerCase::MixedMenu, PointerWork::Wheel, Place::End },
  { "combo list: pointer move", PointerCase::Combo, PointerWork::Move },
  { "combo list: pointer move at the end", PointerCase::Combo, PointerWork::Move, Place::End },
  { "combo list: wheel notch", PointerCase::Combo, PointerWork::Wheel },
  { "combo list: wheel notch at the end", PointerCase::Combo, PointerWork::Wheel, Place::End },
  { "combo list: click", PointerCase::Combo, PointerWork::Click },
  { "combo list: click at the end", PointerCase::Combo, PointerWork::Click, Place::End },
  { "memo: click", PointerCase::Memo, PointerWork::Click },
  { "memo: click at the end", PointerCase::Memo, PointerWork::Click, Place::End },
  { "memo: drag at the end", PointerCase::Memo, PointerWork::Drag, Place::End },
  { "memo: wheel notch at the end", PointerCase::Memo, PointerWork::Wheel, Place::End },
};
constexpr int kLarge = 100000, kSmoke = 2000, kSmall = 100;
bench_ratios::RatiosInTurn inTurn[std::size(kCases)];

std::unique_ptr<PointerScene> MakeScene(const PointerCase& c, int count) {
  switch (c.Control) {
    case PointerCase::Menu: return std::make_unique<MenuScene>(count, c.Where, MenuShape::Plain);
    case PointerCase::MixedMenu: return std::make_unique<MenuScene>(count, c.Where, MenuShape::Mixed);
    case PointerCase::Combo: return std::make_unique<ComboScene>(count, c.Where);
    case PointerCase::Memo: break;
  }
  return std::make_unique<MemoScene>(count, c.Where);
}

// The same work over range(1) items and over 100, timed in turn
// (bench/BenchRatios.h).
void BM_PointerInTurn(benchmark::State& state) {
  const PointerCase& c = kCases[state.range(0)];
  const std::unique_ptr<PointerScene> large = MakeScene(c, int(state.range(1)));
  const std::unique_ptr<PointerScene> small = MakeScene(c, kSmall);
  bench_ratios::RatiosInTurn dropped;
  for (auto _ : state) {
    (state.range(1) == kLarge ? inTurn[state.range(0)] : dropped)
        .TimeInTurn([&] { large->Do(c.What); }, [&] { small->Do(c.What); });
    large->Reopen();
    small->Reopen();
  }
  state.SetLabel(c.Name);
}

BENCHMARK(BM_PointerInTurn)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, int(std::size(kCases)) - 1, 1), { kSmoke, kLarge } })
    ->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench_ratios::RatioReporter&) {
  std::printf("\nCost at 100,000 items against 100:\n");
  for (size_t i = 0; i < std::size(kCases); ++i) inTurn[i].Print(kCases[i].Name, 2);
}

}  // namespace

int main(int argc, char** argv) { return bench_ratios::RunAndPrintRatios(argc, argv, PrintRatios); }
