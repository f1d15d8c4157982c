/*
 * Checks how stored UTF-16 archive names become UTF-8 path parts. Each case pairs a name with the
 * parts it should give, and an empty list means the name is refused. Every part that is accepted
 * is then checked to name a single entry. A second test checks that names are escaped so they
 * print on one line.
 */
#include <gtest/gtest.h>

#include "installer/services/archive/ArcPaths.h"

namespace installer::archive {
namespace {

struct StoredNameCase {
  const char* label;
  std::u16string stored;
  std::vector<std::string> parts;  // empty: refused
};

TEST(ArcPaths, StoredNamesAreSplitAtBothSeparatorsAndHostileFormsRefused) {
  // The case outside the BMP checks that a surrogate pair is joined into one four-byte UTF-8
  // sequence. The separator cases show that a slash and a backslash both split, and an empty
  // segment between two separators is dropped.
  const StoredNameCase cases[] {
    { "plain", u"a.txt", { "a.txt" } },
    { "nested", u"dir/sub/a.txt", { "dir", "sub", "a.txt" } },
    { "backslashes", u"dir\\a.txt", { "dir", "a.txt" } },
    { "repeated separator", u"dir//a.txt", { "dir", "a.txt" } },
    { "outside the BMP", u"\U0001F600.txt", { "\xF0\x9F\x98\x80.txt" } },
    { "dot dot", u"../x", {} },
    { "dot dot with backslash", u"..\\x", {} },
    { "dot dot inside", u"sub/../../x", {} },
    { "dot", u"./x", {} },
    { "absolute", u"/etc/x", {} },
    { "rooted backslash", u"\\x", {} },
    { "drive letter", u"C:\\x", {} },
    { "drive relative", u"C:x", {} },
    { "colon hides dot dot", u"a:/../x", {} },
    { "stream name", u"a.txt:stream", {} },
    { "UNC", u"\\\\server\\share\\x", {} },
    { "empty", u"", {} },
    { "only separators", u"//", {} },
    { "NUL", std::u16string(u"a\0b", 3), {} },
  };
  for (const StoredNameCase& test : cases) {
    const TArcCheckedName checked = CheckStoredName(test.stored);
    EXPECT_EQ(checked.parts, test.parts) << test.label;
    // A name is accepted exactly when it yields parts, so a refused name must come back with no
    // parts at all.
    EXPECT_EQ(checked.IsAccepted(), !test.parts.empty()) << test.label;
    // The extraction joins the parts below its folder as they are: each must name one entry there.
    for (const std::string& part : checked.parts)
      EXPECT_TRUE(part.find_first_of("/\\") == std::string::npos && part != "." && part != "..") << test.label;
  }
}

// The newline and DEL become \x escapes with two hex digits. The backslash is doubled, so a
// backslash in the name cannot be mistaken for the start of an added escape.
TEST(ArcPaths, PrintableNamesStayOnOneLine) { EXPECT_EQ(PrintableName(u"a\nb\\c\x7f"), "a\\x0ab\\\\c\\x7f"); }

}  // namespace
}  // namespace installer::archive
