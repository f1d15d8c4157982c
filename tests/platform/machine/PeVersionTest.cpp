/*
 * Checks ReadPeVersionInfo, which parses the version resource of a PE image into fixed version
 * numbers and string tables for each translation. Images come from the pefixture writer. Each test
 * builds a good file, then cuts it or overwrites single 32-bit fields, and expects the reader to
 * refuse or clamp rather than read past the data. The last test runs the fixture tool as a
 * program, checking both the argument checks and the file it writes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/machine/PeVersion.h"
#include "tests/support/TempFolder.h"
#include "tools/pefixture/PeFixtureWriter.h"

using namespace platform;
using pefixture::BuildPeImage;
using pefixture::VersionSpecFor;

namespace {

std::vector<uint8_t> PeWithFileVersion(std::u16string_view text) { return BuildPeImage(VersionSpecFor(text)); }

// Writes the value little-endian at byte offset at. The offset and the three bytes after it must
// lie inside the image.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

TEST(PeVersion, ReadsBackWhatTheFixtureWriterWrote) {
  struct Case {
    const char16_t* fileVersion;
    std::array<uint16_t, 4> fixed;
  };
  // Missing parts of the fixed version read as 0. The comma form gives only its first number to
  // the fixed version, while the string keeps the text exactly as written.
  const Case cases[] = {
    { u"6.0.0.12", { 6, 0, 0, 12 } },   { u"2.1", { 2, 1, 0, 0 } },
    { u"3.0.5.1 ", { 3, 0, 5, 1 } },  // the trailing blank stays in the text
    { u"2, 1, 0, 26", { 2, 0, 0, 0 } }, { u"65535.65535.65535.65535", { 65535, 65535, 65535, 65535 } },
  };
  for (const Case& c : cases) {
    const auto info = ReadPeVersionInfo(PeWithFileVersion(c.fileVersion));
    ASSERT_TRUE(info) << Utf16ToUtf8(c.fileVersion);
    EXPECT_EQ(info->FirstTranslationString(u"FileVersion"), UnicodeString(c.fileVersion));
    EXPECT_EQ(info->fixedFileVersion, c.fixed) << Utf16ToUtf8(c.fileVersion);
  }
}

TEST(PeVersion, OnlyTheFirstTranslationCounts) {
  auto spec = VersionSpecFor(u"1.2.3.4");
  // The string is found only through an explicit table key, and the key name is matched without
  // regard to case.
  spec.translations = { 0x04E40415, 0x04B00409 };  // Polish, Windows-1250 first
  auto info = ReadPeVersionInfo(BuildPeImage(spec));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FirstTranslationString(u"FileVersion"), std::nullopt);
  EXPECT_EQ(info->String(u"040904b0", u"fileversion"), u"1.2.3.4");
  // With no translations there is no first one, so no string is found.
  spec.translations.clear();
  info = ReadPeVersionInfo(BuildPeImage(spec));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FirstTranslationString(u"FileVersion"), std::nullopt);
}

TEST(PeVersion, NoResourceTruncatedAndGarbageGiveNothing) {
  EXPECT_FALSE(ReadPeVersionInfo(BuildPeImage(std::nullopt)));
  EXPECT_FALSE(ReadPeVersionInfo({}));
  const std::vector<uint8_t> text = { 'M', 'Z', 'h', 'e', 'l', 'l', 'o' };
  EXPECT_FALSE(ReadPeVersionInfo(text));
  // Cut anywhere before the end of the version block, the file has no version.
  const auto image = PeWithFileVersion(u"1.0.0.0");
  // The fixture places the version block at 0x400 + 0x58 (readWithBlob copies it there too), so
  // this is the offset just past its last byte.
  const size_t blobEnd = 0x400 + 0x58 + pefixture::BuildVersionResource(VersionSpecFor(u"1.0.0.0")).size();
  // Every prefix length from 0 up to the full size is tried. Only those that hold the whole block
  // may yield the version.
  for (size_t size = 0; size <= image.size(); ++size) {
    const auto info = ReadPeVersionInfo(std::span(image).first(size));
    const bool found = info && info->FirstTranslationString(u"FileVersion") == u"1.0.0.0";
    ASSERT_EQ(found, size >= blobEnd) << "cut at " << size;
  }
}

TEST(PeVersion, OffsetsAndLengthsFromTheFileAreBounded) {
  const auto good = PeWithFileVersion(u"1.0.0.0");
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    bool stillRead;  // the damage is clamped and the version found
  };
  // Each case overwrites one field. Most of the damage makes the reader give nothing, while an
  // oversized data entry size and a huge entry count are clamped to what the file holds, so the
  // version is still found.
  const Case cases[] = {
    { "PE header beyond the file", 0x3C, 0xFFFFFFF0, false },
    { "resource directory RVA outside every section", 0x80 + 24 + 96 + 16, 0x7FFFF000, false },
    { "data entry RVA wraps", 0x400 + 0x48, 0xFFFFFFF0, false },
    { "section raw offset beyond the file", 0x80 + 24 + 0xE0 + 40 + 20, 0x7FFFFFFF, false },
    { "subdirectory offset beyond the section", 0x400 + 0x14, 0x8FFFFFF0, false },
    { "data entry size of 4 GB", 0x400 + 0x4C, 0xFFFFFFFF, true },
    { "131070 directory entries claimed", 0x400 + 0x0C, 0xFFFFFFFF, true },
  };
  for (const Case& c : cases) {
    auto bad = good;
    Put32(bad, c.at, c.value);
    const auto info = ReadPeVersionInfo(bad);
    const auto text = info ? info->FirstTranslationString(u"FileVersion") : std::nullopt;
    EXPECT_EQ(text, c.stillRead ? std::optional<UnicodeString>(u"1.0.0.0") : std::nullopt) << c.name;
  }
}

TEST(PeVersion, VersionBlocksWithBadLengthsAreCutNotOverrun) {
  auto blob = pefixture::BuildVersionResource(VersionSpecFor(u"1.0.0.0"));
  const auto readWithBlob = [](const std::vector<uint8_t>& patched) {
    auto image = PeWithFileVersion(u"1.0.0.0");
    // The patched block replaces the original in place and keeps its size.
    std::copy(patched.begin(), patched.end(), image.begin() + 0x400 + 0x58);
    return ReadPeVersionInfo(image);
  };
  auto longRoot = blob;
  // A root length beyond the data makes the whole read fail.
  longRoot[0] = 0xFF, longRoot[1] = 0xFF;  // root block claims 64 KB
  EXPECT_FALSE(readWithBlob(longRoot));
  auto zeroChild = blob;
  const size_t stringFileInfo = 0x5C;  // first child of the root
  // A child of length zero ends the walk. No string tables result, but the fixed version is still
  // read.
  zeroChild[stringFileInfo] = 0, zeroChild[stringFileInfo + 1] = 0;
  const auto info = readWithBlob(zeroChild);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->stringTables.empty());
  EXPECT_EQ(info->fixedFileVersion, (std::array<uint16_t, 4> { 1, 0, 0, 0 }));
}

TEST(PeVersion, TheToolWritesAFileTheReaderReads) {
  testing_support::TempFolder folder;
  const auto out = folder.Path() / "mireth.dll";
  const std::string tool = PEFIXTURE_TOOL;
  ASSERT_EQ(std::system((tool + " " + out.string() + " --file-version 3.1.0.7").c_str()), 0);
  const auto info = ReadPeVersionInfoFile(out);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FirstTranslationString(u"FileVersion"), u"3.1.0.7");
  EXPECT_EQ(info->fixedFileVersion, (std::array<uint16_t, 4> { 3, 1, 0, 7 }));
  ASSERT_EQ(std::system((tool + " " + out.string() + " --no-version").c_str()), 0);
  EXPECT_FALSE(ReadPeVersionInfoFile(out));
  // Exit status 2 marks a refused argument. The tool's error output is thrown away.
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " " + out.string() + " --bogus 2>/dev/null").c_str())), 2);
  // Each malformed version, including a part above 65535, must end with status 2 and leave no
  // file.
  for (const char* bad :
       { "abc", "70000.1.2.3", "1.2.3", "1.2.3.4.5", "1.2.3.", "1..2.3", "-1.2.3.4", "1.2.3.4x", "+1.2.3.4" }) {
    const auto other = folder.Path() / "other.dll";
    const int status = std::system((tool + " " + other.string() + " --file-version '" + bad + "' 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    EXPECT_FALSE(std::filesystem::exists(other)) << bad;
  }
  ASSERT_EQ(std::system((tool + " " + out.string() + " --file-version 65535.0.65535.1").c_str()), 0);
  EXPECT_EQ(ReadPeVersionInfoFile(out)->fixedFileVersion, (std::array<uint16_t, 4> { 65535, 0, 65535, 1 }));
  // A folder or a missing file gives nothing.
  EXPECT_FALSE(ReadPeVersionInfoFile(folder.Path()));  // a folder
  EXPECT_FALSE(ReadPeVersionInfoFile(folder.Path() / "missing.exe"));
}
