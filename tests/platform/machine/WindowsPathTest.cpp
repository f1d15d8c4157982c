#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "platform/machine/WindowsPath.h"

using namespace platform;

TEST(WindowsPath, NormalisesEveryWrittenForm) {
  struct Case {
    const char16_t* input;
    const char16_t* normal;
  };
  const Case cases[] = {
    { u"C:\\Prog\\X\\", u"C:\\Prog\\X" },
    { u"c:/Prog//X", u"C:\\Prog\\X" },
    { u"C:", u"C:\\" },
    { u"C:\\", u"C:\\" },
    { u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c" },
    { u"C:\\..\\..\\x", u"C:\\x" },
    { u"\\\\?\\D:\\long\\path", u"D:\\long\\path" },
    { u"relative\\x", u"relative\\x" },  // not absolute: left as written
    { u"\\\\server\\share", u"\\\\server\\share" },
    { u"C:x", u"C:x" },
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeWindowsPath(c.input), c.normal) << Utf16ToUtf8(c.input);
}

TEST(WindowsPath, ParsesDriveNamesAndTrailingSeparator) {
  auto parts = ParseWindowsPath(u"e:\\A\\b\\");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->drive, u'E');
  EXPECT_EQ(parts->names, (std::vector<UnicodeString> { u"A", u"b" }));
  EXPECT_TRUE(parts->trailingSeparator);
  EXPECT_EQ(JoinWindowsPath(*parts), u"E:\\A\\b\\");
  EXPECT_FALSE(ParseWindowsPath(std::u16string(u"C:\\a\0b", 6)));
  EXPECT_TRUE(IsWindowsDriveRoot(u"z:/"));
  EXPECT_TRUE(IsWindowsDriveRoot(u"C:\\x\\.."));
  EXPECT_FALSE(IsWindowsDriveRoot(u"C:\\x"));
}

TEST(WindowsPath, NamesWindowsForbidsAreTold) {
  struct Case {
    const char16_t* name;
    bool allowed;
  };
  const Case cases[] = {
    { u"CAD Talvora PRO", true },
    { u"Materiały 2.0", true },
    { u"CONSOLE", true },
    { u"COM10", true },
    { u"LPT0", true },
    { u"nul-x", true },
    { u"a<b", false },
    { u"a>b", false },
    { u"a:b", false },
    { u"a\"b", false },
    { u"a|b", false },
    { u"a?b", false },
    { u"a*b", false },
    { u"a\tb", false },
    { u"a\x1F", false },
    { u"", false },
    { u"CON", false },
    { u"con", false },
    { u"Nul.txt", false },
    { u"aux.tar.gz", false },
    { u"PRN ", false },
    { u"prn .db", false },
    { u"COM1", false },
    { u"com9.log", false },
    { u"LPT5", false },
    { u"lpt1.", false },
  };
  for (const Case& c : cases) EXPECT_EQ(IsWindowsFileName(c.name), c.allowed) << Utf16ToUtf8(c.name);
}

TEST(WindowsPath, FileNamesFoldAcrossTheInstallersScripts) {
  EXPECT_TRUE(SameFileName(u"Materiały", u"MATERIAŁY"));
  EXPECT_TRUE(SameFileName(u"Материалы", u"МАТЕРИАЛЫ"));
  EXPECT_TRUE(SameFileName(u"Anyagok-ÉÁŐ", u"anyagok-éáő"));
  EXPECT_TRUE(SameFileName(u"Žluté", u"žLUTÉ"));
  EXPECT_FALSE(SameFileName(u"a", u"b"));
  EXPECT_FALSE(SameFileName(u"ab", u"a"));
  EXPECT_LT(CompareFileNames(u"apple", u"Banana"), 0);
  EXPECT_LT(CompareFileNames(u"FOO", u"foo"), 0);  // equal when folded: code units decide
  EXPECT_EQ(CompareFileNames(u"foo", u"foo"), 0);
}

// ASCII takes a short way past ICU: it must end where ICU's folding ends.
TEST(WindowsPath, AsciiFoldsAsUnicodeFoldsIt) {
  for (char16_t c = 1; c < 0x80; ++c) {
    const char16_t name[] = { c, 0 };
    const char16_t expected = char16_t(u_foldCase(u_toupper(c), U_FOLD_CASE_DEFAULT));
    EXPECT_EQ(FoldFileName(name), std::u16string(1, expected)) << int(c);
  }
}

TEST(WindowsPath, NamesMatchAsWineMatchesThemInEveryScript) {
  struct Case {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  const Case cases[] = {
    { "Romanian comma below", u"școală țară", u"ȘCOALĂ ȚARĂ", true },
    { "Romanian cedilla", u"şcoală", u"ŞCOALĂ", true },
    { "accented Greek", u"έργα άλφα ώρα ϊ", u"ΈΡΓΑ ΆΛΦΑ ΏΡΑ Ϊ", true },
    { "Greek final sigma", u"λόγος", u"ΛΌΓΟΣ", true },
    { "Latin Extended-B", u"ǆ ƀ ơ ư ȁ ɇ", u"Ǆ Ƀ Ơ Ư Ȁ Ɇ", true },
    { "Latin Extended-B title case", u"ǅ", u"ǆ", true },
    { "Vietnamese", u"tiếng việt ạ ỹ", u"TIẾNG VIỆT Ạ Ỹ", true },
    { "Armenian", u"հայերեն", u"ՀԱՅԵՐԵՆ", true },
    { "Cyrillic beyond Russian", u"ӂ ԑ ѣ", u"Ӂ Ԑ Ѣ", true },
    { "beyond the first plane", u"\U00010428", u"\U00010400", true },  // Deseret
    { "dotless i is I, as in Wine", u"kısa", u"KISA", true },
    { "dotted capital I is not i", u"İ", u"i", false },
    { "a comma below is not a plain s", u"ș", u"s", false },
    { "accents still count", u"έργα", u"εργα", false },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFileName(c.a, c.b), c.same) << c.name;
    EXPECT_EQ(FoldFileName(c.a) == FoldFileName(c.b), c.same) << c.name;
    // Names that fold alike sort by their code units, others by their folded text.
    const std::u16string_view a(c.a), b(c.b);
    const int byUnits = a.compare(b) < 0 ? -1 : 1;
    const int byFolded = FoldFileName(a) < FoldFileName(b) ? -1 : 1;
    EXPECT_EQ(CompareFileNames(a, b), c.same ? byUnits : byFolded) << c.name;
    EXPECT_EQ(FoldFileName(c.a).size(), std::u16string_view(c.a).size()) << c.name;
  }
}
