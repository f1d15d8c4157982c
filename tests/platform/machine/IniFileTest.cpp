/*
 * Checks TIniFile, from raw bytes through decoding to lookups. FromBytes chooses the text encoding
 * from a byte order mark or from the bytes themselves. FromText parses the lines, and the read
 * methods find sections and keys without regard to case. ParseInt64 and ParseInt32 give no value
 * on overflow or junk, and the integer reads then fall back to the default. A file that is
 * missing, a folder or too large loads as empty.
 */
#include <gtest/gtest.h>

#include "platform/machine/IniFile.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Writes the byte order mark, then each unit with its low byte first.
std::vector<uint8_t> Utf16LeWithBom(std::u16string_view text) {
  std::vector<uint8_t> bytes { 0xFF, 0xFE };
  for (char16_t c : text) bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
  return bytes;
}

std::vector<uint8_t> Bytes(std::string_view text) { return { text.begin(), text.end() }; }

}  // namespace

TEST(IniFile, DecodesEveryEncodingTheFilesComeIn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> utf16be { 0xFE, 0xFF };
  // The big-endian form writes each unit with its high byte first.
  for (char16_t c : std::u16string_view(u"[info]\r\nBAZA=Płytki\r\n"))
    utf16be.push_back(uint8_t(c >> 8)), utf16be.push_back(uint8_t(c));
  const Case cases[] = {
    { "UTF-16LE with BOM", Utf16LeWithBom(u"[info]\r\nBAZA=Płytki\r\n") },
    { "UTF-16BE with BOM", utf16be },
    { "UTF-8 with BOM", Bytes("\xEF\xBB\xBF[info]\nBAZA=P\xC5\x82ytki\n") },
    { "UTF-8 without BOM", Bytes("[info]\nBAZA=P\xC5\x82ytki") },
    { "Windows-1250", Bytes("[info]\rBAZA=P\xB3ytki\r") },
  };
  // The line endings differ by case (CRLF, LF, CR alone, no final newline), which covers line
  // splitting too. The section and key are asked for in a different case from the file.
  for (const Case& c : cases)
    EXPECT_EQ(TIniFile::FromBytes(c.bytes).ReadString(u"INFO", u"baza", u""), u"Płytki") << c.name;
}

TEST(IniFile, ReadsSectionsAndKeysAsTheProfileFunctionsDo) {
  const auto ini = TIniFile::FromText(
      u"orphan=before any section\r\n"
      u"; comment=line\r\n"
      u"[ info ]\r\n"
      u"  BAZA =  Fendrell  \r\n"
      u"DATA=2018-11-27\r\n"
      u"baza=second\r\n"
      u"QUOTED=\"  kept blanks  \"\r\n"
      u"HALF=\"open\r\n"
      u"novalue\r\n"
      u"[INSTALL]\r\n"
      u"TARGETSIZE=50810936\r\n"
      u"FORMATFDB=1\r\n"
      u"TYPE=\r\n"
      u"[Info]\r\n"
      u"LATE=from a second section of the same name\r\n");
  // Blanks around names and values are trimmed.
  EXPECT_EQ(ini.ReadString(u"Info", u"baza", u"-"), u"Fendrell");  // first of equal keys
  // Quotes around a value are removed and the blanks inside them are kept. An unclosed quote stays
  // part of the value.
  EXPECT_EQ(ini.ReadString(u"info", u"QUOTED", u"-"), u"  kept blanks  ");
  EXPECT_EQ(ini.ReadString(u"info", u"HALF", u"-"), u"\"open");
  // A line with no "=", a key before any section and a ";" comment line hold no key.
  EXPECT_EQ(ini.ReadString(u"info", u"novalue", u"-"), u"-");
  EXPECT_EQ(ini.ReadString(u"info", u"orphan", u"-"), u"-");
  EXPECT_EQ(ini.ReadString(u"info", u"comment", u"-"), u"-");
  // A second section with the same name adds its keys to the first.
  EXPECT_EQ(ini.ReadString(u"info", u"LATE", u"-"), u"from a second section of the same name");
  // An empty value exists and reads as empty, not as the default. Value gives nullopt only for an
  // absent key or section.
  EXPECT_EQ(ini.ReadString(u"install", u"TYPE", u"-"), u"");
  EXPECT_TRUE(ini.ValueExists(u"INSTALL", u"type"));
  EXPECT_EQ(ini.Value(u"install", u"TYPE"), u"");
  EXPECT_EQ(ini.Value(u"install", u"IDBAZY"), std::nullopt);
  EXPECT_EQ(ini.Value(u"download", u"TYPE"), std::nullopt);
  EXPECT_FALSE(ini.ValueExists(u"INSTALL", u"IDBAZY"));
  EXPECT_TRUE(ini.SectionExists(u"INSTALL"));
  EXPECT_FALSE(ini.SectionExists(u"DOWNLOAD"));
  EXPECT_EQ(ini.ReadInt64(u"INSTALL", u"TARGETSIZE", -1), 50810936);
  EXPECT_TRUE(ini.ReadBool(u"INSTALL", u"FORMATFDB", false));
  // ReadSection lists keys in the order of the file.
  EXPECT_EQ(ini.ReadSection(u"INSTALL"), (std::vector<UnicodeString> { u"TARGETSIZE", u"FORMATFDB", u"TYPE" }));
}

TEST(IniFile, NumbersAreCheckedForOverflow) {
  struct Case {
    const char16_t* text;
    std::optional<int64_t> int64;
    std::optional<int32_t> int32;
  };
  // Accepted forms include surrounding blanks, leading zeros, and hex written with "$" or "0x". A
  // value outside the type's range gives nothing: 2147483648 fits only 64 bits, while -2147483648
  // fits both types. Trailing junk, an empty string, a lone sign and an inner blank are refused.
  const Case cases[] = {
    { u"123", 123, 123 },
    { u" -7 ", -7, -7 },
    { u"007", 7, 7 },
    { u"$FF", 255, 255 },
    { u"0x10", 16, 16 },
    { u"2147483648", 2147483648LL, std::nullopt },
    { u"-2147483648", -2147483648LL, INT32_MIN },
    { u"9223372036854775807", INT64_MAX, std::nullopt },
    { u"-9223372036854775808", INT64_MIN, std::nullopt },
    { u"9223372036854775808", std::nullopt, std::nullopt },
    { u"99999999999999999999999", std::nullopt, std::nullopt },
    { u"12abc", std::nullopt, std::nullopt },
    { u"", std::nullopt, std::nullopt },
    { u"-", std::nullopt, std::nullopt },
    { u"1 2", std::nullopt, std::nullopt },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInt64(c.text), c.int64) << Utf16ToUtf8(c.text);
    EXPECT_EQ(ParseInt32(c.text), c.int32) << Utf16ToUtf8(c.text);
  }
  const auto ini = TIniFile::FromText(u"[DOWNLOAD]\nSPACKED=99999999999\nTV=2\n");
  // The value overflows 32 bits, so ReadInteger gives the default instead.
  EXPECT_EQ(ini.ReadInteger(u"DOWNLOAD", u"SPACKED", 0), 0);
  EXPECT_EQ(ini.ReadInteger(u"DOWNLOAD", u"TV", 0), 2);
}

TEST(IniFile, MissingFoldersAndOversizedFilesReadAsEmpty) {
  testing_support::TempFolder folder;
  const auto ini = folder.WriteFile("db.ini", "[info]\nBAZA=x\n");
  EXPECT_TRUE(TIniFile(ini).Loaded());
  EXPECT_EQ(TIniFile(ini).ReadString(u"info", u"BAZA", u""), u"x");
  const TIniFile missing(folder.Path() / "missing.ini");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_EQ(missing.ReadString(u"info", u"BAZA", u"default"), u"default");
  // A folder path does not load.
  EXPECT_FALSE(TIniFile(folder.Path()).Loaded());
  // resize_file pads the file with zeros, so only the size going one byte over kMaxFileSize makes
  // the load fail.
  std::filesystem::resize_file(ini, TIniFile::kMaxFileSize + 1);
  EXPECT_FALSE(TIniFile(ini).Loaded());
}
