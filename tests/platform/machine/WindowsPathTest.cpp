/*
 * Tests the Windows path helpers: normalising written paths, splitting and joining them, telling
 * apart names and paths Windows accepts or rejects, and folding file-name case for comparison.
 * ICU's u_toupper and u_tolower serve as the reference for every ASCII unit. The other cases are
 * hand-picked pairs across many scripts, each asked both ways round. Failing rows print their
 * input converted to UTF-8.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <utility>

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
  // Parsing uppercases only the drive letter, keeps the case of each name and records the trailing
  // separator, so JoinWindowsPath rebuilds the text exactly.
  auto parts = ParseWindowsPath(u"e:\\A\\b\\");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->drive, u'E');
  EXPECT_EQ(parts->names, (std::vector<UnicodeString> { u"A", u"b" }));
  EXPECT_TRUE(parts->trailingSeparator);
  EXPECT_EQ(JoinWindowsPath(*parts), u"E:\\A\\b\\");
  // The explicit length of 6 keeps the embedded NUL in the string. A path containing NUL parses to
  // an empty optional.
  EXPECT_FALSE(ParseWindowsPath(std::u16string(u"C:\\a\0b", 6)));
  EXPECT_TRUE(IsWindowsDriveRoot(u"z:/"));
  // The path is normalised before the check, so "C:\x\.." counts as a root and forward slashes are
  // accepted.
  EXPECT_TRUE(IsWindowsDriveRoot(u"C:\\x\\.."));
  EXPECT_FALSE(IsWindowsDriveRoot(u"C:\\x"));
}

namespace {

// A name or path and whether Windows takes it.
struct TakenCase {
  const char16_t* text;
  bool taken;
};

}  // namespace

// Empty names are rejected, as are units below 0x20 and any of < > : " | ? *. Device names (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9) are rejected in any case, even before an extension or a trailing
// space ("prn .db"). Longer names such as CONSOLE, COM10, LPT0 and nul-x pass. A trailing dot or
// space, or a name made only of dots, is rejected, while leading spaces and inner dots are fine.
TEST(WindowsPath, NamesWindowsForbidsAreTold) {
  const TakenCase cases[] = {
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
    { u"dir.", false },
    { u"dir ", false },
    { u"dir. ", false },
    { u"...", false },
    { u" dir", true },
    { u".dir", true },
    { u"d.i.r", true },
  };
  for (const TakenCase& c : cases) EXPECT_EQ(IsWindowsFileName(c.text), c.taken) << Utf16ToUtf8(c.text);
}

// A valid path needs a drive and a root, so "C:", "C:x" and relative paths fail. Every remaining
// name must pass IsWindowsFileName, but "." and ".." are resolved first, so a bad name removed by
// ".." does not count.
TEST(WindowsPath, PathsAWindowsProgramCouldOpenAreTold) {
  const TakenCase cases[] = {
    { u"C:\\", true },
    { u"C:\\CAD\\Plytki\\", true },
    { u"c:/CAD//x", true },
    { u"C:\\dir.\\..\\x", true },  // the name is gone before Windows looks at it
    { u"C:\\dir.", false },
    { u"C:\\dir.\\Plytki", false },
    { u"C:\\dir \\Plytki", false },
    { u"C:\\CAD\\CON\\x", false },
    { u"C:\\a?b", false },
    { u"C:", false },
    { u"C:x", false },
    { u"CAD\\x", false },
    { u"", false },
  };
  for (const TakenCase& c : cases) EXPECT_EQ(IsValidWindowsPath(c.text), c.taken) << Utf16ToUtf8(c.text);
}

// CompareFileNames orders by folded text, so "apple" sorts before "Banana" even though the raw
// code unit 'B' is less than 'a'. Names differing only in case give 0, which lets a stable sort
// keep their listing order.
TEST(WindowsPath, FileNamesFoldAcrossTheInstallersScripts) {
  EXPECT_TRUE(SameFileName(u"Materiały", u"MATERIAŁY"));
  EXPECT_TRUE(SameFileName(u"Материалы", u"МАТЕРИАЛЫ"));
  EXPECT_TRUE(SameFileName(u"Anyagok-ÉÁŐ", u"anyagok-éáő"));
  EXPECT_TRUE(SameFileName(u"Žluté", u"žLUTÉ"));
  EXPECT_FALSE(SameFileName(u"a", u"b"));
  EXPECT_FALSE(SameFileName(u"ab", u"a"));
  EXPECT_LT(CompareFileNames(u"apple", u"Banana"), 0);
  EXPECT_EQ(CompareFileNames(u"FOO", u"foo"), 0);  // twins: the listing keeps its order
  EXPECT_EQ(CompareFileNames(u"foo", u"foo"), 0);
}

// ASCII letters fold without ICU: alone and inside names of other scripts
// they must end where the rule ends for every other unit.
TEST(WindowsPath, AsciiFoldsAsTheRuleFoldsItInAnyName) {
  for (char16_t c = 1; c < 0x80; ++c) {
    // For ASCII this is the capital of a letter and the unit itself otherwise. 'a' gives 'A'. 'A'
    // is kept because tolower('A') is 'a', not 'A'. '1' gives '1'.
    const char16_t upper = char16_t(u_tolower(u_toupper(c)) == c ? u_toupper(c) : c);
    // The opposite case: 'a' gives 'A', 'A' gives 'a', and non-letters are unchanged.
    const char16_t other = c >= u'a' && c <= u'z' ? upper : char16_t(u_tolower(c));
    // Each unit is tried alone and between two "ł", so pure-ASCII names and names mixing in other
    // scripts must fold each unit the same way.
    for (const std::u16string& around : { std::u16string(), std::u16string(u"ł") }) {
      const std::u16string name = around + c + around;
      // The expected fold is to the capital, not to the small letter.
      EXPECT_EQ(FoldFileName(name), FoldFileName(around) + upper + FoldFileName(around)) << int(c);
      // A mixed name has other letters in the other case: "ŁaŁ" against "łAł".
      const std::u16string swapped = FoldFileName(around) + other + FoldFileName(around);
      EXPECT_TRUE(SameFileName(name, swapped)) << int(c);
      // A different letter must never match. The probe is 'x' unless the unit already lowers to
      // 'x', in which case it is 'y'.
      EXPECT_FALSE(SameFileName(name, around + char16_t(AsciiLower(c) == u'x' ? u'y' : u'x') + around)) << int(c);
    }
  }
}

// Each pair is asked both ways round.
TEST(WindowsPath, NamesMatchAsWineMatchesThemInEveryScript) {
  // Simple one-to-one case pairs across scripts must match. Units with irregular case mappings
  // must not match their look-alikes: final sigma, dotless and dotted i, sharp s, title-case
  // digraphs, the Kelvin, Ohm, Angstrom and micro signs, Greek symbol forms, and letters beyond
  // the first plane.
  struct Case {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  const Case cases[] = {
    { "ASCII", u"Program Files", u"PROGRAM files", true },
    { "Romanian comma below", u"școală țară", u"ȘCOALĂ ȚARĂ", true },
    { "Romanian cedilla", u"şcoală", u"ŞCOALĂ", true },
    { "accented Greek", u"έργα άλφα ώρα ϊ", u"ΈΡΓΑ ΆΛΦΑ ΏΡΑ Ϊ", true },
    { "iota with both marks has no capital of its own", u"διΐστημι", u"ΔΙΐΣΤΗΜΙ", true },
    { "Greek sigma inside a word", u"σοφοσ", u"ΣΟΦΟΣ", true },
    { "Latin Extended-B", u"ǆ ƀ ơ ư ȁ ɇ", u"Ǆ Ƀ Ơ Ư Ȁ Ɇ", true },
    { "Vietnamese", u"tiếng việt ạ ỹ", u"TIẾNG VIỆT Ạ Ỹ", true },
    { "Armenian", u"հայերեն", u"ՀԱՅԵՐԵՆ", true },
    { "Cyrillic", u"материалы ӂ ԑ ѣ", u"МАТЕРИАЛЫ Ӂ Ԑ Ѣ", true },
    { "ASCII inside Polish", u"Materiały", u"MATERIAŁY", true },
    { "final sigma is not sigma", u"σοφος", u"ΣΟΦΟΣ", false },
    { "final sigma is not small sigma", u"λογος", u"λογοσ", false },
    { "dotless i is not I", u"dır", u"DIR", false },
    { "dotless i is not i", u"dır", u"dir", false },
    { "dotted capital I is not i", u"İ", u"i", false },
    { "capital sharp s is not sharp s", u"STRAẞE", u"straße", false },
    { "title-case digraph is not the small one", u"ǅ", u"ǆ", false },
    { "title-case digraph is not the capital", u"ǅ", u"Ǆ", false },
    { "Deseret beyond the first plane", u"\U00010428", u"\U00010400", false },
    { "Old Hungarian beyond the first plane", u"\U00010CC0", u"\U00010C80", false },
    { "micro sign is not mu", u"µ", u"μ", false },
    { "micro sign is not capital mu", u"µ", u"Μ", false },
    { "long s is not s", u"ſ", u"s", false },
    { "long s is not S", u"ſ", u"S", false },
    { "Greek beta symbol", u"ϐ", u"Β", false },
    { "Greek theta symbol", u"ϑ", u"Θ", false },
    { "Greek lunate epsilon", u"ϵ", u"Ε", false },
    { "Greek phi symbol", u"ϕ", u"Φ", false },
    { "combining ypogegrammeni is not iota", u"\u0345", u"Ι", false },
    { "rounded ve is not ve", u"\u1C80", u"В", false },
    { "Kelvin sign is not K", u"\u212Aad", u"Kad", false },
    { "Kelvin sign is not k", u"\u212Aad", u"kad", false },
    { "Ohm sign is not omega", u"\u2126", u"Ω", false },
    { "Ohm sign is not small omega", u"\u2126", u"ω", false },
    { "Angstrom sign is not A with ring", u"\u212B", u"Å", false },
    { "Angstrom sign is not small a with ring", u"\u212B", u"å", false },
    { "a comma below is not a plain s", u"ș", u"s", false },
    { "accents still count", u"έργα", u"εργα", false },
  };
  for (const Case& c : cases) {
    for (const auto& [a, b] : { std::pair(c.a, c.b), std::pair(c.b, c.a) }) {
      EXPECT_EQ(SameFileName(a, b), c.same) << c.name;
      // Equality of folded text must agree with SameFileName, so either can be used for lookups.
      EXPECT_EQ(FoldFileName(a) == FoldFileName(b), c.same) << c.name;
      // The fold keeps the UTF-16 length. No unit expands into several, and each surrogate pair
      // stays two units.
      EXPECT_EQ(FoldFileName(a).size(), std::u16string_view(a).size()) << c.name;
    }
    // Names that fold alike compare equal, others by their folded text.
    const std::u16string_view a(c.a), b(c.b);
    // Used only when c.same is false, where the folded texts differ, so 0 is not needed here.
    const int byFolded = FoldFileName(a) < FoldFileName(b) ? -1 : 1;
    EXPECT_EQ(CompareFileNames(a, b), c.same ? 0 : byFolded) << c.name;
    // Swapping the arguments must flip the sign, so sorting with this comparison is consistent.
    EXPECT_EQ(CompareFileNames(b, a), -CompareFileNames(a, b)) << c.name;
  }
}
