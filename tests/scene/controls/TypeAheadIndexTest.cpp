#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TypeAheadIndex.h"

namespace scene::testing {
namespace {

using platform::UnicodeString;

// Captions of rows, counting how many the index reads.
struct CaptionRows {
  std::vector<UnicodeString> Captions;
  int Reads { 0 };
  TTypeAheadIndex::TCaptionOf Caption() {
    return [this](int row) -> const UnicodeString& {
      ++Reads;
      return Captions[size_t(row)];
    };
  }
  // The index as the owner fills it while numbering.
  void Number(TTypeAheadIndex& index) {
    index.Clear();
    for (const UnicodeString& caption : Captions) index.Append(caption);
  }
  int Find(TTypeAheadIndex& index, std::u16string_view text, int start) {
    return index.Find(text, start, int(Captions.size()), Caption());
  }
};

// A row renamed or the last row removed changes the index in place: the
// search that follows reads only the rows that begin with its first letter.
TEST(TypeAheadIndex, KeptInStepReadsOnlyTheRowsOfTheFirstLetter) {
  struct Case {
    const char* Name;
    void (*Change)(CaptionRows&, TTypeAheadIndex&);
    std::u16string_view Text;
    int Start, Found;
    int MostReads;
  };
  const Case cases[] = {
    { "as numbered", [](CaptionRows&, TTypeAheadIndex&) {}, u"b", 0, 1, 1 },
    { "a row renamed to the letter",
      [](CaptionRows& r, TTypeAheadIndex& i) {
        r.Captions[5] = u"bz";
        i.Renamed(5, r.Captions[5]);
      },
      u"bz", 2, 5, 2 },
    { "a row renamed away from the letter",
      [](CaptionRows& r, TTypeAheadIndex& i) {
        r.Captions[1] = u"q";
        i.Renamed(1, r.Captions[1]);
      },
      u"b", 0, -1, 0 },
    { "a row renamed within its letter",
      [](CaptionRows& r, TTypeAheadIndex& i) {
        r.Captions[1] = u"bb";
        i.Renamed(1, r.Captions[1]);
      },
      u"bb", 0, 1, 1 },
    { "the last row removed",
      [](CaptionRows& r, TTypeAheadIndex& i) {
        r.Captions.pop_back();
        i.LastRemoved();
      },
      u"e", 0, -1, 0 },
    { "an empty caption",
      [](CaptionRows& r, TTypeAheadIndex& i) {
        r.Captions[0] = u"";
        i.Renamed(0, r.Captions[0]);
      },
      u"a", 0, 4, 1 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CaptionRows rows;
    rows.Captions = { u"a", u"b", u"c", u"d", u"a2", u"c2", u"d2", u"e" };
    TTypeAheadIndex index;
    rows.Number(index);
    c.Change(rows, index);
    EXPECT_EQ(rows.Find(index, c.Text, c.Start), c.Found);
    EXPECT_LE(rows.Reads, c.MostReads);
  }
}

// Forgotten, or told of fewer rows than there are, the index is built from
// every row at the next search.
TEST(TypeAheadIndex, ForgottenItIsBuiltAtTheNextSearch) {
  CaptionRows rows;
  rows.Captions = { u"a", u"b", u"ab" };
  TTypeAheadIndex index;
  EXPECT_EQ(rows.Find(index, u"a", 1), 2);
  rows.Captions.push_back(u"c");
  EXPECT_EQ(rows.Find(index, u"c", 0), 3);
  index.Forget();
  rows.Captions[0] = u"c";
  EXPECT_EQ(rows.Find(index, u"c", 1), 3);
  EXPECT_EQ(rows.Find(index, u"c", 0), 0);
}

// Captions are folded only as far as the search text reaches, which must
// match the whole caption folded: a character that folds to several, one
// outside the basic plane, and capitals of other scripts.
TEST(TypeAheadIndex, MatchesCaptionsAsIfFoldedWhole) {
  struct Case {
    std::u16string_view Text;
    int Found;
  };
  const Case cases[] = {
    { u"stra\u00DFe", -1 },  // the caption folds to "strasse"
    { u"strasse", 1 },      { u"strass", 1 },      { u"strasses", -1 },  { u"\u00DF", -1 },
    { u"ss", 2 },           { u"\U00010428x", 3 }, { u"\U00010428", 3 }, { u"\u03C3\u03B9", 4 },
    { u"\u00E9cole", 5 },   { u"\u00E9cola", -1 }, { u"zz", -1 },
  };
  CaptionRows rows;
  rows.Captions = { u"a", u"STRASSE", u"\u00DF", u"\U00010400X", u"\u03A3\u0399\u0393\u039C\u0391", u"\u00C9COLE" };
  TTypeAheadIndex index;
  rows.Number(index);
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.Text));
    EXPECT_EQ(rows.Find(index, c.Text, 0), c.Found);
  }
}

}  // namespace
}  // namespace scene::testing
