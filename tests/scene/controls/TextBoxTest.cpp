/*
 * Exercises TvgTextBox through the headless system covering keyboard editing and selection,
 * clipboard shortcuts, max length, input method text, read-only and password modes, events,
 * handlers that free the box, clamping of stale positions, caret blinking and repaint area,
 * painting, the mouse, paste filtering, the context menu, loading from a stream, and the word-stop
 * helpers. TextBoxScene styles the scene with UseTextBoxStyles and adds two boxes, where Other
 * serves as a second focus target. Table-driven cases describe keys as Stroke values built by K, T
 * and C, which the loop replays through Press, Ctrl or Type. Most tests begin with Focus, which
 * sets the text and selects all of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgPopupForm.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TWeakRef.h"
#include "tests/scene/controls/TextBoxFixtures.h"
#include "tests/scene/support/StreamFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;
using namespace std::literals;
using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;

// Compares display captions and chooses every item whose caption matches, not just the first.
void Choose(TvgPopupMenu& menu, std::u16string_view caption) {
  for (int i = 0; i < menu.GetItems()->GetCount(); ++i)
    if (menu.GetItems()->GetItem(i)->GetDisplayCaption() == caption) menu.Choose(menu.GetItems()->GetItem(i));
}

// A 200 x 21 text box at (20, 20) in its default style, and the clipboard of
// the headless display.
struct TextBoxScene : ControlScene {
  // The styles go in before any box is added, so both boxes take the sheet's parts.
  TextBoxScene() {
    UseTextBoxStyles(*this);
    Box = Add<TvgTextBox>(20, 20, 200, 21, "Box");
    Other = Add<TvgTextBox>(20, 60, 200, 21, "Other");
  }
  platform::MemoryClipboard& Clipboard() { return System.GetClipboard(); }
  void Focus(const UnicodeString& text) {
    Box->SetText(text);
    Box->SetFocus();
  }
  // Sends a key press and then its release.
  void Press(uint16_t key, TShiftState shift = {}) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
  }
  // Ctrl plus a letter, as the keyboard sends it: the key, then a control character.
  void Ctrl(char letter, TShiftState shift = { ssCtrl }) {
    // The control character is the letter's alphabet position: 'a' gives 1, 'c' gives 3, 'v' gives
    // 22. The key code is offset the same way from LetterA.
    const char16_t control = char16_t(letter - 'a' + 1);
    System.PressKey(uint16_t(vk::LetterA + (letter - 'a')), shift, std::u16string_view(&control, 1));
  }
  // A character-only event with key code 0, carrying the text.
  void Type(std::u16string_view text, TShiftState shift = {}) { System.PressKey(0, shift, text); }
  // Client x of a caret position.
  float XOf(int position) { return 20 + Box->GetCharX(position); }
  std::string Text() const { return platform::Utf16ToUtf8(Box->GetText()); }

  TvgTextBox* Box;
  TvgTextBox* Other;
};

// ---- keys ----

struct Stroke {
  // Each stroke uses one of Key, Typed or CtrlLetter. The replay loop checks CtrlLetter first,
  // then Key, then falls back to Typed.
  uint16_t Key { 0 };
  TShiftState Shift;
  UnicodeString Typed;
  char CtrlLetter { 0 };
};
Stroke K(uint16_t key, TShiftState shift = {}) { return { key, shift, {}, 0 }; }
Stroke T(std::u16string_view typed, TShiftState shift = {}) { return { 0, shift, UnicodeString(typed), 0 }; }
Stroke C(char letter, TShiftState shift = { ssCtrl }) { return { 0, shift, {}, letter }; }

struct KeyCase {
  const char* Name;
  UnicodeString Start;
  UnicodeString ClipboardBefore;
  std::vector<Stroke> Strokes;
  UnicodeString Text;
  int SelStart;
  int SelLength;
  UnicodeString ClipboardAfter;
};

// Focus selects everything; each case then presses its keys.
TEST(TextBox, KeysEditSelectAndUseTheClipboard) {
  // The cases treat g as a two-unit pair: shift+right over it expects a selection length of 2, and
  // arrows step from 1 to 3 across it.
  const UnicodeString g = kGrin;
  // Worked trace of the ctrl case: Home goes to 0, ctrl+right to 4, ctrl+right to 8, and
  // ctrl+shift+left back to 4, selecting 4..8, which gives start 4 and length 4. In the insert
  // case, ctrl+insert copies "abc" over "Z", End drops the selection, and shift+insert appends,
  // giving "abcabc" with the caret at 6.
  const KeyCase cases[] = {
    { "typing replaces the focus selection", u"old", u"", { T(u"new") }, u"new", 3, 0, u"" },
    { "typing goes in at the caret", u"ac", u"", { K(vk::Home), K(vk::Right), T(u"b") }, u"abc", 2, 0, u"" },
    { "backspace at the start changes nothing", u"ab", u"", { K(vk::Home), K(vk::Back) }, u"ab", 0, 0, u"" },
    { "delete at the end changes nothing", u"ab", u"", { K(vk::End), K(vk::Delete) }, u"ab", 2, 0, u"" },
    { "backspace removes a whole pair",
      u"a" + g + u"b",
      u"",
      { K(vk::End), K(vk::Left), K(vk::Back) },
      u"ab",
      1,
      0,
      u"" },
    { "delete removes a whole pair",
      u"a" + g + u"b",
      u"",
      { K(vk::Home), K(vk::Right), K(vk::Delete) },
      u"ab",
      1,
      0,
      u"" },
    { "arrows step over a pair",
      u"a" + g + u"b",
      u"",
      { K(vk::Home), K(vk::Right), K(vk::Right) },
      u"a" + g + u"b",
      3,
      0,
      u"" },
    { "shift+right selects one character",
      u"abcd",
      u"",
      { K(vk::Home), K(vk::Right), K(vk::Right), K(vk::Right, { ssShift }) },
      u"abcd",
      2,
      1,
      u"" },
    { "shift+left undoes it",
      u"abcd",
      u"",
      { K(vk::Home), K(vk::Right), K(vk::Right), K(vk::Right, { ssShift }), K(vk::Left, { ssShift }) },
      u"abcd",
      2,
      0,
      u"" },
    { "shift+right selects a pair whole",
      g + u"x",
      u"",
      { K(vk::Home), K(vk::Right, { ssShift }) },
      g + u"x",
      0,
      2,
      u"" },
    { "a plain arrow drops the selection", u"abcd", u"", { K(vk::Left) }, u"abcd", 3, 0, u"" },
    { "shift with a caret that stays keeps the selection",
      u"abcd",
      u"",
      { K(vk::Home), K(vk::End, { ssShift }), K(vk::End, { ssShift }) },
      u"abcd",
      0,
      4,
      u"" },
    { "ctrl+left and ctrl+right stop at words",
      u"one two three",
      u"",
      { K(vk::Home), K(vk::Right, { ssCtrl }), K(vk::Right, { ssCtrl }), K(vk::Left, { ssCtrl, ssShift }) },
      u"one two three",
      4,
      4,
      u"" },
    { "ctrl+a selects all", u"abc", u"", { K(vk::Home), C('a') }, u"abc", 0, 3, u"" },
    { "ctrl+c copies the selection", u"abc", u"", { C('c') }, u"abc", 0, 3, u"abc" },
    { "ctrl+x cuts", u"abc", u"", { K(vk::End), K(vk::Left, { ssShift }), C('x') }, u"ab", 2, 0, u"c" },
    { "ctrl+v pastes over the selection", u"abc", u"XY", { C('v') }, u"XY", 2, 0, u"XY" },
    { "shift+insert pastes, ctrl+insert copies",
      u"abc",
      u"Z",
      { K(vk::Insert, { ssCtrl }), K(vk::End), K(vk::Insert, { ssShift }) },
      u"abcabc",
      6,
      0,
      u"abc" },
    { "shift+delete cuts the selection", u"abc", u"", { K(vk::Delete, { ssShift }) }, u"", 0, 0, u"abc" },
    { "delete without shift only clears", u"abc", u"keep", { K(vk::Delete) }, u"", 0, 0, u"keep" },
    { "ctrl+shift+letters type nothing",
      u"hello",
      u"XY",
      { K(vk::End), C('z', { ssCtrl, ssShift }), C('v', { ssCtrl, ssShift }), C('a', { ssCtrl, ssShift }) },
      u"hello",
      5,
      0,
      u"XY" },
    { "alt and ctrl chords type nothing", u"", u"", { T(u"a", { ssAlt }), T(u"1", { ssCtrl }) }, u"", 0, 0, u"" },
    { "altgr characters go in", u"", u"", { T(u"@", { ssCtrl, ssAlt }) }, u"@", 1, 0, u"" },
    { "ctrl+z undoes nothing", u"abc", u"", { K(vk::End), K(vk::Back), C('z') }, u"ab", 2, 0, u"" },
    { "control characters are never typed", u"", u"", { T(u"a\tb\x7f") }, u"ab", 2, 0, u"" },
    { "a lone half of a pair is dropped",
      u"",
      u"",
      { T(u"\xDC00"
          u"a\xD83D"),
        T(u"b") },
      u"ab",
      2,
      0,
      u"" },
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TextBoxScene s;
    // The clipboard is primed before focusing, so paste cases see ClipboardBefore.
    s.Clipboard().SetText(test.ClipboardBefore);
    // Focus selects all of Start. Cases that need a caret press Home or End first.
    s.Focus(test.Start);
    for (const Stroke& stroke : test.Strokes) {
      if (stroke.CtrlLetter) s.Ctrl(stroke.CtrlLetter, stroke.Shift);
      else if (stroke.Key) s.Press(stroke.Key, stroke.Shift);
      else s.Type(stroke.Typed, stroke.Shift);
    }
    EXPECT_EQ(s.Box->GetText(), test.Text);
    EXPECT_EQ(s.Box->GetSelStart(), test.SelStart);
    EXPECT_EQ(s.Box->GetSelLength(), test.SelLength);
    EXPECT_EQ(s.Clipboard().GetText(), test.ClipboardAfter);
  }
}

// Tracing from "abcde" with a limit of 5: typing "f" would make 6 units and is refused. Pasting
// "xy" over the selected "e" would also make 6 and is refused.
TEST(TextBox, MaxLengthRefusesWhatWouldLengthenTheTextAndNeverCutsAPair) {
  TextBoxScene s;
  s.Box->SetMaxLength(5);
  s.Focus(u"abcde");
  s.Press(vk::End);
  s.Type(u"f");
  EXPECT_EQ(s.Text(), "abcde");
  s.Clipboard().SetText(u"xy");
  s.Press(vk::Left, { ssShift });
  s.Ctrl('v');
  EXPECT_EQ(s.Text(), "abcde");
  EXPECT_EQ(s.Box->GetSelLength(), 0) << "the refused edit drops the selection";
  s.Press(vk::End);
  s.Press(vk::Left, { ssShift });
  // Replacing the selected "e" with "E" keeps the length at 5, so it goes in.
  s.Type(u"E");
  EXPECT_EQ(s.Text(), "abcdE") << "a replacement of equal length goes in";

  // Back leaves "abcd", with room for one unit. The two-unit pair does not fit and nothing of it
  // goes in, while a single-unit character does.
  s.Press(vk::Back);
  s.System.CommitIme(kGrin);
  EXPECT_EQ(s.Text(), "abcd") << "one unit of room takes no half of a pair";
  s.System.CommitIme(u"\u65E5");
  EXPECT_EQ(s.Box->GetText(), u"abcd\u65E5");
}

TEST(TextBox, InputMethodTextGoesInWhole) {
  TextBoxScene s;
  s.Focus(u"");
  s.System.CommitIme(u"\u65E5\u672C" + kGrin);
  EXPECT_EQ(s.Box->GetText(), u"\u65E5\u672C" + kGrin);
  // Two single-unit characters plus the pair's two units put the caret at 4.
  EXPECT_EQ(s.Box->GetCaretPosition(), 4);
}

TEST(TextBox, ReadOnlyBlocksEveryEditButNotCopying) {
  TextBoxScene s;
  s.Box->SetReadOnly(true);
  s.Box->SetOnTyping(s.Log.OnClick());
  s.Focus(u"fixed");
  s.Clipboard().SetText(u"new");
  s.Type(u"x");
  s.Press(vk::Back);
  s.Press(vk::Delete);
  s.Ctrl('v');
  s.Ctrl('x');
  EXPECT_EQ(s.Text(), "fixed");
  EXPECT_EQ(s.Clipboard().GetText(), u"new");
  s.Ctrl('c');
  EXPECT_EQ(s.Clipboard().GetText(), u"fixed");
  // The typing handler never fires, because every edit was blocked.
  EXPECT_EQ(s.Log.Take(), "");
}

// ---- events ----

TEST(TextBox, TrackingFollowsEveryChangeTypingTheKeysAndChangeFinishedEdits) {
  TextBoxScene s;
  s.Box->SetOnChange(s.Log.OnChange());
  s.Box->SetOnChangeTracking(s.Log.OnTracking());
  s.Box->SetOnTyping(s.Log.OnClick());
  s.Focus(u"ab");
  // Focus sets the text, which fires tracking but not typing.
  EXPECT_EQ(s.Log.Take(), "Box.Tracking");
  s.Press(vk::Home);
  s.Press(vk::Back);
  // Back at position 0 removes nothing yet still reports typing.
  EXPECT_EQ(s.Log.Take(), "Box.Click") << "typing fires even when nothing was removed";
  s.Type(u"x");
  EXPECT_EQ(s.Log.Take(), "Box.Tracking Box.Click");
  s.Press(vk::Return);
  EXPECT_EQ(s.Log.Take(), "Box.Change");
  s.Press(vk::Return);
  EXPECT_EQ(s.Log.Take(), "Box.Change") << "Enter always asks for a change";
  s.Other->SetFocus();
  // Losing focus fires a change only if the text changed since the last Enter.
  EXPECT_EQ(s.Log.Take(), "") << "nothing changed since Enter";
  s.Box->SetFocus();
  s.Type(u"y");
  s.Log.Take();
  s.Other->SetFocus();
  EXPECT_EQ(s.Log.Take(), "Box.Change");
}

// For each edit path, a handler frees the box in the middle of the edit. The box must be gone, and
// the scene must still accept typing into Other afterwards.
TEST(TextBox, AHandlerMayFreeTheBoxWhileItEdits) {
  struct Case {
    const char* Name;
    void (TvgTextBox::*SetHandler)(const TNotifyEvent&);
    Stroke Key;
  };
  const Case cases[] = {
    { "tracking while typing", &TvgTextBox::SetOnChangeTracking, T(u"x") },
    { "typing after backspace", &TvgTextBox::SetOnTyping, K(vk::Back) },
    { "change on enter", &TvgTextBox::SetOnChange, K(vk::Return) },
    { "tracking while pasting", &TvgTextBox::SetOnChangeTracking, C('v') },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TextBoxScene s;
    s.Clipboard().SetText(u"pasted");
    s.Focus(u"abc");
    s.Press(vk::End);
    // Taken before the handler is installed, so the check after the key shows whether the box was
    // freed.
    const TWeakRef<TvgTextBox> box(s.Box);
    (s.Box->*test.SetHandler)(s.Log.OnFreeSender());
    if (test.Key.CtrlLetter) s.Ctrl(test.Key.CtrlLetter);
    else if (test.Key.Key) s.Press(test.Key.Key);
    else s.Type(test.Key.Typed);
    EXPECT_FALSE(box);
    EXPECT_EQ(s.Log.Take(), "Box.Free");
    s.Other->SetFocus();
    s.Type(u"ok");
    EXPECT_EQ(s.Other->GetText(), u"ok");
  }
}

// ---- stale positions ----

TEST(TextBox, ShorterTextPullsEveryPositionBackInside) {
  // A line longer than the box. End scrolls it, so the first visible character moves past 1, and
  // shift+left selects the last character.
  TextBoxScene s;
  s.Focus(u"a long line of text that is wider than the box can show at once");
  s.Press(vk::End);
  s.Press(vk::Left, { ssShift });
  ASSERT_GT(s.Box->GetFirstVisibleChar(), 1);
  // Shortening the text to 2 pulls the caret, the selection's end and the scroll position back to
  // at most 2.
  s.Box->SetText(u"ab");
  EXPECT_EQ(s.Box->GetCaretPosition(), 2);
  EXPECT_LE(s.Box->GetSelStart() + s.Box->GetSelLength(), 2);
  EXPECT_LE(s.Box->GetFirstVisibleChar(), 2);
  // Editing afterwards lands at the end of the new text, which shows that no stale position
  // survived.
  s.Type(u"c");
  s.Press(vk::Back, { ssShift });
  s.Type(u"d");
  EXPECT_EQ(s.Box->GetText().back(), u'd');
  s.Box->SetText(u"");
  // The first visible character counts from 1, so empty text resets it to 1.
  EXPECT_EQ(s.Box->GetFirstVisibleChar(), 1);
  EXPECT_EQ(s.Box->GetSelText(), u"");
}

TEST(TextBox, TheCaretStaysInViewWhileTypingAndHomeShowsTheStart) {
  TextBoxScene s;
  s.Focus(u"");
  // Sixty "w"s overflow the 200 wide box, so it must scroll to keep the caret in view.
  for (int i = 0; i < 60; ++i) s.Type(u"w");
  const TvgRect content = s.Box->ContentRect();
  EXPECT_EQ(content.Left, 3) << "the style's content part";
  EXPECT_GT(s.Box->GetFirstVisibleChar(), 1);
  EXPECT_LE(s.Box->GetCharX(s.Box->GetCaretPosition()), content.Right + 1);
  // After scrolling, the caret sits in the right half of the content, not only at its edge.
  EXPECT_GT(s.Box->GetCharX(s.Box->GetCaretPosition()), content.Left + vgRectWidth(content) / 2);
  s.Press(vk::Home);
  EXPECT_EQ(s.Box->GetFirstVisibleChar(), 1);
  EXPECT_EQ(s.Box->GetCharX(0), content.Left);
}

// Left focused with nothing else moving, the box wakes the loop only for its
// caret's steps; the caret still fades out and back on its period, and each
// step repaints the caret's own pixels.
TEST(TextBox, AnIdleFocusedBoxWakesOnlyForItsCaretAndRepaintsOnlyTheCaret) {
  TextBoxScene s;
  s.Focus(u"abc");
  // One second lets anything started by focusing finish, so only the caret animates afterwards.
  s.System.Advance(1000);
  TvgVisualObject* caret = s.Box->GetCaret();
  ASSERT_NE(caret, nullptr);
  const TvgRect bar = caret->GetAbsoluteRect();
  // The scene repaints whole pixels: from the truncated corner to one past the truncated far edge.
  const int64_t barArea = (int64_t(std::trunc(bar.Right)) + 1 - int64_t(std::trunc(bar.Left))) *
                          (int64_t(std::trunc(bar.Bottom)) + 1 - int64_t(std::trunc(bar.Top)));
  auto& window = static_cast<platform::HeadlessWindow&>(*s.Scene->GetWindow());
  const uint64_t ticksBefore = s.System.TimerTicksFired();
  std::vector<int> faded;  // ticks at which the caret was fully out
  float shown = caret->GetOpacity();
  int steps = 0;
  // 90 ticks of 33 ms. The opacity changes only on every third tick, for 30 steps. Full fades come
  // 24 ticks apart, that is eight steps of three ticks for out and back.
  for (int tick = 1; tick <= 90; ++tick) {
    window.ResetPutCounters();
    s.System.Advance(33);
    if (caret->GetOpacity() == shown) continue;
    shown = caret->GetOpacity();
    ++steps;
    // Each step repaints exactly the caret's pixel area, nothing more.
    EXPECT_EQ(window.PutArea(), barArea) << "tick " << tick;
    if (shown == 0) faded.push_back(tick);
  }
  EXPECT_EQ(steps, 30);  // every third tick
  ASSERT_EQ(faded.size(), 4u);
  for (size_t i = 1; i < faded.size(); ++i) EXPECT_EQ(faded[i] - faded[i - 1], 24);  // out and back: eight steps
  // At most one timer tick per step, plus one spare.
  EXPECT_LE(s.System.TimerTicksFired() - ticksBefore, 31u);
}

// ---- painting ----

// Pixels of the box's content area (client x0..x1) unlike the scene's ground.
int Ink(TextBoxScene& s, int x0, int x1) {
  // Pumps first, so the pixels reflect the latest changes.
  s.Pump();
  const auto& window = static_cast<const platform::HeadlessWindow&>(*s.Scene->GetWindow());
  // (5, 5) lies outside both boxes, which start at 20, so it gives the scene's background colour.
  const uint32_t ground = window.PixelAt(5, 5);
  int count = 0;
  // Rows 22 to 38 and columns from 23 lie inside the box at (20, 20), 200 x 21, inset by the
  // content part's padding of 3 and 2. That gives x 23..217 and y 22..39.
  for (int y = 22; y < 39; ++y)
    for (int x = x0; x < x1; ++x) count += window.PixelAt(x, y) != ground;
  return count;
}

TEST(TextBox, TheContentPartShowsTextDotsFromTheLeftAndTheSelection) {
  TextBoxScene s;
  EXPECT_EQ(Ink(s, 23, 217), 0);
  s.Box->SetText(u"WWWW");
  const int text = Ink(s, 23, 217);
  EXPECT_GT(text, 20);

  s.Box->SetPassword(true);
  s.Box->SetTextAlign(vgTextAlignCenter);
  // Four dots drawn from the content's left edge at x 23.
  const int dotsEnd = 23 + int(4 * s.Box->GetPasswordCharWidth());
  EXPECT_GT(Ink(s, 23, dotsEnd), 4);
  EXPECT_EQ(Ink(s, dotsEnd + 1, 217), 0) << "dots start at the left whatever the alignment";
  EXPECT_GT(s.Box->GetCharX(0), 3) << "while the caret is centred";

  s.Box->SetPassword(false);
  s.Box->SetTextAlign(vgTextAlignNear);
  s.Box->SetFocus();  // selects everything
  const int selected = Ink(s, 23, 217);
  // The selection brush adds well over 50 pixels on top of the text's own ink.
  EXPECT_GT(selected, text + 50);
}

// ---- mouse ----

TEST(TextBox, AClickPlacesTheCaretADragSelectsADoubleClickSelectsAll) {
  TextBoxScene s;
  s.Box->SetText(u"hello world");
  s.Other->SetFocus();
  // One pixel right of position 3's x still places the caret at 3.
  s.Click(s.XOf(3) + 1, 30);
  EXPECT_TRUE(s.Box->GetIsFocused());
  EXPECT_EQ(s.Box->GetCaretPosition(), 3);
  EXPECT_EQ(s.Box->GetSelLength(), 0);

  // A pause, so the next press is not taken as part of a double click with the click before it.
  s.System.Advance(1000);
  // TextBoxScene::Press sends keys and hides the mouse versions, so mouse presses and releases go
  // through the ControlScene reference.
  ControlScene& scene = s;
  scene.Press(s.XOf(1) + 1, 30);
  s.Move(s.XOf(5) + 1, 30);
  scene.Release(s.XOf(5) + 1, 30);
  EXPECT_EQ(s.Box->GetSelText(), u"ello");

  s.System.Advance(1000);
  // Two quick clicks at the same point make a double click.
  scene.Press(s.XOf(2), 30);
  scene.Release(s.XOf(2), 30);
  scene.Press(s.XOf(2), 30);
  scene.Release(s.XOf(2), 30);
  EXPECT_EQ(s.Box->GetSelText(), u"hello world");
}

// ---- clipboard ----

TEST(TextBox, PastedTextLosesControlCharactersKeepsToTheFilterAndStaysWhole) {
  TextBoxScene s;
  s.Focus(u"");
  // The sv literal keeps the embedded NUL and the "x" after it. CR, LF, tab and NUL are all
  // dropped, while the pair stays.
  s.Clipboard().SetText(UnicodeString(u"one\r\ntwo\tthree\0x"sv) + kGrin);
  s.Ctrl('v');
  EXPECT_EQ(s.Box->GetText(), u"onetwothreex" + kGrin);

  s.Box->SetCharFilter(u"0123456789");
  s.Box->SelectAll();
  s.Clipboard().SetText(u"+48 (22) 555-01");
  s.Ctrl('v');
  EXPECT_EQ(s.Box->GetSelLength(), int(s.Box->GetText().size())) << "the filter drops the shortcut's letter";
  // Only the digits of "+48 (22) 555-01" pass the filter: 4, 8, 2, 2, 5, 5, 5, 0, 1.
  s.Press(vk::Insert, { ssShift });
  EXPECT_EQ(s.Text(), "482255501");

  // A long paste is taken whole, to its last pair.
  s.Box->SetCharFilter(u"");
  s.Ctrl('a');
  // 40000 units followed by the pair, so the very last units of the paste are a pair.
  UnicodeString large(40000, u'y');
  large += kGrin;
  s.Clipboard().SetText(large);
  s.Ctrl('v');
  EXPECT_TRUE(s.Box->GetText() == large);
}

TEST(TextBox, APasswordBoxNeverHandsOutItsText) {
  TextBoxScene s;
  s.Box->SetPassword(true);
  s.Clipboard().SetText(u"before");
  s.Focus(u"secret");
  s.Ctrl('c');
  s.Ctrl('x');
  s.Press(vk::Insert, { ssCtrl });
  EXPECT_EQ(s.Clipboard().GetText(), u"before");
  EXPECT_EQ(s.Text(), "secret") << "cut takes nothing away";
  s.Press(vk::Delete, { ssShift });
  EXPECT_EQ(s.Text(), "") << "shift+delete still deletes";
  EXPECT_EQ(s.Clipboard().GetText(), u"before");
  // The only write is the test's own SetText. Copy, cut and ctrl+insert wrote nothing.
  EXPECT_EQ(s.Clipboard().Writes(), 1);
}

TEST(TextBox, ACutThatCannotReachTheClipboardKeepsTheText) {
  TextBoxScene s;
  s.Focus(u"precious");
  // With the clipboard refusing writes, neither ctrl+x nor shift+delete removes the text.
  s.Clipboard().SetRefusing(true);
  s.Ctrl('x');
  s.Press(vk::Delete, { ssShift });
  EXPECT_EQ(s.Text(), "precious");
}

// ---- context menu ----

TEST(TextBox, TheContextMenuOffersFiveItemsEnabledByTheState) {
  TextBoxScene s;
  TvgPopupMenu& menu = *s.Box->GetContextMenu();
  ASSERT_EQ(menu.GetItems()->GetCount(), 5);

  s.Focus(u"abc");
  s.System.PressMouse(platform::mbRight, { 60, 30 });
  s.System.ReleaseMouse(platform::mbRight, { 60, 30 });
  ASSERT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.GetPopupComponent(), s.Box);
  const platform::Window* window = menu.GetLevel(0)->GetForm()->GetScene()->GetWindow();
  // The menu's window opens at the right-click point, (60, 30).
  EXPECT_EQ(window->Bounds().left, 60);
  EXPECT_EQ(window->Bounds().top, 30);
  // The right press put the caret nowhere: everything is still selected.
  EXPECT_EQ(EnabledItems(menu), "Cut, Copy, Delete");

  Choose(menu, u"Copy");
  EXPECT_FALSE(menu.IsOpen());
  // Opens the menu at (0, 0) without using the mouse and returns the enabled captions.
  const auto open = [&] {
    s.Box->ContextMenu({ 0, 0 });
    return EnabledItems(menu);
  };
  // Copy put "abc" on the clipboard, so Paste is now enabled as well.
  EXPECT_EQ(open(), "Cut, Copy, Paste, Delete");
  Choose(menu, u"Delete");
  EXPECT_EQ(s.Text(), "");
  // The text is empty after Delete, so only Paste remains enabled.
  EXPECT_EQ(open(), "Paste");
  Choose(menu, u"Paste");
  // After pasting, the caret sits at the end with nothing selected, so Select All is offered and
  // Cut, Copy and Delete are not.
  EXPECT_EQ(open(), "Paste, Select All");
  Choose(menu, u"Paste");
  EXPECT_EQ(s.Text(), "abcabc");
  EXPECT_EQ(open(), "Paste, Select All");
  Choose(menu, u"Select All");
  EXPECT_EQ(open(), "Cut, Copy, Paste, Delete");
  Choose(menu, u"Cut");
  EXPECT_EQ(s.Text(), "");
  EXPECT_EQ(s.Clipboard().GetText(), u"abcabc");

  s.Box->SetPassword(true);
  s.Box->SetText(u"pw");
  s.Box->SelectAll();
  // A password box disables Cut and Copy even with everything selected.
  EXPECT_EQ(open(), "Paste, Delete");
  menu.CloseMenu();

  // The keyboard opens it too: the closed menu gave the keys back to the box.
  for (const TShiftState shift : { TShiftState {}, TShiftState { ssShift } }) {
    // The unshifted case uses kMenuKey. The shifted case uses F10, which is F1 plus 9.
    s.System.PressKey(shift.Empty() ? kMenuKey : uint16_t(vk::F1 + 9), shift);
    EXPECT_TRUE(menu.IsOpen());
    menu.CloseMenu();
  }
}

TEST(TextBox, AMenuItemActsOnTheSelectionTheMenuWasOpenedFor) {
  TextBoxScene s;
  s.Focus(u"keep this part");
  s.Press(vk::End);
  // Five shift+lefts from the end of "keep this part" select " part", positions 9 to 14.
  for (int i = 0; i < 5; ++i) s.Press(vk::Left, { ssShift });
  s.System.PressMouse(platform::mbRight, { 60, 30 });
  s.System.ReleaseMouse(platform::mbRight, { 60, 30 });
  TvgPopupMenu& menu = *s.Box->GetContextMenu();
  ASSERT_TRUE(menu.IsOpen());
  // The menu's window takes the keys; D chooses Delete.
  s.System.PressKey(vk::LetterA + 3, {}, u"d");
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(s.Text(), "keep this");
}

TEST(TextBox, AfterAnItemOfItsContextMenuIsChosenTypingReachesTheBoxAgain) {
  TextBoxScene s;
  s.Clipboard().SetText(u"pasted");
  s.Focus(u"typed ");
  s.Press(vk::End);
  s.System.PressMouse(platform::mbRight, { 60, 30 });
  s.System.ReleaseMouse(platform::mbRight, { 60, 30 });
  TvgPopupMenu& menu = *s.Box->GetContextMenu();
  ASSERT_TRUE(menu.IsOpen());
  // LetterA plus 15 is P.
  s.System.PressKey(vk::LetterA + 15, {}, u"p");  // Paste
  EXPECT_FALSE(menu.IsOpen());
  s.Type(u"!");
  // The paste lands at the end of "typed ", and the "!" typed afterwards follows it.
  EXPECT_EQ(s.Text(), "typed pasted!");
  EXPECT_TRUE(s.Scene->GetWindow()->IsFocused());
}

// ---- streams ----

TEST(TextBox, ABoxLoadedFromAStreamEditsAsOneMadeInCode) {
  TextBoxScene s;
  platform::TMemoryStream stream = StreamOf(
      "object Page: TvgLayout\r\n"
      "  Width = 300\r\n"
      "  Height = 40\r\n"
      "  object Folder: TvgTextBox\r\n"
      "    Position.Point = '(10,100)'\r\n"
      "    Width = 200\r\n"
      "    Height = 22\r\n"
      "    Text = 'C:\\Programs\\'\r\n"
      "  end\r\n"
      "end\r\n");
  // The page is created with no owner, then added under the root.
  TvgObject* page = CreateObjectFromStream(nullptr, stream);
  ASSERT_NE(page, nullptr);
  s.Root->AddObject(page);
  s.Pump();
  auto* folder = dynamic_cast<TvgTextBox*>(page->GetChild(0));
  ASSERT_NE(folder, nullptr);
  // The box spans x 10 to 210 and y 100 to 122, so (200, 111) is inside it, to the right of the
  // text.
  s.Click(200, 111);  // right of the text: the caret goes to its end
  EXPECT_TRUE(folder->GetIsFocused());
  // "C:\Programs\" is 12 units long.
  EXPECT_EQ(folder->GetCaretPosition(), 12);
  s.Type(u"CAD");
  EXPECT_EQ(folder->GetText(), u"C:\\Programs\\CAD");
  EXPECT_EQ(folder->ContentRect().Left, 3) << "styled from the scene's sheet";
}

// ---- helpers ----

TEST(TextPositions, WordStopsTreatSpacesAsTheOnlySeparator) {
  struct Case {
    const char16_t* Text;
    int From;
    int Next;
    int Previous;
  };
  // Runs of spaces are skipped whole: from 1 in "a  b", the next start is 3. At the end of the
  // text the next start stays at the end, as with 13 and with 2 in "x ".
  const Case cases[] = {
    { u"one two three", 0, 4, 0 },
    { u"one two three", 4, 8, 0 },
    { u"one two three", 8, 13, 4 },
    { u"one two three", 13, 13, 8 },
    { u"ab c", 0, 3, 0 },
    { u"abc", 0, 3, 0 },
    { u"a  b", 1, 3, 0 },
    { u"", 0, 0, 0 },
    { u"x ", 2, 2, 0 },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(test.Text) + " from " + std::to_string(test.From));
    EXPECT_EQ(NextWordStart(test.Text, test.From), test.Next);
    EXPECT_EQ(PreviousWordStart(test.Text, test.From), test.Previous);
  }
}

}  // namespace
}  // namespace scene::testing
