/*
 * Checks resources linked into the program. Names match without regard to case. Find gives a view
 * of the bytes, or nothing when the name is unknown. The fake serves whatever tests add. A linked
 * resource can be traced back to a descriptor and an offset inside the program file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/Resources.h"
#include "platform/fakes/FakeResources.h"

using namespace platform;

namespace {

std::string Text(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(LinkedResources, FindsEmbeddedFilesWithoutRegardToCase) {
  LinkedResources resources;
  const auto hello = resources.Find(u"txttransl");
  ASSERT_TRUE(hello);
  EXPECT_EQ(Text(*hello), "Hello, resources.\n");
  EXPECT_EQ(resources.Find(u"TXTTRANSL")->data(), hello->data());  // in place, not copied
  const auto empty = resources.Find(u"Empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(resources.Find(u"DB02INI"));
  // A prefix of a real name does not match: TXTTRANS misses even though TXTTRANSL exists.
  EXPECT_FALSE(resources.Find(u"TXTTRANS"));
}

TEST(LinkedResources, RowsComeAlongFromLinkedLibraries) {
  const auto blob = LinkedResources().Find(u"LibraryBlob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(Text(*blob), "library blob");
}

TEST(FakeResources, ServesWhatTestsAdd) {
  FakeResources resources;
  resources.Add(u"DB01INI", std::string_view("x"));
  EXPECT_EQ(resources.Find(u"db01ini")->size(), 1u);
  EXPECT_FALSE(resources.Find(u"DB01FULL"));
}

TEST(LinkedFileRange, LeadsToTheResourceInTheProgramFile) {
  for (const char16_t* name : { u"TXTTRANSL", u"LibraryBlob" }) {
    const auto bytes = LinkedResources().Find(name);
    ASSERT_TRUE(bytes);
    const std::optional<LinkedFileRange> range = FindLinkedFileRange(*bytes);
    ASSERT_TRUE(range) << Utf16ToUtf8(name);
    std::string inFile(bytes->size(), '\0');
    // Reading the view's length at the returned offset through the returned descriptor must give
    // back exactly the bytes of the view.
    ASSERT_EQ(pread(range->file.Get(), inFile.data(), inFile.size(), range->offset), ssize_t(inFile.size()));
    EXPECT_EQ(inFile, Text(*bytes)) << Utf16ToUtf8(name);
  }
  const std::vector<uint8_t> heap(100, 7);
  // Memory that no file backs, such as a heap vector, and an empty span both yield no range.
  EXPECT_FALSE(FindLinkedFileRange(heap)) << "memory of no file";
  EXPECT_FALSE(FindLinkedFileRange({})) << "nothing to copy";
}
