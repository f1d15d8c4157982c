/*
 * Tests for a multi-line text control and the pieces it is built from. The lower-level tests drive
 * the gap-buffered text (TMemoText), the line map (TMemoLineMap) and the width bound
 * (TMemoWidthBound) directly, and check them against a plain UTF-16 string or a freshly built map.
 * The other tests place a TvgMemo in a headless styled scene through the MemoScene fixture and
 * feed it keys, mouse presses, clipboard text, menu choices, stream reads and undo. They then
 * check its text, caret, selection, line starts, measured widths, painted pixels and events. The
 * randomized tests use std::mt19937 with fixed seeds, so a failing step can be replayed exactly
 * and is reported by its step number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/MemoLineMap.h"
#include "scene/controls/MemoText.h"
#include "scene/controls/MemoWidthBound.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/core/TReader.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TWriter.h"
#include "scene/drawing/TvgCanvas.h"
#include "tests/scene/controls/ControlFixtures.h"
#include "tests/scene/support/StreamFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;
using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;

// A 200 x 150 memo at (10, 10) in its default style, and the clipboard of
// the headless display.
struct MemoScene : StyledScene {
  MemoScene() { Memo = Add<TvgMemo>(10, 10, 200, 150, "Memo"); }
  // The headless system's clipboard is an in-memory one, so tests fill it, read it back and can
  // set it to refuse a write.
  platform::MemoryClipboard& Clipboard() { return System.GetClipboard(); }
  // The text is set before the focus arrives. When AutoSelect is on, the focus entry therefore
  // acts on the text just set, as the tab-in test expects when everything ends up selected.
  void Focus(const UnicodeString& text) {
    Memo->SetText(text);
    Memo->SetFocus();
  }
  // Focused without the focus selection, the caret at an offset and, when
  // selectEnd is not -1, the text from caret to selectEnd selected.
  void Start(const UnicodeString& text, int caret, int selectEnd = -1) {
    // AutoSelect goes off before the focus, so the focus entry leaves no select-all behind for the
    // caret placement below to start from.
    Memo->SetAutoSelect(false);
    Focus(text);
    // Cases give the caret as a flat offset in UTF-16 units, counting a CR LF as two. TextPosToPos
    // turns that offset into the memo's line and column.
    Memo->SetCaretPosition(Memo->TextPosToPos(caret));
    // A negative selectEnd means no selection is made, and the caret stays where it was put.
    if (selectEnd < 0) return;
    // The first SelectAtPos anchors the selection at the caret and the second extends it to
    // selectEnd. The caret is then moved to selectEnd, so Shift+arrow keys move that end. For
    // example, a selection of 0..3 with Shift+Left becomes 0..2.
    Memo->SelectAtPos(Memo->TextPosToPos(caret));
    Memo->SelectAtPos(Memo->TextPosToPos(selectEnd));
    Memo->SetCaretPosition(Memo->TextPosToPos(selectEnd));
  }
  // Sends the key down and up with no typed character, so only the key's own handling acts and no
  // text is inserted.
  void Press(uint16_t key, TShiftState shift = {}) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
  }
  void Ctrl(char letter) {
    // The control character is the letter's place in the alphabet: 'a' gives U+0001, 'v' gives 22
    // and 'z' gives 26. The key code is vk::LetterA shifted by the same amount. Only a press is
    // sent, with no release.
    const char16_t control = char16_t(letter - 'a' + 1);
    System.PressKey(uint16_t(vk::LetterA + (letter - 'a')), { ssCtrl }, std::u16string_view(&control, 1));
  }
  // Key code 0 with text: a character that arrives with no key of its own.
  void Type(std::u16string_view text) { System.PressKey(0, {}, text); }
  // A key together with the character the keyboard sends for it, followed by the release. The key
  // tests use this to check that, for example, Return with its CR inserts a single break.
  void PressTyping(uint16_t key, std::u16string_view typed, TShiftState shift = {}) {
    System.PressKey(key, shift, typed);
    System.ReleaseKey(key, shift);
  }
  // The caret's line and column turned back into a flat offset, so cases can state the caret as
  // one number.
  int Caret() const { return Memo->PosToTextPos(Memo->GetCaretPosition()); }

  // Set in the constructor. Tests that make a handler free the memo do not read it afterwards;
  // they check a TWeakRef instead.
  TvgMemo* Memo;
};

// ---- line map and positions ----

std::vector<int> Starts(const TvgMemo& memo) { return memo.GetLineMap().Starts(); }

// A named text and the line starts its breaks must give.
struct MapCase {
  const char* Name;
  UnicodeString Text;
  std::vector<int> Starts;
};

// Set before the memo joins a scene: breaks are found without a canvas.
TEST(Memo, LineStartsFollowEveryKindOfBreak) {
  // Breaks are CR LF, a lone CR or a lone LF, and an LF followed by a CR counts as two breaks:
  // "a\n\rb" starts lines at 0, 2 and 3. A final break opens an empty last line, so "ab\r\n"
  // starts lines at 0 and 4, and "\r\n\r\n" has three lines.
  const MapCase cases[] = {
    { "empty text has no lines", u"", {} },
    { "one line", u"ab", { 0 } },
    { "CR LF", u"ab\r\ncd", { 0, 4 } },
    { "a lone CR and a lone LF", u"a\rb\nc", { 0, 2, 4 } },
    { "LF CR is two breaks", u"a\n\rb", { 0, 2, 3 } },
    { "a final break leaves an empty line", u"ab\r\n", { 0, 4 } },
    { "only breaks", u"\r\n\r\n", { 0, 2, 4 } },
  };
  for (const MapCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // With no owner and no scene the memo has no canvas, so only hard breaks can split lines here.
    TvgMemo memo(nullptr);
    memo.SetText(test.Text);
    EXPECT_EQ(Starts(memo), test.Starts);
    // The Lines list and the map must agree on the count, including zero lines for empty text.
    EXPECT_EQ(memo.GetLines()->GetCount(), int(test.Starts.size()));
  }
}

TEST(Memo, OffsetsAndPositionsConvertBothWays) {
  TvgMemo memo(nullptr);
  // Offsets here are: "ab" at 0–1, CR LF at 2–3, "cd" at 4–5, CR LF at 6–7, kGrin at 8–9, "e" at
  // 10 and the end at 11. So the last line is three units long, and position {2,3} is offset 11.
  memo.SetText(u"ab\r\ncd\r\n" + kGrin + u"e");
  // GetLine drops the line's break, while GetLineInternal keeps it.
  EXPECT_EQ(memo.GetLine(0), u"ab");
  EXPECT_EQ(memo.GetLineInternal(0), u"ab\r\n");
  EXPECT_EQ(memo.GetLine(2), kGrin + u"e");
  struct Case {
    TCaretPosition Position;
    int Offset;
  };
  // PosToTextPos clamps its input. A column past a line stops after that line's break, so {0,9}
  // gives 4. A line past the last becomes the last line, so {7,1} gives 8 + 1 = 9. Negative values
  // give 0.
  const Case toOffset[] = { { { 1, 0 }, 4 }, { { 0, 9 }, 4 }, { { 7, 1 }, 9 }, { { -3, -2 }, 0 }, { { 2, 3 }, 11 } };
  for (const Case& c : toOffset)
    EXPECT_EQ(memo.PosToTextPos(c.Position), c.Offset) << c.Position.Line << "," << c.Position.Pos;
  // An offset just past a break belongs to the next line: 4 gives {1,0}. Offsets below 0 give
  // {0,0}, and offsets past the end give the end position {2,3}.
  const Case toPosition[] = { { { 1, 0 }, 4 }, { { 0, 2 }, 2 }, { { 2, 3 }, 11 }, { { 0, 0 }, -5 }, { { 2, 3 }, 99 } };
  for (const Case& c : toPosition) {
    EXPECT_EQ(memo.TextPosToPos(c.Offset), c.Position) << c.Offset;
  }

  struct Shift {
    const char* Name;
    TCaretPosition From;
    int By;
    TCaretPosition To;
  };
  // GetPositionShift counts steps in units but never stops inside a CR LF or a pair. From {0,2},
  // one step forward crosses the two-unit break to {1,0}. Three steps from the start would end
  // between CR and LF at offset 3, so they move on to 4. Fourteen steps overshoot the 11 units and
  // stop at the end.
  const Shift shifts[] = {
    { "forward past a break", { 0, 2 }, 1, { 1, 0 } },
    { "back before a break", { 1, 0 }, -1, { 0, 2 } },
    { "forward over a pair", { 2, 0 }, 1, { 2, 2 } },
    { "back over a pair", { 2, 2 }, -1, { 2, 0 } },
    { "stays at the start", { 0, 0 }, -1, { 0, 0 } },
    { "stays at the end", { 2, 3 }, 1, { 2, 3 } },
    { "long steps count units", { 0, 0 }, 14, { 2, 3 } },
    { "a long step ending in a break moves past it", { 0, 0 }, 3, { 1, 0 } },
  };
  for (const Shift& s : shifts) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(memo.GetPositionShift(s.From, s.By), s.To);
  }

  int lastLine = -1;
  int end = -1;
  memo.GetLineRealEnd({ 1, 1 }, lastLine, end);
  EXPECT_EQ(lastLine, 1);
  EXPECT_EQ(end, 6) << "before the break";
  int start = -1;
  int length = -1;
  memo.GetLineBounds(1, start, length);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(length, 4);
  // A line past the last one reports 0 and 0.
  memo.GetLineBounds(3, start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 0);

  TvgMemo empty(nullptr);
  EXPECT_EQ(empty.TextPosToPos(3), TCaretPosition {});
  EXPECT_EQ(empty.GetPointPosition({ 50, 50 }), TCaretPosition {});
  empty.GetLineBounds(0, start, length);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 0);
}

TEST(Memo, TextSetBeforeTheSceneIsMeasuredWhenTheMemoJoinsOne) {
  MemoScene s;
  // Created with no owner. It only gets a canvas to measure with once AddObject places it under
  // the scene's root.
  auto* memo = new TvgMemo(nullptr);
  memo->SetWordWrap(true);
  memo->SetText(u"one two three four five six seven eight nine ten eleven twelve\r\nb\r\nc");
  // With no canvas, only the two CR LF pairs split the text, so there are three lines.
  EXPECT_EQ(memo->GetLines()->GetCount(), 3) << "breaks without a canvas";
  memo->SetBounds(10, 10, 120, 100);
  s.Root->AddObject(memo);
  // Pump runs the scene's pending work. Once the memo can be measured, its first line wraps within
  // the 120-unit bounds.
  s.Pump();
  EXPECT_GT(memo->GetLines()->GetCount(), 3) << "wrapped once it can be measured";
  // The first line has a measured width now, which it could not have before the memo joined the
  // scene.
  EXPECT_GT(memo->GetLineWidth(0), 0);
}

// ---- word wrap ----

// Ten units wide per UTF-16 unit, so the cases read in units.
TMemoLayout FixedLayout(float width, bool wordWrap) {
  // The layout is built from a measure function, a viewport width and a word-wrap flag. Each unit
  // measures 10, so a width of 100 holds exactly ten units.
  return { [](std::u16string_view text) { return 10.0f * float(text.size()); }, width, wordWrap };
}

TEST(MemoLineMap, WrapsBeforeTheTokenThatOverflows) {
  struct Case {
    const char* Name;
    std::u16string_view Text;
    float Width;
    std::vector<int> Starts;
  };
  // Traces at 10 per unit. "aaa bbb " is 80 wide, and adding "ccc" would make 110, so the next
  // line starts at 8. At width 50, "aa," is 30 and "bb-" would bring it to 60, so "bb-cc" starts
  // at 3. Trailing spaces stay on their line even past the width: "aaaa    " is 80 wide at width
  // 60, yet "bbbb" still starts at 8.
  const Case cases[] = {
    { "a line that fits stays whole", u"ab cd", 100, { 0 } },
    { "the word that overflows starts the next line", u"aaa bbb ccc", 100, { 0, 8 } },
    { "a word wider than the viewport is never split", u"abcdefghijklmnop", 50, { 0 } },
    { "it gets a line of its own", u"ab abcdefghijklmnop cd", 50, { 0, 3, 20 } },
    { "a line that begins with spaces wraps like any other", u"   aaa bbb", 60, { 0, 7 } },
    { "commas and hyphens separate too", u"aa,bb-cc", 50, { 0, 3 } },
    { "separators stay at the end of their line", u"aaaa    bbbb", 60, { 0, 8 } },
    { "each text line wraps on its own", u"aaa bbb\r\nccc ddd", 50, { 0, 4, 9, 13 } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TMemoLineMap map;
    // The same text is built with wrapping and then without it. Without wrapping only breaks
    // count, which is one line per LF plus one, since no case has a lone CR.
    map.Build(TMemoText(test.Text), FixedLayout(test.Width, true));
    EXPECT_EQ(map.Starts(), test.Starts);
    map.Build(TMemoText(test.Text), FixedLayout(test.Width, false));
    EXPECT_EQ(map.Count(), 1 + int(std::count(test.Text.begin(), test.Text.end(), u'\n')));
  }
  TMemoLineMap map;
  // Widths leave out the break: 20, 40 and 30. Widest returns the index of the widest line, 1, not
  // its width.
  map.Build(TMemoText(u"ab\r\nabcd\r\nabc"), FixedLayout(100, false));
  EXPECT_EQ(map.Widths(), (std::vector<float> { 20, 40, 30 }));
  EXPECT_EQ(map.Widest(), 1);
}

// Random edits of random text: the map an edit updates, reading the edited
// gap buffer, is the map a full layout builds from the plain text, wrapped or
// not, and finds the same line for an offset. Some edits are at either end of
// the text, and some add or take more lines than the map has room for.
TEST(MemoLineMap, AnUpdatedMapEqualsABuiltOne) {
  // A fixed seed makes every run take the same edits, so a failing step number can be replayed.
  std::mt19937 random(7);
  // The pieces hold every kind of break, the separators wrapping splits at, and a word with its
  // space, so edits create, merge and split lines of every kind.
  const std::u16string_view pieces[] = { u"a", u"bb ", u"\r\n", u"\r", u"\n", u"-", u",", u"  ", u"word " };
  for (const bool wrap : { false, true }) {
    UnicodeString text;
    TMemoText edited;
    TMemoLineMap map;
    const TMemoLayout layout = FixedLayout(60, wrap);
    for (int step = 0; step < 3000; ++step) {
      const int end = int(text.size());
      const int where = int(random() % 10);
      // One step in ten edits at the start and one in ten at the end; the rest pick any offset up
      // to and including the end.
      const int offset = where == 0 ? 0 : where == 1 ? end : int(random() % size_t(end + 1));
      // One step in sixty is large: it removes up to 999 units and inserts up to 199 pieces, which
      // adds or takes many lines in one edit.
      const bool many = random() % 60 == 0;
      // The removal is drawn from what lies between the offset and the end, so it never runs past
      // the text. Two steps in three remove nothing.
      const int removed = random() % 3 == 0 ? int(random() % size_t(end - offset + 1)) % (many ? 1000 : 9) : 0;
      UnicodeString inserted;
      for (int i = int(random() % (many ? 200 : 4)); i > 0; --i) inserted += pieces[random() % std::size(pieces)];
      // The plain string and the gap buffer take the same edit, so every later comparison has a
      // reference.
      text.replace(size_t(offset), size_t(removed), inserted);
      edited.Replace(offset, removed, inserted);
      // Snapshots of the map from before the update, used to check that lines outside the change
      // only moved.
      const std::vector<int> startsBefore = map.Starts();
      const std::vector<float> widthsBefore = map.Widths();
      // The change reports the first line it touched, how many new lines replace it (Count) and
      // how many old lines they replaced (Replaced).
      const TMemoLineChange change = map.Update(edited, offset, removed, int(inserted.size()), layout);
      ASSERT_TRUE(edited.Equals(text)) << "step " << step;
      TMemoLineMap built;
      built.Build(TMemoText(text), layout);
      ASSERT_EQ(map.Starts(), built.Starts()) << "step " << step << " wrap " << wrap;
      ASSERT_EQ(map.Widths(), built.Widths());
      // The lines around the change are the old ones: those after it moved
      // by the lines it added or took, their text by the units.
      const int tail = change.First + change.Count, oldTail = change.First + change.Replaced;
      // Both maps must have the same number of lines after the change.
      ASSERT_EQ(map.Count() - tail, int(startsBefore.size()) - oldTail) << "step " << step;
      for (int line = 0; line < map.Count(); ++line) {
        if (line >= change.First && line < tail) continue;
        const int old = line < change.First ? line : line - tail + oldTail;
        // Lines before the change keep their start offsets. Lines after it shift by the net length
        // of the edit: inserting 4 units and removing 1 moves each of them by 3.
        const int moved = line < change.First ? 0 : int(inserted.size()) - removed;
        ASSERT_EQ(map.Start(line), startsBefore[size_t(old)] + moved) << "step " << step << " line " << line;
        // An unchanged line keeps its old width exactly, so the update neither remeasured it nor
        // lost its width.
        ASSERT_EQ(map.Width(line), widthsBefore[size_t(old)]) << "step " << step << " line " << line;
      }
      ASSERT_EQ(map.Widest(), built.Widest());
      // The probe runs up to and including text.size(), so the end offset is looked up too.
      const int probe = int(random() % (text.size() + 1));
      ASSERT_EQ(map.LineOf(probe), built.LineOf(probe)) << "step " << step << " offset " << probe;
    }
  }
}

// A lazy map measures nothing as it is built or updated. Asked for the
// widest line beyond a width, it finds the line an eager map finds, and
// measures only lines whose bound (units × 10, over a measure of 6 a unit)
// reaches past that width.
TEST(MemoLineMap, ALazyMapFindsTheWidestLineMeasuringOnlyThoseThatCouldBeIt) {
  std::mt19937 random(9);
  // Fields in order: the measure function (6 a unit), the width 0, no wrap, and the fourth field,
  // Lazy, on. Bound, set next, gives 10 a unit, which is always at least the true width of the
  // same text.
  TMemoLayout lazy { [](std::u16string_view text) { return 6.0f * float(text.size()); }, 0, false, true };
  lazy.Bound = [](std::u16string_view text) { return 10.0f * float(text.size()); };
  // The eager copy differs only in Lazy, so it measures every line when built and serves as the
  // reference.
  TMemoLayout eager = lazy;
  eager.Lazy = false;
  const std::u16string_view pieces[] = { u"b", u"bbbbbbbbbbbb", u"\r\n", u"\n", u"c" };
  UnicodeString plain;
  // 2000 lines of 1 to 9 'a's, each ended by CR LF.
  for (int i = 0; i < 2000; ++i) plain += UnicodeString(size_t(i % 9 + 1), u'a') + u"\r\n";
  TMemoText text(plain);
  TMemoLineMap map;
  map.Build(text, lazy);
  EXPECT_EQ(map.Measurements(), 0);
  for (int step = 0; step < 400; ++step) {
    const int offset = int(random() % (plain.size() + 1));
    // A removal is at most 29 units and never goes past the end of the text.
    const int removed = random() % 4 == 0 ? int(random() % std::min<size_t>(plain.size() - size_t(offset) + 1, 30)) : 0;
    UnicodeString inserted;
    for (int i = int(random() % 4); i > 0; --i) inserted += pieces[random() % std::size(pieces)];
    plain.replace(size_t(offset), size_t(removed), inserted);
    text.Replace(offset, removed, inserted);
    const int before = map.Measurements();
    map.Update(text, offset, removed, int(inserted.size()), lazy);
    // Updating a lazy map must measure nothing at all.
    ASSERT_EQ(map.Measurements(), before) << "step " << step;
    TMemoLineMap built;
    built.Build(TMemoText(plain), eager);
    // The asked width lies between 100 and 399.
    const float width = float(100 + random() % 300);
    const int widest = map.WidestBeyond(width, text, lazy);
    // The expected answer is the eager map's widest line if it is wider than the ask, and -1
    // otherwise.
    ASSERT_EQ(widest, built.Width(built.Widest()) > width ? built.Widest() : -1) << "step " << step;
    // The lazy map must hold the true width of the line it returns, so that line was measured, not
    // merely bounded.
    if (widest >= 0) ASSERT_EQ(map.Width(widest), built.Width(widest)) << "step " << step;
    const std::vector<float> widths = built.Widths();
    // A line of true width w has w / 6 units, so its bound is w / 6 × 10. With an ask of 200, a
    // 21-unit line (width 126, bound 210) may be measured, but a 19-unit line (width 114, bound
    // 190) may not.
    const auto couldReach = [&](float w) { return w / 6 * 10 > width; };
    // Measurements made by this one ask must not exceed the number of lines whose bound could
    // reach past the width.
    ASSERT_LE(map.Measurements() - before, std::count_if(widths.begin(), widths.end(), couldReach)) << "step " << step;
  }
}

// Bounds here are the widths themselves (10 a unit), so a line left
// unmeasured may tie with the widest measured one; the first of equal widths
// is the widest. Each case asks, edits (each edit's line is measured at
// once), then asks again.
TEST(MemoLineMap, ALineLeftUnmeasuredStillCountsForTheWidest) {
  struct Edit {
    int Offset, Removed;
    std::u16string_view Inserted;
  };
  struct Case {
    const char* Name;
    UnicodeString Text;
    // A negative value skips the first ask. A first ask leaves the lines whose bound did not reach
    // it unmeasured.
    float FirstAsk;  // negative: not asked
    std::vector<Edit> Edits;
    float Ask;
    int Widest;
  };
  const Case cases[] = {
    { "an earlier line ties with the measured widest", u"aaa\r\nbb", -1, { { 7, 0, u"b" } }, 0, 0 },
    { "a line skipped for a wider ask is wider than the next", u"aaa\r\nbb\r\ncccc", 35, { { 9, 3, u"" } }, 25, 0 },
    { "a line skipped for a wider ask ties later",
      u"aaa\r\nbbb\r\ncccc",
      35,
      { { 6, 1, u"b" }, { 11, 3, u"" } },
      0,
      0 },
  };
  TMemoLayout layout { [](std::u16string_view text) { return 10.0f * float(text.size()); }, 0, false, true, 1 };
  // Bound equals Measure, so a bound ties exactly with its line's width; that is what makes ties
  // possible.
  layout.Bound = layout.Measure;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TMemoText text(test.Text);
    TMemoLineMap map;
    map.Build(text, layout);
    if (test.FirstAsk >= 0) map.WidestBeyond(test.FirstAsk, text, layout);
    for (const Edit& edit : test.Edits) {
      text.Replace(edit.Offset, edit.Removed, edit.Inserted);
      map.Update(text, edit.Offset, edit.Removed, int(edit.Inserted.size()), layout);
    }
    EXPECT_EQ(map.WidestBeyond(test.Ask, text, layout), test.Widest);
  }
}

// Random edits of a gap buffer against a plain string: every way of reading
// it sees the plain string, wherever the gap stands.
TEST(MemoText, ReadsAsThePlainStringWhereverTheGapIs) {
  std::mt19937 random(5);
  // The astral character is two UTF-16 units, so edits can land between its halves. The empty
  // piece makes some inserts insert nothing.
  const std::u16string_view pieces[] = { u"a", u"bc", u"\r\n", u"\n", u"\U0001F600", u"word ", u"" };
  UnicodeString plain;
  TMemoText text;
  // Returns any value from 0 to room, inclusive.
  const auto anywhere = [&](size_t room) { return int(random() % (room + 1)); };
  for (int step = 0; step < 4000; ++step) {
    const int offset = anywhere(plain.size());
    // A removal, made in one step of three, is at most 12 units and never goes past the end.
    const int removed = random() % 3 == 0 ? anywhere(std::min<size_t>(plain.size() - size_t(offset), 12)) : 0;
    UnicodeString inserted;
    for (int i = int(random() % 4); i > 0; --i) inserted += pieces[random() % std::size(pieces)];
    // Inserts of up to 2999 units force the buffer to grow past its gap.
    if (random() % 50 == 0) inserted += UnicodeString(random() % 3000, u'z');  // wider than the gap
    plain.replace(size_t(offset), size_t(removed), inserted);
    text.Replace(offset, removed, inserted);
    ASSERT_EQ(text.Size(), int(plain.size())) << "step " << step;
    ASSERT_TRUE(text.Equals(plain)) << "step " << step;
    const int from = anywhere(plain.size());
    const int count = anywhere(plain.size() - size_t(from));
    // Substr is compared against the plain string at a random range, wherever the gap now stands.
    ASSERT_TRUE(text.Substr(from, count) == plain.substr(size_t(from), size_t(count))) << "step " << step;
    if (!plain.empty()) {
      const int at = anywhere(plain.size() - 1);
      ASSERT_EQ(text[at], plain[size_t(at)]) << "step " << step;
      // These helpers accept either the gap buffer or a plain string, and both forms must give the
      // same answer at the same offset.
      ASSERT_EQ(SplitsPair(text, at), SplitsPair(plain, at)) << "step " << step;
      ASSERT_EQ(UnitsAfter(text, at), UnitsAfter(plain, at)) << "step " << step;
      ASSERT_EQ(BreakLength(text, at), BreakLength(plain, at)) << "step " << step;
    }
    const size_t found = plain.find_first_of(u"\r\n", size_t(from));
    // FindBreak gives the first CR or LF at or after from, and the text's size when there is none.
    ASSERT_EQ(text.FindBreak(from), found == plain.npos ? int(plain.size()) : int(found)) << "step " << step;
    // A view moves the gap; the next reads must not mind.
    ASSERT_TRUE(text.View(from, count) == std::u16string_view(plain).substr(size_t(from), size_t(count)));
    // A whole read every 97 steps; the next edits must still land correctly after it.
    if (step % 97 == 0) ASSERT_TRUE(text.Whole() == plain) << "step " << step;
  }
  EXPECT_TRUE(text.Whole() == plain);
  // An edit made right after a whole read must still be applied at the right place.
  text.Replace(0, 0, u"after the whole");
  EXPECT_TRUE(text.Whole() == u"after the whole" + plain);
}

// A long text given with room, or read whole, takes its next edits in its own
// buffer: a new one would copy the whole text at the first key.
TEST(MemoText, EditsFitInTheRoomATextIsGivenWithOrLeftByAWholeRead) {
  UnicodeString plain;
  // 2000 lines of 20 units each make 40000 units.
  for (int line = 0; line < 2000; ++line) plain += u"a line of the text\r\n";
  TMemoText text;
  text.Assign(WithRoomToEdit(plain));
  // The buffer's address is recorded so the test can detect a reallocation.
  const char16_t* const buffer = text.Whole().data();
  const int middle = int(plain.size() / 2);
  text.Replace(middle, 0, u"x");
  plain.insert(size_t(middle), u"x");
  // The insert in the middle stayed in the same buffer, so the whole text was not copied.
  EXPECT_EQ(text.Whole().data(), buffer);
  for (int key = 0; key < 3; ++key) {
    // Three more small inserts next to the first also stay in the same buffer.
    text.Replace(middle + key, 0, u"yz");
    plain.insert(size_t(middle + key), u"yz");
    EXPECT_TRUE(text.Whole() == plain) << "key " << key;
    EXPECT_EQ(text.Whole().data(), buffer) << "key " << key;
  }
  // More than the room: the text moves to a buffer with room again.
  const UnicodeString wide(plain.size(), u'w');
  // This inserts as many units as the text already holds, so only the text itself is checked
  // afterwards, not the address.
  text.Replace(0, 0, wide);
  plain.insert(0, wide);
  EXPECT_TRUE(text.Whole() == plain);
}

// Lines widened and narrowed, split and joined, among more lines than the
// map looks at in one piece: the widest is the one a full layout finds.
TEST(MemoLineMap, TheWidestLineIsFoundAgainAfterItNarrows) {
  std::mt19937 random(3);
  UnicodeString plain;
  // 1000 lines of 2 to 8 'a's, each with CR LF, plus the empty line after the last break.
  for (int i = 0; i < 1000; ++i) plain += UnicodeString(size_t(i % 7 + 2), u'a') + u"\r\n";
  TMemoText text(plain);
  TMemoLineMap map;
  // The width is far wider than any line and there is no wrap, so every line is one text line and
  // only widths change.
  const TMemoLayout layout = FixedLayout(100000, false);
  map.Build(text, layout);
  for (int step = 0; step < 1000; ++step) {
    // The widest line often: it moves across the places of earlier edits.
    const int line = random() % 3 == 0 ? map.Widest() : int(random() % size_t(map.Count() - 1));
    int offset = map.Start(line);
    UnicodeString inserted;
    int removed = 0;
    // The four edits are: insert up to 11 'b's at the line start; split the line with a CR LF at
    // its start; remove the CR LF that ends the line, which joins it to the next (every break here
    // is CR LF, two units); or take one unit from a line wider than one unit. The first kind may
    // insert nothing.
    switch (random() % 4) {
      case 0: inserted = UnicodeString(random() % 12, u'b'); break;
      case 1: inserted = u"\r\n"; break;
      case 2:
        offset = map.Start(line + 1) - 2;
        removed = 2;
        break;
      default: removed = map.Width(line) > 10 ? 1 : 0;
    }
    plain.replace(size_t(offset), size_t(removed), inserted);
    text.Replace(offset, removed, inserted);
    map.Update(text, offset, removed, int(inserted.size()), layout);
    TMemoLineMap built;
    built.Build(TMemoText(plain), layout);
    // Only the widest index is compared. Inserting at line starts and joining lines moves the
    // widest to a different line.
    ASSERT_EQ(map.Widest(), built.Widest()) << "step " << step;
  }
}

// Each line's width, measured now where the map has none yet.
std::vector<float> LineWidths(TvgMemo& memo) {
  std::vector<float> widths;
  for (int line = 0; line < memo.GetLineCount(); ++line) widths.push_back(memo.GetLineWidth(line));
  return widths;
}

// The same through the memo on a real canvas: typing, deleting, pasting and
// undoing leave the line map as UpdateLines builds it, and the caret on a
// valid position.
TEST(Memo, EditsKeepTheLineMapAndTheCaretSound) {
  std::mt19937 random(11);
  // The pastes bring every kind of break, a pair, and separators that wrapping splits at.
  const std::u16string_view pastes[] = { u"one two\r\nthree", u"x\ry\nz", u"\U0001F600 ab", u"long-word,list " };
  const uint16_t keys[] = { vk::Back, vk::Delete, vk::Return, vk::Left, vk::Right, vk::Up, vk::Down, vk::End };
  for (const bool wrap : { false, true }) {
    SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
    MemoScene s;
    s.Memo->SetWordWrap(wrap);
    s.Start(u"The quick brown fox\r\njumps over the lazy dog", 0);
    for (int step = 0; step < 150; ++step) {
      switch (random() % 6) {
        // The seven-unit string is indexed from 0 to 5. Index 5 is the first half of the pair on
        // its own, so the memo also sees a lone first half typed with nothing after it.
        case 0: s.Type(std::u16string_view(u"ab -,\U0001F600").substr(random() % 6, 1)); break;
        case 1:
        case 2:
          // One key press in four holds Shift, so selections are made and then typed over.
          s.Press(keys[random() % std::size(keys)], random() % 4 == 0 ? TShiftState { ssShift } : TShiftState {});
          break;
        case 3:
          s.Clipboard().SetText(pastes[random() % std::size(pastes)]);
          s.Ctrl('v');
          break;
        case 4: s.Memo->UnDo(); break;
        default: s.Type(u"some words to wrap ");
      }
      // The incremental map, with widths measured on demand, is recorded before UpdateLines
      // rebuilds everything; any difference is a stale line.
      const std::vector<int> starts = Starts(*s.Memo);
      const std::vector<float> widths = LineWidths(*s.Memo);
      s.Memo->UpdateLines();
      ASSERT_EQ(starts, Starts(*s.Memo)) << "step " << step;
      ASSERT_EQ(widths, LineWidths(*s.Memo)) << "step " << step;
      const TCaretPosition caret = s.Memo->GetCaretPosition();
      const int offset = s.Memo->PosToTextPos(caret);
      const UnicodeString& text = s.Memo->GetText();
      ASSERT_LT(caret.Line, std::max(s.Memo->GetLineCount(), 1)) << "step " << step;
      ASSERT_GE(caret.Pos, 0);
      ASSERT_LE(caret.Pos, int(s.Memo->GetLine(caret.Line).size())) << "step " << step;
      // The caret must never stand between the halves of a pair.
      ASSERT_FALSE(SplitsPair(text, offset));
      // The caret must never stand between the CR and the LF of a break.
      ASSERT_FALSE(offset > 0 && size_t(offset) < text.size() && text[size_t(offset) - 1] == u'\r' &&
                   text[size_t(offset)] == u'\n');
    }
  }
}

// Edits in the middle of a long text, away from each other and back: the
// text, its lines and undo see one plain string throughout.
TEST(Memo, EditsInTheMiddleAndTheirUndoKeepTheTextWhole) {
  MemoScene s;
  UnicodeString text;
  for (int i = 0; i < 300; ++i) text += u"line " + platform::FromAscii(std::to_string(i)) + u"\r\n";
  const int middle = int(text.find(u"line 150"));
  s.Start(text, middle + 4);
  s.Type(u"s");
  UnicodeString expected = text;
  expected.insert(size_t(middle) + 4, u"s");
  EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(expected)) << "typed in the middle";
  s.Memo->SetCaretPosition({ 3, 0 });
  s.Press(vk::Return);
  expected.insert(expected.find(u"line 3"), u"\r\n");
  s.Memo->SetCaretPosition({ 152, 2 });
  s.Press(vk::Back);
  s.Press(vk::Back);
  s.Press(vk::Back);  // across the line's start: joins it to the line above
  const int joined = int(expected.find(u"line 151"));
  // The three Backspaces took 'i', 'l' and the CR LF before them, four units that end two units
  // after the break's start.
  expected.erase(size_t(joined) - 2, 4);
  EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(expected)) << "edits on both sides of the first";
  EXPECT_EQ(Utf8(s.Memo->GetLine(151)), "lines 150ne 151");
  const std::vector<int> starts = Starts(*s.Memo);
  s.Memo->UpdateLines();
  EXPECT_EQ(starts, Starts(*s.Memo));
  // The first undo takes back the run of three Backspaces and leaves "\r\nli" selected.
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_EQ(Utf8(s.Memo->GetSelText()), "\r\nli") << "the run of Backspace comes back selected";
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(text)) << "all three edits undone";
  // 300 breaks give 301 lines; the last one is empty.
  EXPECT_EQ(s.Memo->GetLineCount(), 301);
  EXPECT_EQ(Utf8(s.Memo->GetLine(150)), "line 150");
}

// Each edit repaints only the lines it changed, and the caret's spots: the
// frame it leaves equals the memo painted whole. An edit that keeps the
// text's extent puts less than half the memo's area on the window; one that
// changes it realigns the scroll box, which repaints its content. A page
// scrolled repaints the viewport and the bar, each once.
TEST(Memo, AnEditRepaintsItsLinesAndLeavesNothingStale) {
  MemoScene s;
  // The first line is wider than all others, so whether the content's extent changes depends on
  // the edit.
  UnicodeString text = u"a first line wider than any other line below it\r\n";
  for (int i = 0; i < 40; ++i) text += u"line " + platform::FromAscii(std::to_string(i)) + u" of words\r\n";
  s.Start(text, int(text.find(u"line 2 ")) + 4);
  s.Pump();
  s.Pump();  // what the first frame asked for while it was drawn
  auto* window = static_cast<platform::HeadlessWindow*>(s.Scene->GetWindow());
  // Copies the window's pixels, stride by height, so two frames can be compared byte for byte.
  const auto frame = [&] {
    const platform::PixelView pixels = window->Frame();
    return std::vector<uint8_t>(pixels.data, pixels.data + size_t(pixels.stride) * size_t(pixels.height));
  };
  // kHalf is 15000, half of the memo's 200 × 150 area. kViewportAndBar (-1) marks a scroll step
  // that is checked against a repaint of the viewport and the bar. kAny (0) sets no limit.
  constexpr int64_t kHalf = 200 * 150 / 2, kViewportAndBar = -1, kAny = 0;
  struct Step {
    const char* Name;
    std::function<void()> Edit;
    int64_t MaxPut;  // kAny: the extent changed
  };
  // The steps run in order on the same memo; each starts from the text, caret and selection the
  // previous step left.
  const Step steps[] = {
    { "typing", [&] { s.Type(u"x"); }, kHalf },
    { "a new line", [&] { s.Press(vk::Return); }, kAny },
    { "lines joined by Backspace", [&] { s.Press(vk::Back); }, kAny },
    { "lines joined by Delete", [&] { s.Press(vk::End), s.Press(vk::Delete); }, kAny },
    { "a selection over two lines", [&] { s.Press(vk::Right, { ssShift }), s.Press(vk::Down, { ssShift }); }, kHalf },
    { "typed over", [&] { s.Type(u"y"); }, kAny },
    { "undone: the selection comes back", [&] { s.Memo->UnDo(); }, kAny },
    { "and goes", [&] { s.Press(vk::Left); }, kHalf },
    { "two breaks", [&] { s.Press(vk::Return), s.Press(vk::Return); }, kAny },
    { "typing further down",
      [&] {
        // The comma operator runs both calls in order: the caret moves, then "zz" is typed there.
        s.Memo->SetCaretPosition({ 5, 2 }), s.Type(u"zz");
      },
      kHalf },
    { "a selection in a line", [&] { s.Press(vk::Right, { ssShift }), s.Press(vk::Right, { ssShift }); }, kHalf },
    { "a deletion elsewhere drops it",
      [&] {
        s.Memo->DeleteFrom({ 2, 0 }, 1, {});
      },
      kHalf },
    { "the first line deleted", [&] { s.Memo->GetLines()->Delete(0); }, kAny },
    // Without the realignment, which waits for the update's end, only the
    // memo's own marks repaint the lines that moved up.
    { "a line deleted inside an update", [&] { s.Memo->GetLines()->BeginUpdate(), s.Memo->GetLines()->Delete(1); },
      kAny },
    { "the update's end", [&] { s.Memo->GetLines()->EndUpdate(); }, kAny },
    { "a page down", [&] { s.Press(vk::Next); }, kViewportAndBar },
    { "another", [&] { s.Press(vk::Next); }, kViewportAndBar },
    { "a page up", [&] { s.Press(vk::Prior); }, kViewportAndBar },
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    // The put counters are cleared first, so PutArea measures only what this step put on the
    // window.
    window->ResetPutCounters();
    step.Edit();
    s.Pump();
    const std::vector<uint8_t> edited = frame();
    const int64_t put = window->PutArea();
    // Only steps with a positive limit are bounded. kAny steps are checked only by the frame
    // comparison below.
    if (step.MaxPut > 0) EXPECT_LT(put, step.MaxPut) << "put on the window";
    if (step.MaxPut == kViewportAndBar) {
      // The viewport and the bar are each repainted once, pumping after each, and the area is
      // summed. The scroll must have put no more than that.
      window->ResetPutCounters();
      for (TvgVisualObject* part :
           { s.Memo->GetContentLayout(), static_cast<TvgVisualObject*>(s.Memo->GetVScrollBar()) }) {
        part->Repaint();
        s.Pump();
      }
      EXPECT_LE(put, window->PutArea()) << "put on the window";
    }
    // A full repaint must produce the same frame as the edit did. If any pixel differs, the edit
    // left something stale.
    s.Memo->Repaint();
    s.Pump();
    ASSERT_EQ(edited, frame()) << "the memo painted whole shows what the edit left";
  }
}

// ---- scrolling and painting ----

TEST(Memo, TheBarsFollowTheCaret) {
  MemoScene s;
  UnicodeString text;
  // 60 short lines and a long 61st line; the long line needs the horizontal bar.
  for (int i = 0; i < 60; ++i) text += u"line " + platform::FromAscii(std::to_string(i)) + u"\r\n";
  text += u"a line long enough to need the horizontal bar, and a little longer still";
  s.Start(text, 0);
  TvgScrollBar* vertical = s.Memo->GetVScrollBar();
  ASSERT_NE(vertical, nullptr);
  ASSERT_TRUE(vertical->GetVisible());
  const float height = s.Memo->GetLineHeight();
  const float viewport = s.Memo->ContentRect().Bottom - s.Memo->ContentRect().Top;
  s.Press(vk::End, { ssCtrl });
  EXPECT_GE(vertical->GetValue() + viewport, 61 * height) << "the last line is brought to the bottom";
  EXPECT_LE(vertical->GetValue(), 60 * height);
  TvgScrollBar* horizontal = s.Memo->GetHScrollBar();
  ASSERT_NE(horizontal, nullptr);
  EXPECT_GT(horizontal->GetValue(), 0) << "and its end into view";
  s.Press(vk::Home);
  EXPECT_EQ(horizontal->GetValue(), 0);
  s.Press(vk::Home, { ssCtrl });
  EXPECT_EQ(vertical->GetValue(), 0) << "the first line is brought to the top";
  const int page = platform::Round(s.Memo->GetPageSize());
  s.Press(vk::Next);
  EXPECT_EQ(s.Memo->GetCaretPosition().Line, page);
  s.Press(vk::Prior);
  EXPECT_EQ(s.Memo->GetCaretPosition().Line, 0);
}

// ---- widths measured when needed ----

// "line 0" to "line <count - 1>", each with its break.
UnicodeString NumberedLines(int count) {
  UnicodeString text;
  for (int i = 0; i < count; ++i) text += u"line " + platform::FromAscii(std::to_string(i)) + u"\r\n";
  return text;
}

// Loading a long text, deleting all of it and undoing that measure about the
// lines the viewport shows, not every line of the text.
TEST(Memo, BulkChangesMeasureOnlyTheLinesShown) {
  MemoScene s;
  const UnicodeString text = NumberedLines(10000);
  s.Memo->SetAutoSelect(false);
  s.Memo->SetFocus();
  const TMemoLineMap& map = s.Memo->GetLineMap();
  // This is the number of whole lines a page holds, plus two for the lines cut at its top and
  // bottom.
  const int shown = platform::Trunc(s.Memo->GetPageSize()) + 2;
  // Applies the change and pumps so any deferred layout runs, then returns how many lines the map
  // measured meanwhile.
  const auto measured = [&](const std::function<void()>& change) {
    const int before = map.Measurements();
    change();
    s.Pump();
    return map.Measurements() - before;
  };
  EXPECT_LE(measured([&] { s.Memo->SetText(text); }), shown) << "load";
  // 10000 breaks give 10001 lines.
  EXPECT_EQ(s.Memo->GetLineCount(), 10001);
  EXPECT_GT(s.Memo->GetLineWidth(0), 0) << "a line is measured when asked for";
  EXPECT_LE(measured([&] { s.Ctrl('a'), s.Press(vk::Delete); }), shown) << "select all + delete";
  // An empty text has no lines at all.
  EXPECT_EQ(s.Memo->GetLineCount(), 0);
  EXPECT_LE(measured([&] { s.Memo->UnDo(); }), shown) << "undo";
  // The undo restored the whole loaded text, not just the lines that were shown.
  EXPECT_TRUE(s.Memo->GetText() == text);
}

// The content is as wide as the widest line, shown or not: after a load,
// after the widest line is edited shorter than the next widest, which was
// never shown, and after that edit's undo.
TEST(Memo, TheContentIsAsWideAsTheWidestLine) {
  MemoScene s;
  const UnicodeString widest = u"the widest line of them all, a good deal wider than the memo is";
  const UnicodeString next = u"the next widest line, also wider than the memo";
  UnicodeString text =
      NumberedLines(1500) + widest + u"\r\n" + NumberedLines(1000) + next + u"\r\n" + NumberedLines(500);
  s.Start(text, 0);
  const auto contentWidth = [&] {
    const TvgRect bounds = s.Memo->GetContentBounds();
    return bounds.Right - bounds.Left;
  };
  // The content is the widest line plus a margin of 10, and never narrower than the viewport.
  const float margin = 10, viewport = s.Memo->ContentRect().Right - s.Memo->ContentRect().Left;
  // This precondition makes the second line matter: even the next widest line is wider than the
  // viewport.
  ASSERT_GT(s.Memo->TextWidth(next), viewport);
  EXPECT_FLOAT_EQ(contentWidth(), s.Memo->TextWidth(widest) + margin) << "loaded";
  s.Memo->DeleteFrom({ 1500, 3 }, int(widest.size()) - 3, { doCanUndo });
  EXPECT_FLOAT_EQ(contentWidth(), s.Memo->TextWidth(next) + margin) << "the widest line made short";
  // This deletion has no options, so it is not recorded.
  s.Memo->DeleteFrom({ 2501, 3 }, int(next.size()) - 3, {});
  EXPECT_FLOAT_EQ(contentWidth(), viewport) << "no line wider than the memo";
  // The tail of the next widest line is put back by hand, also unrecorded. The single UnDo then
  // restores only the widest line, and the text equals the original.
  s.Memo->InsertAfter({ 2501, 3 }, next.substr(3), {});
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_FLOAT_EQ(contentWidth(), s.Memo->TextWidth(widest) + margin) << "undone";
  EXPECT_TRUE(s.Memo->GetText() == text);
  EXPECT_EQ(s.Memo->GetWidestLine(), 1500);
}

// A tab reaches as far as its tab stop, and a character beyond ASCII (here
// the per ten thousand sign) may be wider than any letter: lines of them are
// measured to find the widest.
TEST(Memo, TheContentReachesLinesOfUnitsWiderThanAnyLetter) {
  // Twelve tabs, and twelve of the character named in the comment above.
  const UnicodeString cases[] = { UnicodeString(12, u'\t'), UnicodeString(12, u'\u2031') };
  for (const UnicodeString& wide : cases) {
    MemoScene s;
    s.Start(NumberedLines(300) + wide + u"\r\n" + NumberedLines(300), 0);
    const float viewport = s.Memo->ContentRect().Right - s.Memo->ContentRect().Left;
    ASSERT_GT(s.Memo->TextWidth(wide), viewport);
    const TvgRect bounds = s.Memo->GetContentBounds();
    EXPECT_FLOAT_EQ(bounds.Right - bounds.Left, s.Memo->TextWidth(wide) + 10) << Utf8(wide);
  }
}

// Lines of mixed length made of the words given, some with a tab at the
// start or between columns.
UnicodeString LinesOf(int count, std::span<const std::u16string_view> words) {
  UnicodeString text;
  for (int i = 0; i < count; ++i) {
    // Every seventh line starts with a tab.
    UnicodeString line = i % 7 == 0 ? u"\t" : u"";
    line += platform::FromAscii(std::to_string(i));
    for (int word = 0; word < (i * 37) % 11 + 1; ++word)
      line += (word == 3 && i % 5 == 0 ? u"\t" : u" ") + UnicodeString(words[size_t(i + word * 3) % words.size()]);
    text += line + u"\r\n";
  }
  return text;
}

// Lines of mixed length in several scripts.
UnicodeString OrdinaryLines(int count) {
  static constexpr std::u16string_view kWords[] = { u"memo",   u"zażółć",   u"gęślą", u"строка", u"текст,",
                                                    u"γραμμή", u"κείμενο.", u"line",  u"Ŵŵ",     u"-J" };
  return LinesOf(count, kWords);
}

// Words of scripts whose characters are not summed one by one: ideographs
// and kana, letters with combining marks, Arabic, emoji (alone, with a skin
// tone, joined into a family, a flag, with the emoji selector), characters
// the font lacks, and format and control characters.
constexpr std::u16string_view kOtherScriptWords[] = { u"数据库文件夹",
                                                      u"カタログ。",
                                                      u"tie\u0302\u0301ng",
                                                      u"Vie\u0323\u0302t",
                                                      u"ngu\u031Bo\u031B\u0300i",
                                                      u"قاعدة",
                                                      u"البيانات،",
                                                      u"\U0001F600",
                                                      u"\U0001F44D\U0001F3FD",
                                                      u"\U0001F1F5\U0001F1F1",
                                                      u"\u2764\uFE0F",
                                                      u"a\u200D\u00ADb\x01",
                                                      u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                                      u"ලංකා",
                                                      u"e\u0301\u0301" };

// The bound of a line is at least its width as drawn, pairs that kerning
// moves apart and tabs at every place among them, and close to it for
// ordinary text; it is infinite for text whose width it cannot tell.
TEST(MemoWidthBound, NoLineIsWiderThanItsBound) {
  MemoScene s;
  s.Start(u"x", 0);
  // The bound sees the font only through two functions: the memo's own text measure and the
  // canvas's check for whether a character exists in the font.
  const TMemoWidthBound::TFont font { [&](std::u16string_view text) { return s.Memo->TextWidth(text); },
                                      [&](char32_t c) { return s.Memo->GetCanvas()->FontHasCharacter(c); } };
  // "-J", "r”", "«Æ", "ĄĄ" and "f“" are drawn wider than their two characters alone.
  const UnicodeString kerned[] = { u"-J-J-J-J-J-J-J-J", u"r”r”r”r”r”", u"«Æ«Æ«Æ«Æ", u"ĄĄĄĄĄĄĄĄ", u"f“ f“ f“ f“" };
  // This precondition checks the kerning: each kerned line must measure more than one unit wider
  // than the sum of its characters measured one by one.
  for (const UnicodeString& line : kerned) {
    float alone = 0;
    for (const char16_t c : line) alone += s.Memo->TextWidth({ &c, 1 });
    ASSERT_GT(s.Memo->TextWidth(line), alone + 1) << Utf8(line) << ": the font kerns it apart";
  }
  // Both sizes are checked, since kerning and tab stops scale with the size.
  for (const int size : { 11, 20 }) {
    s.Memo->GetFont()->SetSize(float(size));
    TMemoWidthBound bound;
    // The lines are the kerned ones, twelve letters with a tab at each of the 13 places, one mixed
    // line of tabs and kerned pairs, and 40 ordinary lines.
    std::vector<UnicodeString> lines(std::begin(kerned), std::end(kerned));
    for (int tabAt = 0; tabAt <= 12; ++tabAt)
      lines.push_back(UnicodeString(u"abcdefghijkl").insert(size_t(tabAt), u"\t"));
    lines.push_back(u"\t\t-J\tr”\t\t«Æ");
    const UnicodeString ordinary = OrdinaryLines(40);
    // Splits the ordinary text at each CR LF; the empty piece after the final break is not taken.
    for (size_t from = 0, end; (end = ordinary.find(u"\r\n", from)) != UnicodeString::npos; from = end + 2)
      lines.push_back(ordinary.substr(from, end - from));
    for (const UnicodeString& line : lines) {
      const float width = s.Memo->TextWidth(line);
      // The bound must be at least as wide as the line is drawn.
      EXPECT_GE(bound.Of(line, font), width) << Utf8(line) << " at " << size << " px";
      // For lines without tabs, the bound must stay within 5% plus one unit of the drawn width.
      if (line.find(u'\t') == UnicodeString::npos) EXPECT_LE(bound.Of(line, font), width * 1.05f + 1) << Utf8(line);
    }
  }
  TMemoWidthBound bound;
  // The other-script lines, plus lines that start with a combining mark, mix Latin with Arabic,
  // pair an ASCII letter with kGrin, and hold an unassigned code point.
  const UnicodeString others = LinesOf(60, kOtherScriptWords) + u"e\u0301\r\nab\u0627\u0644\r\na" + kGrin +
                               u"\r\n\u0378\u2003\r\n\u0644\u0627\u0644\u0627\r\n\u0301a";
  // Unlike the loop above, this one also takes the piece after the last CR LF, because the loop
  // runs until find returns npos.
  for (size_t from = 0, end = 0; end != UnicodeString::npos; from = end + 2) {
    end = others.find(u"\r\n", from);
    const UnicodeString line = others.substr(from, end == UnicodeString::npos ? end : end - from);
    const float width = s.Memo->TextWidth(line);
    EXPECT_GE(bound.Of(line, font), width) << Utf8(line);
    if (line.find(u'\t') == UnicodeString::npos) EXPECT_LE(bound.Of(line, font), width * 1.05f + 1) << Utf8(line);
  }
}

// Of a long ordinary text only the lines that could be the widest are
// drawn to be measured, and the content is as wide as the widest all the
// same: after a load, after that line is made short, and after its undo.
TEST(Memo, TheWidestLineOfOrdinaryTextIsFoundMeasuringFewLines) {
  MemoScene s;
  const UnicodeString text = OrdinaryLines(2000);
  s.Start(text, 0);
  const TMemoLineMap& map = s.Memo->GetLineMap();
  // This measures every line directly with TextWidth, apart from the map, to give a reference for
  // the content width.
  const auto widest = [&] {
    float width = 0;
    for (int line = 0; line < s.Memo->GetLineCount(); ++line)
      width = std::max(width, s.Memo->TextWidth(s.Memo->GetLine(line)));
    return width;
  };
  const auto contentWidth = [&] {
    const TvgRect bounds = s.Memo->GetContentBounds();
    return bounds.Right - bounds.Left;
  };
  // Of 2000 lines, at most 40 were measured to find the widest one when the text was loaded.
  EXPECT_LE(map.Measurements(), 40) << "lines measured to load";
  EXPECT_FLOAT_EQ(contentWidth(), widest() + 10) << "loaded";
  const int line = s.Memo->GetWidestLine();
  const int units = int(s.Memo->GetLine(line).size());
  // Cuts the widest line down to two units, recorded, so the map must find a new widest line among
  // lines it may never have measured.
  s.Memo->DeleteFrom({ line, 2 }, units - 2, { doCanUndo });
  EXPECT_FLOAT_EQ(contentWidth(), widest() + 10) << "the widest line made short";
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_FLOAT_EQ(contentWidth(), widest() + 10) << "undone";
  EXPECT_TRUE(s.Memo->GetText() == text);
}

// So is the widest line of text in scripts whose characters the bound
// measures in clusters.
TEST(Memo, TheWidestLineOfOtherScriptsIsFoundMeasuringFewLines) {
  MemoScene s;
  s.Start(LinesOf(2000, kOtherScriptWords), 0);
  float widest = 0;
  for (int line = 0; line < s.Memo->GetLineCount(); ++line)
    widest = std::max(widest, s.Memo->TextWidth(s.Memo->GetLine(line)));
  const TvgRect bounds = s.Memo->GetContentBounds();
  // Clusters, combining marks and emoji lines still need at most 40 measurements for the load.
  EXPECT_LE(s.Memo->GetLineMap().Measurements(), 40) << "lines measured to load";
  EXPECT_FLOAT_EQ(bounds.Right - bounds.Left, widest + 10);
}

// A line that kerning makes wider than the sum of its characters is found
// to be the widest over one that would be wider by that sum.
TEST(Memo, ALineThatKerningWidensIsTheWidest) {
  MemoScene s;
  s.Start(u"x", 0);
  UnicodeString kerned;
  // 40 of the kerned pairs that the width bound test shows are drawn apart.
  for (int pair = 0; pair < 40; ++pair) kerned += u"«Æ";
  float alone = 0;
  for (const char16_t c : kerned) alone += s.Memo->TextWidth({ &c, 1 });
  UnicodeString plain;
  while (s.Memo->TextWidth(plain) <= alone) plain += u'x';
  // This precondition confirms the kerned line is actually drawn wider than the plain one.
  ASSERT_LT(s.Memo->TextWidth(plain), s.Memo->TextWidth(kerned));
  s.Start(NumberedLines(100) + plain + u"\r\n" + kerned + u"\r\n" + NumberedLines(100), 0);
  // The map picks the kerned line, so its choice rests on drawn widths, not on per-character sums.
  EXPECT_EQ(s.Memo->GetLine(s.Memo->GetWidestLine()), kerned);
  const TvgRect bounds = s.Memo->GetContentBounds();
  EXPECT_FLOAT_EQ(bounds.Right - bounds.Left, s.Memo->TextWidth(kerned) + 10);
}

// A larger font widens every line: each line's bound is taken anew.
TEST(Memo, ALargerFontWidensTheContentToItsWidestLine) {
  MemoScene s;
  s.Start(NumberedLines(300), 0);
  const auto contentWidth = [&] {
    const TvgRect bounds = s.Memo->GetContentBounds();
    return bounds.Right - bounds.Left;
  };
  const float viewport = s.Memo->ContentRect().Right - s.Memo->ContentRect().Left;
  // Short numbered lines fit the viewport, so the content is exactly as wide as the viewport.
  EXPECT_FLOAT_EQ(contentWidth(), viewport);
  // A larger font makes lines wider than the viewport, so the content must widen to the new widest
  // line plus the margin.
  s.Memo->GetFont()->SetSize(60);
  const float width = contentWidth();
  const float widest = s.Memo->GetLineWidth(s.Memo->GetWidestLine());
  ASSERT_GT(widest, viewport);
  EXPECT_FLOAT_EQ(width, widest + 10);
}

// Far alignment places the caret by the width of its line, which nothing
// measured before the caret came to it; a click there finds the same column.
TEST(Memo, TheCaretStandsRightOnALineMeasuredWhenItComes) {
  MemoScene s;
  s.Memo->SetTextAlign(vgTextAlignFar);
  s.Start(NumberedLines(2000), 0);
  const int line = 1500;
  // The line has not been measured; only scrolling to it or placing the caret there can get it
  // measured.
  ASSERT_EQ(s.Memo->GetLineMap().Width(line), TMemoLineMap::kUnmeasured);
  s.Memo->SetCaretPosition({ line, 4 });
  s.Memo->GetVScrollBar()->SetValue(float(line) * s.Memo->GetLineHeight());
  const UnicodeString shown = s.Memo->GetLine(line);
  const TvgRect viewport = s.Memo->ContentRect();
  const TvgPoint point = s.Memo->GetPositionPoint({ line, 4 });
  // With far alignment, column 4 lies at the viewport's right edge, minus the line's width, plus
  // the width of its first four units, minus the horizontal scroll.
  EXPECT_FLOAT_EQ(point.X, viewport.Right - s.Memo->TextWidth(shown) + s.Memo->TextWidth(shown.substr(0, 4)) -
                               s.Memo->HScrollBarValue());
  // One unit inside that point, a click maps back to column 4 of the same line.
  EXPECT_EQ(s.Memo->GetPointPosition({ point.X + 1, point.Y + 1 }), (TCaretPosition { line, 4 }));
  s.Pump();
}

TEST(Memo, ATinyFontStillHasLinesOfOneUnit) {
  MemoScene s;
  // A font this small would give a line height below one unit; the test expects a height of
  // exactly 1.
  s.Memo->GetFont()->SetSize(0.3f);
  s.Start(u"a\r\nb\r\nc", 0);
  EXPECT_EQ(s.Memo->GetLineHeight(), 1);
  s.Press(vk::Next);
  // With a one-unit line height, PageDown still moves by a page and stops at the last of the three
  // lines.
  EXPECT_EQ(s.Memo->GetCaretPosition().Line, 2);
  s.Press(vk::Prior);
  EXPECT_EQ(s.Memo->GetCaretPosition().Line, 0);
  // A point below every line maps to the last line.
  EXPECT_EQ(s.Memo->GetPointPosition({ 100, 100 }).Line, 2);
  s.Pump();
}

// Paints the memo's viewport onto a canvas of its own.
class TPaintedMemo : public TvgMemo {
 public:
  using TvgMemo::TvgMemo;
  std::vector<uint32_t> PaintOwn(int width, int height) {
    // An off-screen canvas the size of the viewport, cleared to white, so any unpainted pixel
    // reads 0xFFFFFFFF.
    std::unique_ptr<TvgCanvas> canvas = DefaultCanvasClass->CreateBuffered(width, height);
    canvas->Clear(0xFFFFFFFF);
    // Paints only the memo's content into that canvas, at the origin.
    DoContentPaint(this, canvas.get(), { 0, 0, float(width), float(height) });
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    canvas->SaveToBits(pixels.data());
    return pixels;
  }
};

TEST(Memo, TheSelectionIsDrawnAcrossTheWholeViewportAndWhenAsked) {
  MemoScene s;
  // The memo is large enough for the selection to lie beyond 1000 units down and 1200 units across
  // inside it.
  auto* memo = s.Add<TPaintedMemo>(0, 0, 1500, 1400, "Large");
  UnicodeString text;
  for (int i = 0; i < 80; ++i) text += u"\r\n";
  text += UnicodeString(130, u'm');
  memo->SetAutoSelect(false);
  memo->SetText(text);
  memo->SetFocus();
  memo->SelectAtPos({ 80, 0 });
  memo->SelectAtPos({ 80, 130 });
  const TvgRect viewport = memo->ContentRect();
  const int width = int(viewport.Right - viewport.Left);
  const int height = int(viewport.Bottom - viewport.Top);
  const float top = memo->GetPositionPoint({ 80, 0 }).Y - viewport.Top;
  const float right = memo->GetPositionPoint({ 80, 130 }).X - viewport.Left;
  ASSERT_GT(top, 1000);
  ASSERT_GT(right, 1200);
  // The probed pixel is one row below the selected line's top and 1200 units across: inside the
  // highlight, and far from the canvas origin.
  const size_t probe = size_t(top + 1) * size_t(width) + 1200;
  EXPECT_NE(memo->PaintOwn(width, height)[probe], 0xFFFFFFFFu) << "highlighted beyond 1000 units";

  memo->KillFocus();
  // Once the memo loses focus, the highlight is not painted by default.
  EXPECT_EQ(memo->PaintOwn(width, height)[probe], 0xFFFFFFFFu) << "hidden without the focus";
  memo->SetHideSelection(false);
  EXPECT_NE(memo->PaintOwn(width, height)[probe], 0xFFFFFFFFu) << "shown when it is not to be hidden";
}

// ---- mouse ----

TEST(Memo, TheMouseSetsTheCaretAndSelects) {
  MemoScene s;
  s.Start(u"one two three\r\nfour five", 0);
  // Turns a caret position into scene coordinates: add the memo's origin at 10, one unit to the
  // right, and half a line height down, so the point falls inside the wanted column and line.
  const auto client = [&](TCaretPosition p) {
    const TvgPoint point = s.Memo->GetPositionPoint(p);
    return TvgPoint { point.X + 10 + 1, point.Y + 10 + s.Memo->GetLineHeight() / 2 };
  };
  const TvgPoint five = client({ 1, 5 });
  s.Click(five.X, five.Y);
  EXPECT_EQ(s.Memo->GetCaretPosition(), (TCaretPosition { 1, 5 }));
  EXPECT_EQ(s.Memo->GetSelLength(), 0);

  const TvgPoint from = client({ 0, 4 });
  const TvgPoint to = client({ 1, 4 });
  // Advancing the clock keeps this press from counting as a double click with the click before it.
  s.System.Advance(1000);
  s.ControlScene::Press(from.X, from.Y);
  s.Move(to.X, to.Y);
  s.Release(to.X, to.Y);
  EXPECT_EQ(Utf8(s.Memo->GetSelText()), "two three\r\nfour");

  const TvgPoint two = client({ 0, 5 });
  s.System.Advance(1000);
  // Press, release, press on the same point within the double-click time; the move and release
  // that follow must not extend the word into a drag.
  s.ControlScene::Press(two.X, two.Y);
  s.Release(two.X, two.Y);
  s.ControlScene::Press(two.X, two.Y);
  s.Move(to.X, to.Y);
  s.Release(two.X, two.Y);
  EXPECT_EQ(Utf8(s.Memo->GetSelText()), "two ") << "a double click selects the word; no drag follows it";
}

// Focus entry selects all (AutoSelect is on) without scrolling: the press
// that brought the focus is read against the view the user saw.
TEST(Memo, TheFirstPressIntoALongUnfocusedMemoLandsWhereItWasMade) {
  struct Case {
    const char* Name;
    int FromRow;
    int ToRow;
    const char* Selected;
  };
  const Case cases[] = {
    { "a click on the fourth row", 3, 3, "" },
    { "a drag from the third row to the fifth", 2, 4, "L2\r\nL3\r\n" },
  };
  UnicodeString text;
  for (int i = 0; i < 200; ++i) text += u"L" + platform::FromAscii(std::to_string(i)) + u"\r\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    // The second memo holds the focus first, so the press on Memo is the one that brings the focus
    // in.
    auto* other = s.Add<TvgMemo>(220, 10, 100, 50, "Other");
    s.Memo->SetText(text);
    s.Pump();
    other->SetFocus();
    const auto rowStart = [&](int row) {
      const TvgPoint point = s.Memo->GetPositionPoint({ row, 0 });
      return TvgPoint { point.X + 10 + 1, point.Y + 10 + s.Memo->GetLineHeight() / 2 };
    };
    const TvgPoint from = rowStart(test.FromRow);
    const TvgPoint to = rowStart(test.ToRow);
    // The press that gives Memo its focus sets the caret where it was made. The drag then extends
    // the selection from there.
    s.ControlScene::Press(from.X, from.Y);
    s.Move(to.X, to.Y);
    s.Release(to.X, to.Y);
    EXPECT_TRUE(s.Memo->GetIsFocused());
    // The select-all that comes with focus entry does not scroll, so the rows pressed are read
    // against the view the user saw.
    EXPECT_EQ(s.Memo->VScrollBarValue(), 0) << "the view stays";
    EXPECT_EQ(s.Memo->GetCaretPosition(), (TCaretPosition { test.ToRow, 0 }));
    EXPECT_EQ(Utf8(s.Memo->GetSelText()), test.Selected);
  }

  MemoScene s;
  auto* other = s.Add<TvgMemo>(220, 10, 100, 50, "Other");
  s.Memo->SetText(text);
  s.Pump();
  other->SetFocus();
  // Shift+Tab moves the focus from the other memo back into Memo.
  s.Press(vk::Tab, { ssShift });
  ASSERT_TRUE(s.Memo->GetIsFocused());
  EXPECT_EQ(s.Memo->VScrollBarValue(), 0) << "tabbing in keeps the view too";
  EXPECT_EQ(s.Memo->GetSelText(), text) << "and selects everything";
}

// ---- clipboard and menu ----

TEST(MemoText, WhatAPasteTakes) {
  struct Case {
    const char* Name;
    UnicodeString Clipboard;
    UnicodeString Taken;
  };
  const UnicodeString g = kGrin;
  // Traced: "\n\r" is two breaks, so "d\n\re" gives "d\r\n\r\ne"; a NUL ends the text; a lone
  // surrogate of either half becomes U+FFFD; whole pairs and breaks at either end stay.
  const Case cases[] = {
    { "breaks of every kind become CR LF", u"a\rb\nc\r\nd\n\re", u"a\r\nb\r\nc\r\nd\r\n\r\ne" },
    { "the text ends at a NUL", UnicodeString(u"ab\0cd", 5), u"ab" },
    { "a lone surrogate becomes U+FFFD",
      u"a\xD800"
      u"b\xDC00",
      u"a\uFFFDb\uFFFD" },
    { "a pair stays", g + u"a" + g, g + u"a" + g },
    { "so do the breaks and pairs at either end", u"\r" + g + u"\n", u"\r\n" + g + u"\r\n" },
    { "a lone surrogate and a lone CR at the end", u"a\xD800\r", u"a\uFFFD\r\n" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    EXPECT_EQ(Utf8(CleanMemoText(test.Clipboard)), Utf8(test.Taken));
  }
  // ReplaceLoneSurrogates changes only halves that have no partner, even at either end of the
  // text.
  EXPECT_EQ(ReplaceLoneSurrogates(u"\xDC00" + g + u"\xD800"), u"\uFFFD" + g + u"\uFFFD");
}

// A paste of more than four million units, from the keys and from the
// menu, is taken whole and undone in one step.
TEST(Memo, ALargePasteIsTakenWhole) {
  UnicodeString large;
  // Lines of 500 to 999 'x's are added until the text exceeds 4 << 20 (4194304) units.
  for (int line = 0; large.size() <= (size_t(4) << 20); ++line)
    large += UnicodeString(size_t(500 + line % 500), u'x') + u"\r\n";
  large += u"the end";
  for (const bool fromTheMenu : { false, true }) {
    SCOPED_TRACE(fromTheMenu ? "the menu" : "Ctrl+V");
    MemoScene s;
    s.Start(u"", 0);
    s.Clipboard().SetText(large);
    if (fromTheMenu) {
      s.Memo->ContextMenu({ 50, 50 });
      // The menu's fourth item, index 3.
      s.Memo->GetContextMenu()->Choose(s.Memo->GetContextMenu()->GetItems()->GetItem(3));  // Paste
    } else {
      s.Ctrl('v');
    }
    EXPECT_EQ(s.Memo->GetText().size(), large.size());
    EXPECT_TRUE(s.Memo->GetText() == large);
    // One UnDo takes back the whole paste.
    EXPECT_TRUE(s.Memo->UnDo());
    EXPECT_EQ(s.Memo->GetText(), u"");
  }
}

TEST(Memo, PasteAndCopyGoThroughTheClipboard) {
  MemoScene s;
  s.Start(u"ab", 1);
  // The clipboard holds five units: an LF to convert, and a NUL that ends what is taken.
  s.Clipboard().SetText(UnicodeString(u"x\ny\0z", 5));
  s.Memo->PasteFromClipboard();
  // "x\r\ny" goes in at offset 1, between 'a' and 'b'.
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ax\r\nyb");
  s.Memo->SelectAll();
  s.Memo->CutToClipboard();
  EXPECT_EQ(Utf8(s.Clipboard().GetText()), "ax\r\nyb");
  EXPECT_EQ(s.Memo->GetText(), u"");
  s.Memo->SetText(u"a\xD800" + kGrin);
  s.Memo->SelectAll();
  s.Memo->CopyToClipboard();
  // A lone surrogate is replaced with U+FFFD on copying, while the pair stays.
  EXPECT_EQ(s.Clipboard().GetText(), u"a\uFFFD" + kGrin) << "a lone surrogate is copied as U+FFFD";
  s.Memo->SetText(u"keep");
  s.Memo->SelectAll();
  // The clipboard refuses writes from here on, so the cut's copy fails.
  s.Clipboard().SetRefusing(true);
  s.Memo->CutToClipboard();
  EXPECT_EQ(Utf8(s.Memo->GetText()), "keep") << "a cut the clipboard refuses deletes nothing";
}

TEST(Memo, TheContextMenuOffersWhatCanBeDone) {
  struct Case {
    const char* Name;
    std::function<void(MemoScene&)> Set;
    const char* Enabled;
  };
  // The enabled items are listed in menu order: Undo, Cut, Copy, Paste, Delete, Select All. This
  // matches the indexes used below: 0 for Undo, 3 for Paste, 4 for Delete.
  const Case cases[] = {
    { "nothing selected, nothing to paste", [](MemoScene&) {}, "Select All" },
    { "a selection", [](MemoScene& s) { s.Press(vk::Left, { ssShift }); }, "Cut, Copy, Delete, Select All" },
    { "text to paste", [](MemoScene& s) { s.Clipboard().SetText(u"x"); }, "Paste, Select All" },
    { "something to undo", [](MemoScene& s) { s.Type(u"x"); }, "Undo, Select All" },
    { "everything selected", [](MemoScene& s) { s.Ctrl('a'); }, "Cut, Copy, Delete" },
    { "read only",
      [](MemoScene& s) {
        s.Type(u"x");
        s.Clipboard().SetText(u"x");
        s.Press(vk::Left, { ssShift });
        // Read-only comes last, after the undo, clipboard and selection states are set up, so only
        // read-only explains what is disabled.
        s.Memo->SetReadOnly(true);
      },
      "Copy, Select All" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    s.Start(u"abc", 3);
    test.Set(s);
    // Refreshes which items are enabled; the state is read without opening the menu.
    s.Memo->UpdatePopupMenuItems();
    EXPECT_EQ(EnabledItems(*s.Memo->GetContextMenu()), test.Enabled);
  }
  MemoScene s;
  // Starts with all of "abc" selected, so the menu's Delete has something to remove.
  s.Start(u"abc", 0, 3);
  s.Memo->ContextMenu({ 50, 50 });
  ASSERT_TRUE(s.Memo->GetContextMenu()->IsOpen());
  s.Memo->GetContextMenu()->Choose(s.Memo->GetContextMenu()->GetItems()->GetItem(4));
  EXPECT_EQ(s.Memo->GetText(), u"") << "Delete";
  s.Memo->ContextMenu({ 50, 50 });
  s.Memo->GetContextMenu()->Choose(s.Memo->GetContextMenu()->GetItems()->GetItem(0));
  EXPECT_EQ(Utf8(s.Memo->GetText()), "abc") << "Undo";
}

TEST(Memo, AHandlerMayFreeTheMemoWhileItEdits) {
  struct Case {
    const char* Name;
    std::function<void(MemoScene&)> Edit;
  };
  const Case cases[] = {
    { "typing over a selection", [](MemoScene& s) { s.Type(u"x"); } },
    { "Enter", [](MemoScene& s) { s.Press(vk::Return); } },
    { "a paste",
      [](MemoScene& s) {
        s.Clipboard().SetText(u"p");
        s.Ctrl('v');
      } },
    { "a line added", [](MemoScene& s) { s.Memo->GetLines()->Add(u"z"); } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    // Starts with "ab" selected, so typing replaces a selection.
    s.Start(u"abc", 0, 2);
    const TWeakRef<TvgMemo> memo(s.Memo);
    // The tracking handler frees the memo that sends it, in the middle of the edit that fired it.
    s.Memo->SetOnChangeTracking(s.Log.OnFreeSender());
    test.Edit(s);
    // The weak reference is empty once the memo is freed; the edit must not touch the memo after
    // that.
    EXPECT_FALSE(memo);
    EXPECT_EQ(s.Log.Take(), "Memo.Free");
  }
}

// ---- loading ----

// Reads into the memo the text form "object Memo: TvgMemo", the properties,
// then Lines.strings holding the strings (literals of the text form).
void ReadMemoForm(TvgMemo& memo, const std::string& properties, const std::string& strings) {
  // The text form is turned into binary by TextToBinary and read into an existing memo as the root
  // component.
  StartControlTests();
  platform::TMemoryStream binary(
      TextToBinary("object Memo: TvgMemo\r\n" + properties + "  Lines.strings = (" + strings + ")\r\nend\r\n"));
  TReader(binary).ReadRootComponent(&memo);
}

// The memo written back out in binary form, so two memos can be compared by the exact bytes they
// stream.
std::vector<uint8_t> Written(TvgMemo& memo) {
  platform::TMemoryStream binary;
  TWriter(binary).WriteRootComponent(&memo);
  return binary.Bytes();
}

// A long memo's lines read from a stream are taken whole. That leaves what a
// Clear and an Add of each line leave, as they are taken when a bound control
// hears each step: text, lines, caret, selection, the change to come and what
// streams back.
TEST(Memo, LinesReadWholeLeaveWhatAddingEachLeaves) {
  struct Case {
    const char* Name;
    UnicodeString Before;  // with its second line selected
    std::string Properties;
    std::string Strings;
    UnicodeString Text;
  };
  // Traced: #0 ends its string, so "'b'#0'c'" gives "b" and "#0'a'" gives an empty line. #13 and
  // #10 inside a string break it. Leading and trailing empty lines drop out. MaxLength 7 keeps
  // "abc\r\nde", which is exactly seven units.
  const Case cases[] = {
    { "lines", u"", "", "'first' 'second' 'third'", u"first\r\nsecond\r\nthird" },
    { "empty lines first, between and last", u"", "", "'' '' 'a' '' 'b' ''", u"a\r\n\r\nb\r\n" },
    { "only empty lines", u"", "", "'' ''", u"" },
    { "only empty lines over a text", u"old\r\ntext", "", "'' ''", u"" },
    { "no lines over a text", u"old\r\ntext", "", "", u"" },
    { "lines over a text", u"old\r\ntext", "", "'new' 'lines'", u"new\r\nlines" },
    { "breaks, an end and half a pair in lines", u"", "", "'a'#13'b'#10'c' 'd'#0'e' #10'f' 'x'#55357",
      u"a\r\nb\r\nc\r\nd\r\n\r\nf\r\nx\uFFFD" },
    { "an end first", u"", "", "#0'a' 'b'", u"b" },
    { "a line ending in a break, then another", u"", "", "'a'#13 'b' #10", u"a\r\n\r\nb\r\n\r\n" },
    { "a line to clean after clean ones", u"", "", "'a' 'b'#0'c' 'd'", u"a\r\nb\r\nd" },
    { "empty lines, then one to clean", u"", "", "'' '' 'x'#10'y' 'z'", u"x\r\ny\r\nz" },
    { "a line cleaned to nothing, then an empty one", u"", "", "#0 '' 'b' ''", u"b\r\n" },
    { "a text of one line", u"old", "", "'one'", u"one" },
    { "wide lines among 8-bit ones", u"", "", "'a'#380 #1078#1079 'b'", u"a\u017C\r\n\u0436\u0437\r\nb" },
    { "upper case", u"", "  CharCase = ecUpperCase\r\n", "'abc' 'Def'", u"ABC\r\nDEF" },
    { "a length limit", u"", "  MaxLength = 7\r\n", "'abc' 'defg' 'h'", u"abc\r\nde" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    // When boundControl is set, a second memo is bound to this one during the read; per the
    // comment above, that makes the read add each line separately.
    const auto load = [&](TvgMemo& memo, bool boundControl) {
      TvgMemo bound(nullptr);
      if (boundControl) bound.SetBindingSource(&memo);
      memo.SetText(test.Before);
      if (!test.Before.empty()) {
        memo.SelectAtPos({ 1, 0 });
        memo.SelectAtPos({ 1, 4 });
        memo.SetCaretPosition({ 1, 4 });
      }
      ReadMemoForm(memo, test.Properties, test.Strings);
      // The binding is cleared before the bound memo goes out of scope.
      bound.SetBindingSource(nullptr);
    };
    TvgMemo whole(nullptr), each(nullptr);
    load(whole, false);
    load(each, true);
    EXPECT_EQ(Utf8(whole.GetText()), Utf8(test.Text));
    EXPECT_EQ(Utf8(each.GetText()), Utf8(test.Text));
    // Both paths must leave the same line starts, caret, selection state, undo depth and streamed
    // bytes.
    EXPECT_EQ(Starts(whole), Starts(each));
    EXPECT_EQ(whole.GetCaretPosition(), each.GetCaretPosition());
    EXPECT_EQ(whole.GetSelectionActive(), each.GetSelectionActive());
    EXPECT_EQ(whole.GetUndoStack().Count(), each.GetUndoStack().Count());
    EXPECT_EQ(Written(whole), Written(each));
    TEventLog log;
    whole.SetOnChange(log.OnChange());
    each.SetOnChange(log.OnChange());
    // Change is called on each memo in turn; what it logs shows whether a change was still pending
    // after the read.
    whole.Change();
    const std::string wholeChange = log.Take();
    each.Change();
    EXPECT_EQ(wholeChange, log.Take()) << "a change pending after the read";
  }
}

// Handlers set before the read hear each line's change as the list's adds
// tell it; loading keeps the tracking quiet. A memo made by the read has its
// handlers only once the read ends.
TEST(Memo, LinesReadIntoAMemoWithHandlersTellEachAdd) {
  TEventLog log;
  TvgMemo memo(nullptr);
  memo.SetOnChange(log.OnChange());
  memo.SetOnChangeTracking(log.OnTracking());
  ReadMemoForm(memo, "", "'a' 'b' 'c'");
  EXPECT_EQ(Utf8(memo.GetText()), "a\r\nb\r\nc");
  // Three adds, three changes; the tracking handler is not heard during the load.
  EXPECT_EQ(log.Take(), "Memo.Change Memo.Change Memo.Change");
  ReadMemoForm(memo, "", "'d'");
  EXPECT_EQ(Utf8(memo.GetText()), "d");
  // A second read first clears the existing line, then adds the new one: two changes.
  EXPECT_EQ(log.Take(), "Memo.Change Memo.Change") << "the clear, then the add";
}

// ---- events ----

TEST(Memo, TextLinesAndEventsAsTheEditorsUseThem) {
  MemoScene s;
  s.Memo->SetOnChange(s.Log.OnChange());
  s.Memo->SetOnChangeTracking(s.Log.OnTracking());
  s.Memo->GetLines()->Add(u"first");
  s.Memo->GetLines()->Add(u"second");
  EXPECT_EQ(Utf8(s.Memo->GetText()), "first\r\nsecond");
  // Each add makes a tracking event first, then a change.
  EXPECT_EQ(s.Log.Take(), "Memo.Tracking Memo.Change Memo.Tracking Memo.Change");
  s.Memo->GetLines()->Insert(1, u"middle");
  s.Memo->GetLines()->Delete(0);
  EXPECT_EQ(Utf8(s.Memo->GetText()), "middle\r\nsecond");
  // The log is emptied so the checks below see only their own events.
  s.Log.Take();

  s.Focus(u"typed");
  // SetText is heard as tracking only.
  EXPECT_EQ(s.Log.Take(), "Memo.Tracking");
  s.Press(vk::End);
  s.Type(u"!");
  EXPECT_EQ(s.Log.Take(), "Memo.Tracking") << "typing tracks but does not change";
  s.Root->SetFocus();
  s.Memo->KillFocus();
  // Leaving the memo turns the tracked edit into one change.
  EXPECT_EQ(s.Log.Take(), "Memo.Change");
  // GetData now holds the typed text as a string.
  EXPECT_EQ(Utf8(s.Memo->GetData().AsString()), "typed!");
  s.Memo->GetLines()->Clear();
  EXPECT_EQ(s.Memo->GetText(), u"");
  EXPECT_EQ(s.Memo->GetLines()->GetCount(), 0);
}

// ---- keys ----

// The memo's strokes and key table, apart from the text box's of the same names.
namespace memo_keys {

struct Stroke {
  uint16_t Key { 0 };
  TShiftState Shift;
  UnicodeString Typed;
};
// A bare key, with no character.
Stroke K(uint16_t key, TShiftState shift = {}) { return { key, shift, {} }; }
// Text arriving with no key code.
Stroke T(std::u16string_view typed) { return { 0, {}, UnicodeString(typed) }; }
// A key together with the character the keyboard sends for it.
Stroke KT(uint16_t key, std::u16string_view typed) { return { key, {}, UnicodeString(typed) }; }

struct KeyCase {
  const char* Name;
  UnicodeString Start;
  int Caret;
  int SelectEnd;  // -1: no selection
  std::vector<Stroke> Strokes;
  UnicodeString Text;
  int CaretAfter;
  UnicodeString Selected;
};

TEST(Memo, KeysEditMoveAndSelect) {
  const UnicodeString g = kGrin;
  const KeyCase cases[] = {
    { "Enter breaks the line", u"ab", 1, -1, { K(vk::Return) }, u"a\r\nb", 3, u"" },
    { "Enter with its CR character breaks it once", u"ab", 1, -1, { KT(vk::Return, u"\r") }, u"a\r\nb", 3, u"" },
    { "typing replaces the selection", u"abcd", 1, 3, { T(u"x") }, u"axd", 2, u"" },
    { "Backspace joins two lines", u"ab\r\ncd", 4, -1, { K(vk::Back) }, u"abcd", 2, u"" },
    { "Delete at a line end joins them", u"ab\r\ncd", 2, -1, { K(vk::Delete) }, u"abcd", 2, u"" },
    { "Delete at the end does nothing", u"ab", 2, -1, { K(vk::Delete) }, u"ab", 2, u"" },
    { "Backspace at the start does nothing", u"ab", 0, -1, { K(vk::Back) }, u"ab", 0, u"" },
    { "Backspace removes a whole pair", u"a" + g + u"b", 3, -1, { K(vk::Back) }, u"ab", 1, u"" },
    { "Delete removes a whole pair", u"a" + g + u"b", 1, -1, { K(vk::Delete) }, u"ab", 1, u"" },
    { "Right steps over a pair", u"a" + g + u"b", 1, -1, { K(vk::Right) }, u"a" + g + u"b", 3, u"" },
    { "Right steps over CR LF", u"ab\r\ncd", 2, -1, { K(vk::Right) }, u"ab\r\ncd", 4, u"" },
    { "Left from a line start goes before CR LF", u"ab\r\ncd", 4, -1, { K(vk::Left) }, u"ab\r\ncd", 2, u"" },
    { "Shift+Right selects a pair whole", g + u"x", 0, -1, { K(vk::Right, { ssShift }) }, g + u"x", 2, g },
    { "Shift+Down selects into the next line",
      u"abc\r\ndef",
      1,
      -1,
      { K(vk::Down, { ssShift }) },
      u"abc\r\ndef",
      6,
      u"bc\r\nd" },
    { "Shift+Left shrinks a selection from its end", u"abcd", 0, 3, { K(vk::Left, { ssShift }) }, u"abcd", 2, u"ab" },
    { "a plain arrow drops the selection", u"abcd", 0, 2, { K(vk::Right) }, u"abcd", 3, u"" },
    { "Up onto a shorter line stops at its end", u"a\r\nlong line", 12, -1, { K(vk::Up) }, u"a\r\nlong line", 1, u"" },
    { "Down on the last line stays there", u"ab\r\ncd", 5, -1, { K(vk::Down) }, u"ab\r\ncd", 5, u"" },
    { "Down, PageDown and Ctrl+End in an empty memo",
      u"",
      0,
      -1,
      { K(vk::Down), K(vk::Next), K(vk::End, { ssCtrl }) },
      u"",
      0,
      u"" },
    { "Ctrl+End goes to the text's end", u"ab\r\ncd", 0, -1, { K(vk::End, { ssCtrl }) }, u"ab\r\ncd", 6, u"" },
    { "Ctrl+Home goes to its start", u"ab\r\ncd", 5, -1, { K(vk::Home, { ssCtrl }) }, u"ab\r\ncd", 0, u"" },
    { "End and Home keep to the line", u"ab\r\ncde", 5, -1, { K(vk::End), K(vk::Home) }, u"ab\r\ncde", 4, u"" },
    { "Ctrl+Right stops at the next word", u"one two", 0, -1, { K(vk::Right, { ssCtrl }) }, u"one two", 4, u"" },
    { "Ctrl+Left stops at the word before", u"one two", 7, -1, { K(vk::Left, { ssCtrl }) }, u"one two", 4, u"" },
    { "Ctrl+Right at a line end goes on to the next",
      u"ab\r\ncd",
      2,
      -1,
      { K(vk::Right, { ssCtrl }) },
      u"ab\r\ncd",
      4,
      u"" },
    { "Ctrl+A selects everything",
      u"ab\r\ncd",
      1,
      -1,
      { { vk::LetterA, { ssCtrl }, u"\x01" } },
      u"ab\r\ncd",
      6,
      u"ab\r\ncd" },
    { "Ctrl+Shift+Z and Ctrl+Shift+V type nothing",
      u"hello",
      5,
      -1,
      { { u'Z', { ssCtrl, ssShift }, u"\x1a" }, { u'V', { ssCtrl, ssShift }, u"\x16" } },
      u"hello",
      5,
      u"" },
    { "Alt and Ctrl chords type nothing, AltGr does",
      u"",
      0,
      -1,
      { { u'A', { ssAlt }, u"a" }, { u'1', { ssCtrl }, u"1" }, { u'Q', { ssCtrl, ssAlt }, u"@" } },
      u"@",
      1,
      u"" },
    { "the Delete key's DEL character is no text", u"abc", 1, -1, { KT(vk::Delete, u"\x7f") }, u"ac", 1, u"" },
    { "Ctrl+Backspace's DEL is no text either", u"abc", 1, -1, { KT(vk::Back, u"\x7f") }, u"bc", 0, u"" },
    { "C1 controls are no text", u"", 0, -1, { T(u"\x85\x9f") }, u"", 0, u"" },
    { "a pair typed in halves goes in whole", u"", 0, -1, { T(u"\xD83D"), T(u"\xDE00") }, g, 2, u"" },
    { "a lone second half is dropped", u"", 0, -1, { T(u"\xDE00") }, u"", 0, u"" },
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    s.Start(test.Start, test.Caret, test.SelectEnd);
    for (const Stroke& stroke : test.Strokes) {
      // A stroke without text is a bare key; one with text sends that character with its key.
      if (stroke.Typed.empty()) s.Press(stroke.Key, stroke.Shift);
      else s.PressTyping(stroke.Key, stroke.Typed, stroke.Shift);
    }
    EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(test.Text));
    // The caret is checked as a flat offset, which makes a step over a CR LF visible as a jump of
    // two.
    EXPECT_EQ(s.Caret(), test.CaretAfter);
    EXPECT_EQ(Utf8(s.Memo->GetSelText()), Utf8(test.Selected));
  }
}

TEST(Memo, ReadOnlyBlocksEditsButNotCopyingOrMoving) {
  MemoScene s;
  s.Memo->SetReadOnly(true);
  // "b" is selected with the caret after it, so every editing key has a selection to act on.
  s.Start(u"ab\r\ncd", 1, 2);
  s.Clipboard().SetText(u"new");
  s.Press(vk::Return);
  s.Type(u"x");
  s.Press(vk::Delete);
  s.Ctrl('v');
  s.Ctrl('x');
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ab\r\ncd");
  // The cut put "b" on the clipboard, replacing "new", but left the text alone.
  EXPECT_EQ(Utf8(s.Clipboard().GetText()), "b") << "cutting only copies";
  s.Press(vk::Down);
  EXPECT_EQ(s.Caret(), 6);
}

}  // namespace memo_keys

// ---- undo ----

using Step = std::function<void(MemoScene&)>;
Step Keys(uint16_t key, int times = 1) {
  return [=](MemoScene& s) {
    for (int i = 0; i < times; ++i) s.Press(key);
  };
}
Step Typed(std::u16string_view text) {
  return [t = UnicodeString(text)](MemoScene& s) {
    // One key per character, so a run of typing can merge into one undo action.
    for (char16_t c : t) s.Type(std::u16string_view(&c, 1));
  };
}
Step CaretAt(int offset) {
  return [=](MemoScene& s) { s.Memo->SetCaretPosition(s.Memo->TextPosToPos(offset)); };
}
Step Paste(std::u16string_view text) {
  return [t = UnicodeString(text)](MemoScene& s) {
    s.Clipboard().SetText(t);
    s.Ctrl('v');
  };
}
Step Undo() {
  return [](MemoScene& s) { s.Memo->UnDo(); };
}

struct UndoCase {
  const char* Name;
  UnicodeString Start;
  int Caret;
  int SelectEnd;
  std::vector<Step> Steps;
  UnicodeString Text;
  UnicodeString Selected;
  int ActionsLeft;
};

TEST(Memo, UndoReplaysWhatWasRecordedAndNothingElse) {
  // Traced: typing "abc" and then SetText("wxyz") leaves the action covering offsets 0..3, so undo
  // removes "wxy" and leaves "z". In "an unrecorded deletion", "xyabcd" loses its 'd' at {0,5}
  // without a record, and undo then removes "xy" to leave "abc". A new text shorter than the
  // action's range makes undo drop the action.
  const UndoCase cases[] = {
    { "a run of typing is one action", u"", 0, -1, { Typed(u"abc"), Undo() }, u"", u"", 0 },
    { "typing in two places is two", u"", 0, -1, { Typed(u"ab"), CaretAt(0), Typed(u"c"), Undo() }, u"ab", u"", 1 },
    { "a run of Backspace comes back selected", u"abcd", 4, -1, { Keys(vk::Back, 3), Undo() }, u"abcd", u"bcd", 0 },
    { "a run of Delete too", u"abcd", 0, -1, { Keys(vk::Delete, 2), Undo() }, u"abcd", u"ab", 0 },
    { "a deletion with a gap is an action of its own",
      u"abcd",
      4,
      -1,
      { Keys(vk::Back), CaretAt(1), Keys(vk::Back), Undo() },
      u"abc",
      u"a",
      1 },
    { "typing over a selection undoes as one", u"abcd", 1, 3, { Typed(u"x"), Undo() }, u"abcd", u"bc", 0 },
    { "pasting over a selection too", u"abcd", 1, 3, { Paste(u"xyz"), Undo() }, u"abcd", u"bc", 0 },
    { "a deleted break comes back unselected", u"ab\r\ncd", 4, -1, { Keys(vk::Back), Undo() }, u"ab\r\ncd", u"", 0 },
    { "setting the text keeps the history: it is replayed at its offsets",
      u"",
      0,
      -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->SetText(u"wxyz"); }, Undo() },
      u"z",
      u"",
      0 },
    { "a line operation keeps it, unrecorded",
      u"",
      0,
      -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->GetLines()->Add(u"z"); }, Undo() },
      u"\r\nz",
      u"",
      0 },
    { "a deleted line keeps it too",
      u"",
      0,
      -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->GetLines()->Add(u"z"); },
        [](MemoScene& s) { s.Memo->GetLines()->Delete(1); }, Undo() },
      u"",
      u"",
      0 },
    { "an unrecorded deletion keeps it",
      u"abcd",
      0,
      -1,
      { Typed(u"xy"),
        [](MemoScene& s) {
          // Position {0,5} is the 'd' after the typed "xy". No options means nothing is recorded
          // and the caret is not moved.
          s.Memo->DeleteFrom({ 0, 5 }, 1, {});
        },
        Undo() },
      u"abc",
      u"",
      0 },
    { "data set by a binding keeps it",
      u"",
      0,
      -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->SetData(Variant(UnicodeString(u"qrst"))); }, Undo() },
      u"t",
      u"",
      0 },
    { "a history that no longer fits the text is dropped, not replayed",
      u"",
      0,
      -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->SetText(u"w"); }, Undo() },
      u"w",
      u"",
      0 },
    { "a deletion that no longer fits is dropped too",
      u"abcd",
      4,
      -1,
      { Keys(vk::Back), [](MemoScene& s) { s.Memo->SetText(u"w"); }, Undo() },
      u"w",
      u"",
      0 },
    { "a pasted lone CR goes in as CR LF and comes out exactly",
      u"ab\ncd",
      2,
      -1,
      { Paste(u"x\r"), Undo() },
      u"ab\ncd",
      u"",
      0 },
    { "a pasted lone LF as well", u"abcd", 2, -1, { Paste(u"\n"), Undo() }, u"abcd", u"", 0 },
    { "Delete at the end records nothing", u"ab", 2, -1, { Keys(vk::Delete) }, u"ab", u"", 0 },
    { "undo puts back more than MaxLength allows",
      u"abcdef",
      0,
      6,
      { Keys(vk::Delete), [](MemoScene& s) { s.Memo->SetMaxLength(2); }, Undo() },
      u"abcdef",
      u"abcdef",
      0 },
    { "Ctrl+Z undoes nothing", u"", 0, -1, { Typed(u"ab"), [](MemoScene& s) { s.Ctrl('z'); } }, u"ab", u"", 1 },
  };
  for (const UndoCase& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    s.Start(test.Start, test.Caret, test.SelectEnd);
    for (const Step& step : test.Steps) step(s);
    EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(test.Text));
    EXPECT_EQ(Utf8(s.Memo->GetSelText()), Utf8(test.Selected));
    // Counts the actions left on the undo stack after the steps.
    EXPECT_EQ(s.Memo->GetUndoStack().Count(), test.ActionsLeft);
  }
}

TEST(Memo, UndoWithNothingRecordedSaysSo) {
  MemoScene s;
  s.Start(u"abc", 3);
  // UnDo with nothing recorded returns false.
  EXPECT_FALSE(s.Memo->UnDo());
  s.Type(u"d");
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_EQ(Utf8(s.Memo->GetText()), "abc");
}

// A memo that refuses every text with a "!" in it.
class TCheckedMemo : public TvgMemo {
 public:
  using TvgMemo::TvgMemo;
  // Any text containing '!' is refused. The tests below check that a refused edit changes neither
  // the text, the lines, the caret, the undo stack nor the case.
  bool ValidText(const UnicodeString& text) override { return text.find(u'!') == UnicodeString::npos; }
};

TEST(Memo, ARefusedEditChangesNothing) {
  MemoScene s;
  // The checked memo is placed below the fixture's memo; it is the one that gets the focus and the
  // keys.
  auto* memo = s.Add<TCheckedMemo>(10, 170, 200, 100, "Checked");
  memo->SetAutoSelect(false);
  memo->SetText(u"ab\r\ncd");
  memo->SetFocus();
  memo->SetCaretPosition({ 1, 1 });
  // After typing 'x' at {1,1}, the text is "ab\r\ncxd", and the line starts are recorded as the
  // reference.
  s.Type(u"x");
  const std::vector<int> starts = Starts(*memo);
  s.Type(u"!");
  s.Clipboard().SetText(u"\r\n!\r\n");
  s.Ctrl('v');
  EXPECT_EQ(Utf8(memo->GetText()), "ab\r\ncxd");
  EXPECT_EQ(Starts(*memo), starts);
  EXPECT_EQ(memo->GetCaretPosition(), (TCaretPosition { 1, 2 }));
  // Only the accepted 'x' left an action on the undo stack.
  EXPECT_EQ(memo->GetUndoStack().Count(), 1);
  memo->SetText(u"no!");
  EXPECT_EQ(Utf8(memo->GetText()), "ab\r\ncxd");
  // Upper case would change the existing lowercase text, but the refused '!' keeps even that
  // conversion from happening.
  memo->SetCharCase(ecUpperCase);
  s.Type(u"!");
  EXPECT_EQ(Utf8(memo->GetText()), "ab\r\ncxd") << "a refused edit converts nothing either";
}

TEST(Memo, MaxLengthCutsOnlyWholeCharactersAndBreaks) {
  struct Case {
    const char* Name;
    int Room;
    std::u16string_view Typed;
    bool Enter;
    const char* Added;
  };
  const Case cases[] = {
    { "Enter with one unit of room adds nothing", 1, u"", true, "" },
    { "Enter with two adds the break", 2, u"", true, "\r\n" },
    { "a pair with one unit of room stays out", 1, u"\U0001F600", false, "" },
    { "a paste is cut before a break", 3, u"xy\r\nz", false, "xy" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    s.Start(u"abc", 3);
    // Room is how many units MaxLength leaves after "abc".
    s.Memo->SetMaxLength(3 + test.Room);
    if (test.Enter) {
      s.Press(vk::Return);
    } else {
      s.Clipboard().SetText(test.Typed);
      s.Ctrl('v');
    }
    // A CR LF needs two units of room and a pair needs two as well; neither is split. "xy\r\nz"
    // with room 3 fits "xy", but the break would bring the total to 4.
    EXPECT_EQ(Utf8(s.Memo->GetText()), std::string("abc") + test.Added);
  }
}

TEST(Memo, CharCaseMapsEachCharacterToOne) {
  struct Case {
    const char* Name;
    TEditCharCase CharCase;
    std::u16string_view Typed;
    const char* Text;
  };
  const Case cases[] = {
    { "upper case keeps the sharp s one character", ecUpperCase, u"stra\u00DFe", "STRA\u00DFE" },
    { "lower case lowers one to one", ecLowerCase, u"ABC \u0130", "abc i" },
    { "normal leaves the text", ecNormal, u"AbC", "AbC" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    // The case is set first; the paste and the typed 'x' are converted as they go in.
    s.Memo->SetCharCase(test.CharCase);
    s.Start(u"", 0);
    s.Clipboard().SetText(test.Typed);
    s.Ctrl('v');
    s.Type(u"x");
    // Each character maps to exactly one unit, so the length and the caret both move by the typed
    // length plus 1.
    EXPECT_EQ(s.Memo->GetText().size(), test.Typed.size() + 1);
    EXPECT_EQ(s.Caret(), int(test.Typed.size()) + 1);
    // SetText converts too; the expected text shows the sharp s kept and U+0130 lowered to a plain
    // 'i'.
    s.Memo->SetText(UnicodeString(test.Typed));
    EXPECT_EQ(Utf8(s.Memo->GetText()), test.Text);
  }
}

TEST(Memo, AnInsertionMovesTheCaretOnByItsLengthWhereverItWas) {
  struct Case {
    const char* Name;
    int Caret;
    TCaretPosition At;
    std::u16string_view Inserted;
    TInsertOptions Options;
    int CaretAfter;
  };
  // Text "ab\r\ncd". Whatever the insertion point, the caret moves by the inserted length: 4 + 2 =
  // 6, 0 + 2 = 2, and 1 + 4 = 5. With ioSelected the caret goes to the end of the inserted text
  // instead: offset 5 + 2 = 7.
  const Case cases[] = {
    { "before the caret", 4, { 0, 1 }, u"XY", {}, 6 },
    { "at the caret", 4, { 1, 0 }, u"XY", {}, 6 },
    { "after the caret on its line", 4, { 1, 2 }, u"XY", {}, 6 },
    { "on a line below it", 0, { 1, 1 }, u"XY", { ioMoveCaret }, 2 },
    { "lines and all", 1, { 1, 2 }, u"x\r\ny", {}, 5 },
    { "selected: the caret goes to the end of the selection", 0, { 1, 1 }, u"XY", { ioSelected }, 7 },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    s.Start(u"ab\r\ncd", test.Caret);
    s.Memo->InsertAfter(test.At, test.Inserted, test.Options);
    EXPECT_EQ(s.Caret(), test.CaretAfter);
  }
}

// The whole text goes through the conversion at every edit, so a new
// CharCase takes the text that was there before it at the next key.
TEST(Memo, ANewCharCaseTakesTheWholeTextAtTheNextEdit) {
  struct Case {
    const char* Name;
    TEditCharCase CharCase;
    const char* Text;
  };
  const Case cases[] = {
    { "upper case", ecUpperCase, "ABC\r\nDEF\r\nGHIJ" },
    { "lower case", ecLowerCase, "abc\r\ndef\r\nghij" },
    { "normal", ecNormal, "aBc\r\nDeF\r\nGhIj" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    // The caret at 13 is the end of "GhI".
    s.Start(u"aBc\r\nDeF\r\nGhI", 13);
    s.Memo->SetCharCase(test.CharCase);
    EXPECT_EQ(Utf8(s.Memo->GetText()), "aBc\r\nDeF\r\nGhI") << "setting it converts nothing";
    // The key is J's; for lower case the typed character is 'J', so the conversion itself must
    // lower it.
    s.PressTyping(vk::LetterA + ('j' - 'a'), test.CharCase == ecLowerCase ? u"J" : u"j");
    EXPECT_EQ(Utf8(s.Memo->GetText()), test.Text);
    // Conversion keeps the length of every unit, so the line starts do not move.
    EXPECT_EQ(Starts(*s.Memo), (std::vector<int> { 0, 5, 10 }));
    // The whole-text conversion is not recorded as an action of its own.
    EXPECT_EQ(s.Memo->GetUndoStack().Count(), 1) << "only the typing is undone";
    EXPECT_EQ(s.Caret(), 14);
  }
}

// What was typed while the memo had no CharCase is converted when it gets
// one again, like the text from before a first one.
TEST(Memo, ACharCaseSetAgainTakesWhatWasTypedWithoutOne) {
  MemoScene s;
  s.Memo->SetCharCase(ecUpperCase);
  s.Start(u"ab", 2);
  EXPECT_EQ(Utf8(s.Memo->GetText()), "AB");
  s.Memo->SetCharCase(ecNormal);
  s.Type(u"c");
  // With ecNormal, the typed 'c' stays lowercase.
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ABc");
  s.Memo->SetCharCase(ecUpperCase);
  s.Type(u"d");
  // Setting upper case again converts the 'c' at the next key, together with the 'd'.
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ABCD");
}

TEST(Memo, ADeletionPastTheEndTakesOnlyWhatIsThere) {
  MemoScene s;
  s.Start(u"ab\r\ncd", 0);
  // {1,2} is the end of the text, offset 6, so nothing is deleted and nothing is recorded.
  s.Memo->DeleteFrom({ 1, 2 }, 5, { doCanUndo });
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ab\r\ncd");
  EXPECT_EQ(s.Memo->GetUndoStack().Count(), 0) << "nothing deleted, nothing recorded";
  // From {1,1}, 50 units are asked for; only the 'd' that is there goes.
  s.Memo->DeleteFrom({ 1, 1 }, 50, { doCanUndo, doMoveCaret });
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ab\r\nc");
  EXPECT_EQ(Starts(*s.Memo), (std::vector<int> { 0, 4 }));
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ab\r\ncd");
}

// ---- line operations ----

TEST(Memo, LineOperationsAndTheirRange) {
  MemoScene s;
  s.Start(u"a\r\nb\r\nc", 0);
  TvgWideStrings& lines = *s.Memo->GetLines();
  lines.Delete(1);
  EXPECT_EQ(Utf8(s.Memo->GetText()), "a\r\nc");
  lines.Delete(1);
  // Deleting the last line also removes the CR LF before it.
  EXPECT_EQ(Utf8(s.Memo->GetText()), "a") << "the last line goes with the break before it";
  lines.Add(u"x");
  // Add inserted "\r\nx", three units, so the caret moves from 0 to 3.
  EXPECT_EQ(s.Caret(), 3) << "the caret moves on by what was inserted, wherever that was";
  lines.Insert(0, u"first");
  EXPECT_EQ(Utf8(s.Memo->GetText()), "first\r\na\r\nx");
  // Insert(0) added "first\r\n", seven units, so the caret moves from 3 to 10.
  EXPECT_EQ(s.Caret(), 10);

  const std::string before = Utf8(s.Memo->GetText());
  // With three lines, Insert accepts indexes 0 to 3, while Delete and Get accept 0 to 2.
  EXPECT_THROW(lines.Insert(-1, u"bad"), platform::EListError);
  EXPECT_THROW(lines.Insert(4, u"bad"), platform::EListError);
  EXPECT_THROW(lines.Delete(3), platform::EListError);
  EXPECT_THROW(lines.Delete(-1), platform::EListError);
  EXPECT_THROW(lines.Get(3), platform::EListError);
  // None of the refused calls changed the text.
  EXPECT_EQ(Utf8(s.Memo->GetText()), before);
  lines.Delete(0);
  lines.Delete(0);
  lines.Delete(0);
  EXPECT_EQ(s.Memo->GetText(), u"") << "a sole line goes whole";
  lines.Add(u"only");
  EXPECT_EQ(Utf8(s.Memo->GetText()), "only");
  s.Memo->SetText(u"one\rtwo\nthree");
  TvgWideStringList* unwrapped = s.Memo->GetUnwrapLines();
  // A lone CR and a lone LF each start a new unwrapped line.
  ASSERT_EQ(unwrapped->GetCount(), 3);
  EXPECT_EQ(Utf8(unwrapped->Get(2)), "three");
}

// A Text read from a stream is taken as SetText takes it: in the memo's case,
// and not at all when the memo refuses it.
TEST(Memo, ATextReadFromAStreamIsTakenAsSetTextTakesIt) {
  struct Case {
    const char* Name;
    std::string Properties;
    std::string Literal;  // the text in the text form
    UnicodeString Text;
    bool Checked;  // a memo that refuses texts with a "!"
    UnicodeString Expected;
  };
  const Case cases[] = {
    { "as it is", "", "'Ab'#13#10'cD'", u"Ab\r\ncD", false, u"Ab\r\ncD" },
    { "upper case", "  CharCase = ecUpperCase\r\n", "'Ab'#13#10'cD'", u"Ab\r\ncD", false, u"AB\r\nCD" },
    { "lower case", "  CharCase = ecLowerCase\r\n", "'Ab'#13#10'cD'", u"Ab\r\ncD", false, u"ab\r\ncd" },
    { "refused", "", "'no!'", u"no!", true, u"old" },
    { "allowed", "", "'yes'", u"yes", true, u"yes" },
  };
  StartControlTests();
  // The reader looks the memo's properties up by its class.
  if (!Classes().Find(typeid(TCheckedMemo))) Classes().Class<TCheckedMemo, TvgMemo>(u"TCheckedMemo");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    // unique_ptr frees both memos after each case.
    const std::unique_ptr<TvgMemo> read(test.Checked ? new TCheckedMemo(nullptr) : new TvgMemo(nullptr));
    const std::unique_ptr<TvgMemo> set(test.Checked ? new TCheckedMemo(nullptr) : new TvgMemo(nullptr));
    read->SetText(u"old");
    set->SetText(u"old");
    platform::TMemoryStream binary(
        TextToBinary("object Memo: TvgMemo\r\n" + test.Properties + "  Text = " + test.Literal + "\r\nend\r\n"));
    TReader(binary).ReadRootComponent(read.get());
    // The read's CharCase is copied, so SetText converts the text the same way the read did.
    set->SetCharCase(read->GetCharCase());
    set->SetText(test.Text);
    EXPECT_EQ(Utf8(read->GetText()), Utf8(test.Expected));
    EXPECT_EQ(Utf8(set->GetText()), Utf8(test.Expected));
    // Both paths must leave the same line starts as well as the same text.
    EXPECT_EQ(Starts(*read), Starts(*set));
  }
}

}  // namespace
}  // namespace scene::testing
