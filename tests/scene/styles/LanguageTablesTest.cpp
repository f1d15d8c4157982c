/*
 * Tests the global translation tables and the TvgLang component that holds them. Translate maps a
 * text through the active table. ResetLang restores base texts, updating each live TFakeScene as
 * it does. The tables can be loaded from string lists, UTF-16 files or a TvgLang stream whose byte
 * layout TLangBytes builds. Collecting records each translated text once. Corrupt streams throw
 * EReadError and change nothing. The user's language comes from LC_ALL, LC_MESSAGES and LANG as
 * they stood at start-up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/styles/LanguageTables.h"
#include "scene/styles/TvgLang.h"
#include "tests/scene/styles/StyleTestSetup.h"
#include "tests/scene/support/FakeScene.h"
#include "tests/support/TempFolder.h"

using namespace scene;
using namespace scene::testing;
using testing_support::TempFolder;

namespace {

class LanguageTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartStyleTests(); }
  // Global table and collection state is cleared after each test so it cannot leak into the next.
  void TearDown() override {
    ResetLang();
    CollectLangFinish();
  }
};

std::unique_ptr<TvgWideStringList> Lines(std::initializer_list<const char16_t*> lines) {
  auto list = std::make_unique<TvgWideStringList>();
  for (const char16_t* line : lines) list->Add(line);
  return list;
}

// The little-endian bytes of a language file, built piece by piece.
struct TLangBytes {
  std::vector<uint8_t> Bytes;
  TLangBytes& Count(int32_t value) {
    // Writes a 32-bit little-endian value, low byte first: 1 becomes 01 00 00 00 and -1 becomes FF
    // FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) Bytes.push_back(uint8_t(uint32_t(value) >> shift));
    return *this;
  }
  TLangBytes& Units(std::u16string_view text) {
    // Each UTF-16 unit is written low byte first.
    for (char16_t unit : text) Bytes.push_back(uint8_t(unit)), Bytes.push_back(uint8_t(unit >> 8));
    return *this;
  }
  // A text is its unit count followed by its units: u"de" becomes 02 00 00 00 64 00 65 00.
  TLangBytes& Text(std::u16string_view text) { return Count(int32_t(text.size())).Units(text); }
};

std::vector<uint8_t> Saved(const TvgLang& lang) {
  platform::TMemoryStream stream;
  lang.SaveToStream(stream);
  return stream.Bytes();
}

}  // namespace

TEST_F(LanguageTablesTest, TranslateLooksUpTheActiveTableAndBackWhileResetting) {
  EXPECT_EQ(Translate(u"Cancel"), u"Cancel");  // no table

  auto table = Lines({ u"Cancel=Abbrechen", u"Empty=" });
  LoadLangFromStrings(table.get());
  struct TCase {
    const char16_t* Text;
    const char16_t* Expected;
  };
  // Lookups are case-sensitive, so "cancel" is unchanged. An empty value falls back to the key,
  // and unknown or empty texts pass through.
  for (const TCase& c : { TCase { u"Cancel", u"Abbrechen" }, TCase { u"OK", u"OK" }, TCase { u"Empty", u"Empty" },
                          TCase { u"cancel", u"cancel" }, TCase { u"", u"" } })
    EXPECT_EQ(Translate(c.Text), c.Expected) << platform::Utf16ToUtf8(c.Text);

  // While resetting, a scene re-styles with its translated texts and gets the base texts back.
  TFakeScene scene;
  UnicodeString seen;
  // OnUpdate runs inside ResetLang, while the table is still there to map translations back.
  scene.OnUpdate = [&] { seen = Translate(u"Abbrechen"); };
  ResetLang();
  EXPECT_EQ(seen, u"Cancel");
  EXPECT_EQ(ActiveLang(), nullptr);
  EXPECT_EQ(Translate(u"Abbrechen"), u"Abbrechen");
}

TEST_F(LanguageTablesTest, SwitchingTablesResetsThenRestylesEveryScene) {
  TFakeScene first;
  TFakeScene second;
  auto german = Lines({ u"Yes=Ja" });
  LoadLangFromStrings(german.get());
  EXPECT_EQ(first.Updates, 1);  // nothing to reset yet, then the update
  EXPECT_EQ(second.Updates, 1);

  auto polish = Lines({ u"Yes=Tak" });
  LoadLangFromStrings(polish.get());
  EXPECT_EQ(first.Updates, 3);  // reset, then update
  EXPECT_EQ(Translate(u"Yes"), u"Tak");

  // A missing file and no list change nothing.
  LoadLangFromFile("/nonexistent/folder/lang.txt");
  LoadLangFromStrings(nullptr);
  EXPECT_EQ(first.Updates, 3);
  EXPECT_EQ(Translate(u"Yes"), u"Tak");
}

TEST_F(LanguageTablesTest, ActiveTableIsACopyAndCanBeReloadedFromItself) {
  auto table = Lines({ u"B=2", u"A=1", u"A=1" });
  LoadLangFromStrings(table.get());
  ASSERT_NE(ActiveLang(), nullptr);
  EXPECT_EQ(ActiveLang()->GetTextStr(), u"A=1\r\nB=2\r\n");  // sorted, exact duplicate dropped
  // Clearing the source list does not touch the active table, which is a copy.
  table->Clear();
  EXPECT_EQ(Translate(u"B"), u"2");
  LoadLangFromStrings(ActiveLang());  // the reset frees the table it was handed
  EXPECT_EQ(Translate(u"A"), u"1");
}

TEST_F(LanguageTablesTest, LoadsATableFromAFile) {
  TempFolder folder;
  // The FF FE mark starts little-endian UTF-16. The explicit 18-byte length keeps the embedded
  // zero bytes.
  const std::string utf16 = std::string("\xFF\xFE") + std::string("N\0o\0=\0N\0e\0i\0n\0\r\0\n\0", 18);
  LoadLangFromFile(folder.WriteFile("de.txt", utf16));
  EXPECT_EQ(Translate(u"No"), u"Nein");
}

TEST_F(LanguageTablesTest, CollectingKeepsEachTextOnce) {
  EXPECT_EQ(CollectLangStrings(), nullptr);
  CollectLangStart();
  // Texts are translated in the order B, A, B and empty. The list comes back sorted, with the
  // duplicate and the empty text dropped.
  for (const char16_t* text : { u"B", u"A", u"B", u"" }) Translate(text);
  ASSERT_NE(CollectLangStrings(), nullptr);
  EXPECT_EQ(CollectLangStrings()->GetTextStr(), u"A\r\nB\r\n");
  CollectLangFinish();
  EXPECT_EQ(CollectLangStrings(), nullptr);
}

TEST_F(LanguageTablesTest, LangSelectsTablesAndEnMeansTheBaseTexts) {
  TvgLang lang(nullptr);
  lang.AddLang(u"de");
  // Language names match without regard to case, so "DE" finds "de" and "De" adds nothing.
  lang.GetLangStr(u"DE")->Add(u"Cancel=Abbrechen");
  lang.AddLang(u"en");
  lang.GetLangStr(u"en")->Add(u"Cancel=Dismiss");
  lang.AddLang(u"De");  // present already
  EXPECT_EQ(lang.Resources().GetCount(), 2);

  lang.SetLang(u"de");
  EXPECT_EQ(Translate(u"Cancel"), u"Abbrechen");
  lang.SetLang(u"xx");  // unknown: unchanged
  EXPECT_EQ(Translate(u"Cancel"), u"Abbrechen");
  lang.SetLang(u"en");
  // "en" selects the base texts: there is no active table even though "en" has its own entries.
  EXPECT_EQ(ActiveLang(), nullptr);
  EXPECT_EQ(lang.GetLang(), u"en");
}

TEST_F(LanguageTablesTest, ResourcesBinLayout) {
  TvgLang lang(nullptr);
  lang.BaseTexts().Add(u"Cancel");
  lang.AddLang(u"de");
  lang.GetLangStr(u"de")->Add(u"Cancel=Abbrechen");
  // The layout is: the base texts as one text, the language count, then each language's name and
  // table text.
  const std::vector<uint8_t> expected =
      TLangBytes().Text(u"Cancel\r\n").Count(1).Text(u"de").Text(u"Cancel=Abbrechen\r\n").Bytes;
  EXPECT_EQ(Saved(lang), expected);

  // Read back into a form that has a language already: the copy is appended.
  TvgLang other(nullptr);
  other.AddLang(u"pl");
  platform::TMemoryStream stream(expected);
  other.LoadFromStream(stream);
  EXPECT_EQ(other.BaseTexts().GetTextStr(), u"Cancel\r\n");
  // The loaded languages are appended after the existing "pl", keeping their own order.
  EXPECT_EQ(other.Resources().GetTextStr(), u"pl\r\nde\r\n");
  EXPECT_EQ(other.GetLangStr(u"de")->GetValue(u"Cancel"), u"Abbrechen");
}

TEST_F(LanguageTablesTest, FileRoundTripAndStoreInForm) {
  TempFolder folder;
  TvgLang lang(nullptr);
  lang.BaseTexts().Add(u"Yes");
  lang.AddLang(u"de");
  lang.GetLangStr(u"de")->Add(u"Yes=Ja");
  lang.SaveToFile(folder.Path() / "app.lng");
  TvgLang read(nullptr);
  read.LoadFromFile(folder.Path() / "app.lng");
  // Saving the loaded copy must give the same bytes as the original.
  EXPECT_EQ(Saved(read), Saved(lang));
  read.LoadFromFile(folder.Path() / "missing.lng");  // nothing happens
  EXPECT_EQ(Saved(read), Saved(lang));
}

TEST_F(LanguageTablesTest, CorruptTablesAreRefusedAndChangeNothing) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  const std::vector<TCase> cases = {
    { "empty", {} },
    { "count cut short", { 1, 0 } },
    { "negative text count", TLangBytes().Count(-1).Bytes },
    { "text past the end", TLangBytes().Count(5).Units(u"ab").Bytes },
    { "huge text count", TLangBytes().Count(0x7FFFFFFF).Bytes },
    { "no language count", TLangBytes().Text(u"x").Bytes },
    { "negative language count", TLangBytes().Text(u"").Count(-5).Bytes },
    { "more languages than bytes", TLangBytes().Text(u"").Count(1000).Text(u"de").Text(u"").Bytes },
    { "second language cut", TLangBytes().Text(u"").Count(2).Text(u"de").Text(u"a=b\r\n").Text(u"pl").Bytes },
    { "name past the end", TLangBytes().Text(u"").Count(1).Count(9).Units(u"de").Bytes },
  };
  TvgLang lang(nullptr);
  lang.BaseTexts().Add(u"Keep");
  lang.AddLang(u"it");
  const std::vector<uint8_t> before = Saved(lang);
  // Each corrupt stream must throw, and the saved bytes must show the component unchanged.
  for (const TCase& c : cases) {
    platform::TMemoryStream stream(c.Bytes);
    EXPECT_THROW(lang.LoadFromStream(stream), platform::EReadError) << c.Name;
    EXPECT_EQ(Saved(lang), before) << c.Name;
  }
}

TEST_F(LanguageTablesTest, AFormLoadsItsTablesAndActivatesItsLanguage) {
  TvgLang lang(nullptr);
  // AutoSelect is off, so the explicit SetLang("de") decides. ResetLang then leaves nothing active
  // before the write.
  lang.SetAutoSelect(false);
  lang.BaseTexts().Add(u"Cancel");
  lang.AddLang(u"de");
  lang.GetLangStr(u"de")->Add(u"Cancel=Abbrechen");
  lang.SetLang(u"de");
  ResetLang();
  platform::TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(&lang);
  }
  stream.SetPosition(0);

  TFakeScene scene;
  TvgLang read(nullptr);
  TReader(stream).ReadRootComponent(&read);
  EXPECT_EQ(read.GetLangStr(u"de")->GetValue(u"Cancel"), u"Abbrechen");
  EXPECT_EQ(Translate(u"Cancel"), u"Abbrechen");  // activated once loaded
  // Activation on load restyles the scene once.
  EXPECT_EQ(scene.Updates, 1);

  // Not stored in the form: no tables come back.
  lang.SetStoreInForm(false);
  platform::TMemoryStream bare;
  {
    TWriter writer(bare);
    writer.WriteRootComponent(&lang);
  }
  bare.SetPosition(0);
  TvgLang empty(nullptr);
  TReader(bare).ReadRootComponent(&empty);
  EXPECT_EQ(empty.Resources().GetCount(), 0);
}

TEST_F(LanguageTablesTest, UserLanguageFromTheLocale) {
  struct TCase {
    const char* LcAll;
    const char* LcMessages;
    const char* Lang;
    const char16_t* Expected;
  };
  // LC_ALL takes precedence over LC_MESSAGES, which takes precedence over LANG. The result is two
  // lower-case letters ("PL_pl" gives "pl"). C, POSIX, empty and C.UTF-8 give "en".
  for (const TCase& c :
       { TCase { "", "", "de_DE.UTF-8", u"de" }, TCase { "PL_pl", "", "de_DE", u"pl" },
         TCase { "", "fr_FR", "de_DE", u"fr" }, TCase { "C", "", "de", u"en" }, TCase { "", "", "POSIX", u"en" },
         TCase { "", "", "", u"en" }, TCase { "", "", "C.UTF-8", u"en" } }) {
    const auto environment = platform::Environment::FromValues(
        { { "LC_ALL", c.LcAll }, { "LC_MESSAGES", c.LcMessages }, { "LANG", c.Lang } });
    EXPECT_EQ(UserLanguageAbbreviation(environment), c.Expected) << c.LcAll << " " << c.LcMessages << " " << c.Lang;
  }
}

// The user's language is the one of the environment the program started
// with, not the one it holds when the first table asks. Run in a fresh
// process, where neither is taken yet.
void AskTheLanguageWithTheLocaleChangedAfterStartUp() {
  // Start-up takes LC_ALL as German. The later change to French must not count, and the exit code
  // reports the result.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  platform::Environment::AtStartUp();
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  std::exit(UserLanguage() == u"de" ? 0 : 1);
}

TEST_F(LanguageTablesTest, TheUsersLanguageIsTheOneOfTheStart) {
  // The threadsafe style runs the function in a freshly started copy of the test binary, where no
  // language has been read yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskTheLanguageWithTheLocaleChangedAfterStartUp(), ::testing::ExitedWithCode(0), "");
}

// A form that selects the user's language gets the same one however the
// environment changes after the first was loaded.
TEST_F(LanguageTablesTest, TheUsersLanguageIsReadOnce) {
  TvgLang lang(nullptr);
  for (const char16_t* name : { u"de", u"fr" }) lang.AddLang(name);
  platform::TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(&lang);
  }
  // Each call rewinds the stream and reads the same form into a fresh component, returning the
  // language it picked.
  const auto loadedLanguage = [&stream] {
    stream.SetPosition(0);
    TvgLang read(nullptr);
    TReader(stream).ReadRootComponent(&read);
    return read.GetLang();
  };
  const UnicodeString first = loadedLanguage();
  const char* saved = std::getenv("LC_ALL");
  const std::string kept = saved ? saved : "";
  // LC_ALL is switched to the language the first load did not get, then restored or unset
  // afterwards.
  setenv("LC_ALL", first == u"de" ? "fr_FR.UTF-8" : "de_DE.UTF-8", 1);
  const UnicodeString second = loadedLanguage();
  if (saved) setenv("LC_ALL", kept.c_str(), 1);
  else unsetenv("LC_ALL");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first, UserLanguage());
}
