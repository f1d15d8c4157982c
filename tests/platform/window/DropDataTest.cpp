/*
 * Checks ParseUriList, which turns a URI list into local file paths, and DecodeDroppedText, which
 * turns dropped bytes into UTF-16 text, each through a table of inputs.
 */
#include <gtest/gtest.h>

#include "platform/window/DropData.h"

using namespace platform;

TEST(DropData, UriListsGiveTheLocalFilesInOrder) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<UnicodeString> files;
  };
  const std::string longName(400, 'n');
  // Lines may end in CR LF or LF; blank lines and lines starting with # are skipped; escapes
  // decode as UTF-8 bytes unless malformed; only an empty host or localhost counts as local; an
  // escaped NUL drops its whole entry; the last line needs no terminator.
  const Case cases[] = {
    { "two files, CR LF", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n", { u"/tmp/a.txt", u"/tmp/b.txt" } },
    { "comments and blank lines", "# from a file manager\r\n\r\nfile:///x\n", { u"/x" } },
    { "escapes", "file:///tmp/with%20space/%C5%BC%C3%B3%C5%82w", { u"/tmp/with space/\u017c\u00f3\u0142w" } },
    { "bad escape kept", "file:///a%2/b%zz", { u"/a%2/b%zz" } },
    { "localhost", "file://localhost/etc/hosts", { u"/etc/hosts" } },
    { "other host and other schemes", "file://elsewhere/x\nhttp://example.org/y\n", {} },
    { "escaped NUL refused", "file:///a%00b\nfile:///c", { u"/c" } },
    { "no terminator", "file:///last", { u"/last" } },
    { "long name not cut", "file:///" + longName, { u"/" + UnicodeString(longName.begin(), longName.end()) } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseUriList(c.list), c.files);
  }
}

TEST(DropData, TextIsReadByItsLength) {
  // Trailing NULs are cut but a NUL inside the text is kept, and the invalid byte 0xFF becomes
  // U+FFFD.
  EXPECT_EQ(DecodeDroppedText(std::string_view("abc\0\0", 5)), u"abc");
  EXPECT_EQ(DecodeDroppedText(std::string_view("a\0b", 3)), UnicodeString(u"a\0b", 3));
  EXPECT_EQ(DecodeDroppedText("\xC5\xBC\xFF"), u"\u017c\uFFFD");
  EXPECT_EQ(DecodeDroppedText(""), u"");
}
