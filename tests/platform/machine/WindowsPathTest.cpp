#include "platform/machine/WindowsPath.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(WindowsPath, NormalisesEveryWrittenForm) {
  struct Case {
    const char16_t* input;
    const char16_t* normal;
  };
  const Case cases[] = {
      {u"C:\\Prog\\X\\", u"C:\\Prog\\X"},
      {u"c:/Prog//X", u"C:\\Prog\\X"},
      {u"C:", u"C:\\"},
      {u"C:\\", u"C:\\"},
      {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
      {u"C:\\..\\..\\x", u"C:\\x"},
      {u"\\\\?\\D:\\long\\path", u"D:\\long\\path"},
      {u"relative\\x", u"relative\\x"},       // not absolute: left as written
      {u"\\\\server\\share", u"\\\\server\\share"},
      {u"C:x", u"C:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeWindowsPath(c.input), c.normal) << Utf16ToUtf8(c.input);
}

TEST(WindowsPath, ParsesDriveNamesAndTrailingSeparator) {
  auto parts = ParseWindowsPath(u"e:\\A\\b\\");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->drive, u'E');
  EXPECT_EQ(parts->names, (std::vector<UnicodeString>{u"A", u"b"}));
  EXPECT_TRUE(parts->trailingSeparator);
  EXPECT_EQ(JoinWindowsPath(*parts), u"E:\\A\\b\\");
  EXPECT_FALSE(ParseWindowsPath(std::u16string(u"C:\\a\0b", 6)));
  EXPECT_TRUE(IsWindowsDriveRoot(u"z:/"));
  EXPECT_TRUE(IsWindowsDriveRoot(u"C:\\x\\.."));
  EXPECT_FALSE(IsWindowsDriveRoot(u"C:\\x"));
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
