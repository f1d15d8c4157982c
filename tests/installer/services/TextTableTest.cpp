/*
 * Tests loading numbered texts from one language section of a UTF-8 resource into a table reset to
 * kTextCount entries. The helpers prepend a byte-order mark and load a single section into a fresh
 * table. The cases pin header matching, line breaking, entry parsing, and how successive loads
 * layer. They also check that the embedded table gives every used text, in every language, with
 * the English placeholders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "installer/services/TextTable.h"

using namespace installer;
using platform::TStringList;

namespace {

// Prepends the UTF-8 byte-order mark, the same start the last test requires of the embedded table.
std::vector<uint8_t> Resource(std::string_view text) {
  std::string bytes = "\xEF\xBB\xBF" + std::string(text);
  return { bytes.begin(), bytes.end() };
}

// Resetting first sizes the table, so Get on any number the section lacks returns empty text.
TStringList LoadSection(std::string_view resource, std::u16string_view code) {
  TStringList texts;
  ResetTextTable(texts);
  LoadTextSection(Resource(resource), code, texts);
  return texts;
}

}  // namespace

// The cases expect a header to be taken only when at least two lines follow it.
// "x\r\n[LANG1]\r\n1=One\r\n" has just one, so text 1 stays empty.
TEST(TextTable, HeadersMatchWithoutCaseButNotWithBlanks) {
  struct Case {
    const char* name;
    const char* resource;
    std::u16string_view code;
    std::u16string_view text1;
  } cases[] = {
    { "lower-case header", "[lang1]\r\n1=One\r\n\r\n", u"LANG1", u"One" },
    { "code in other case", "[LANG1]\r\n1=One\r\n\r\n", u"Lang1", u"One" },
    { "blank before header", " [LANG1]\r\n1=One\r\n\r\n", u"lang1", u"" },
    { "blank after header", "[LANG1] \r\n1=One\r\n\r\n", u"lang1", u"" },
    { "header on second-to-last line", "x\r\n[LANG1]\r\n1=One\r\n", u"lang1", u"" },
    { "other section only", "[LANG0]\r\n1=Jeden\r\n\r\n", u"lang1", u"" },
  };
  for (const Case& c : cases) EXPECT_EQ(LoadSection(c.resource, c.code).Get(1), c.text1) << c.name;
}

// Lines break at CR, LF or CR LF, and a bad UTF-8 sequence never takes in a break.
TEST(TextTable, LinesBreakAtEachKindOfBreakAndBadBytesStayInTheirLine) {
  // A cut sequence such as E2 82 becomes one U+FFFD and the following CR still breaks the line. A
  // no-break space after a header is not trimmed away, so that header does not match.
  struct Case {
    const char* name;
    const char* resource;
    std::u16string_view text1;
    std::u16string_view text2;
  } cases[] = {
    { "LF only", "[LANG1]\n1=One\n2=Two\n", u"One", u"Two" },
    { "CR only", "[LANG1]\r1=One\r2=Two\r", u"One", u"Two" },
    { "CR CR LF is two breaks", "[LANG1]\r\r\n1=One\r\n", u"One", u"" },
    { "no break at the end", "[LANG1]\r\n1=One\r\n2=Two", u"One", u"Two" },
    { "cut sequence before CR", "[LANG1]\r\n1=One\xE2\x82\r\n2=Two\r\n", u"One\uFFFD", u"Two" },
    { "lead byte before LF", "[LANG1]\n1=\xC3\n2=Two\n", u"\uFFFD", u"Two" },
    { "bad line before the header", "\xF0\x9F\r\n[LANG1]\r\n1=One\r\n\r\n", u"One", u"" },
    { "no-break space after header", "[LANG1]\xC2\xA0\r\n1=One\r\n2=Two\r\n", u"", u"" },
    { "one line after the header", "[LANG1]\r\n1=One", u"", u"" },
  };
  for (const Case& c : cases) {
    const TStringList texts = LoadSection(c.resource, u"lang1");
    EXPECT_EQ(texts.Get(1), c.text1) << c.name;
    EXPECT_EQ(texts.Get(2), c.text2) << c.name;
  }
}

TEST(TextTable, EntryLinesFollowTheirRules) {
  // Values keep their blanks, leading zeros still parse, and a repeated number keeps the later
  // value. Non-numbers, 1000 and -1 are ignored without growing the table. Only the first '='
  // splits a line, and the next header ends the section, so 6 stays empty.
  const TStringList texts = LoadSection(
      "[LANG1]\r\n"
      "1=  padded  \r\n"
      "002=leading zeros\r\n"
      "3=first\r\n"
      "3=second\r\n"
      "4=\r\n"
      "x=not a number\r\n"
      "1000=too high\r\n"
      "-1=negative\r\n"
      "no equals sign\r\n"
      "5=a=b %s\r\n"
      "[LANG2]\r\n"
      "6=other section\r\n\r\n",
      u"lang1");
  EXPECT_EQ(texts.Count(), kTextCount);
  EXPECT_EQ(texts[1], u"  padded  ");
  EXPECT_EQ(texts[2], u"leading zeros");
  EXPECT_EQ(texts[3], u"second");
  EXPECT_EQ(texts[4], u"");
  EXPECT_EQ(texts[5], u"a=b %s");
  EXPECT_EQ(texts[6], u"");
}

// Loading lang5 over lang0 replaces text 1 and keeps text 2. A failed load returns false and, as
// expected here, empties text 1 loaded earlier. An empty resource also returns false.
TEST(TextTable, LaterSectionsKeepEarlierTextsTheyLack) {
  TStringList texts;
  ResetTextTable(texts);
  const auto resource = Resource("[LANG0]\r\n1=Jeden\r\n2=Dwa\r\n\r\n[LANG5]\r\n1=Один\r\n\r\n");
  EXPECT_TRUE(LoadTextSection(resource, u"lang0", texts));
  EXPECT_TRUE(LoadTextSection(resource, u"lang5", texts));
  EXPECT_EQ(texts[1], u"Один");
  EXPECT_EQ(texts[2], u"Dwa");
  EXPECT_FALSE(LoadTextSection(resource, u"lang7", texts));
  EXPECT_EQ(texts[1], u"") << "a missing section leaves the table empty";
  EXPECT_FALSE(LoadTextSection({}, u"lang0", texts));
}

// The table the installer embeds: every text it shows, in every language.
TEST(TextTable, EmbeddedTableHoldsEveryUsedTextInEveryLanguage) {
  std::ifstream file(DBI_TEXT_TABLE, std::ios::binary);
  ASSERT_TRUE(file) << DBI_TEXT_TABLE;
  const std::vector<uint8_t> resource { std::istreambuf_iterator<char>(file), {} };
  ASSERT_GE(resource.size(), 3u);
  EXPECT_EQ(resource[0], 0xEF) << "the table starts with a byte-order mark";

  // Each listed number, together with the ranges below, must be non-empty in every section, with
  // as many %s as the English text. Searching again from at + 2 counts "%s%s" as two.
  std::vector<int> used = { 0,   1,   2,   3,   4,   5,   6,   19,  20,  22,  23,  24,  25,  59,
                            74,  77,  86,  125, 126, 152, 153, 154, 155, 223, 224, 225, 226, 227,
                            228, 229, 230, 231, 232, 233, 234, 244, 246, 251, 252, 284, 285, 286 };
  for (int n = 144; n <= 150; ++n) used.push_back(n);
  for (int n = 207; n <= 221; ++n) used.push_back(n);
  for (int n = 236; n <= 242; ++n) used.push_back(n);
  for (int n = 290; n <= 293; ++n) used.push_back(n);
  for (int n = 300; n <= 319; ++n) used.push_back(n);  // failure reasons, the logo, the link, forbidden names
  const char16_t* sections[] = { u"lang0", u"lang1", u"lang2",  u"lang3",  u"lang5", u"lang7",
                                 u"lang8", u"lang9", u"lang11", u"lang12", u"lang14" };
  TStringList english;
  ResetTextTable(english);
  ASSERT_TRUE(LoadTextSection(resource, u"lang1", english));
  // Two fixed English texts confirm that lang1 is the section used as the reference.
  EXPECT_EQ(english[0], u"%s Installation Wizard");
  EXPECT_EQ(english[242], u"Are you sure you want to exit The Database Installer?");
  for (const char16_t* code : sections) {
    TStringList texts;
    ResetTextTable(texts);
    ASSERT_TRUE(LoadTextSection(resource, code, texts)) << platform::Utf16ToUtf8(code);
    for (int number : used) {
      EXPECT_FALSE(texts[number].empty()) << platform::Utf16ToUtf8(code) << " lacks text " << number;
      auto placeholders = [](const platform::UnicodeString& text) {
        int count = 0;
        for (size_t at = text.find(u"%s"); at != platform::UnicodeString::npos; at = text.find(u"%s", at + 2)) ++count;
        return count;
      };
      EXPECT_EQ(placeholders(texts[number]), placeholders(english[number]))
          << platform::Utf16ToUtf8(code) << " text " << number << " must keep the placeholders of the English text";
    }
  }
}
