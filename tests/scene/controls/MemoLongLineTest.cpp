#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/MemoPieceWidths.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/drawing/TvgCanvas.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// Words of several scripts, some with a tab after them, as users' text
// runs; with `arabic`, Arabic words and numbers among them.
UnicodeString LongLine(size_t units, bool arabic = false) {
  static const std::u16string_view kWords[] = { u"the",    u"memo",   u"łódź",  u"żółw",    u"текст",  u"строка",
                                                u"λόγος",  u"γράμμα", u"width", u"kerning", u"AVATAR", u"Tay,",
                                                u"(note)", u"x-ray",  u"1,024", u"fi",      u"ffl",    u"\"quote\"" };
  static const std::u16string_view kArabicWords[] = { u"قاعدة", u"البيانات", u"مجلد،", u"2024", u"٣٤٥", u"ملف." };
  // Its first strong character is written left to right, as Pango orders it.
  UnicodeString line = u"Memo ";
  for (uint64_t r = 1; line.size() < units;) {
    r = r * 6364136223846793005u + 1442695040888963407u;
    line += arabic && (r >> 40) % 3 == 0 ? kArabicWords[(r >> 33) % std::size(kArabicWords)]
                                         : kWords[(r >> 33) % std::size(kWords)];
    line += (r >> 20) % 30 == 0 ? u"\t" : u" ";
  }
  line.resize(units);
  return line;
}

// A measure that counts what it measures: each unit 1 wide, a tab to the
// next stop of 8.
struct CountingMeasure {
  int Calls { 0 };
  size_t Units { 0 };
  float operator()(std::u16string_view text) {
    ++Calls;
    Units += text.size();
    float x = 0;
    for (const char16_t c : text) x = c == u'\t' ? std::floor(x / 8 + 1) * 8 : x + 1;
    return x;
  }
};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

TEST(MemoPieceWidths, LongTextsAreCutOnlyWherePiecesMeasureAsTheWhole) {
  const UnicodeString ordinary = LongLine(20000);
  struct Case {
    const char* Name;
    UnicodeString Text;
    bool Cut;
  };
  const Case cases[] = {
    { "ordinary text with tabs", ordinary, true },
    { "short text", ordinary.substr(0, TMemoPieceWidths::kLongText - 1), false },
    { "a Hebrew word in it", ordinary.substr(0, 9000) + u" שלום " + ordinary.substr(9000), true },
    { "an Arabic word in it", ordinary + u" سلام", true },
    { "Arabic words and numbers", LongLine(20000, true), true },
    { "an Arabic word first", u"سلام " + ordinary, false },
    { "an isolate in it", u"\u2067" + ordinary, false },
    { "an embedding in it", ordinary.substr(0, 9000) + u"\u202B" + ordinary.substr(9000), false },
    { "no space to cut at", UnicodeString(20000, u'x'), false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<size_t> cuts = TMemoPieceWidths::Cuts(c.Text);
    EXPECT_EQ(!cuts.empty(), c.Cut);
    CountingMeasure measure;
    TMemoPieceWidths widths;
    const auto counting = [&](std::u16string_view text) { return measure(text); };
    EXPECT_EQ(widths.Of(c.Text, counting), CountingMeasure()(c.Text)) << "pieces sum to the whole";
    if (cuts.empty()) continue;
    EXPECT_GT(cuts.size(), c.Text.size() / 2000) << "pieces of a few hundred units";
    // Text written right to left is ordered alike in the pieces as in the
    // whole only where a letter written left to right starts a piece.
    const bool rightToLeft = c.Text.find_first_of(u"\u05D0\u0627\u0633") != UnicodeString::npos;
    for (const size_t cut : cuts)
      if (rightToLeft) EXPECT_TRUE(IsAsciiLetter(c.Text[cut])) << "cut at " << cut;
    // A piece that holds a tab starts at a stop: the line's start or after a tab.
    for (size_t i = 0, start = 0; i <= cuts.size(); start = cuts[i++]) {
      const size_t end = i < cuts.size() ? cuts[i] : c.Text.size();
      if (c.Text.substr(start, end - start).find(u'\t') != UnicodeString::npos)
        EXPECT_TRUE(start == 0 || c.Text[start - 1] == u'\t') << "piece at " << start;
    }
  }
}

// A key anywhere in a long text measures the pieces around it, and the
// text's prefixes, as the caret's x needs, the pieces before it; in text
// with Arabic words too.
TEST(MemoPieceWidths, AnEditMeasuresOnlyThePiecesAroundIt) {
  for (const bool arabic : { false, true }) {
    SCOPED_TRACE(arabic ? "with Arabic" : "left to right");
    UnicodeString text = LongLine(200000, arabic);
    TMemoPieceWidths widths;
    CountingMeasure measure;
    const auto counting = [&](std::u16string_view piece) { return measure(piece); };
    widths.Of(text, counting);
    for (const size_t at : { size_t(17), size_t(100000), size_t(150001), text.size() - 3 }) {
      SCOPED_TRACE(at);
      // (The first Arabic word in a line changes how all of it is cut.)
      for (const std::u16string_view typed : { u"x", u" ", u"\t", u"a b c d e f g h", arabic ? u" قاعدة 12" : u"z" }) {
        SCOPED_TRACE(platform::Utf16ToUtf8(typed));
        text.insert(at, typed);
        measure = {};
        EXPECT_EQ(widths.Of(text, counting), CountingMeasure()(text));
        EXPECT_LE(measure.Calls, 3) << "pieces measured after typing";
        EXPECT_LE(measure.Units, text.size() / 20) << "units measured after typing";
        measure = {};
        EXPECT_EQ(widths.Of(std::u16string_view(text).substr(0, at), counting),
                  CountingMeasure()(std::u16string_view(text).substr(0, at)));
        EXPECT_LE(measure.Calls, 3) << "pieces measured for the prefix";
      }
    }
  }
}

// Pieces kept from text to text through edits anywhere, of every kind, are
// those of each text cut afresh.
TEST(MemoPieceWidths, PiecesKeptThroughEditsAreThoseCutAfresh) {
  const std::u16string_view kInserted[] = {
    u"x",      u" ",      u"\t",
    u" y",     u"\tz",    u"\tтекст",
    u" قاعدة", u" 2024 ", u"a b c d e f g h i j k l m n o p q r s t u v w x y z"
  };
  const auto measure = [](std::u16string_view text) { return CountingMeasure()(text); };
  for (const bool arabic : { false, true }) {
    SCOPED_TRACE(arabic ? "with Arabic" : "left to right");
    UnicodeString text = LongLine(30000, arabic);
    TMemoPieceWidths kept;
    kept.Of(text, measure);
    uint64_t r = 7;
    for (int edit = 0; edit < 400; ++edit) {
      r = r * 6364136223846793005u + 1442695040888963407u;
      const size_t at = edit % 10 == 0 ? 0 : edit % 10 == 1 ? text.size() : size_t(r >> 33) % (text.size() + 1);
      if ((r >> 20) % 4 == 0) {
        text.erase(std::min(at, text.size() - 1), 1 + size_t(r >> 8) % 100);
      } else if ((r >> 20) % 4 == 1) {
        // A unit replaced: the cuts after it stay where they were.
        text[std::min(at, text.size() - 1)] = (r >> 9) % 2 ? u'\t' : u'x';
      } else {
        const std::u16string_view inserted = kInserted[(r >> 12) % std::size(kInserted)];
        text.insert(at, inserted);
      }
      SCOPED_TRACE(::testing::Message() << "edit " << edit << " at " << at);
      const std::vector<TMemoPieceWidths::TPiece> pieces = kept.Pieces(text, measure);
      TMemoPieceWidths fresh;
      const std::vector<TMemoPieceWidths::TPiece>& expected = fresh.Pieces(text, measure);
      ASSERT_EQ(pieces.size(), expected.size());
      for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(pieces[i].Start, expected[i].Start) << "piece " << i;
        ASSERT_EQ(pieces[i].Length, expected[i].Length) << "piece " << i;
        ASSERT_EQ(pieces[i].Width, expected[i].Width) << "piece " << i;
      }
      ASSERT_EQ(kept.Of(text, measure), measure(text));
    }
  }
}

// Enter in a long line: its two halves, then the line again, and the
// prefixes of each (the caret's x), as each cut afresh.
TEST(MemoPieceWidths, TheHalvesOfALineCutInTwoAreThoseCutAfresh) {
  const auto measure = [](std::u16string_view text) { return CountingMeasure()(text); };
  for (const bool arabic : { false, true }) {
    SCOPED_TRACE(arabic ? "with Arabic" : "left to right");
    const UnicodeString line = LongLine(60000, arabic);
    const std::u16string_view whole = line, first = whole.substr(0, 25000), second = whole.substr(25000);
    TMemoPieceWidths kept;
    kept.Of(whole, measure);
    for (const std::u16string_view text : { first, second, first, second, whole, second, whole }) {
      SCOPED_TRACE(text.size());
      const std::vector<TMemoPieceWidths::TPiece> pieces = kept.Pieces(text, measure);
      const std::vector<TMemoPieceWidths::TPiece> expected = TMemoPieceWidths().Pieces(text, measure);
      ASSERT_EQ(pieces.size(), expected.size());
      for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(pieces[i].Start, expected[i].Start) << "piece " << i;
        ASSERT_EQ(pieces[i].Width, expected[i].Width) << "piece " << i;
      }
      for (const size_t prefix : { size_t(5000), size_t(20000), text.size() - 1 })
        ASSERT_EQ(kept.Of(text.substr(0, prefix), measure), measure(text.substr(0, prefix))) << prefix;
    }
  }
}

// Widths of some 200,000 pixels kept in floats agree to this.
constexpr float kPixelFraction = 1.0f / 32;

// A text of more units than the widths kept: they are forgotten while it is
// cut, and its pieces still sum to the whole.
TEST(MemoPieceWidths, ForgettingWidthsLosesNoPiece) {
  TMemoPieceWidths widths;
  const auto measure = [](std::u16string_view text) { return CountingMeasure()(text); };
  const UnicodeString text = LongLine(9000000);
  EXPECT_EQ(widths.Of(text, measure), measure(text));
  const std::vector<TMemoPieceWidths::TPiece>& pieces = widths.Pieces(text, measure);
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.front().Start, 0u);
  for (size_t i = 1; i < pieces.size(); ++i)
    ASSERT_EQ(pieces[i].Start, pieces[i - 1].Start + pieces[i - 1].Length) << "piece " << i;
  EXPECT_EQ(pieces.back().Start + pieces.back().Length, text.size());
}

// A 200 x 150 memo at (10, 10), not focused: no caret is drawn.
struct LongLineMemo : StyledScene {
  LongLineMemo() { Memo = Add<TvgMemo>(10, 10, 200, 150, "Memo"); }
  // The width of a text measured whole, in the memo's font.
  float WholeWidth(std::u16string_view text) {
    Memo->TextWidth(u"x");
    TvgRect rect { 0, 0, 10000, 10000 };
    Memo->GetCanvas()->MeasureText(rect, rect, text, false, vgTextAlignNear, vgTextAlignNear);
    return rect.Right;
  }
  float ContentWidth() {
    const TvgRect bounds = Memo->GetContentBounds();
    return bounds.Right - bounds.Left;
  }
  // The viewport's pixels as the window shows them.
  std::vector<uint8_t> ViewportPixels() {
    const platform::PixelView frame = static_cast<platform::HeadlessWindow*>(Scene->GetWindow())->Frame();
    TvgVisualObject* viewport = Memo->GetContentLayout();
    const TvgRect r = viewport->LocalToAbsoluteBounds(viewport->GetLocalRect());
    std::vector<uint8_t> pixels;
    for (int y = int(std::ceil(r.Top)); y < int(r.Bottom); ++y)
      pixels.insert(pixels.end(), frame.Pixel(int(std::ceil(r.Left)), y), frame.Pixel(int(r.Right), y));
    return pixels;
  }

  TvgMemo* Memo;
};

TEST(Memo, TheCaretOfALongLineStandsWhereTheWholeLineSaysAndItsWidthCounts) {
  LongLineMemo s;
  const UnicodeString line = LongLine(30000);
  s.Memo->SetText(u"a short line\r\n" + line + u"\r\nanother");
  s.Pump();
  ASSERT_FALSE(TMemoPieceWidths::Cuts(line).empty());
  const float left = s.Memo->ContentRect().Left;
  for (const int pos : { 1, 5000, 15000, int(line.find(u'\t', 20000)) + 1, 29999, 30000 }) {
    SCOPED_TRACE(pos);
    s.Memo->SetCaretPosition({ 1, pos });
    const float x = s.Memo->GetPositionPoint({ 1, pos }).X - left + s.Memo->HScrollBarValue();
    EXPECT_NEAR(x, s.WholeWidth(std::u16string_view(line).substr(0, size_t(pos))), kPixelFraction);
  }
  EXPECT_NEAR(s.ContentWidth(), s.WholeWidth(line) + 10, kPixelFraction) << "the widest line";
  s.Memo->InsertAfter({ 1, 12345 }, u" wider\tstill", {});
  EXPECT_NEAR(s.ContentWidth(), s.WholeWidth(s.Memo->GetLine(1)) + 10, kPixelFraction) << "after an edit in it";
  s.Memo->DeleteFrom({ 1, 100 }, 25000, {});
  EXPECT_NEAR(s.ContentWidth(), s.WholeWidth(s.Memo->GetLine(1)) + 10, kPixelFraction) << "after a deletion";
}

// The same stretch of text, scrolled to the same place, in a line long
// enough to be drawn piece by piece and in one short enough to be drawn
// whole; in text with Arabic words too, whose order the cuts keep.
TEST(Memo, ALongLineIsDrawnAsTheSameTextDrawnWhole) {
  for (const bool arabic : { false, true }) {
    SCOPED_TRACE(arabic ? "with Arabic" : "left to right");
    const UnicodeString line = LongLine(30000, arabic);
    const UnicodeString shortLine = line.substr(0, TMemoPieceWidths::kLongText - 1);
    const std::vector<size_t> cuts = TMemoPieceWidths::Cuts(line);
    ASSERT_GT(cuts.size(), 5u);
    // The caret near the viewport's right edge puts the cut some 3, 8 or 20
    // characters left of it: the pieces on both sides of it are in view.
    const size_t afterTab = arabic ? cuts[5] : size_t(line.find(u'\t', 2000) + 1);
    for (const size_t cut : { cuts[1], cuts[3], afterTab })
      for (const int after : { 3, 8, 20 }) {
        ASSERT_LT(cut + 20, shortLine.size());
        SCOPED_TRACE(::testing::Message() << cut << " + " << after);
        std::vector<uint8_t> shown[2];
        for (const int i : { 0, 1 }) {
          LongLineMemo s;
          s.Memo->SetText(u"above\r\n" + (i == 0 ? line : shortLine) + u"\r\nbelow");
          s.Memo->SetCaretPosition({ 1, int(cut) + after });
          s.Pump();
          s.Pump();
          ASSERT_GT(s.Memo->HScrollBarValue(), 0);
          shown[i] = s.ViewportPixels();
        }
        EXPECT_EQ(shown[0], shown[1]);
      }
  }
}

}  // namespace
}  // namespace scene::testing
