/*
 * Checks ReadRtf against a table of RTF snippets, each turned into a short text by Describe, then
 * checks paragraph properties, input that must throw TRtfError, and ReadRtfOrPlainText falling
 * back to plain text lines. Describe writes each paragraph as its runs' flags, point size and
 * text, with '|' between paragraphs, so one string comparison covers styles, sizes, text and
 * paragraph breaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"
#include "scene/richtext/RtfReader.h"

namespace scene {
namespace {

// A view over the string's own bytes, valid only while the text lives.
std::span<const uint8_t> Bytes(std::string_view text) {
  return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// A run written as flags and size, e.g. "bi 12" or "u 9.5".
std::string Describe(const TRichRun& run) {
  std::string flags;
  if (run.Bold) flags += 'b';
  if (run.Italic) flags += 'i';
  if (run.Underline) flags += 'u';
  // std::to_string prints six decimals, so the zeros and any bare point are trimmed: 9.5 gives
  // "9.500000", then "9.5"; 12 gives "12.000000", then "12.", then "12".
  std::string size = std::to_string(run.SizePt);
  size.erase(size.find_last_not_of('0') + 1);
  if (size.back() == '.') size.pop_back();
  return "[" + flags + " " + size + "]" + Utf8(run.Text);
}

// The document as "paragraph|paragraph", each paragraph its runs.
std::string Describe(const TRichDocument& document) {
  std::string out;
  for (size_t p = 0; p < document.Paragraphs.size(); ++p) {
    // The separator goes only between paragraphs, so a document with no paragraphs describes as
    // "".
    if (p) out += '|';
    for (const TRichRun& run : document.Paragraphs[p].Runs) out += Describe(run);
  }
  return out;
}

struct ReadCase {
  const char* name;
  const char* rtf;
  const char* expected;
};

class RtfReaderCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RtfReaderCases, ReadsRunsAndParagraphs) {
  EXPECT_EQ(Describe(ReadRtf(Bytes(GetParam().rtf))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfReaderCases,
    ::testing::Values(
        ReadCase { "Plain", R"({\rtf1 Hello\par World})", "[ 12]Hello|[ 12]World" },
        ReadCase { "StylesScopedToGroups", R"({\rtf1 a{\b b{\i c}}d\par})", "[ 12]a[b 12]b[bi 12]c[ 12]d" },
        ReadCase { "StyleOffWithZero", R"({\rtf1\b a\b0 b\ul c\ulnone d\par})", "[b 12]a[ 12]b[u 12]c[ 12]d" },
        ReadCase { "SizeInHalfPoints", R"({\rtf1\fs19 a\fs0 b\par})", "[ 9.5]a[ 12]b" },
        ReadCase { "PlainResetsCharacterStyle", R"({\rtf1\b\i\fs30 a\plain b\par})", "[bi 15]a[ 12]b" },
        ReadCase { "UnicodeWithFallbackSkipped", R"({\rtf1 \u380?\u-3913?x\par})", "[ 12]\u017C\uF0B7x" },
        ReadCase { "UnicodeSkipCountTwo", R"({\rtf1\uc2 \u1078\'e6\'e6y\par})", "[ 12]\u0436y" },
        ReadCase { "UnicodeSkipCountZero", R"({\rtf1\uc0 \u1078 y\par})", "[ 12]\u0436y" },
        ReadCase { "ControlCharactersDropped", R"({\rtf1\uc0 a\u0 b\u31 c\'07d\par})", "[ 12]abcd" },
        ReadCase { "HexEscapeIn1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9\par})", "[ 12]caf\u00E9" },
        ReadCase { "HexEscapeIn1250", R"({\rtf1\ansi\ansicpg1250 \'b3\'f3d\'9f\par})", "[ 12]\u0142\u00F3d\u017A" },
        ReadCase { "HexEscapeIn1251", R"({\rtf1\ansi\ansicpg1251 \'cc\'e8\'f0\par})", "[ 12]\u041C\u0438\u0440" },
        ReadCase { "UnknownCodePageReadsAs1252", R"({\rtf1\ansicpg99999 \'e9\par})", "[ 12]\u00E9" },
        ReadCase { "UnmappedByteReplaced", R"({\rtf1\ansicpg1252 a\'81b\par})", "[ 12]a\uFFFDb" },
        ReadCase { "SymbolsAndEscapes",
                   R"({\rtf1 \{\}\\\~\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\par})",
                   "[ 12]{}\\\u00A0\u2014\u2013\u2022\u2018\u2019\u201C\u201D" },
        ReadCase { "DestinationsSkipped",
                   R"({\rtf1{\fonttbl{\f0 Sans;}}{\colortbl;\red0;}{\stylesheet{\s0 Normal;}}{\info{\title T}}x\par})",
                   "[ 12]x" },
        ReadCase { "StarGroupsSkipped", R"({\rtf1{\*\generator W;}{\*\unknown {nested} text}x\par})", "[ 12]x" },
        ReadCase { "FieldResultShown", R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt site}}\par})", "[ 12]site" },
        ReadCase { "LineAndTabStayInParagraph", R"({\rtf1 a\line b\tab c\par})", "[ 12]a\nb\tc" },
        ReadCase { "BinarySkipped", "{\\rtf1 a\\bin3 {{{b\\par}", "[ 12]ab" },
        ReadCase { "EmptyParagraphKeepsSize", R"({\rtf1\fs40\par x})", "[ 20]|[ 20]x" },
        ReadCase { "LineBreaksInSourceIgnored", "{\\rtf1 a\r\nb\\\r\nc}", "[ 12]ab|[ 12]c" },
        ReadCase { "TextAfterClosingBraceIgnored", R"({\rtf1 a}junk{\b})", "[ 12]a" },
        ReadCase { "HugeParameterClamped", R"({\rtf1\fs99999999999999999999 a\uc99999999999 \u99999999999 b})",
                   "[ 200]a\uFFFD" }),
    [](const auto& info) { return std::string(info.param.name); });

// Spacing and indents are in twips, 20 to a point: \sb240 is 12 pt, \sa120 is 6, \li720 is 36 and
// \fi-360 is -18. Each \pard resets, so \keepn is not carried into the second paragraph.
TEST(RtfReader, ParagraphPropertiesInForceAtParApply) {
  const TRichDocument document = ReadRtf(Bytes(
      R"({\rtf1{\pard\qc\keepn\sb240\sa120 Centre\par}{\pard\qj\li720\fi-360 Just\par}\pard\qr Right\par\pard Left})"));
  ASSERT_EQ(document.Paragraphs.size(), 4u);
  EXPECT_EQ(document.Paragraphs[0].Align, TRichAlign::Center);
  EXPECT_FLOAT_EQ(document.Paragraphs[0].SpaceBeforePt, 12);
  EXPECT_FLOAT_EQ(document.Paragraphs[0].SpaceAfterPt, 6);
  EXPECT_TRUE(document.Paragraphs[0].KeepWithNext);
  EXPECT_FALSE(document.Paragraphs[1].KeepWithNext);
  EXPECT_EQ(document.Paragraphs[1].Align, TRichAlign::Justify);
  EXPECT_FLOAT_EQ(document.Paragraphs[1].LeftIndentPt, 36);
  EXPECT_FLOAT_EQ(document.Paragraphs[1].FirstLineIndentPt, -18);
  EXPECT_EQ(document.Paragraphs[2].Align, TRichAlign::Right);
  EXPECT_EQ(document.Paragraphs[3].Align, TRichAlign::Left);
  EXPECT_EQ(Utf8(document.Paragraphs[3].PlainText()), "Left");
}

// A std::string, because some cases are built at run time.
struct RefusedCase {
  const char* name;
  std::string rtf;
};

class RtfReaderRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RtfReaderRefuses, DamagedOrHostileInput) { EXPECT_THROW(ReadRtf(Bytes(GetParam().rtf)), TRtfError); }

// TooLarge wraps kMaxRtfBytes letters in 8 more bytes; DeepNesting opens 10000 groups.
INSTANTIATE_TEST_SUITE_P(
    Table, RtfReaderRefuses,
    ::testing::Values(RefusedCase { "Empty", "" }, RefusedCase { "NotRtf", "Hello {\\rtf1 x}" },
                      RefusedCase { "Unclosed", "{\\rtf1 {\\b x}" },
                      RefusedCase { "DeepNesting",
                                    "{\\rtf1 " + std::string(10000, '{') + "x" + std::string(10001, '}') },
                      RefusedCase { "CutHexEscape", "{\\rtf1 \\'4" }, RefusedCase { "BadHexEscape", "{\\rtf1 \\'zz}" },
                      RefusedCase { "OverlongControlWord", "{\\rtf1 \\" + std::string(100, 'a') + "}" },
                      RefusedCase { "TooLarge", "{\\rtf1 " + std::string(kMaxRtfBytes, 'a') + "}" }),
    [](const auto& info) { return std::string(info.param.name); });

// Falls back to lines split at CR LF, with the byte that cannot be read shown as U+FFFD.
TEST(RtfReader, RefusedDocumentFallsBackToPlainTextLines) {
  const TRichDocument document = ReadRtfOrPlainText(Bytes("{\\rtf1 unclosed\r\nsecond line\xff"));
  ASSERT_EQ(document.Paragraphs.size(), 2u);
  EXPECT_EQ(Utf8(document.Paragraphs[0].PlainText()), "{\\rtf1 unclosed");
  EXPECT_EQ(Utf8(document.Paragraphs[1].PlainText()), "second line\uFFFD");
}

}  // namespace
}  // namespace scene
