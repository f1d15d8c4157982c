#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/base/Collation.h"

namespace platform {
namespace {

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

TEST(Collation, WithoutCaseLettersOfEitherCaseAreEqualButAccentsCount) {
  const TCollator root("");
  const struct {
    const char16_t* a;
    const char16_t* b;
    int withoutCase;
    int withCase;
  } cases[] = {
    { u"ąla", u"Ąla", 0, -1 },
    { u"ŁÓDŹ", u"łódź", 0, 1 },
    { u"Łódź", u"Zebra", -1, -1 },
    { u"ala", u"ąla", -1, -1 },
    { u"straße", u"STRASSE", 1, 1 },
    { u"", u"a", -1, -1 },
    { u"", u"", 0, 0 },
    { u"abc", u"abc", 0, 0 },
    // One letter written whole or as a letter and a combining accent: the
    // collator takes them for equal, with case they still need an order.
    { u"\u00E9", u"e\u0301", 0, 1 },
  };
  for (const auto& c : cases) {
    const std::string what = Utf16ToUtf8(c.a) + " / " + Utf16ToUtf8(c.b);
    EXPECT_EQ(Sign(root.Compare(c.a, c.b, false)), c.withoutCase) << what;
    EXPECT_EQ(Sign(root.Compare(c.b, c.a, false)), -c.withoutCase) << what;
    EXPECT_EQ(Sign(root.Compare(c.a, c.b, true)), c.withCase) << what;
    EXPECT_EQ(Sign(root.Compare(c.b, c.a, true)), -c.withCase) << what;
  }
}

TEST(Collation, TheLocaleDecidesWhereItsLettersGo) {
  // Polish has ą as a letter of its own after a; the root collation takes it
  // for an a with an accent, which counts only after the other letters.
  EXPECT_GT(TCollator("pl_PL").Compare(u"ąb", u"az", false), 0);
  EXPECT_LT(TCollator("").Compare(u"ąb", u"az", false), 0);
  EXPECT_LT(TCollator("pl").Compare(u"łza", u"ma", false), 0);
  EXPECT_GT(TCollator("pl").Compare(u"łza", u"lz", false), 0);
}

TEST(Collation, TheUsersLocaleComesFromTheEnvironment) {
  struct TCase {
    std::map<std::string, std::string> variables;
    std::string expected;
  };
  const TCase cases[] = {
    { { { "LC_ALL", "pl_PL.UTF-8" }, { "LC_COLLATE", "de_DE" }, { "LANG", "en_US" } }, "pl_PL" },
    { { { "LC_ALL", "" }, { "LC_COLLATE", "de_DE@euro" }, { "LANG", "en_US" } }, "de_DE" },
    { { { "LANG", "cs_CZ.ISO-8859-2" } }, "cs_CZ" },
    { {}, "" },
    { { { "LC_ALL", "C" }, { "LC_COLLATE", "pl_PL" } }, "" },
    { { { "LC_ALL", "POSIX" } }, "" },
    { { { "LC_ALL", "C.UTF-8" } }, "" },
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CollationLocale(Environment::FromValues(c.variables)), c.expected) << c.expected;
}

// The user's collator takes the locale the program started with, not one
// the environment holds when the first comparison comes. Run in a fresh
// process, where neither is taken yet: Polish puts ą after z, English not.
void CompareWithTheLocaleChangedAfterStartUp() {
  ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
  Environment::AtStartUp();
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  std::exit(CompareUserText(u"ąb", u"az", false) > 0 ? 0 : 1);
}

TEST(Collation, TheUsersCollatorTakesTheLocaleOfTheStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CompareWithTheLocaleChangedAfterStartUp(), ::testing::ExitedWithCode(0), "");
}

TEST(Collation, UpperCasingIsFullUnicode) {
  EXPECT_EQ(UnicodeUpperCase(u"łódź ąla"), u"ŁÓDŹ ĄLA");
  EXPECT_EQ(UnicodeUpperCase(u"straße"), u"STRASSE");
  EXPECT_EQ(UnicodeUpperCase(u"ǆ ﬁ"), u"Ǆ FI");
  EXPECT_EQ(UnicodeUpperCase(u"i"), u"I");  // the same in every locale
  EXPECT_EQ(UnicodeUpperCase(u""), u"");
}

TEST(Collation, FoldingMatchesEitherCase) {
  EXPECT_EQ(FoldCase(u"Żaba"), u"żaba");
  EXPECT_EQ(FoldCase(u"ŻABA"), u"żaba");
  EXPECT_EQ(FoldCase(u"Straße"), u"strasse");
  EXPECT_EQ(FoldCase(u"ΣΙΣ"), FoldCase(u"σις"));
  EXPECT_EQ(FoldCase(u""), u"");
}

}  // namespace
}  // namespace platform
