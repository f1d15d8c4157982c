#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/UnicodeText.h"
#include "scene/controls/MemoLineMap.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/controls/TvgScrollBar.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;
using platform::ssCtrl;
using platform::ssShift;

const UnicodeString kGrin = u"\U0001F600";  // one character, two units

std::string Utf8(const UnicodeString& text) { return platform::Utf16ToUtf8(text); }

// A 200 x 150 memo at (10, 10) in its default style, and the clipboard of
// the headless display.
struct MemoScene : StyledScene {
  MemoScene() { Memo = Add<TvgMemo>(10, 10, 200, 150, "Memo"); }
  platform::MemoryClipboard& Clipboard() { return System.GetClipboard(); }
  void Focus(const UnicodeString& text) {
    Memo->SetText(text);
    Memo->SetFocus();
  }
  // Focused without the focus selection, the caret at an offset and, when
  // selectEnd is not -1, the text from caret to selectEnd selected.
  void Start(const UnicodeString& text, int caret, int selectEnd = -1) {
    Memo->SetAutoSelect(false);
    Focus(text);
    Memo->SetCaretPosition(Memo->TextPosToPos(caret));
    if (selectEnd < 0) return;
    Memo->SelectAtPos(Memo->TextPosToPos(caret));
    Memo->SelectAtPos(Memo->TextPosToPos(selectEnd));
    Memo->SetCaretPosition(Memo->TextPosToPos(selectEnd));
  }
  void Press(uint16_t key, TShiftState shift = {}) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
  }
  void Ctrl(char letter) {
    const char16_t control = char16_t(letter - 'a' + 1);
    System.PressKey(uint16_t(vk::LetterA + (letter - 'a')), { ssCtrl }, std::u16string_view(&control, 1));
  }
  void Type(std::u16string_view text) { System.PressKey(0, {}, text); }
  void PressTyping(uint16_t key, std::u16string_view typed, TShiftState shift = {}) {
    System.PressKey(key, shift, typed);
    System.ReleaseKey(key, shift);
  }
  int Caret() const { return Memo->PosToTextPos(Memo->GetCaretPosition()); }

  TvgMemo* Memo;
};

// ---- line map and positions ----

std::vector<int> Starts(const TvgMemo& memo) { return memo.GetLineMap().Starts(); }

struct MapCase {
  const char* Name;
  UnicodeString Text;
  std::vector<int> Starts;
};

// Set before the memo joins a scene: breaks are found without a canvas.
TEST(Memo, LineStartsFollowEveryKindOfBreak) {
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
    TvgMemo memo(nullptr);
    memo.SetText(test.Text);
    EXPECT_EQ(Starts(memo), test.Starts);
    EXPECT_EQ(memo.GetLines()->GetCount(), int(test.Starts.size()));
  }
}

TEST(Memo, OffsetsAndPositionsConvertBothWays) {
  TvgMemo memo(nullptr);
  memo.SetText(u"ab\r\ncd\r\n" + kGrin + u"e");
  EXPECT_EQ(memo.GetLine(0), u"ab");
  EXPECT_EQ(memo.GetLineInternal(0), u"ab\r\n");
  EXPECT_EQ(memo.GetLine(2), kGrin + u"e");
  struct Case {
    TCaretPosition Position;
    int Offset;
  };
  const Case toOffset[] = { { { 1, 0 }, 4 }, { { 0, 9 }, 4 }, { { 7, 1 }, 9 }, { { -3, -2 }, 0 }, { { 2, 3 }, 11 } };
  for (const Case& c : toOffset)
    EXPECT_EQ(memo.PosToTextPos(c.Position), c.Offset) << c.Position.Line << "," << c.Position.Pos;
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

  TvgMemo empty(nullptr);
  EXPECT_EQ(empty.TextPosToPos(3), TCaretPosition {});
  EXPECT_EQ(empty.GetPointPosition({ 50, 50 }), TCaretPosition {});
  int start = -1;
  int length = -1;
  empty.GetLineBounds(0, start, length);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 0);
}

TEST(Memo, TextSetBeforeTheSceneIsMeasuredWhenTheMemoJoinsOne) {
  MemoScene s;
  auto* memo = new TvgMemo(nullptr);
  memo->SetWordWrap(true);
  memo->SetText(u"one two three four five six seven eight nine ten eleven twelve\r\nb\r\nc");
  EXPECT_EQ(memo->GetLines()->GetCount(), 3) << "breaks without a canvas";
  memo->SetBounds(10, 10, 120, 100);
  s.Root->AddObject(memo);
  s.Pump();
  EXPECT_GT(memo->GetLines()->GetCount(), 3) << "wrapped once it can be measured";
  EXPECT_GT(memo->GetLineWidth(0), 0);
}

// ---- events ----

TEST(Memo, TextLinesAndEventsAsTheEditorsUseThem) {
  MemoScene s;
  s.Memo->SetOnChange(s.Log.OnChange());
  s.Memo->SetOnChangeTracking(s.Log.OnTracking());
  s.Memo->GetLines()->Add(u"first");
  s.Memo->GetLines()->Add(u"second");
  EXPECT_EQ(Utf8(s.Memo->GetText()), "first\r\nsecond");
  EXPECT_EQ(s.Log.Take(), "Memo.Tracking Memo.Change Memo.Tracking Memo.Change");
  s.Memo->GetLines()->Insert(1, u"middle");
  s.Memo->GetLines()->Delete(0);
  EXPECT_EQ(Utf8(s.Memo->GetText()), "middle\r\nsecond");
  s.Log.Take();

  s.Focus(u"typed");
  EXPECT_EQ(s.Log.Take(), "Memo.Tracking");
  s.Press(vk::End);
  s.Type(u"!");
  EXPECT_EQ(s.Log.Take(), "Memo.Tracking") << "typing tracks but does not change";
  s.Root->SetFocus();
  s.Memo->KillFocus();
  EXPECT_EQ(s.Log.Take(), "Memo.Change");
  EXPECT_EQ(Utf8(s.Memo->GetData().AsString()), "typed!");
  s.Memo->GetLines()->Clear();
  EXPECT_EQ(s.Memo->GetText(), u"");
  EXPECT_EQ(s.Memo->GetLines()->GetCount(), 0);
}

// ---- keys ----

struct Stroke {
  uint16_t Key { 0 };
  TShiftState Shift;
  UnicodeString Typed;
};
Stroke K(uint16_t key, TShiftState shift = {}) { return { key, shift, {} }; }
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
    { "Shift+Down selects into the next line", u"abc\r\ndef", 1, -1, { K(vk::Down, { ssShift }) }, u"abc\r\ndef", 6,
      u"bc\r\nd" },
    { "Shift+Left shrinks a selection from its end", u"abcd", 0, 3, { K(vk::Left, { ssShift }) }, u"abcd", 2, u"ab" },
    { "a plain arrow drops the selection", u"abcd", 0, 2, { K(vk::Right) }, u"abcd", 3, u"" },
    { "Up onto a shorter line stops at its end", u"a\r\nlong line", 12, -1, { K(vk::Up) }, u"a\r\nlong line", 1,
      u"" },
    { "Down on the last line stays there", u"ab\r\ncd", 5, -1, { K(vk::Down) }, u"ab\r\ncd", 5, u"" },
    { "Down, PageDown and Ctrl+End in an empty memo", u"", 0, -1,
      { K(vk::Down), K(vk::Next), K(vk::End, { ssCtrl }) }, u"", 0, u"" },
    { "Ctrl+End goes to the text's end", u"ab\r\ncd", 0, -1, { K(vk::End, { ssCtrl }) }, u"ab\r\ncd", 6, u"" },
    { "Ctrl+Home goes to its start", u"ab\r\ncd", 5, -1, { K(vk::Home, { ssCtrl }) }, u"ab\r\ncd", 0, u"" },
    { "End and Home keep to the line", u"ab\r\ncde", 5, -1, { K(vk::End), K(vk::Home) }, u"ab\r\ncde", 4, u"" },
    { "Ctrl+Right stops at the next word", u"one two", 0, -1, { K(vk::Right, { ssCtrl }) }, u"one two", 4, u"" },
    { "Ctrl+Left stops at the word before", u"one two", 7, -1, { K(vk::Left, { ssCtrl }) }, u"one two", 4, u"" },
    { "Ctrl+Right at a line end goes on to the next", u"ab\r\ncd", 2, -1, { K(vk::Right, { ssCtrl }) },
      u"ab\r\ncd", 4, u"" },
    { "Ctrl+A selects everything", u"ab\r\ncd", 1, -1, { { vk::LetterA, { ssCtrl }, u"\x01" } }, u"ab\r\ncd", 6, u"ab\r\ncd" },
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
      if (stroke.Typed.empty())
        s.Press(stroke.Key, stroke.Shift);
      else
        s.PressTyping(stroke.Key, stroke.Typed, stroke.Shift);
    }
    EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(test.Text));
    EXPECT_EQ(s.Caret(), test.CaretAfter);
    EXPECT_EQ(Utf8(s.Memo->GetSelText()), Utf8(test.Selected));
  }
}

TEST(Memo, ReadOnlyBlocksEditsButNotCopyingOrMoving) {
  MemoScene s;
  s.Memo->SetReadOnly(true);
  s.Start(u"ab\r\ncd", 1, 2);
  s.Clipboard().SetText(u"new");
  s.Press(vk::Return);
  s.Type(u"x");
  s.Press(vk::Delete);
  s.Ctrl('v');
  s.Ctrl('x');
  EXPECT_EQ(Utf8(s.Memo->GetText()), "ab\r\ncd");
  EXPECT_EQ(Utf8(s.Clipboard().GetText()), "b") << "cutting only copies";
  s.Press(vk::Down);
  EXPECT_EQ(s.Caret(), 6);
}

// ---- undo ----

using Step = std::function<void(MemoScene&)>;
Step Keys(uint16_t key, int times = 1) {
  return [=](MemoScene& s) {
    for (int i = 0; i < times; ++i) s.Press(key);
  };
}
Step Typed(std::u16string_view text) {
  return [t = UnicodeString(text)](MemoScene& s) {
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
  const UndoCase cases[] = {
    { "a run of typing is one action", u"", 0, -1, { Typed(u"abc"), Undo() }, u"", u"", 0 },
    { "typing in two places is two", u"", 0, -1, { Typed(u"ab"), CaretAt(0), Typed(u"c"), Undo() }, u"ab", u"", 1 },
    { "a run of Backspace comes back selected", u"abcd", 4, -1, { Keys(vk::Back, 3), Undo() }, u"abcd", u"bcd", 0 },
    { "a run of Delete too", u"abcd", 0, -1, { Keys(vk::Delete, 2), Undo() }, u"abcd", u"ab", 0 },
    { "a deletion with a gap is an action of its own", u"abcd", 4, -1,
      { Keys(vk::Back), CaretAt(1), Keys(vk::Back), Undo() }, u"abc", u"a", 1 },
    { "typing over a selection undoes as one", u"abcd", 1, 3, { Typed(u"x"), Undo() }, u"abcd", u"bc", 0 },
    { "pasting over a selection too", u"abcd", 1, 3, { Paste(u"xyz"), Undo() }, u"abcd", u"bc", 0 },
    { "a deleted break comes back unselected", u"ab\r\ncd", 4, -1, { Keys(vk::Back), Undo() }, u"ab\r\ncd", u"", 0 },
    { "setting the text forgets the history", u"", 0, -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->SetText(u"xy"); }, Undo() }, u"xy", u"", 0 },
    { "a line operation forgets it", u"", 0, -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->GetLines()->Add(u"z"); }, Undo() }, u"abc\r\nz", u"", 0 },
    { "data set by a binding forgets it", u"", 0, -1,
      { Typed(u"abc"), [](MemoScene& s) { s.Memo->SetData(Variant(UnicodeString(u"q"))); }, Undo() }, u"q", u"", 0 },
    { "a pasted lone CR goes in as CR LF and comes out exactly", u"ab\ncd", 2, -1, { Paste(u"x\r"), Undo() },
      u"ab\ncd", u"", 0 },
    { "a pasted lone LF as well", u"abcd", 2, -1, { Paste(u"\n"), Undo() }, u"abcd", u"", 0 },
    { "Delete at the end records nothing", u"ab", 2, -1, { Keys(vk::Delete) }, u"ab", u"", 0 },
    { "undo puts back more than MaxLength allows", u"abcdef", 0, 6,
      { Keys(vk::Delete), [](MemoScene& s) { s.Memo->SetMaxLength(2); }, Undo() }, u"abcdef", u"abcdef", 0 },
    { "Ctrl+Z undoes nothing", u"", 0, -1, { Typed(u"ab"), [](MemoScene& s) { s.Ctrl('z'); } }, u"ab", u"", 1 },
  };
  for (const UndoCase& test : cases) {
    SCOPED_TRACE(test.Name);
    MemoScene s;
    s.Start(test.Start, test.Caret, test.SelectEnd);
    for (const Step& step : test.Steps) step(s);
    EXPECT_EQ(Utf8(s.Memo->GetText()), Utf8(test.Text));
    EXPECT_EQ(Utf8(s.Memo->GetSelText()), Utf8(test.Selected));
    EXPECT_EQ(s.Memo->GetUndoStack().Count(), test.ActionsLeft);
  }
}

TEST(Memo, UndoWithNothingRecordedSaysSo) {
  MemoScene s;
  s.Start(u"abc", 3);
  EXPECT_FALSE(s.Memo->UnDo());
  s.Type(u"d");
  EXPECT_TRUE(s.Memo->UnDo());
  EXPECT_EQ(Utf8(s.Memo->GetText()), "abc");
}

// A memo that refuses every text with a "!" in it.
class TCheckedMemo : public TvgMemo {
 public:
  using TvgMemo::TvgMemo;
  bool ValidText(const UnicodeString& text) override { return text.find(u'!') == UnicodeString::npos; }
};

TEST(Memo, ARefusedEditChangesNothing) {
  MemoScene s;
  auto* memo = s.Add<TCheckedMemo>(10, 170, 200, 100, "Checked");
  memo->SetAutoSelect(false);
  memo->SetText(u"ab\r\ncd");
  memo->SetFocus();
  memo->SetCaretPosition({ 1, 1 });
  s.Type(u"x");
  const std::vector<int> starts = Starts(*memo);
  s.Type(u"!");
  s.Clipboard().SetText(u"\r\n!\r\n");
  s.Ctrl('v');
  EXPECT_EQ(Utf8(memo->GetText()), "ab\r\ncxd");
  EXPECT_EQ(Starts(*memo), starts);
  EXPECT_EQ(memo->GetCaretPosition(), (TCaretPosition { 1, 2 }));
  EXPECT_EQ(memo->GetUndoStack().Count(), 1);
  memo->SetText(u"no!");
  EXPECT_EQ(Utf8(memo->GetText()), "ab\r\ncxd");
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
    s.Memo->SetMaxLength(3 + test.Room);
    if (test.Enter) {
      s.Press(vk::Return);
    } else {
      s.Clipboard().SetText(test.Typed);
      s.Ctrl('v');
    }
    EXPECT_EQ(Utf8(s.Memo->GetText()), std::string("abc") + test.Added);
  }
}

// ---- line operations ----

TEST(Memo, LineOperationsAndTheirRange) {
  MemoScene s;
  s.Start(u"a\r\nb\r\nc", 0);
  TvgWideStrings& lines = *s.Memo->GetLines();
  lines.Delete(1);
  EXPECT_EQ(Utf8(s.Memo->GetText()), "a\r\nc");
  lines.Delete(1);
  EXPECT_EQ(Utf8(s.Memo->GetText()), "a") << "the last line goes with the break before it";
  lines.Add(u"x");
  EXPECT_EQ(s.Caret(), 0) << "an insertion after the caret leaves it";
  lines.Insert(0, u"first");
  EXPECT_EQ(Utf8(s.Memo->GetText()), "first\r\na\r\nx");
  EXPECT_EQ(s.Caret(), 7) << "one at the caret moves it along";

  const std::string before = Utf8(s.Memo->GetText());
  EXPECT_THROW(lines.Insert(-1, u"bad"), platform::EListError);
  EXPECT_THROW(lines.Insert(4, u"bad"), platform::EListError);
  EXPECT_THROW(lines.Delete(3), platform::EListError);
  EXPECT_THROW(lines.Delete(-1), platform::EListError);
  EXPECT_THROW(lines.Get(3), platform::EListError);
  EXPECT_EQ(Utf8(s.Memo->GetText()), before);
  lines.Delete(0);
  lines.Delete(0);
  lines.Delete(0);
  EXPECT_EQ(s.Memo->GetText(), u"") << "a sole line goes whole";
  lines.Add(u"only");
  EXPECT_EQ(Utf8(s.Memo->GetText()), "only");
  s.Memo->SetText(u"one\rtwo\nthree");
  TvgWideStringList* unwrapped = s.Memo->GetUnwrapLines();
  ASSERT_EQ(unwrapped->GetCount(), 3);
  EXPECT_EQ(Utf8(unwrapped->Get(2)), "three");
}

}  // namespace
}  // namespace scene::testing
