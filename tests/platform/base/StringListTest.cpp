/*
 * Checks TStringList. SetText splits on CRLF, LF or a lone CR. GetText ends every line with CRLF.
 * Name=value access and IndexOf ignore case, and out-of-range indexes throw EListError.
 */
#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/StringList.h"

using namespace platform;

TEST(StringList, SplitsEveryLineEnding) {
  TStringList list;
  list.SetText(u"a\r\nb\nc\rd\r\n\r\ne");
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list[4], u"");
  EXPECT_EQ(list[5], u"e");
  EXPECT_EQ(list.GetText(), u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
}

TEST(StringList, ValuesAndIndexesFoldCase) {
  TStringList list;
  list.Add(u"Path=C:\\X");
  list.SetValue(u"PATH", u"D:\\Y");
  list.SetValue(u"Lang", u"1");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetValue(u"path"), u"D:\\Y");
  EXPECT_EQ(list.IndexOf(u"lang=1"), 1);
  EXPECT_THROW(list.Get(2), EListError);
  EXPECT_THROW(list.Insert(-1, u"x"), EListError);
}
