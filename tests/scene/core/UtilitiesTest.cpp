/*
 * Tests the free helpers in Utilities. They cover rectangle and word fills on raw pixel buffers,
 * small word and byte helpers, hex text of UTF-16 units and random colours. They also cover
 * tokenizers that consume or walk a string, parsing of resource headers and XML attributes, and
 * program file names. PixelBuffer hands FillLongwordRect a 10x10 area between two guard words, so
 * any write outside it changes a guard. The tokenizer tests call the same text several times to
 * check what each call leaves behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene/core/Utilities.h"

using namespace scene;

namespace {

// A 10x10 buffer with a guard word on each side, so that ASan and the guards
// both catch writes outside it.
struct PixelBuffer {
  std::vector<uint32_t> words = std::vector<uint32_t>(102, 0);
  // Pixels start at word 1, which leaves word 0 and word 101 as guards.
  uint32_t* Pixels() { return words.data() + 1; }
  uint32_t At(int x, int y) { return Pixels()[y * 10 + x]; }
  int CountOf(uint32_t value) {
    int n = 0;
    for (int i = 0; i < 100; ++i) n += Pixels()[i] == value;
    return n;
  }
};

}  // namespace

TEST(Utilities, FillLongwordRectClipsToTheBuffer) {
  const struct {
    const char* name;
    int x1, y1, x2, y2, filled;
  } cases[] = {
    { "inverted", 8, 0, 3, 10, 0 },
    { "right edge clipped", 8, 0, 20, 1, 2 },
    { "negative start clipped", -5, -5, 2, 2, 4 },
    { "whole buffer", -1, -1, 11, 11, 100 },
    { "empty", 4, 4, 4, 9, 0 },
  };
  // The end corner is exclusive: "right edge clipped" covers x 8 and 9 of row 0, so 2 pixels;
  // -5..2 on both axes clips to 0..1, so 4 pixels; equal or inverted bounds fill nothing.
  for (auto c : cases) {
    PixelBuffer buffer;
    FillLongwordRect(buffer.Pixels(), 10, 10, c.x1, c.y1, c.x2, c.y2, 7);
    EXPECT_EQ(buffer.CountOf(7), c.filled) << c.name;
    EXPECT_EQ(buffer.words.front(), 0u) << c.name;
    EXPECT_EQ(buffer.words.back(), 0u) << c.name;
  }
  PixelBuffer buffer;
  // Clipping the right side keeps the left edge: x 8 and 9 are filled and x 7 stays untouched.
  FillLongwordRect(buffer.Pixels(), 10, 10, 8, 2, 20, 3, 7);
  EXPECT_EQ(buffer.At(8, 2), 7u);
  EXPECT_EQ(buffer.At(9, 2), 7u);
  EXPECT_EQ(buffer.At(7, 2), 0u);
}

TEST(Utilities, WordHelpers) {
  uint32_t word = 0x00112233;
  // FillAlpha sets only the top byte of each word.
  FillAlpha(&word, 1, 0x80);
  EXPECT_EQ(word, 0x80112233u);

  char16_t text[] = u"abc";
  // Reverses the order of the three 16-bit elements.
  ReverseBytes(text, 3);
  EXPECT_EQ(std::u16string(text), u"cba");

  uint32_t words[5] = { 1, 2, 3, 4, 5 };
  // Source and destination overlap; the expected 1,1,2,3,5 puts 3 at index 3, so the move copies
  // as if through a temporary buffer.
  MoveLongword(words, words + 1, 3);
  EXPECT_EQ(words[3], 3u);
  FillLongword(words, 5, 9);
  EXPECT_EQ(words[4], 9u);

  // Each UTF-16 unit becomes four upper-case hex digits, in order.
  EXPECT_EQ(strToNumber(u"AB"), u"00410042");
  EXPECT_EQ(strToNumber(u""), u"");
  EXPECT_EQ(strToNumber(u"\xFFFE"), u"FFFE");
  for (int i = 0; i < 200; ++i) {
    // Over 200 draws, every colour has full alpha and none is opaque white.
    const uint32_t color = RandomColor();
    ASSERT_EQ(color >> 24, 0xFFu);
    ASSERT_NE(color, 0xFFFFFFFFu);
  }
}

TEST(Utilities, GetTokenConsumesTheText) {
  std::string text = "(10,20.5)";
  // The leading "(" is a separator, so the first call returns an empty token and drops the "(".
  EXPECT_EQ(GetToken(text, ",()", ""), "");
  EXPECT_EQ(GetToken(text, ",()", ""), "10");
  EXPECT_EQ(GetToken(text, ",()", ""), "20.5");
  // After the last token, nothing of the text remains.
  EXPECT_EQ(text, "");

  std::string stopped = " key = value; rest";
  // Spaces around a token are trimmed; ";" is a stop character, so the value ends there and the
  // stop stays in the text.
  EXPECT_EQ(GetToken(stopped, "=", ";"), "key");
  EXPECT_EQ(GetToken(stopped, "=", ";"), "value");
  EXPECT_EQ(stopped, "; rest");

  UnicodeString wide = u"(1, 2)";
  EXPECT_EQ(WideGetToken(wide, u",()", u""), u"");
  EXPECT_EQ(WideGetToken(wide, u",()", u""), u"1");
  EXPECT_EQ(WideGetToken(wide, u",()", u""), u"2");
  // Once the text is used up, further calls return empty tokens.
  EXPECT_EQ(WideGetToken(wide, u",()", u""), u"");
}

// Bytes of UTF-8 sequences lie at 0x80 and above: only the characters up to
// U+0020 are trimmed, never the letters at either end of a token.
TEST(Utilities, GetTokenKeepsNonAsciiLettersAtTheEnds) {
  std::string text = " \u017c\u00f3\u0142w , \u00e9t\u00e9\t";
  // The separator and the spaces around it are consumed, and the rest is trimmed too, losing its
  // trailing tab.
  EXPECT_EQ(GetToken(text, ",", ""), "\u017c\u00f3\u0142w");
  EXPECT_EQ(text, "\u00e9t\u00e9");
  EXPECT_EQ(GetToken(text, ",", ""), "\u00e9t\u00e9");
  EXPECT_EQ(text, "");

  UnicodeString wide = u" \u017c\u00f3\u0142w , \u00e9";
  EXPECT_EQ(WideGetToken(wide, u",", u""), u"\u017c\u00f3\u0142w");
  EXPECT_EQ(wide, u"\u00e9");
}

TEST(Utilities, PositionalTokens) {
  int position = 1;
  // Positions are 1-based; after "a" the whole run of separators is skipped, so position moves to
  // 4.
  EXPECT_EQ(vgGetToken(position, "a,,b", ",", ""), "a");
  EXPECT_EQ(position, 4);
  // After "b" the position is one past the end, 5, and a further call returns "" without moving
  // it.
  EXPECT_EQ(vgGetToken(position, "a,,b", ",", ""), "b");
  EXPECT_EQ(position, 5);
  EXPECT_EQ(vgGetToken(position, "a,,b", ",", ""), "");
  EXPECT_EQ(position, 5);

  position = 1;
  EXPECT_EQ(vgWideGetToken(position, u"x;y", u",", u";"), u"x");
  EXPECT_EQ(position, 2);  // a stop character is not skipped
}

TEST(Utilities, HeaderLinesAndAttributes) {
  // The component name is dropped, "inherited" becomes "object", and the surrounding spaces go;
  // "end" is only trimmed.
  EXPECT_EQ(ClearResObjectName("object Button1: TvgButton"), "object TvgButton");
  EXPECT_EQ(ClearResObjectName("  inherited A: TB "), "object TB");
  EXPECT_EQ(ClearResObjectName("  end  "), "end");

  UnicodeString element = u"<pt X=\"1\" Y=\"2\"/>";
  // GetAttrStr matches attribute names regardless of case, while SetAttrStr below needs the exact
  // case.
  EXPECT_EQ(GetAttrStr(element, u"y"), u"2");
  EXPECT_EQ(GetAttrStr(element, u"z"), u"");
  SetAttrStr(element, u"Y", u"5");
  EXPECT_EQ(element, u"<pt X=\"1\" Y=\"5\"/>");
  SetAttrStr(element, u"y", u"9");  // case-sensitive: no change
  EXPECT_EQ(element, u"<pt X=\"1\" Y=\"5\"/>");
  // An unclosed quote gives an empty value.
  EXPECT_EQ(GetAttrStr(u"<a b=\"open/>", u"b"), u"");

  EXPECT_EQ(GetXmlStr(u"<r><name>abc</name></r>", u"name"), u"abc");
  // Without a closing tag, no text is returned.
  EXPECT_EQ(GetXmlStr(u"<name>abc", u"name"), u"");
}

TEST(Utilities, ProgramAndFileNames) {
  // The name is cut at the first '.', even when that dot is inside a folder name.
  EXPECT_EQ(FileNameWithOutExt(u"C:\\a.b\\prog"), u"C:\\a");
  EXPECT_EQ(FileNameWithOutExt(u"plain"), u"plain");
  const UnicodeString name = ExeName();
  ASSERT_FALSE(name.empty());
  // ExePath and ExeFileName split the full name without losing any character.
  EXPECT_EQ(ExePath() + ExeFileName(), name);
  // Expects the test binary's own name, with no extension.
  EXPECT_EQ(ExeFileName(), u"scene_core_tests");
  EXPECT_FALSE(IsFileReadOnly(name));
}
