#include <gtest/gtest.h>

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
  void Press(uint16_t key, TShiftState shift = {}) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
  }
  void Ctrl(char letter) {
    const char16_t control = char16_t(letter - 'a' + 1);
    System.PressKey(uint16_t(vk::LetterA + (letter - 'a')), { ssCtrl }, std::u16string_view(&control, 1));
  }
  void Type(std::u16string_view text) { System.PressKey(0, {}, text); }
  // The caret at an offset, without a selection.
  void PutCaret(int offset) {
    Memo->SetCaretPosition(Memo->TextPosToPos(offset));
    Press(vk::Shift);
    Memo->MouseUp(platform::mbLeft, {}, -1, -1);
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

}  // namespace
}  // namespace scene::testing
