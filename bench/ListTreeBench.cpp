// List boxes and tree views of 100 to 100,000 items in a headless scene
// window, in the program's own style, doing what a user does with them.
//
// Work on every item (add, clear, expand all, collapse all, a type-ahead
// search that runs through every row, selecting the range of all rows) is
// measured at 1,000, 10,000 and 100,000 items, with Google Benchmark's
// complexity fit; its cost per item should not grow. Work on what the
// window shows (the first repaint after filling, one repaint, key Down,
// one type-ahead letter, the first letter after filling or renaming a row,
// the pointer moved, a click and a drag over the rows at the top or
// scrolled to the end, in single and multi-select lists; a combo box's
// list dropped down the first time and again, a click on its row, its
// closing fade, a key, a letter and a wheel notch in it) is measured at 100
// and 100,000 items; its cost should not grow with the items at all. Filling
// a combo box counts as work on every item. The heap that 100,000 items of a
// list, a tree and a dropped-down combo box hold is printed per item. The
// ratios are printed at the end.
//
// Trees are made of branches: a top-level item and its child items. The
// shown-row cases use branches of 100 rows, all expanded, and one click
// a single branch of every row; expand and collapse all use branches of 10
// rows, so that there are many of them.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BenchRatios.h"
#include "bench/PointerWork.h"
#include "bench/StyledWindow.h"
#include "platform/window/InputTypes.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"

namespace {

using namespace scene;
namespace vk = platform::vk;

constexpr int kShownBranch = 100;
constexpr int kExpandBranch = 10;

// "India 000008 Ελληνικά": the first letters go round a to x, the rest is of
// mixed length and script, as users' captions are. The row 90 % down is
// "Yankee" and the last "Zulu", the only ones that start with y and z.
UnicodeString Caption(int row, int rows) {
  if (row == rows - 1) return u"Zulu";
  if (row == rows * 9 / 10) return u"Yankee";
  static const char* const kWords[] = { "Alpha",  "Bravo", "Charlie", "Delta",   "Echo",    "Foxtrot",
                                        "Golf",   "Hotel", "India",   "Juliett", "Kilo",    "Lima",
                                        "Mike",   "Nov",   "Oscar",   "Papa",    "Quebec",  "Romeo",
                                        "Sierra", "Tango", "Uniform", "Victor",  "Whiskey", "Xray" };
  static const char16_t* const kTails[] = { u"",
                                            u" \u0141\u00F3d\u017A",
                                            u" \u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
                                            u" \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",
                                            u" \u4E2D\u6587\u540D\u79F0",
                                            u" \u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                                            u" drawings and templates of the second floor, rev. B" };
  char text[32];
  std::snprintf(text, sizeof text, "%s %06d", kWords[row % std::size(kWords)], row);
  return platform::FromAscii(text) + kTails[row % 7];
}

struct ItemsWindow : bench::StyledWindow {
  // A control that fills the window, focused and painted once while empty.
  template <class Control>
  Control* Place() {
    auto* control = new Control(nullptr);
    control->SetBounds(10, 10, 380, 280);
    Scene->AddObject(control);
    System.ProcessMessages();
    control->SetFocus();
    System.ProcessMessages();
    return control;
  }
  void Remove(TvgObject* control) {
    control->Free();
    System.ProcessMessages();
  }
  void Key(uint16_t key, std::u16string_view typed = {}) {
    System.PressKey(key, {}, typed);
    System.ReleaseKey(key, {});
  }
  void Type(char letter) { Key(uint16_t(vk::LetterA + (letter - 'a')), std::u16string(1, char16_t(letter))); }
  // Paints what is queued; whether anything was drawn.
  bool Paint() {
    const int before = Scene->GetDrawCount();
    System.ProcessMessages();
    return Scene->GetDrawCount() > before;
  }
};

void FillList(TvgListBox& list, int count) {
  list.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    auto* item = new TvgListBoxItem(&list);
    item->SetText(Caption(i, count));
    list.AddObject(item);
  }
  list.EndUpdate();
}

// Rows in branches of `branch` rows, numbered top to bottom as shown expanded.
void FillTree(TvgTreeView& tree, int rows, int branch, bool expanded) {
  tree.BeginUpdate();
  for (int row = 0; row < rows;) {
    auto* top = new TvgTreeViewItem(&tree);
    top->SetText(Caption(row++, rows));
    tree.AddObject(top);
    for (int child = 1; child < branch && row < rows; ++child) {
      auto* item = new TvgTreeViewItem(&tree);
      item->SetText(Caption(row++, rows));
      top->AddObject(item);
    }
    top->SetIsExpanded(expanded);
  }
  tree.EndUpdate();
}

void PerItem(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- work on every item ----

// The first items of a size grow the process's heap: the system's page
// faults, paid once per process (and ten times what a fill costs after
// them on this machine), are left out of every size alike.
void GrowHeapFor(ItemsWindow& window, int count) {
  auto* list = window.Place<TvgListBox>();
  FillList(*list, count);
  window.Remove(list);
}

void BM_ListAdd(benchmark::State& state) {
  ItemsWindow window;
  GrowHeapFor(window, int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = window.Place<TvgListBox>();
    state.ResumeTiming();
    FillList(*list, int(state.range(0)));
    state.PauseTiming();
    if (list->GetCount() != state.range(0)) state.SkipWithError("the items were not added");
    window.Remove(list);
    state.ResumeTiming();
  }
  PerItem(state);
}

void BM_ListClear(benchmark::State& state) {
  ItemsWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = window.Place<TvgListBox>();
    FillList(*list, int(state.range(0)));
    window.Paint();
    state.ResumeTiming();
    list->Clear();
    window.Paint();
    state.PauseTiming();
    if (list->GetCount() != 0) state.SkipWithError("the list was not cleared");
    window.Remove(list);
    state.ResumeTiming();
  }
  PerItem(state);
}

// Types one letter from row FROM of a list of state.range(0) items, the search
// text forgotten before each letter; the row it lands on.
int ListTypeAhead(benchmark::State& state, int from, char letter) {
  ItemsWindow window;
  auto* list = window.Place<TvgListBox>();
  FillList(*list, int(state.range(0)));
  window.Paint();
  for (auto _ : state) {
    state.PauseTiming();
    list->SetItemIndex(from);
    window.System.Advance(2000);
    window.Paint();
    state.ResumeTiming();
    window.Type(letter);
  }
  return list->GetItemIndex();
}

// The same in a tree of state.range(0) shown rows; the global index it lands on.
int TreeTypeAhead(benchmark::State& state, int from, char letter) {
  ItemsWindow window;
  auto* tree = window.Place<TvgTreeView>();
  FillTree(*tree, int(state.range(0)), kShownBranch, true);
  TvgTreeViewItem* start = tree->ItemByGlobalIndex(from);
  window.Paint();
  for (auto _ : state) {
    state.PauseTiming();
    tree->SetSelected(start);
    window.System.Advance(2000);
    window.Paint();
    state.ResumeTiming();
    window.Type(letter);
  }
  const TvgTreeViewItem* found = tree->GetSelected();
  return found ? found->GetGlobalIndex() : -1;
}

// The one match is the last row: the search reads every row.
void BM_ListTypeAheadThroughAll(benchmark::State& state) {
  if (ListTypeAhead(state, 0, 'z') != int(state.range(0)) - 1)
    state.SkipWithError("type-ahead did not find the last row");
  PerItem(state);
}

void BM_ListSelectRange(benchmark::State& state) {
  ItemsWindow window;
  auto* list = window.Place<TvgListBox>();
  const int count = int(state.range(0));
  list->SetMultiSelect(true);
  FillList(*list, count);
  window.Paint();
  TvgListBoxItem* first = list->GetItem(0);
  TvgListBoxItem* last = list->GetItem(count - 1);
  for (auto _ : state) {
    list->SelectRange(first, last);
    window.Paint();
    list->SelectRange(first, first);
    window.Paint();
  }
  if (!first->GetIsSelected() || last->GetIsSelected()) state.SkipWithError("the range was not selected");
  PerItem(state);
}

void BM_TreeAdd(benchmark::State& state) {
  ItemsWindow window;
  GrowHeapFor(window, int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto* tree = window.Place<TvgTreeView>();
    state.ResumeTiming();
    FillTree(*tree, int(state.range(0)), kShownBranch, true);
    state.PauseTiming();
    if (tree->GetGlobalCount() != state.range(0)) state.SkipWithError("the items were not added");
    window.Remove(tree);
    state.ResumeTiming();
  }
  PerItem(state);
}

void BM_TreeClear(benchmark::State& state) {
  ItemsWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    auto* tree = window.Place<TvgTreeView>();
    FillTree(*tree, int(state.range(0)), kShownBranch, true);
    window.Paint();
    state.ResumeTiming();
    tree->Clear();
    window.Paint();
    state.PauseTiming();
    if (tree->GetCount() != 0) state.SkipWithError("the tree was not cleared");
    window.Remove(tree);
    state.ResumeTiming();
  }
  PerItem(state);
}

void ExpandOrCollapseAll(benchmark::State& state, bool expand) {
  ItemsWindow window;
  auto* tree = window.Place<TvgTreeView>();
  const int rows = int(state.range(0));
  FillTree(*tree, rows, kExpandBranch, !expand);
  window.Paint();
  for (auto _ : state) {
    if (expand) tree->ExpandAll();
    else tree->CollapseAll();
    window.Paint();
    state.PauseTiming();
    if (tree->GetGlobalCount() != (expand ? rows : rows / kExpandBranch))
      state.SkipWithError("not all branches changed");
    if (expand) tree->CollapseAll();
    else tree->ExpandAll();
    window.Paint();
    state.ResumeTiming();
  }
  PerItem(state);
}

void BM_TreeExpandAll(benchmark::State& state) { ExpandOrCollapseAll(state, true); }
void BM_TreeCollapseAll(benchmark::State& state) { ExpandOrCollapseAll(state, false); }

void BM_TreeTypeAheadThroughAll(benchmark::State& state) {
  if (TreeTypeAhead(state, 0, 'z') != int(state.range(0)) - 1)
    state.SkipWithError("type-ahead did not find the last row");
  PerItem(state);
}

void BM_TreeSelectRange(benchmark::State& state) {
  ItemsWindow window;
  auto* tree = window.Place<TvgTreeView>();
  const int rows = int(state.range(0));
  tree->SetMultiSelect(true);
  FillTree(*tree, rows, kShownBranch, true);
  window.Paint();
  TvgTreeViewItem* first = tree->ItemByGlobalIndex(0);
  TvgTreeViewItem* last = tree->ItemByGlobalIndex(rows - 1);
  for (auto _ : state) {
    tree->SelectRange(first, last);
    window.Paint();
    tree->SelectRange(first, first);
    window.Paint();
  }
  if (!first->GetIsSelected() || last->GetIsSelected()) state.SkipWithError("the range was not selected");
  PerItem(state);
}

bench_ratios::RatiosInTurn clearInTurn;

// Clear with the last item selected against Clear with the first, at
// 100,000 items, in turn (bench/BenchRatios.h).
void BM_ListClearLastInTurn(benchmark::State& state) {
  ItemsWindow window;
  for (auto _ : state) {
    auto* last = window.Place<TvgListBox>();
    auto* first = window.Place<TvgListBox>();
    for (TvgListBox* list : { last, first }) FillList(*list, 100000);
    last->SetItemIndex(100000 - 1);
    first->SetItemIndex(0);
    window.Paint();
    clearInTurn.TimeInTurn(
        [&] {
          last->Clear();
          window.Paint();
        },
        [&] {
          first->Clear();
          window.Paint();
        });
    if (last->GetCount() != 0 || first->GetCount() != 0) state.SkipWithError("a list was not cleared");
    window.Remove(last);
    window.Remove(first);
  }
}

// ---- work on what is shown ----

void BM_ListFirstRepaint(benchmark::State& state) {
  ItemsWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = window.Place<TvgListBox>();
    FillList(*list, int(state.range(0)));
    state.ResumeTiming();
    const bool painted = window.Paint();
    state.PauseTiming();
    if (!painted || !list->GetItem(0)->GetStyleObject()) state.SkipWithError("the first rows were not painted");
    window.Remove(list);
    state.ResumeTiming();
  }
}

void BM_ListRepaint(benchmark::State& state) {
  ItemsWindow window;
  auto* list = window.Place<TvgListBox>();
  FillList(*list, int(state.range(0)));
  window.Paint();
  for (auto _ : state) {
    list->Repaint();
    if (!window.Paint()) state.SkipWithError("nothing was painted");
  }
}

// Down, then Up, from the middle row.
void BM_ListKeyDown(benchmark::State& state) {
  ItemsWindow window;
  auto* list = window.Place<TvgListBox>();
  const int middle = int(state.range(0)) / 2;
  FillList(*list, int(state.range(0)));
  list->SetItemIndex(middle);
  window.Paint();
  for (auto _ : state) {
    window.Key(vk::Down);
    window.Key(vk::Up);
  }
  if (list->GetItemIndex() != middle || !list->GetSelected()->GetStyleObject())
    state.SkipWithError("the keys did not move the selection");
}

// A Juliett row about the middle, 23 rows before the next India row at
// every size.
int MiddleJuliett(int rows) { return rows / 2 / 24 * 24 + 9; }

// From that row, one letter whose next match lies 23 rows on.
void BM_ListTypeAheadLetter(benchmark::State& state) {
  const int middle = MiddleJuliett(int(state.range(0)));
  if (ListTypeAhead(state, middle, 'i') == middle) state.SkipWithError("type-ahead did not move the selection");
}

void BM_TreeFirstRepaint(benchmark::State& state) {
  ItemsWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    auto* tree = window.Place<TvgTreeView>();
    FillTree(*tree, int(state.range(0)), kShownBranch, true);
    state.ResumeTiming();
    const bool painted = window.Paint();
    state.PauseTiming();
    if (!painted || !tree->GetItem(0)->GetStyleObject()) state.SkipWithError("the first rows were not painted");
    window.Remove(tree);
    state.ResumeTiming();
  }
}

void BM_TreeRepaint(benchmark::State& state) {
  ItemsWindow window;
  auto* tree = window.Place<TvgTreeView>();
  FillTree(*tree, int(state.range(0)), kShownBranch, true);
  window.Paint();
  for (auto _ : state) {
    tree->Repaint();
    if (!window.Paint()) state.SkipWithError("nothing was painted");
  }
}

void BM_TreeKeyDown(benchmark::State& state) {
  ItemsWindow window;
  auto* tree = window.Place<TvgTreeView>();
  FillTree(*tree, int(state.range(0)), kShownBranch, true);
  TvgTreeViewItem* middle = tree->ItemByGlobalIndex(int(state.range(0)) / 2);
  tree->SetSelected(middle);
  window.Paint();
  for (auto _ : state) {
    window.Key(vk::Down);
    window.Key(vk::Up);
  }
  if (tree->GetSelected() != middle || !middle->GetStyleObject())
    state.SkipWithError("the keys did not move the selection");
}

void BM_TreeTypeAheadLetter(benchmark::State& state) {
  const int middle = MiddleJuliett(int(state.range(0)));
  if (TreeTypeAhead(state, middle, 'i') == middle) state.SkipWithError("type-ahead did not move the selection");
}

// One letter whose only match lies 90 % down, typed from the first row.
void BM_ListTypeAheadFarMatch(benchmark::State& state) {
  if (ListTypeAhead(state, 0, 'y') != int(state.range(0)) * 9 / 10)
    state.SkipWithError("type-ahead did not find the row 90 % down");
}

void BM_TreeTypeAheadFarMatch(benchmark::State& state) {
  if (TreeTypeAhead(state, 0, 'y') != int(state.range(0)) * 9 / 10)
    state.SkipWithError("type-ahead did not find the row 90 % down");
}

// The first letter typed into a list or tree filled just before (or with one
// row renamed just before), searching far: its only match lies 90 % down.
// Each iteration fills afresh, untimed.
enum class BeforeLetter { Filled, Renamed };

void ListFirstLetter(benchmark::State& state, BeforeLetter before) {
  ItemsWindow window;
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = window.Place<TvgListBox>();
    FillList(*list, count);
    window.Paint();
    if (before == BeforeLetter::Renamed) {
      list->GetItem(count / 3)->SetText(u"Renamed \u0141\u00F3d\u017A");
      window.Paint();
    }
    state.ResumeTiming();
    window.Type('y');
    state.PauseTiming();
    const bool found = list->GetItemIndex() == count * 9 / 10;
    window.Remove(list);
    if (!found) {
      state.SkipWithError("type-ahead did not find the row 90 % down");
      break;
    }
    state.ResumeTiming();
  }
}

void TreeFirstLetter(benchmark::State& state, BeforeLetter before) {
  ItemsWindow window;
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* tree = window.Place<TvgTreeView>();
    FillTree(*tree, count, kShownBranch, true);
    tree->SetSelected(tree->ItemByGlobalIndex(0));
    window.Paint();
    if (before == BeforeLetter::Renamed) {
      tree->ItemByGlobalIndex(count / 3)->SetText(u"Renamed \u0141\u00F3d\u017A");
      window.Paint();
    }
    state.ResumeTiming();
    window.Type('y');
    state.PauseTiming();
    const TvgTreeViewItem* selected = tree->GetSelected();
    const bool found = selected && selected->GetGlobalIndex() == count * 9 / 10;
    window.Remove(tree);
    if (!found) {
      state.SkipWithError("type-ahead did not find the row 90 % down");
      break;
    }
    state.ResumeTiming();
  }
}

void BM_ListFirstLetterAfterFill(benchmark::State& state) { ListFirstLetter(state, BeforeLetter::Filled); }
void BM_ListFirstLetterAfterRename(benchmark::State& state) { ListFirstLetter(state, BeforeLetter::Renamed); }
void BM_TreeFirstLetterAfterFill(benchmark::State& state) { TreeFirstLetter(state, BeforeLetter::Filled); }
void BM_TreeFirstLetterAfterRename(benchmark::State& state) { TreeFirstLetter(state, BeforeLetter::Renamed); }

// ---- a combo box's drop-down list ----

// Items added one by one, as a program fills a combo box.
void FillCombo(TvgComboBox& combo, int count) {
  for (int i = 0; i < count; ++i) {
    auto* item = new TvgListBoxItem(&combo);
    item->SetText(Caption(i, count));
    combo.AddObject(item);
  }
}

// The screen point at the middle of an object.
platform::IntPoint Centre(TvgVisualObject& object) {
  const TvgPoint p =
      object.GetScene()->LocalToScreen(object.LocalToAbsolute({ object.GetWidth() / 2, object.GetHeight() / 2 }));
  return { int(p.X), int(p.Y) };
}

// A filled combo box of 20 rows a drop-down in the window, focused. It lies
// on a layout that fills the window, as a form's controls do: as the
// scene's first root it would be sized to the window itself.
struct ComboWindow : ItemsWindow {
  TvgComboBox* Combo;
  explicit ComboWindow(int count) {
    auto* form = new TvgLayout(nullptr);
    Scene->AddObject(form);
    Combo = new TvgComboBox(nullptr);
    Combo->SetBounds(20, 20, 200, 23);
    Combo->SetDropDownCount(20);
    form->AddObject(Combo);
    FillCombo(*Combo, count);
    Combo->SetItemIndex(0);
    Combo->SetFocus();
    Paint();
  }
  bool IsOpen() const { return Combo->GetPopup()->GetIsOpen(); }
  void Open() {
    Combo->DropDown();
    Paint();
  }
  // Escape, and the closing fade played to its end.
  void Close() {
    Key(vk::Escape);
    Paint();
    for (int frame = 0; frame < 30; ++frame) {
      System.Advance(20);
      Paint();
    }
  }
};

void BM_ComboFill(benchmark::State& state) {
  ItemsWindow window;
  GrowHeapFor(window, int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto* combo = new TvgComboBox(nullptr);
    combo->SetBounds(20, 20, 200, 23);
    window.Scene->AddObject(combo);
    window.Paint();
    state.ResumeTiming();
    FillCombo(*combo, int(state.range(0)));
    window.Paint();
    state.PauseTiming();
    if (combo->GetCount() != state.range(0)) state.SkipWithError("the items were not added");
    window.Remove(combo);
    state.ResumeTiming();
  }
  PerItem(state);
}

// The first drop-down, out of line so that valgrind can count its
// instructions alone, as the README says.
[[gnu::noinline]] void ComboFirstOpenAlone(ComboWindow& window) { window.Open(); }

void BM_ComboFirstDropDown(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<ComboWindow>(int(state.range(0)));
    state.ResumeTiming();
    ComboFirstOpenAlone(*window);
    state.PauseTiming();
    if (!window->IsOpen()) state.SkipWithError("the list did not drop down");
    window.reset();
    state.ResumeTiming();
  }
}

void BM_ComboDropDownAgain(benchmark::State& state) {
  ComboWindow window(int(state.range(0)));
  window.Open();
  window.Close();
  for (auto _ : state) {
    window.Open();
    state.PauseTiming();
    if (!window.IsOpen()) state.SkipWithError("the list did not drop down");
    window.Close();
    state.ResumeTiming();
  }
}

// A click on the fourth row shown chooses it and closes the list.
void BM_ComboClickRow(benchmark::State& state) {
  ComboWindow window(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    window.Open();
    const platform::IntPoint row = Centre(*window.Combo->GetListBox()->GetItem(3));
    state.ResumeTiming();
    window.System.PressMouse(platform::mbLeft, row);
    window.System.ReleaseMouse(platform::mbLeft, row);
    window.Paint();
    state.PauseTiming();
    if (window.Combo->GetItemIndex() != 3) state.SkipWithError("the row was not chosen");
    window.Close();
    window.Combo->SetItemIndex(0);
    window.Paint();
    state.ResumeTiming();
  }
}

// Escape and the fade that follows.
void BM_ComboClose(benchmark::State& state) {
  ComboWindow window(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    window.Open();
    state.ResumeTiming();
    window.Close();
    state.PauseTiming();
    if (window.IsOpen()) state.SkipWithError("the list did not close");
    state.ResumeTiming();
  }
}

// The list dropped down from a Juliett row about the middle (as
// MiddleJuliett), where each case does its work and undoes it.
struct OpenComboWindow : ComboWindow {
  explicit OpenComboWindow(int count) : ComboWindow(count) {
    Combo->SetItemIndex(MiddleJuliett(count));
    Paint();
    Open();
  }
  int Chosen() const { return Combo->GetListBox()->GetItemIndex(); }
};

// Down, then Up, in the dropped-down list.
void BM_ComboListKey(benchmark::State& state) {
  OpenComboWindow window(int(state.range(0)));
  const int middle = window.Chosen();
  for (auto _ : state) {
    window.Key(vk::Down);
    window.Paint();
    window.Key(vk::Up);
    window.Paint();
  }
  if (!window.IsOpen() || window.Chosen() != middle) state.SkipWithError("the keys did not move in the open list");
}

// One letter whose next match lies 23 rows on, the search text forgotten
// before each.
void BM_ComboListLetter(benchmark::State& state) {
  OpenComboWindow window(int(state.range(0)));
  const int middle = window.Chosen();
  for (auto _ : state) {
    state.PauseTiming();
    window.Combo->GetListBox()->SetItemIndex(middle);
    window.System.Advance(2000);
    window.Paint();
    state.ResumeTiming();
    window.Type('i');
    window.Paint();
  }
  if (!window.IsOpen() || window.Chosen() != middle + 23)
    state.SkipWithError("the letter did not move in the open list");
}

// A wheel notch down and one up over the dropped-down list.
void BM_ComboListWheel(benchmark::State& state) {
  OpenComboWindow window(int(state.range(0)));
  TvgListBox& list = *window.Combo->GetListBox();
  // Each notch scrolls at once, without an animation's frames.
  list.SetAnimated(false);
  const platform::IntPoint over = Centre(list);
  window.System.MoveMouse(over);
  window.Paint();
  for (auto _ : state) {
    window.System.TurnWheel(-120, over);
    window.Paint();
    window.System.TurnWheel(120, over);
    window.Paint();
  }
  const float before = list.GetScrollPosition().Y;
  window.System.TurnWheel(-120, over);
  window.Paint();
  if (!window.IsOpen() || list.GetScrollPosition().Y == before)
    state.SkipWithError("the notch did not scroll the list");
}

// ---- memory ----

// Bytes the program holds: the heap's and the blocks the allocator maps on
// their own (a large array or bitmap lands in either, as its threshold stands).
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct MemoryCase {
  const char* Name;
  std::function<void(ItemsWindow&, int)> Make;
};
const int kMemoryItems = 100000;
const MemoryCase kMemoryCases[] = {
  { "list",
    [](ItemsWindow& w, int count) {
      FillList(*w.Place<TvgListBox>(), count);
      w.Paint();
    } },
  { "tree",
    [](ItemsWindow& w, int count) {
      FillTree(*w.Place<TvgTreeView>(), count, kShownBranch, true);
      w.Paint();
    } },
  { "combo box dropped down",
    [](ItemsWindow& w, int count) {
      auto* combo = new TvgComboBox(nullptr);
      combo->SetBounds(20, 20, 200, 23);
      w.Scene->AddObject(combo);
      FillCombo(*combo, count);
      combo->DropDown();
      w.Paint();
    } },
};
double bytesPerItem[std::size(kMemoryCases)];

// The memory a control holds per item: its growth from 1,000 items to
// 100,000, so that what a control holds once (its window's buffers, a drop
// shadow, caches of bounded size) does not count as the items'. Measured by
// the allocator (nothing under a sanitizer, which keeps its own).
double BytesHeld(const MemoryCase& c, int items) {
  ItemsWindow window;
  window.Paint();
  const size_t before = HeapInUse();
  c.Make(window, items);
  return double(HeapInUse()) - double(before);
}

void BM_MemoryPerItem(benchmark::State& state) {
  const MemoryCase& c = kMemoryCases[state.range(0)];
  constexpr int kFewItems = 1000;
  for (auto _ : state) {
    const double few = BytesHeld(c, kFewItems);
    bytesPerItem[state.range(0)] = (BytesHeld(c, kMemoryItems) - few) / (kMemoryItems - kFewItems);
  }
  state.SetLabel(c.Name);
}

// ---- the pointer over a list or a tree ----

using bench::PointerWork;

// Where the pointer works: over the top of the rows or, scrolled to the last
// row, over the end; a tree's rows in branches of 100 or in one branch.
enum class PointerPlace { Top, End, EndOfOneBranch };

// A filled, painted control with the pointer over the third row shown.
struct PointerScene {
  ItemsWindow Window;
  bench::PointerRound Round { { 100, 60 }, { 100, 80 }, { 4, 4 } };

  PointerScene(bool tree, int count, PointerPlace place, bool multiSelect) {
    if (tree) {
      auto* control = Window.Place<TvgTreeView>();
      FillTree(*control, count, place == PointerPlace::EndOfOneBranch ? count : kShownBranch, true);
      if (place != PointerPlace::Top) control->SetSelected(control->ItemByGlobalIndex(count - 1));
    } else {
      auto* control = Window.Place<TvgListBox>();
      control->SetMultiSelect(multiSelect);
      FillList(*control, count);
      if (place != PointerPlace::Top) control->SetItemIndex(count - 1);
    }
    Window.Paint();
    Window.System.MoveMouse(Round.row);
    Window.Paint();
  }
  void Do(PointerWork work) {
    Round.Do(Window.System, work);
    Window.Paint();
  }
};

struct PointerCase {
  const char* Name;
  bool Tree;
  PointerWork Work;
  PointerPlace Place { PointerPlace::Top };
  bool MultiSelect { false };
};
const PointerCase kPointerCases[] = {
  { "list: pointer move", false, PointerWork::Move },
  { "list: pointer enter", false, PointerWork::Enter },
  { "list: pointer leave", false, PointerWork::Leave },
  { "list: wheel notch", false, PointerWork::Wheel },
  { "list: click", false, PointerWork::Click },
  { "list: click at the end", false, PointerWork::Click, PointerPlace::End },
  { "list: drag at the end", false, PointerWork::Drag, PointerPlace::End },
  { "multi-select list: click", false, PointerWork::Click, PointerPlace::Top, true },
  { "multi-select list: click at the end", false, PointerWork::Click, PointerPlace::End, true },
  { "multi-select list: drag at the end", false, PointerWork::Drag, PointerPlace::End, true },
  { "tree: pointer move", true, PointerWork::Move },
  { "tree: pointer enter", true, PointerWork::Enter },
  { "tree: pointer leave", true, PointerWork::Leave },
  { "tree: wheel notch", true, PointerWork::Wheel },
  { "tree: click", true, PointerWork::Click },
  { "tree: click at the end", true, PointerWork::Click, PointerPlace::End },
  { "tree: click at the end of one branch", true, PointerWork::Click, PointerPlace::EndOfOneBranch },
};
bench_ratios::RatiosInTurn pointerInTurn[std::size(kPointerCases)];

// The same work over 100,000 items and over 100, timed in turn
// (bench/BenchRatios.h); Enter and Leave time one half of a round trip.
void BM_PointerInTurn(benchmark::State& state) {
  const PointerCase& c = kPointerCases[state.range(0)];
  PointerScene large(c.Tree, 100000, c.Place, c.MultiSelect), small(c.Tree, 100, c.Place, c.MultiSelect);
  const bool half = c.Work == PointerWork::Enter || c.Work == PointerWork::Leave;
  // Leave is timed from inside: both scenes start there; Enter from outside.
  if (c.Work == PointerWork::Enter) {
    large.Do(c.Work);
    small.Do(c.Work);
  }
  for (auto _ : state) {
    pointerInTurn[state.range(0)].TimeInTurn([&] { large.Do(c.Work); }, [&] { small.Do(c.Work); });
    if (half) {
      large.Do(c.Work);
      small.Do(c.Work);
    }
  }
  state.SetLabel(c.Name);
}

void EveryItem(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
}
void Shown(benchmark::internal::Benchmark* b) { b->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond); }
// The drop-down also at a middling 2,000 items, to show how its cost grows.
void ComboShown(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ListAdd)->Apply(EveryItem);
BENCHMARK(BM_ListClear)->Apply(EveryItem);
BENCHMARK(BM_ListTypeAheadThroughAll)->Apply(EveryItem);
BENCHMARK(BM_ListSelectRange)->Apply(EveryItem);
BENCHMARK(BM_ListClearLastInTurn)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeAdd)->Apply(EveryItem);
BENCHMARK(BM_TreeClear)->Apply(EveryItem);
BENCHMARK(BM_TreeExpandAll)->Apply(EveryItem);
BENCHMARK(BM_TreeCollapseAll)->Apply(EveryItem);
BENCHMARK(BM_TreeTypeAheadThroughAll)->Apply(EveryItem);
BENCHMARK(BM_TreeSelectRange)->Apply(EveryItem);
BENCHMARK(BM_ListFirstRepaint)->Apply(Shown);
BENCHMARK(BM_ListRepaint)->Apply(Shown);
BENCHMARK(BM_ListKeyDown)->Apply(Shown);
BENCHMARK(BM_ListTypeAheadLetter)->Apply(Shown);
BENCHMARK(BM_TreeFirstRepaint)->Apply(Shown);
BENCHMARK(BM_TreeRepaint)->Apply(Shown);
BENCHMARK(BM_TreeKeyDown)->Apply(Shown);
BENCHMARK(BM_TreeTypeAheadLetter)->Apply(Shown);
BENCHMARK(BM_ListTypeAheadFarMatch)->Apply(Shown);
BENCHMARK(BM_TreeTypeAheadFarMatch)->Apply(Shown);
BENCHMARK(BM_ListFirstLetterAfterFill)->Apply(Shown);
BENCHMARK(BM_ListFirstLetterAfterRename)->Apply(Shown);
BENCHMARK(BM_TreeFirstLetterAfterFill)->Apply(Shown);
BENCHMARK(BM_TreeFirstLetterAfterRename)->Apply(Shown);
BENCHMARK(BM_ComboFill)->Apply(EveryItem);
BENCHMARK(BM_ComboFirstDropDown)->Apply(ComboShown);
BENCHMARK(BM_ComboDropDownAgain)->Apply(ComboShown);
BENCHMARK(BM_ComboClickRow)->Apply(ComboShown);
BENCHMARK(BM_ComboClose)->Apply(ComboShown);
BENCHMARK(BM_ComboListKey)->Apply(ComboShown);
BENCHMARK(BM_ComboListLetter)->Apply(ComboShown);
BENCHMARK(BM_ComboListWheel)->Apply(ComboShown);
BENCHMARK(BM_MemoryPerItem)
    ->DenseRange(0, int(std::size(kMemoryCases)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerInTurn)->DenseRange(0, int(std::size(kPointerCases)) - 1)->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench_ratios::RatioReporter& report) {
  std::printf("\nCost per item at 100,000 against 1,000:\n");
  for (const char* name :
       { "BM_ListAdd", "BM_ListClear", "BM_ListTypeAheadThroughAll", "BM_ListSelectRange", "BM_TreeAdd", "BM_TreeClear",
         "BM_TreeExpandAll", "BM_TreeCollapseAll", "BM_TreeTypeAheadThroughAll", "BM_TreeSelectRange", "BM_ComboFill" })
    report.PrintRatio(name, std::string(name) + "/100000", 100000, std::string(name) + "/1000", 1000, 2);
  std::printf("\nClear of 100,000 items, the last selected against the first:\n");
  clearInTurn.Print("BM_ListClearLastInTurn", 2);
  std::printf("\nCost at 100,000 items against 100:\n");
  for (const char* name : { "BM_ListFirstRepaint",
                            "BM_ListRepaint",
                            "BM_ListKeyDown",
                            "BM_ListTypeAheadLetter",
                            "BM_ListTypeAheadFarMatch",
                            "BM_TreeFirstRepaint",
                            "BM_TreeRepaint",
                            "BM_TreeKeyDown",
                            "BM_TreeTypeAheadLetter",
                            "BM_TreeTypeAheadFarMatch",
                            "BM_ListFirstLetterAfterFill",
                            "BM_ListFirstLetterAfterRename",
                            "BM_TreeFirstLetterAfterFill",
                            "BM_TreeFirstLetterAfterRename",
                            "BM_ComboFirstDropDown",
                            "BM_ComboDropDownAgain",
                            "BM_ComboClickRow",
                            "BM_ComboClose",
                            "BM_ComboListKey",
                            "BM_ComboListLetter",
                            "BM_ComboListWheel" })
    report.PrintRatio(name, std::string(name) + "/100000", 1, std::string(name) + "/100", 1, 2);
  for (size_t i = 0; i < std::size(kPointerCases); ++i) pointerInTurn[i].Print(kPointerCases[i].Name, 2);
  std::printf("\nMemory per item, 1,000 to 100,000 items (goal <= 600 B):\n");
  for (size_t i = 0; i < std::size(kMemoryCases); ++i)
    std::printf("%-44s %7.0f B%s\n", kMemoryCases[i].Name, bytesPerItem[i], bytesPerItem[i] <= 600 ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv) { return bench_ratios::RunAndPrintRatios(argc, argv, PrintRatios); }
