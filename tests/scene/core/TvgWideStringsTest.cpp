/*
 * Exercises TvgWideStringList, THashedStringList and TvgStringHash through their public calls.
 * Most tests take a snapshot of a list as a vector with StringsOf and compare it with the expected
 * lines. ErrorOf checks errors by their message, EventCounter counts change events, and
 * BrokenCompareList tests how sorting copes with a faulty CompareStrings override. The tests cover
 * sorted inserts and duplicate rules, objects kept beside strings, name=value pairs, batched
 * events, plain and comma text, stream and file encodings, collation order, case folding of
 * accented letters, capacity growth and hash buckets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "platform/base/Collation.h"
#include "platform/base/Exceptions.h"
#include "scene/core/THashedStringList.h"
#include "scene/core/TvgWideStringList.h"

using namespace scene;
using platform::TMemoryStream;

namespace {

// Copies the lines in index order through Count and Get, so a whole list can be compared in one
// EXPECT_EQ.
std::vector<WideString> StringsOf(const TvgWideStrings& list) {
  std::vector<WideString> strings;
  for (int i = 0; i < list.Count(); ++i) strings.push_back(list.Get(i));
  return strings;
}

void Fill(TvgWideStrings& list, std::initializer_list<const char16_t*> strings) {
  for (const char16_t* text : strings) list.Add(text);
}

// Counts OnChanging and OnChange calls.
class EventCounter : public TObject {
 public:
  int changing { 0 }, changed { 0 };
  void OnChanging(TObject*) { ++changing; }
  void OnChanged(TObject*) { ++changed; }
  // Binds both events to this counter, so the counter must outlive the list it watches.
  void Watch(TvgWideStringList& list) {
    list.SetOnChanging(TNotifyEvent::Bind<&EventCounter::OnChanging>(this));
    list.SetOnChange(TNotifyEvent::Bind<&EventCounter::OnChanged>(this));
  }
};

// Returns the message of an EListError thrown by the operation; any other exception type passes
// through, and "no error" means the call did not throw.
template <typename Operation>
std::string ErrorOf(Operation operation) {
  try {
    operation();
  } catch (const platform::EListError& error) {
    return error.what();
  }
  return "no error";
}

// A list whose comparison breaks every ordering rule.
class BrokenCompareList : public TvgWideStringList {
 public:
  // Mode 0 answers less for every pair, mode 1 greater, and any other mode answers at random, so
  // no mode gives a consistent order.
  explicit BrokenCompareList(int mode) : m_mode(mode) {}
  int CompareStrings(std::u16string_view, std::u16string_view) const override {
    if (m_mode == 0) return -1;
    if (m_mode == 1) return 1;
    return int(m_random() % 3) - 1;
  }

 private:
  int m_mode;
  // Mutable so the const CompareStrings can advance it; the fixed seed 7 makes every run get the
  // same sequence of answers.
  mutable std::mt19937 m_random { 7 };
};

// Builds a pointer from a bare number so references can sit at chosen addresses; the tests only
// store and compare them.
TObject* FakeObject(uintptr_t address) { return reinterpret_cast<TObject*>(address); }

}  // namespace

TEST(WideStringList, SortedDuplicates) {
  TvgWideStringList ignoring;
  ignoring.SetSorted(true);
  // Sorted lists ignore duplicates here: "A" goes before "b", and "a" matches "A" regardless of
  // case, so it is dropped and Add returns the index of the existing "A".
  EXPECT_EQ(ignoring.Add(u"b"), 0);
  EXPECT_EQ(ignoring.Add(u"A"), 0);
  EXPECT_EQ(ignoring.Add(u"a"), 0);
  EXPECT_EQ(StringsOf(ignoring), (std::vector<WideString> { u"A", u"b" }));

  TvgWideStringList refusing;
  refusing.SetSorted(true);
  refusing.SetDuplicates(dupError);
  refusing.Add(u"b"), refusing.Add(u"A");
  // With dupError the same duplicate throws, and the count stays at 2.
  EXPECT_EQ(ErrorOf([&] { refusing.Add(u"a"); }), "Doublicate string");
  EXPECT_EQ(refusing.Count(), 2);

  TvgWideStringList accepting;
  accepting.SetSorted(true);
  accepting.SetDuplicates(dupAccept);
  for (const char16_t* text : { u"b", u"a", u"A", u"c", u"a" }) accepting.Add(text);
  // dupAccept keeps all five, and the case-insensitive IndexOf finds "C" at the last index, 4.
  EXPECT_EQ(accepting.Count(), 5);
  EXPECT_EQ(accepting.IndexOf(u"C"), 4);
}

TEST(WideStringList, ErrorsLeaveTheListAlone) {
  TvgWideStringList list;
  Fill(list, { u"x", u"y", u"z" });
  TvgWideStringList sorted;
  sorted.SetSorted(true);
  sorted.Add(u"a");
  const struct {
    const char* name;
    std::function<void()> operation;
    const char* message;
  } cases[] = {
    { "get beyond the end", [&] { list.Get(5); }, "list index error" },
    { "get before the start", [&] { list.GetObject(-1); }, "list index error" },
    { "insert beyond the end", [&] { list.Insert(4, u"w"); }, "list index error" },
    { "delete beyond the end", [&] { list.Delete(3); }, "list index error" },
    { "exchange with a bad index", [&] { list.Exchange(0, 3); }, "list index error" },
    { "insert into a sorted list", [&] { sorted.Insert(0, u"b"); }, "sorted list error" },
    { "put into a sorted list", [&] { sorted.Put(0, u"b"); }, "sorted list error" },
    { "capacity below count", [&] { list.SetCapacity(2); }, "list capacity error" },
    // Move checks before it takes the item out.
    { "move to a bad index", [&] { list.Move(0, 3); }, "list index error" },
    { "move from a bad index", [&] { list.Move(-1, 0); }, "list index error" },
    { "move in a sorted list", [&] { sorted.Move(0, 0 + 1); }, "list index error" },
  };
  // Every case runs against the same two lists; the checks after the loop show that no failed call
  // changed them.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.operation), c.message) << c.name;
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"x", u"y", u"z" }));
  EXPECT_EQ(StringsOf(sorted), (std::vector<WideString> { u"a" }));

  // With two items, index 1 is valid, so now the sorted rule itself refuses the move.
  sorted.Add(u"b");
  EXPECT_EQ(ErrorOf([&] { sorted.Move(0, 1); }), "sorted list error");
  EXPECT_EQ(StringsOf(sorted), (std::vector<WideString> { u"a", u"b" }));
  // Moving index 0 to 2 takes "x" out and puts it back at the end.
  list.Move(0, 2);
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"y", u"z", u"x" }));
}

TEST(WideStringList, ObjectsTravelWithTheirStrings) {
  TObject a, b;
  TvgWideStringList list;
  list.AddObject(u"one", &a);
  list.AddObject(u"two", &b);
  // Put replaces only the string; the object at index 0 stays &a.
  list.Put(0, u"uno");
  EXPECT_EQ(list.GetObject(0), &a);
  list.Exchange(0, 1);
  EXPECT_EQ(list.GetObject(0), &b);
  // After the exchange b comes first, and moving it to index 1 carries its object along.
  list.Move(0, 1);
  EXPECT_EQ(list.GetObject(1), &b);
  EXPECT_EQ(list.IndexOfObject(&b), 1);

  TvgWideStringList sorted;
  sorted.SetSorted(true);
  sorted.Add(u"k");
  sorted.AddObject(u"K", &a);  // an ignored duplicate still takes the object
  EXPECT_EQ(sorted.Count(), 1);
  EXPECT_EQ(sorted.GetObject(0), &a);

  TvgWideStringList copy;
  copy.Assign(&list);
  EXPECT_EQ(StringsOf(copy), StringsOf(list));
  EXPECT_EQ(copy.GetObject(1), &b);
  // Equals compares strings case-sensitively, so "UNO" against "uno" makes the lists differ.
  EXPECT_TRUE(copy.Equals(list));
  copy.Put(0, u"UNO");
  EXPECT_FALSE(copy.Equals(list));
  // Adding a list to itself appends only the two items it had at the start, not a growing copy.
  copy.AddStrings(copy);
  EXPECT_EQ(copy.GetCommaText(), u"UNO,two,UNO,two");
}

TEST(WideStringList, NamesAndValues) {
  TvgWideStringList list;
  // SetValue on a missing name appends "name=value".
  list.SetValue(u"k", u"v");
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"k=v" }));
  // An empty value deletes the entry, and the name "K" matches "k" regardless of case.
  list.SetValue(u"K", u"");
  EXPECT_EQ(list.Count(), 0);
  list.Add(u"plain");
  list.Add(u"k=a=b");
  // The value is everything after the first '=', so "k=a=b" yields "a=b"; a line without '=' has
  // no name and gives an empty value.
  EXPECT_EQ(list.GetValue(u"k"), u"a=b");
  EXPECT_EQ(list.GetValue(u"plain"), u"");
  EXPECT_EQ(list.IndexOfName(u"plain"), -1);
  // IndexOfValue matches "a=b" regardless of case, at index 1.
  EXPECT_EQ(list.IndexOfValue(u"A=B"), 1);
  EXPECT_EQ(list.GetName(1), u"k");
  EXPECT_EQ(list.GetValueFromIndex(1), u"a=b");
  list.SetValueFromIndex(1, u"c");
  EXPECT_EQ(list.Get(1), u"k=c");
  // Index -1 names no entry, so a line with an empty name, "=d", is appended.
  list.SetValueFromIndex(-1, u"d");
  EXPECT_EQ(list.Get(2), u"=d");

  TvgWideStringList sorted;
  sorted.SetSorted(true);
  sorted.Add(u"m=1");
  // In a sorted list SetValue inserts "a=2" in order, and the next call replaces the value of the
  // existing "m=1".
  sorted.SetValue(u"a", u"2");
  sorted.SetValue(u"m", u"3");
  EXPECT_EQ(StringsOf(sorted), (std::vector<WideString> { u"a=2", u"m=3" }));
}

TEST(WideStringList, UpdatesBatchTheEvents) {
  EventCounter counter;
  TvgWideStringList list;
  counter.Watch(list);
  // Three adds inside one update produce a single changing event and a single changed event.
  list.BeginUpdate();
  list.Add(u"a"), list.Add(u"b"), list.Add(u"c");
  list.EndUpdate();
  EXPECT_EQ(counter.changing, 1);
  EXPECT_EQ(counter.changed, 1);
  // Outside an update each edit fires its own pair, which brings changed to 2.
  list.Delete(0);
  EXPECT_EQ(counter.changed, 2);
  // Replacing the whole text clears the list and adds lines, yet fires only one more pair, so both
  // counters reach 3.
  list.SetTextStr(u"x\ny");
  EXPECT_EQ(counter.changing, 3);
  EXPECT_EQ(counter.changed, 3);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.GetUpdateCount(), 0);
}

TEST(WideStringList, TextLines) {
  const struct {
    const char16_t* text;
    std::vector<WideString> lines;
  } cases[] = {
    { u"a\r\n\r\nb", { u"a", u"", u"b" } },
    { u"a\n\rb", { u"a", u"", u"b" } },
    { u"a\r\n", { u"a" } },
    { u"a\u2028b\u000Bc", { u"a", u"b", u"c" } },
    { u"", {} },
  };
  // CR LF is one break, but LF followed by CR is two, which gives "a\n\rb" an empty middle line; a
  // final break adds no empty line, U+2028 and vertical tab also break lines, and empty text gives
  // no lines.
  for (const auto& c : cases) {
    TvgWideStringList list;
    list.SetTextStr(c.text);
    EXPECT_EQ(StringsOf(list), c.lines);
  }
  TvgWideStringList list;
  list.SetTextStr(std::u16string_view(u"a\0b\nc", 5));  // text ends at NUL
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"a" }));
  list.SetTextStr(u"a\nb");
  // GetTextStr ends every line with CR LF, the last line included.
  EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\n");
}

TEST(WideStringList, CommaText) {
  TvgWideStringList list;
  // Items are split on commas and trimmed of the spaces around them; an empty item between two
  // commas is kept.
  list.SetCommaText(u" a , b,,c ");
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"a", u"b", u"", u"c" }));
  EXPECT_EQ(list.GetCommaText(), u"a,b,,c");
  // Spaces also split items and quotes stay as ordinary characters, so "two words" becomes two
  // items.
  list.SetCommaText(u"two words,\"quoted item\"");
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"two", u"words", u"\"quoted", u"item\"" }));
  TvgWideStringList oneEmpty;
  Fill(oneEmpty, { u"" });
  EXPECT_EQ(oneEmpty.GetCommaText(), u"");
}

TEST(WideStringList, StreamsAndFiles) {
  TvgWideStringList list;
  Fill(list, { u"a", u"b" });
  TMemoryStream stream;
  // SaveToStream writes exactly the bytes below, and LoadFromStream reads them back into the same
  // two lines.
  list.SaveToStream(stream);
  const std::vector<uint8_t> expected = { 0xFF, 0xFE, 0x61, 0, 0x0D, 0, 0x0A, 0, 0x62, 0, 0x0D, 0, 0x0A, 0 };
  EXPECT_EQ(stream.Bytes(), expected);
  TvgWideStringList loaded;
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(StringsOf(loaded), StringsOf(list));

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<WideString> lines;
  } cases[] = {
    { "utf-8 text", { 'z', 0xC5, 0xBC, '\n', 'x' }, { u"z\u017C", u"x" } },
    { "utf-8 with a mark", { 0xEF, 0xBB, 0xBF, 'o', 'k' }, { u"ok" } },
    { "windows-1250 text", { 0xB9, 0xE6 }, { u"\u0105\u0107" } },
    { "odd utf-16 byte dropped", { 0xFF, 0xFE, 'h', 0, 'i', 0, 'x' }, { u"hi" } },
    { "big-endian mark read little-endian", { 0xFE, 0xFF, 'h', 0 }, { u"h" } },
    { "one byte", { 'q' }, { u"q" } },
  };
  // Each byte sequence loads into a new list; the case names say which encoding the loader must
  // detect.
  for (const auto& c : cases) {
    TMemoryStream input(c.bytes);
    TvgWideStringList target;
    target.LoadFromStream(input);
    EXPECT_EQ(StringsOf(target), c.lines) << c.name;
  }

  // The folder lies under the gtest temporary directory and is removed at the end, because failed
  // EXPECT checks do not stop the test before that.
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "wide-strings";
  std::filesystem::create_directories(folder);
  list.SaveToFile(folder / "list.txt");
  TvgWideStringList fromFile;
  Fill(fromFile, { u"old" });
  fromFile.LoadFromFile(folder / "list.txt");
  EXPECT_EQ(StringsOf(fromFile), StringsOf(list));
  // A file that does not exist leaves the list as it was, and no exception reaches the test.
  fromFile.LoadFromFile(folder / "missing.txt");
  EXPECT_EQ(StringsOf(fromFile), StringsOf(list));
  list.Add(u"\u017C");
  // The ANSI file holds exactly the bytes below for the three lines, each followed by CR LF.
  list.SaveToAnsiFile(folder / "ansi.txt");
  TMemoryStream ansi;
  ansi.LoadFromFile(folder / "ansi.txt");
  EXPECT_EQ(ansi.Bytes(), (std::vector<uint8_t> { 'a', '\r', '\n', 'b', '\r', '\n', 0xC5, 0xBC, '\r', '\n' }));
  std::filesystem::remove_all(folder);
}

TEST(WideStringList, SortOrderAndCaseRule) {
  TvgWideStringList list;
  Fill(list, { u"b", u"B", u"a", u"A", u"c" });
  list.SetCaseSensitive(true);
  // Turning Sorted on sorts the five existing items by the case-sensitive collation.
  list.SetSorted(true);
  // The collation puts a small letter before its capital.
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"a", u"A", u"b", u"B", u"c" }));
  int index = -1;
  // Find returns true and the index of an exact match: "b" is at 2.
  EXPECT_TRUE(list.Find(u"b", index));
  EXPECT_EQ(index, 2);
  // On a miss Find returns false and sets index to the insertion point: "bb" falls after "B" at 3
  // and before "c", so index becomes 4.
  EXPECT_FALSE(list.Find(u"bb", index));
  EXPECT_EQ(index, 4);
  list.SetCaseSensitive(false);
  // With case sensitivity off, "C" matches "c" at 4.
  EXPECT_EQ(list.IndexOf(u"C"), 4);
}

TEST(WideStringList, SortingSurvivesABrokenCompare) {
  for (int mode : { 0, 1, 2 }) {
    BrokenCompareList list(mode);
    std::vector<WideString> originals;
    // 7919 and 2000 share no factor, so i * 7919 % 2000 hits each of 0..1999 once, in a scrambled
    // order.
    for (int i = 0; i < 2000; ++i) originals.push_back(u"s" + platform::FromAscii(std::to_string(i * 7919 % 2000)));
    for (const WideString& text : originals) list.Add(text);
    // Sorting with a compare that breaks every ordering rule must still finish and keep each
    // string exactly once; only the multiset is checked, by sorting both vectors with std::sort.
    list.Sort();
    std::vector<WideString> sorted = StringsOf(list);
    std::sort(sorted.begin(), sorted.end());
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(sorted, originals) << "mode " << mode;
  }
}

TEST(WideStringList, FindByObjectComparesFullWidthReferences) {
  // Equal in their low 32 bits: a 32-bit compare would take them for one object.
  TObject* low = FakeObject(0x100000010);
  TObject* high = FakeObject(0x200000010);
  TObject* middle = FakeObject(0x180000000);
  TvgWideStringList list;
  list.SetSortByObject(true);
  list.AddObject(u"low", low);
  list.AddObject(u"high", high);
  list.AddObject(u"middle", middle);
  // The expected order puts the largest address first: high, then middle, then low.
  list.Sort();
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"high", u"middle", u"low" }));
  int index = -1;
  EXPECT_TRUE(list.FindByObject(low, index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(list.FindByObject(high, index));
  EXPECT_EQ(index, 0);
  // A miss sets index to the insertion point, and the largest address goes before high, at 0.
  EXPECT_FALSE(list.FindByObject(FakeObject(0x300000010), index));
  EXPECT_EQ(index, 0);
}

TEST(WideStringList, CapacityGrowth) {
  TvgWideStringList list;
  std::vector<int> capacities;
  for (int i = 0; i < 80; ++i) {
    // A capacity is recorded only when the list was full before the Add, so each entry is the size
    // after one growth step.
    if (list.GetCapacity() == list.Count()) {
      list.Add(u"x");
      capacities.push_back(list.GetCapacity());
    } else {
      list.Add(u"x");
    }
  }
  // The expected steps are 4 up to 12, then 16 up to 76, then a quarter of the capacity: 76 + 19 =
  // 95.
  EXPECT_EQ(capacities, (std::vector<int> { 4, 8, 12, 28, 44, 60, 76, 95 }));
  list.Clear();
  // Clear releases the storage as well as the items.
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(HashedStringList, LookupsFollowChangesAndCaseRule) {
  THashedStringList list;
  list.Add(u"x"), list.Add(u"y"), list.Add(u"x"), list.Add(u"Key=1");
  // With "x" present twice, IndexOf gives the later entry, 2, and also matches "X" while the list
  // is case-insensitive.
  EXPECT_EQ(list.IndexOf(u"x"), 2);
  EXPECT_EQ(list.IndexOf(u"X"), 2);
  // IndexOfName finds the name part of "Key=1" in either case.
  EXPECT_EQ(list.IndexOfName(u"KEY"), 3);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"X"), -1);
  EXPECT_EQ(list.IndexOfName(u"KEY"), -1);
  // After the second "x" is deleted, lookups see the shifted list: "x" at 0 and "Key=1" moved from
  // 3 to 2.
  list.Delete(2);
  EXPECT_EQ(list.IndexOf(u"x"), 0);
  EXPECT_EQ(list.IndexOf(u"Key=1"), 2);
  list.BeginUpdate();
  // Lookups stay current inside an update, so "late" is found at 3 before EndUpdate.
  list.Add(u"late");
  EXPECT_EQ(list.IndexOf(u"late"), 3);
  list.EndUpdate();
}

TEST(HashedStringList, PolishLettersOfEitherCaseFindEachOther) {
  THashedStringList list;
  Fill(list, { u"Ąla", u"łódź", u"Straße", u"Żółw=1" });
  // Case-insensitive lookups match Polish capitals with small letters, and "STRASSE" matches
  // "Straße".
  EXPECT_EQ(list.IndexOf(u"ąla"), 0);
  EXPECT_EQ(list.IndexOf(u"ŁÓDŹ"), 1);
  EXPECT_EQ(list.IndexOf(u"STRASSE"), 2);
  EXPECT_EQ(list.IndexOf(u"ala"), -1);  // an accent is no case
  // IndexOfName folds the name before '=' the same way.
  EXPECT_EQ(list.IndexOfName(u"żÓŁW"), 3);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"ąla"), -1);
}

TEST(WideStringList, PolishTextsSortAndAreFoundByTheCollation) {
  TvgWideStringList list;
  Fill(list, { u"Zebra", u"łódź", u"Łyk", u"ąla", u"Ala", u"Lis" });
  list.SetSorted(true);
  // Ł goes with L, long before Z (in the root and the Polish collation alike).
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"Ala", u"ąla", u"Lis", u"łódź", u"Łyk", u"Zebra" }));
  // Find also ignores case, so the capitals of "łódź" find index 3.
  int index = -1;
  EXPECT_TRUE(list.Find(u"ŁÓDŹ", index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(list.Find(u"ĄLA", index));
  EXPECT_EQ(index, 1);
  // Without its accents "łodz" is a different string and is not found.
  EXPECT_FALSE(list.Find(u"łodz", index));
  EXPECT_EQ(list.IndexOf(u"łyk"), 4);

  // Find and the order it relies on agree for every entry, in either case.
  for (int i = 0; i < list.GetCount(); ++i) {
    // Each entry must be found at its own index, both as stored and upper-cased, which holds only
    // if Find compares by the same rule the sort used.
    EXPECT_TRUE(list.Find(list.Get(i), index)) << i;
    EXPECT_EQ(index, i);
    EXPECT_TRUE(list.Find(platform::UnicodeUpperCase(list.Get(i)), index)) << i;
    EXPECT_EQ(index, i);
  }
}

TEST(StringHash, BucketsAndNewestEntries) {
  TvgStringHash hash(4);
  EXPECT_EQ(hash.HashOf(u"AB"), 0x146u);
  // The same key added twice keeps both entries; ValueOf and Modify act on the newer one.
  hash.Add(u"k", 1);
  hash.Add(u"k", 2);
  hash.Add(u"other", 3);
  EXPECT_EQ(hash.ValueOf(u"k"), 2);
  EXPECT_TRUE(hash.Modify(u"k", 5));
  EXPECT_EQ(hash.ValueOf(u"k"), 5);
  // Remove drops only the newer "k", so the older value 1 shows again.
  hash.Remove(u"k");
  EXPECT_EQ(hash.ValueOf(u"k"), 1);
  // Modify on an absent key changes nothing and returns false; after Clear, ValueOf gives -1 for a
  // key it no longer has.
  EXPECT_FALSE(hash.Modify(u"none", 1));
  hash.Clear();
  EXPECT_EQ(hash.ValueOf(u"other"), -1);
  // A table with zero buckets still stores and finds entries.
  TvgStringHash noBuckets(0);
  noBuckets.Add(u"a", 9);
  EXPECT_EQ(noBuckets.ValueOf(u"a"), 9);
}

TEST(WideStrings, FrameworkStringLists) {
  platform::TStringList framework;
  framework.Add(u"one");
  framework.Add(u"two");
  TvgWideStringList list;
  Fill(list, { u"old" });
  // Assign from the framework list replaces the old content rather than appending to it.
  list.Assign(framework);
  EXPECT_EQ(StringsOf(list), (std::vector<WideString> { u"one", u"two" }));
  list.Add(u"three");
  // AssignTo writes all three lines back into the framework list.
  list.AssignTo(framework);
  EXPECT_EQ(framework.Count(), 3);
  EXPECT_EQ(framework[2], u"three");
}
