/*
 * Tests conversion between the text form of a component stream and its binary form, in both
 * directions. TextToBinary and BinaryToText work on whole buffers, TextToBinaryPiecewise reads the
 * text a piece at a time, ObjectTextToBinary works on memory streams and can fill a TLineMap, and
 * EncodeExtended/DecodeExtended handle 10-byte floats. Binary input is built with chained TBytes
 * calls in stream order: Sig, Object, Prop, a value, then End for each open level. Most tests
 * either round-trip data and compare bytes, or feed bad input and check the EComponentStreamError
 * message with its Line or Offset. Encoding cases cover UTF-8 with and without a byte-order mark,
 * and 8-bit text read as Windows-1250.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/core/ObjectText.h"
#include "scene/core/TFiler.h"
#include "scene/core/TWriter.h"
#include "tests/scene/support/StreamFixtures.h"

using namespace scene;
using namespace scene::testing;

namespace {

// The UTF-8 byte-order mark. Text that starts with it is read as UTF-8, and BinaryToText puts it
// before text whose names go beyond ASCII.
constexpr std::string_view kBomText = "\xEF\xBB\xBF";

// Hand-written text with every value kind the text form knows.
const char* const kEveryValueKind =
    "inherited Form1: TTestForm\r\n"
    "  Small = -128\r\n"
    "  Medium = 200\r\n"
    "  Large = 40000\r\n"
    "  Huge = -1099511627776\r\n"
    "  Hex = $7F\r\n"
    "  Extended = 50.000000000000000000\r\n"
    "  Tiny = 1.5e-300\r\n"
    "  Single = 0.1s\r\n"
    "  Currency = -12.34c\r\n"
    "  Date = 45000.5d\r\n"
    "  Ascii = 'it'#39's'\r\n"
    "  Controls = #13#10'line'\r\n"
    "  Polish = 'Zako'#324'cz'\r\n"
    "  Wide = #20320#22909\r\n"
    "  Joined = 'first' +\r\n"
    "    'second'\r\n"
    "  Long = \r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    'tail'\r\n"
    "  Ident = taClient\r\n"
    "  Dotted = Form2.Button1\r\n"
    "  Yes = True\r\n"
    "  No = false\r\n"
    "  Nothing = nil\r\n"
    "  Empty = Null\r\n"
    "  Set = [tcTopLeft, 5, 'a b']\r\n"
    "  NoSet = []\r\n"
    "  List = (\r\n"
    "    1\r\n"
    "    'two'\r\n"
    "    (\r\n"
    "      3))\r\n"
    "  NoList = ()\r\n"
    "  Short = {0102AB}\r\n"
    "  Bytes = {\r\n"
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
    "    2021}\r\n"
    "  Items = <\r\n"
    "    item [2]\r\n"
    "      Offset = 1\r\n"
    "    end\r\n"
    "    item\r\n"
    "    end>\r\n"
    "  NoItems = <>\r\n"
    "  inline TTestShape [3]\r\n"
    "    object Inner: TTestShape\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

// Compares binaries rather than texts, because the hand-written text is not canonical.
// BinaryToText rewrites it, for example joining 'first' + 'second' into one literal, so only the
// second conversion back must match the first binary byte for byte.
TEST(ObjectText, EveryValueKindSurvivesBinaryToTextToBinary) {
  const std::vector<uint8_t> binary = TextToBinary(kEveryValueKind);
  const std::string text = BinaryToText(binary);
  EXPECT_EQ(TextToBinary(text), binary);
  // Spot checks of the canonical text.
  EXPECT_NE(text.find("  Medium = 200\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Tiny = 1.5e-300\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Single = 0.1s\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Currency = -12.34c\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Polish = 'Zako'#324'cz'\r\n"), std::string::npos);
  // The binary keeps only the joined value, so the two pieces come back as a single literal.
  EXPECT_NE(text.find("  Joined = 'firstsecond'\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Set = [tcTopLeft, 5, 'a b']\r\n"), std::string::npos);
  EXPECT_NE(text.find("    item [2]\r\n"), std::string::npos);
  EXPECT_NE(text.find("  inline TTestShape [3]\r\n"), std::string::npos);
  // rfind from position 0 can match only at the very start, so this also shows that no byte-order
  // mark precedes an all-ASCII text.
  EXPECT_EQ(text.rfind("inherited Form1: TTestForm\r\n", 0), 0u);
}

// A vaLString's code and length, then its bytes.
std::vector<uint8_t> LongString(const std::string& bytes) {
  // Writes code 12 and only the low two bytes of the length; the upper two are always zero, so
  // this fits strings under 65,536 bytes. For example, 258 bytes gives 12, 2, 1, 0, 0.
  std::vector<uint8_t> code { 12, uint8_t(bytes.size()), uint8_t(bytes.size() >> 8), 0, 0 };
  code.insert(code.end(), bytes.begin(), bytes.end());
  return code;
}

// Each value is written as the only property of object T and its encoded bytes are compared. The
// cases show when the writer picks code 6 (one-byte length), 12 (four-byte length), 18 (count of
// two-byte units) or 20 (count of UTF-8 bytes).
TEST(ObjectText, ValueCodesOfNumbersAndTexts) {
  // 255 bytes is the longest text that fits code 6's one-byte length. The x256 cases must switch
  // to the four-byte length.
  const std::string x255(255, 'x'), x256(256, 'x');
  std::vector<uint8_t> shortest { 6, 255 };
  shortest.insert(shortest.end(), x255.begin(), x255.end());
  std::vector<uint8_t> utf8 = LongString(x256 + "\xC5\x82");
  // Same layout as LongString, but with code 20, the code the other UTF-8 cases expect.
  utf8[0] = 20;
  const struct {
    std::string value;
    std::vector<uint8_t> bytes;
    // True where the literal holds raw UTF-8 bytes, which then get a byte-order mark.
    bool utf8Text = false;
  } cases[] = {
    { "-128", { 2, 0x80 } },
    { "200", { 3, 200, 0 } },
    { "40000", { 4, 0x40, 0x9C, 0, 0 } },
    { "4294967296", { 19, 0, 0, 0, 0, 1, 0, 0, 0 } },
    { "50.0", { 5, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x04, 0x40 } },
    { "50", { 2, 50 } },
    { "1.5s", { 15, 0, 0, 0xC0, 0x3F } },
    { "1c", { 16, 0x10, 0x27, 0, 0, 0, 0, 0, 0 } },
    { "'abc'", { 6, 3, 'a', 'b', 'c' } },
    { "'it''s'", { 6, 4, 'i', 't', '\'', 's' } },
    { "'a\xC5\x82'", { 20, 3, 0, 0, 0, 'a', 0xC5, 0x82 }, true },
    { "'\xE4\xBD\xA0'", { 18, 1, 0, 0, 0, 0x60, 0x4F }, true },
    { "'a'#322", { 20, 3, 0, 0, 0, 'a', 0xC5, 0x82 } },
    { "'ab' + 'c'", { 6, 3, 'a', 'b', 'c' } },
    { "'ab' + 'c' + #322", { 20, 5, 0, 0, 0, 'a', 'b', 'c', 0xC5, 0x82 } },
    { "'ab' + '\xF1'", { 6, 3, 'a', 'b', 0xF1 } },
    { "#20320", { 18, 1, 0, 0, 0, 0x60, 0x4F } },
    { "'" + x255 + "'", shortest },
    { "'" + x255 + "' + 'x'", LongString(x256) },
    { "'" + x256 + "' + '\xF1'", LongString(x256 + "\xF1") },
    { "'" + x256 + "' + #322", utf8 },
    { "'x' + #20320 + #20320", { 18, 3, 0, 0, 0, 'x', 0, 0x60, 0x4F, 0x60, 0x4F } },
    { "abc", { 7, 3, 'a', 'b', 'c' } },
    { "TRUE", { 9 } },
    { "nil", { 13 } },
    { "Null", { 0 } },
    { "{ff 00}", { 10, 2, 0, 0, 0, 0xFF, 0 } },
  };
  for (const auto& c : cases) {
    const std::string bom = c.utf8Text ? "\xEF\xBB\xBF" : "";
    const std::vector<uint8_t> binary = TextToBinary(bom + "object T\r\n  P = " + c.value + "\r\nend\r\n");
    // Cuts out just the value. Before it come 4 signature bytes, 2 for class T, 1 for the empty
    // name and 2 for property P; the last two bytes are the closing end markers.
    const std::vector<uint8_t> value(binary.begin() + 4 + 2 + 1 + 2, binary.end() - 2);
    EXPECT_EQ(value, c.bytes) << c.value;
  }
}

TEST(ObjectText, LongTextsAndBinaryBreakIntoLines) {
  TBytes bytes;
  // 70 characters is more than the 64 that one quoted piece holds, and 33 bytes is more than the
  // 32 shown as 64 hex digits per line, so each value wraps exactly once.
  bytes.Sig().Object("T").Prop("S").Byte(6).Short(std::string(70, 'x'));
  bytes.Prop("B").Byte(10).U32(33);
  for (int i = 0; i < 33; ++i) bytes.Byte(uint8_t(i));
  bytes.End().End();
  const std::string text = BinaryToText(bytes.Bytes());
  EXPECT_EQ(text,
            "object T\r\n"
            "  S = \r\n"
            "    '" +
                std::string(64, 'x') +
                "' +\r\n"
                "    'xxxxxx'\r\n"
                "  B = {\r\n"
                "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
                "    20}\r\n"
                "end\r\n");
  // The wrapped text reads back to the same bytes, so breaking lines changes no value.
  EXPECT_EQ(TextToBinary(text), bytes.Bytes());
}

TEST(ObjectText, NonAsciiNamesGetAByteOrderMarkAndEightBitTextsStayEightBit) {
  TBytes cp1250;  // an 8-bit text with a Windows-1250 letter, written by another tool
  cp1250.Sig()
      .Object("T")
      .Prop("S")
      .Byte(6)
      .Short(
          "Zako\xF1"
          "cz")
      .End()
      .End();
  // No name goes beyond ASCII, so the text keeps the raw 8-bit byte and needs no mark.
  const std::string plain = BinaryToText(cp1250.Bytes());
  EXPECT_EQ(plain,
            "object T\r\n  S = 'Zako\xF1"
            "cz'\r\nend\r\n");
  EXPECT_EQ(TextToBinary(plain), cp1250.Bytes());

  TBytes named;  // a UTF-8 object name forces UTF-8 text; the 8-bit letter becomes its code
  named.Sig()
      .Object("T", "Przycisk\xC5\x82")
      .Prop("S")
      .Byte(6)
      .Short(
          "Zako\xF1"
          "cz")
      .End()
      .End();
  const std::string utf8 = BinaryToText(named.Bytes());
  EXPECT_EQ(utf8, "\xEF\xBB\xBFobject Przycisk\xC5\x82: T\r\n  S = 'Zako'#324'cz'\r\nend\r\n");
  // Reading the marked text and writing it again reproduces it, #324 included.
  EXPECT_EQ(BinaryToText(TextToBinary(utf8)), utf8);
  // The same name in an 8-bit text is Windows-1250.
  EXPECT_EQ(TextToBinary("object Przycisk\xB3: T\r\nend"),
            TBytes().Sig().Object("T", "Przycisk\xC5\x82").End().End().Bytes());
}

// Text files written on this system are UTF-8, often without a byte-order
// mark; a file whose bytes are not UTF-8 is of the 8-bit code page.
TEST(ObjectText, ATextIsUtf8WhenItsBytesAreUtf8AndWindows1250Otherwise) {
  // Builds a one-property text, with an optional lead such as a byte-order mark.
  const auto text = [](std::string_view lead, std::string_view value) {
    return std::string(lead) + "object T\r\n  S = '" + std::string(value) + "'\r\nend\r\n";
  };
  // Code 6 writes a short string. Any other code writes a 32-bit count and then the raw payload,
  // so the count is in that code's own units: 1 two-byte unit for code 18, 8 bytes for code 20.
  const auto binary = [](uint8_t code, std::string_view payload, uint32_t count) {
    TBytes bytes;
    bytes.Sig().Object("T").Prop("S").Byte(code);
    if (code == 6) bytes.Short(payload);
    else bytes.U32(count).Raw(payload);
    return bytes.End().End().Bytes();
  };
  const struct {
    const char* what;
    std::string text;
    std::vector<uint8_t> expected;
  } cases[] = {
    { "UTF-8 without a mark, Greek", text("", "\xCE\x9E"), binary(18, "\x9E\x03", 1) },
    { "UTF-8 without a mark, Polish",
      text("",
           "Zako\xC5\x84"
           "cz"),
      binary(20,
             "Zako\xC5\x84"
             "cz",
             8) },
    { "UTF-8 after a mark", text(kBomText, "\xCE\x9E"), binary(18, "\x9E\x03", 1) },
    { "Windows-1250 letter, not UTF-8",
      text("",
           "Zako\xF1"
           "cz"),
      binary(6,
             "Zako\xF1"
             "cz",
             0) },
    { "Windows-1250 pair that is no UTF-8 sequence", text("", "\xB3\xB9"), binary(6, "\xB3\xB9", 0) },
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToBinary(c.text), c.expected) << c.what;
    // The piecewise reader must decide the encoding exactly as the whole-buffer reader does.
    EXPECT_EQ(TextToBinaryPiecewise(c.text), c.expected) << c.what << ", read a piece at a time";
  }
}

// A text read a piece at a time is judged whole: a UTF-8 letter that the
// first piece ends inside, or an 8-bit one far past it, decides as in memory.
TEST(ObjectText, ALetterAcrossPiecesDecidesTheTextAsInMemory) {
  constexpr size_t kPiece = 512 * 1024;
  for (const std::string_view letter :
       { std::string_view("\xC5\xBC"), std::string_view("\xE2\x82\xAC"), std::string_view("\xBF") }) {
    std::string text = "object T\r\n";
    while (text.size() + 200 < kPiece) text += "  P = '" + std::string(90, 'x') + "'\r\n";
    const std::string lead = "  S = '";
    // Pads the text to kPiece - 1 bytes before the letter, so the letter's first byte is at offset
    // 524,287. A two- or three-byte letter therefore crosses offset kPiece, and the one-byte
    // letter is the last byte before it.
    text += lead + std::string(kPiece - 1 - text.size() - lead.size(), 'x');
    text += std::string(letter) + "'\r\n";
    text += "  P = '" + std::string(90, 'x') + "'\r\nend\r\n";
    // Compares against the whole-buffer result, not fixed bytes, so each letter only has to be
    // judged the same both ways.
    EXPECT_EQ(TextToBinaryPiecewise(text), TextToBinary(text)) << letter.size() << " bytes";
  }
}

// An 8-bit string whose bytes happen to be a UTF-8 sequence would be read
// back as UTF-8 from an 8-bit text: the writer gives their codes instead, and
// a text left all ASCII needs no mark, so it converts back to itself.
TEST(ObjectText, EightBitBytesThatLookLikeUtf8AreWrittenAsTheirCodes) {
  const std::vector<uint8_t> bytes = TBytes().Sig().Object("T").Prop("S").String("a\xC5\x82").End().End().Bytes();
  const std::string text = BinaryToText(bytes);
  // The two bytes come out as character codes, leaving the text all ASCII, without a mark.
  EXPECT_EQ(text, "object T\r\n  S = 'a'#313#8218\r\nend\r\n");
  EXPECT_EQ(BinaryToText(TextToBinary(text)), text);
  // A name beyond ASCII still needs the mark beside the codes.
  const std::vector<uint8_t> named =
      TBytes().Sig().Object("T", "\xCE\x9E").Prop("S").String("a\xC5\x82").End().End().Bytes();
  const std::string namedText = BinaryToText(named);
  // The mark returns because of the name alone, while the string keeps its codes.
  EXPECT_EQ(namedText, std::string(kBomText) + "object \xCE\x9E: T\r\n  S = 'a'#313#8218\r\nend\r\n");
  EXPECT_EQ(BinaryToText(TextToBinary(namedText)), namedText);
}

TEST(ObjectText, ExtendedFloatsAreEncodedByHand) {
  const struct {
    double value;
    std::vector<uint8_t> bytes;
  } cases[] = {
    { 50, { 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x04, 0x40 } },   { 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { -0.0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80 } },       { 1, { 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F } },
    { -2.5, { 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0 } },
  };
  // Checks the exact 10 bytes, then decodes them back. signbit is compared separately because ==
  // alone cannot tell -0.0 from 0.
  for (const auto& c : cases) {
    uint8_t bytes[10];
    EncodeExtended(c.value, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), c.bytes) << c.value;
    const std::optional<double> back = DecodeExtended(c.bytes.data());
    ASSERT_TRUE(back);
    EXPECT_EQ(std::signbit(*back), std::signbit(c.value));
    EXPECT_EQ(*back, c.value);
  }
  // These values have no hand-written pattern, including a subnormal and the largest double, so
  // they only need to round-trip exactly.
  for (double value : { 0.1, 1e-310, 1.7976931348623157e308, -123456.789, 3.0e-5 }) {
    uint8_t bytes[10];
    EncodeExtended(value, bytes);
    EXPECT_EQ(DecodeExtended(bytes), value);
  }
  const uint8_t infinity[10] = { 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F };
  const uint8_t beyondDouble[10] = { 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x7F };
  const uint8_t tooSmall[10] = { 0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00 };
  // A value a double cannot hold decodes to an empty optional, while one too small decodes to 0.0
  // instead of failing.
  EXPECT_FALSE(DecodeExtended(infinity));
  EXPECT_FALSE(DecodeExtended(beyondDouble));
  EXPECT_EQ(DecodeExtended(tooSmall), 0.0);
}

TEST(ObjectText, BadTextIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* message;
    int line;
  } cases[] = {
    { "thing T\r\nend", "object expected", 1 },
    { "object T\r\n  P 5\r\nend", "'=' expected", 2 },
    { "object T\r\n  P = 'open\r\nend", "Unterminated string", 2 },
    { "object T\r\n  P = {0A1}\r\nend", "Invalid binary value", 2 },
    { "object T\r\n  P = {0G}\r\nend", "Invalid binary value", 2 },
    { "object T\r\n  P = 1e999\r\nend", "Number expected", 2 },
    { "object T\r\n  P = 99999999999999999999\r\nend", "Number expected", 2 },
    { "object T\r\n  P = 12abc\r\nend", "Number expected", 2 },
    { "object T\r\n  P = 'a' +\r\n  5\r\nend", "String expected", 3 },
    { "object T\r\n  P = #70000\r\nend", "Invalid character code", 2 },
    { "object T\r\n  P = [a b]\r\nend", "']' expected", 2 },
    { "object T\r\n  P = <\r\n  foo\r\n  end>\r\nend", "item expected", 3 },
    { "object T\r\n  P = )\r\nend", "Invalid property value", 2 },
    { "object T\r\nend\r\nextra", "End of file expected", 3 },
    { "object T\r\n  P = (1\r\n", "')' expected", 3 },
    { "\xEF\xBB\xBFobject T\r\n  P = '\xC3'\r\nend", "Invalid UTF-8 text", 2 },
    { "\xEF\xBB\xBFobject T\xFF\r\nend", "Invalid UTF-8 text", 1 },
    { "object T\r\n  P = \r\nend", "Identifier expected", 3 },
  };
  for (const auto& c : cases) {
    try {
      TextToBinary(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EComponentStreamError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.text;
      EXPECT_EQ(error.Line(), c.line) << c.text;
    }
  }
}

TEST(ObjectText, LimitsOfLinesAndNesting) {
  std::string longLine = "object T\r\n  P = '" + std::string(70000, 'x') + "'\r\nend";
  // A single quoted line of 70,000 bytes is over the line limit.
  EXPECT_THROW(TextToBinary(longLine), EComponentStreamError);

  std::string deep;
  // 1000 nested objects exceed the nesting limit, which reports the general format message.
  for (int i = 0; i < 1000; ++i) deep += "object T\r\n";
  for (int i = 0; i < 1000; ++i) deep += "end\r\n";
  try {
    TextToBinary(deep);
    ADD_FAILURE() << "1000 levels accepted";
  } catch (const EComponentStreamError& error) {
    EXPECT_STREQ(error.what(), "Invalid stream format");
  }
  // 1000 nested lists inside one value are refused the same way.
  std::string lists = "object T\r\n  P = " + std::string(1000, '(') + std::string(1000, ')') + "\r\nend";
  EXPECT_THROW(TextToBinary(lists), EComponentStreamError);

  std::string fine;
  for (int i = 0; i < 200; ++i) fine += "object T\r\n";
  for (int i = 0; i < 200; ++i) fine += "end\r\n";
  // Level i is indented by 2 * i blanks on both its object line and its end line. That adds 4 * (0
  // + 1 + ... + 199) = 79,600 = 200 * 2 * 199 bytes to the unindented input.
  EXPECT_EQ(BinaryToText(TextToBinary(fine)).size(), fine.size() + 200 * 2 * 199);
}

// A line over 65,536 bytes is the fault reported, with its line, wherever it
// lies and whatever other fault comes before it; one of 65,536 is read.
TEST(ObjectText, ALineTooLongIsReportedBeforeAnyOtherFault) {
  // A line of 65,535 blanks is accepted; one of 65,536 is refused.
  const std::string longest(65535, ' '), tooLong(65536, ' ');
  std::string manyShortLines;
  // 2000 lines of 70 bytes make about 140,000 bytes in one value, but no single line is long, so
  // the value is accepted.
  for (int i = 0; i < 2000; ++i) manyShortLines += "\r\n    " + std::string(64, 'A');
  const struct {
    const char* what;
    std::string text;
    int line;  // 0: accepted
  } cases[] = {
    { "longest blank line", "object T\r\n" + longest + "\r\nend\r\n", 0 },
    { "blank line", "object T\r\n" + tooLong + "\r\nend\r\n", 2 },
    { "in a string", "object T\r\n  P = '" + std::string(70000, 'x') + "'\r\nend", 2 },
    { "last line, no break", "object T\r\nend" + tooLong, 2 },
    { "binary value of many short lines", "object T\r\n  P = {" + manyShortLines + "}\r\nend\r\n", 0 },
    { "in a binary value", "object T\r\n  P = {\r\n" + std::string(70000, 'A') + "\r\n  }\r\nend", 3 },
    { "after a syntax fault", "object T\r\n  P 5\r\n  Q = 1\r\n" + tooLong + "\r\nend\r\n", 4 },
    { "after an unterminated string", "object T\r\n  P = 'open\r\n" + tooLong + "\r\nend\r\n", 3 },
  };
  // A line of 0 means the text must be accepted. Otherwise the fault must be the line limit on the
  // given line, even when a syntax fault or an open string comes earlier.
  for (const auto& c : cases) {
    try {
      TextToBinary(c.text);
      EXPECT_EQ(c.line, 0) << c.what << ": accepted";
    } catch (const EComponentStreamError& error) {
      EXPECT_STREQ(error.what(), "Line too long") << c.what;
      EXPECT_EQ(error.Line(), c.line) << c.what;
    }
  }
}

namespace {

// A sound text of about 3 MB, read in several pieces: lines of every length
// up to the longest, and binary values longer than a piece, over many lines,
// so that the pieces end inside each of them somewhere.
std::string LongSoundText(std::string_view lead, std::string_view letter) {
  std::string text = std::string(lead) + "object T\r\n";
  std::string hexLines;
  // 9000 lines of 64 hex digits, cycling A to F, make one binary value of 288,000 bytes spread
  // over 630,000 bytes of text.
  for (int i = 0; i < 9000; ++i) hexLines += "\r\n    " + std::string(64, 'A' + char(i % 6));
  for (int block = 0; block < 4; ++block) {
    for (int i = 0; i < 500; ++i)
      text += "  P = '" + std::string(size_t((block * 500 + i) % 97), 'x') + std::string(letter) + "'\r\n";
    text += "  B = {" + hexLines + "}\r\n";
    // Each L line is 7 + (65,527 - block) + 1 + block = 65,535 bytes before its break, with 0 to 3
    // trailing blanks, so the longest allowed line appears at four alignments.
    text += "  L = '" + std::string(65536 - 9 - block, 'y') + "'" + std::string(size_t(block), ' ') + "\r\n";
  }
  return text + "end\r\n";
}

}  // namespace

TEST(ObjectText, ATextReadAPieceAtATimeBecomesTheBinaryOfTheWholeText) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
    { "8-bit text", LongSoundText("", "\xBF") },
    { "UTF-8 text after a byte-order mark", LongSoundText("\xEF\xBB\xBF", "\xC5\xBC") },
  };
  // The whole-buffer conversion is the reference that the piecewise one must match.
  for (const auto& c : cases) EXPECT_EQ(TextToBinaryPiecewise(c.text), TextToBinary(c.text)) << c.what;
}

// Faults in a text read a piece at a time, past its first piece, are the
// faults of the whole text, on the same lines.
TEST(ObjectText, FaultsPastTheFirstPieceOfATextKeepTheirLines) {
  std::string padding;  // lines 2 to 6001, 660 KB
  // Each padding line is 7 + 101 + 3 = 111 bytes, 666,000 bytes in all. The fault line is 6002, or
  // 6003 where the P 5 line pushes the padding down one line.
  for (int i = 0; i < 6000; ++i) padding += "  P = '" + std::string(101, 'x') + "'\r\n";
  const std::string tooLong(65536, ' '), longerThanAPiece(600000, ' ');
  const struct {
    const char* what;
    std::string text;
    const char* message;
    int line;
  } cases[] = {
    { "an unterminated string", "object T\r\n" + padding + "  Q = 'open\r\nend", "Unterminated string", 6002 },
    { "a missing end", "object T\r\n" + padding, "Identifier expected", 6002 },
    { "a line too long after a fault", "object T\r\n  P 5\r\n" + padding + tooLong + "\r\nend", "Line too long", 6003 },
    { "a string longer than a piece", "object T\r\n" + padding + "  Q = '" + longerThanAPiece + "'\r\nend",
      "Line too long", 6002 },
    { "a blank line longer than a piece", "object T\r\n" + padding + longerThanAPiece + "\r\nend\r\n", "Line too long",
      6002 },
    { "a last line longer than a piece", "object T\r\n" + padding + "end" + longerThanAPiece, "Line too long", 6002 },
    { "a last line too long after a fault", "object T\r\n  P 5\r\n" + padding + "end" + tooLong, "Line too long",
      6003 },
  };
  for (const auto& c : cases) {
    // Each text runs both whole and piecewise, and both runs must report the same message and
    // line.
    for (const bool piecewise : { false, true }) {
      try {
        piecewise ? TextToBinaryPiecewise(c.text) : TextToBinary(c.text);
        ADD_FAILURE() << c.what << ": accepted";
      } catch (const EComponentStreamError& error) {
        EXPECT_STREQ(error.what(), c.message) << c.what << (piecewise ? ", piecewise" : ", whole");
        EXPECT_EQ(error.Line(), c.line) << c.what << (piecewise ? ", piecewise" : ", whole");
      }
    }
  }
}

TEST(ObjectText, CorruptBinaryIsRefusedWithItsOffset) {
  // "TPF0", the class "T" and the empty name fill bytes 0-6, the property
  // name "P" bytes 7-8, so a value's type code is byte 9. The offset is where
  // reading stopped: at an unknown code, else just past the wrong item.
  const auto header = [] { return TBytes().Sig().Object("T"); };
  const struct {
    const char* what;
    TBytes bytes;
    const char* message;
    int64_t offset;
  } cases[] = {
    { "signature", TBytes().Raw("TPF1").Object("T").End().End(), "Invalid stream format", 4 },
    { "empty", TBytes(), "Invalid stream format", 0 },
    { "unknown code", header().Prop("P").Byte(99).End().End(), "Error reading P: Invalid stream format", 9 },
    { "count beyond the data", header().Prop("P").Byte(10).U32(0xFFFFFFF0).End().End(), "Invalid stream format", 14 },
    { "wide count beyond the data", header().Prop("P").Byte(18).U32(0x80000000).End().End(), "Invalid stream format",
      14 },
    { "infinite float", header().Prop("P").Byte(5).Raw(std::string("\0\0\0\0\0\0\0\x80\xFF\x7F", 10)).End().End(),
      "Invalid property value", 20 },
    { "invalid UTF-8 name", header().Prop("P\xC3").Int8(1).End().End(), "Invalid stream format", 10 },
    { "name that is no identifier", header().Prop("a b").Int8(1).End().End(), "Invalid stream format", 11 },
    { "empty identifier", header().Prop("P").Ident("").End().End(), "Invalid stream format", 11 },
    { "list not closed", header().Prop("P").Byte(1).Int8(1), "Stream read error", 12 },
  };
  // BinaryToText must throw for each case, and Offset is where reading stopped. For "count beyond
  // the data" that is 14: code byte 9, count bytes 10 to 13.
  for (const auto& c : cases) {
    try {
      BinaryToText(c.bytes.Bytes());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EComponentStreamError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.what;
      EXPECT_EQ(error.Offset(), c.offset) << c.what;
    }
  }
}

TEST(ObjectText, EveryTruncationOfAValidStreamIsRefused) {
  const std::vector<uint8_t> binary = TextToBinary(kEveryValueKind);
  // Every prefix, from empty to one byte short, must throw, so the stream cannot end early at any
  // point without an error.
  for (size_t length = 0; length < binary.size(); ++length) {
    const std::vector<uint8_t> cut(binary.begin(), binary.begin() + ptrdiff_t(length));
    EXPECT_THROW(BinaryToText(cut), EComponentStreamError) << length;
  }
}

// A string is gathered into the output as it is read; an error within it
// still points where its value would have begun (after "TPF0", T, its empty
// name and P: byte 9), as one before any string does.
TEST(ObjectText, AnErrorInsideAStringPointsAtItsStart) {
  // The first three fail inside a string after 'abc' has been gathered, and the last fails before
  // any string; all must report offset 9.
  for (const char* text : { "object T\r\n  P = 'abc' +\r\n  5\r\nend", "object T\r\n  P = 'abc' + #70000\r\nend",
                            "object T\r\n  P = 'abc' + 'open\r\nend", "object T\r\n  P = )\r\nend" }) {
    try {
      TextToBinary(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EComponentStreamError& error) {
      EXPECT_EQ(error.Offset(), 9) << text;
    }
  }
}

// Into an empty memory stream or after what one holds, the binary is the same
// and the position ends after it.
TEST(ObjectText, TextConvertsIntoAMemoryStreamAfterWhatItHolds) {
  // 300 bytes is more than a one-byte length holds, so the value takes the long form.
  const std::string text = "object T\r\n  P = '" + std::string(300, 'x') + "'\r\nend\r\n";
  const std::vector<uint8_t> alone = TextToBinary(text);
  const std::vector<uint8_t> held { 1, 2, 3 };
  // Runs once into an empty stream and once after three bytes already written.
  for (const size_t start : { size_t(0), held.size() }) {
    platform::TMemoryStream in = StreamOf(text), out;
    // Writing leaves the position at start, where the conversion must append.
    out.WriteBuffer(held.data(), int64_t(start));
    ObjectTextToBinary(in, out);
    std::vector<uint8_t> expected(held.begin(), held.begin() + std::ptrdiff_t(start));
    expected.insert(expected.end(), alone.begin(), alone.end());
    EXPECT_EQ(out.Bytes(), expected) << start;
    // The position must end at the stream's end, after the new binary.
    EXPECT_EQ(out.GetPosition(), out.GetSize()) << start;
  }
}

TEST(ObjectText, LineMapPointsErrorsFoundInTheBinaryBackToTheirLines) {
  TLineMap lines;
  platform::TMemoryStream in = StreamOf("object T\r\n  A = 1\r\n  B = (\r\n    2\r\n    3)\r\nend\r\n"), out;
  // Passing a TLineMap records which text line each binary offset came from.
  ObjectTextToBinary(in, out, &lines);
  const std::vector<uint8_t>& binary = out.Bytes();
  // The byte of value 3 (code 2, then 3).
  const uint8_t valueThree[] = { 2, 3 };
  const auto three = std::search(binary.begin(), binary.end(), std::begin(valueThree), std::end(valueThree));
  EXPECT_EQ(lines.LineAt(three - binary.begin()), 5);
  EXPECT_EQ(lines.LineAt(4), 1);
}

TEST(ObjectText, NamesTheTextFormCannotCarryAreRefused) {
  const auto header = [] { return TBytes().Sig(); };
  const struct {
    const char* what;
    TBytes bytes;
  } cases[] = {
    { "dotted object name", header().Object("T", "a.b").End().End() },
    { "dotted class name", header().Object("T.U").End().End() },
    { "keyword as property", header().Object("T").Prop("End").Int8(1).End().End() },
    { "keyword first in a path", header().Object("T").Prop("object.x").Int8(1).End().End() },
    { "identifier with a blank", header().Object("T").Prop("P").Ident("a b").End().End() },
  };
  // Each of these names or identifiers cannot be written in text form (it holds a dot, is a
  // keyword or has a blank), so BinaryToText must throw.
  for (const auto& c : cases) EXPECT_THROW(BinaryToText(c.bytes.Bytes()), EComponentStreamError) << c.what;
  // Set members that are no identifiers travel as quoted texts, kept whole.
  TBytes set;
  // A set (code 11) of three short strings, closed by End. '007' starts with a digit and the long
  // one has a blank, so both stay quoted, while '5' is written bare.
  set.Sig().Object("T").Prop("S").Byte(11).Short("007").Short(std::string(70, 'x') + " y").Short("5").End().End().End();
  const std::string text = BinaryToText(set.Bytes());
  EXPECT_NE(text.find("S = ['007', '" + std::string(70, 'x') + " y', 5]"), std::string::npos);
  // The bare 5 reads back as the same short string, so the set round-trips byte for byte.
  EXPECT_EQ(TextToBinary(text), set.Bytes());
}
