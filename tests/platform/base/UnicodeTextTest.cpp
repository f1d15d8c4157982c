/*
 * Checks the text helpers: conversion between UTF-8 and UTF-16 in both directions, strict and
 * lenient decoding of malformed bytes, decoding of Windows-1250, and name comparison that folds
 * only ASCII letters. Each test pairs inputs with the outputs expected for them.
 */
#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"

using namespace platform;

TEST(UnicodeText, RoundTripsEveryPlane) {
  const std::string samples[] = {
    "", "plain", "Zażółć gęślą jaźń", "\xE2\x82\xAC", "\xF0\x9F\x98\x80 smile", "wink \xF0\x9F\x98\x89"
  };
  for (const std::string& sample : samples) {
    EXPECT_TRUE(IsValidUtf8(sample)) << sample;
    // A round trip must return the same bytes. This includes the empty string and four-byte
    // sequences.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(sample)), sample) << sample;
  }
  // A four-byte sequence becomes two UTF-16 units, a high surrogate and then a low one.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), (UnicodeString { 0xD83D, 0xDE00 }));
}

TEST(UnicodeText, StrictDecodingRefusesMalformedUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
    { "overlong slash", "\xC0\xAF" },         { "truncated", "ab\xE2\x82" },
    { "lone continuation", "\x80" },          { "surrogate", "\xED\xA0\x80" },
    { "above U+10FFFF", "\xF4\x90\x80\x80" }, { "invalid lead", "\xFF" },
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.name;
    EXPECT_THROW(Utf8ToUtf16(c.bytes), EConvertError) << c.name;
    // The lenient decoder does not throw on the same bytes. It puts U+FFFD where the bad bytes
    // were.
    EXPECT_NE(Utf8ToUtf16Lenient(c.bytes).find(u'\uFFFD'), UnicodeString::npos) << c.name;
  }
}

TEST(UnicodeText, LoneSurrogateEncodesAsReplacement) {
  EXPECT_EQ(Utf16ToUtf8(UnicodeString { u'a', 0xD800, u'b' }),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(UnicodeText, Cp1250MapsPolishLetters) {
  EXPECT_EQ(Cp1250ToUtf16("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"), u"ąćęłńóśźż");
  EXPECT_EQ(Cp1250ToUtf16("\x80"), u"€");
}

TEST(UnicodeText, NamesFoldOnlyAsciiLetters) {
  EXPECT_TRUE(SameText(u"TvgRectangle", u"tvgrectangle"));
  // Letters outside ASCII are not folded, so these two compare as different.
  EXPECT_FALSE(SameText(u"Ą", u"ą"));
  EXPECT_LT(CompareText(u"abc", u"ABD"), 0);
  EXPECT_EQ(CompareText(u"Abc", u"aBC"), 0);
  EXPECT_GT(CompareText(u"abcd", u"ABC"), 0);
  EXPECT_TRUE(SameText(std::string_view("Setup.INI"), std::string_view("setup.ini")));
}
