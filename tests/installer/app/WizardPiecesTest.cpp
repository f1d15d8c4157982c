// The wizard's small pieces: the licence text, dates and folders as the pages show them.
#include <string>

#include <gtest/gtest.h>

#include "installer/app/MainDbInstallForm.h"
#include "installer/app/RichTextView.h"

namespace installer {
namespace {

// The RTF goes in as raw bytes, so byte escapes such as \' are decoded by the parser under the
// document's code page, not by the test.
platform::UnicodeString PlainText(const std::string& rtf) {
  return RtfToPlainText(std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
}

struct RtfCase {
  const char* name;
  const char* rtf;
  const char16_t* text;
};

class RtfText : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfText, KeepsTheDocumentsTextOnly) { EXPECT_EQ(PlainText(GetParam().rtf), GetParam().text); }

// The lambda turns each case name into the test's suffix, so a failure is reported under a name
// such as Documents/RtfText.KeepsTheDocumentsTextOnly/Cp1250Byte.
INSTANTIATE_TEST_SUITE_P(
    Documents, RtfText,
    ::testing::Values(
        RtfCase { "Paragraphs", R"({\rtf1\ansi Licence\par\par 1. Use\par})", u"Licence\n\n1. Use" },
        RtfCase { "TablesLeftOut", R"({\rtf1{\fonttbl{\f0 DejaVu Sans;}}{\colortbl;\red0\green0\blue0;}\f0 Text})", u"Text" },
        RtfCase { "UnicodeWithFallback", R"({\rtf1\uc1 \u1051?\u1080?cence})", u"\u041B\u0438cence" },
        RtfCase { "StarredDestinationLeftOut", R"({\rtf1{\*\generator Writer;}Body})", u"Body" },
        RtfCase { "Cp1250Byte", R"({\rtf1\ansi\ansicpg1250 Zg\'b3oszenie})", u"Zg\u0142oszenie" },
        RtfCase { "EscapedBraces", R"({\rtf1 a\{b\}c\\d})", u"a{b}c\\d" },
        RtfCase { "UnclosedGroupAndTrailingSlash", R"({\rtf1 {\b bold text\)", u"bold text" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardTexts, DatabaseDatesHaveTwoDigitDayAndMonth) {
  // Day and month are zero-padded: day 5 and month 3 come out as 05.03.
  EXPECT_EQ(FormatDatabaseDate(TDatabaseDate(2017, 3, 5)), u"05.03.2017");
  EXPECT_EQ(FormatDatabaseDate(TDatabaseDate(2018, 11, 27)), u"27.11.2018");
}

TEST(WizardTexts, TheProgramSubfolderStandsForTheProgram) {
  // The subfolder is cut with or without a trailing backslash, but only when its case matches: the
  // lowercase name stays, and a path without the subfolder is returned as given.
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\V3_I6x86\\"), u"E:\\X\\");
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\V3_I6x86"), u"E:\\X\\");
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\v3_i6x86\\"), u"E:\\X\\v3_i6x86\\");
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\"), u"E:\\X\\");
}

}  // namespace
}  // namespace installer
