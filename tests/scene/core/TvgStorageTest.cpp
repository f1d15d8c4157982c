/*
 * Tests TvgStorage, a store of named values looked up without case, which saves them as a
 * component stream and loads such a stream back. The stream starts with the TPF0 signature, the
 * class name Root and an empty object name, then holds name and value pairs and ends with two zero
 * bytes. StorageBytes builds that frame around hand-made property bytes. Loading merges into the
 * items already there, and a corrupt stream must throw EReadError with no item changed. Files hold
 * a text form of the same data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/Exceptions.h"
#include "scene/core/TvgStorage.h"

using namespace scene;

namespace {

std::vector<uint8_t> Saved(const TvgStorage& storage) {
  platform::TMemoryStream stream;
  storage.SaveToStream(stream);
  return stream.Bytes();
}

void Load(TvgStorage& storage, std::vector<uint8_t> bytes) {
  platform::TMemoryStream stream(std::move(bytes));
  storage.LoadFromStream(stream);
}

// "TPF0", class Root, no name, then the given property bytes and both list ends.
std::vector<uint8_t> StorageBytes(std::vector<uint8_t> properties) {
  // The 4 is the length of Root; the 0 after it is the empty object name.
  std::vector<uint8_t> bytes = { 'T', 'P', 'F', '0', 4, 'R', 'o', 'o', 't', 0 };
  bytes.insert(bytes.end(), properties.begin(), properties.end());
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

TEST(Storage, ItemsByNameIgnoringCase) {
  TvgStorage storage;
  TvgStorageItem& width = storage.GetValues(u"Width");
  // The first call creates the item; later calls, in any letter case, return the same one.
  EXPECT_EQ(&storage.GetValues(u"Width"), &width);
  EXPECT_EQ(&storage.GetValues(u"WIDTH"), &width);
  EXPECT_EQ(storage.Count(), 1);
  width.SetAsBool(false);
  // false is kept as its own value type, vtFalse.
  EXPECT_EQ(width.GetValueType(), TvgStorageItem::vtFalse);
  EXPECT_FALSE(width.GetAsBool());
}

TEST(Storage, SavesAComponentStreamAndLoadsItBack) {
  TvgStorage storage;
  storage.GetValues(u"Width").SetAsInteger(100);
  storage.GetValues(u"Caption").SetAsString(u"abc");
  storage.GetValues(u"Ratio").SetAsFloat(0.5f);
  storage.GetValues(u"Big").SetAsInteger(-100000);
  storage.GetValues(u"Flag").SetAsBool(true);
  storage.GetValues(u"Blob").GetAsStream().WriteBytes(std::vector<uint8_t> { 1, 2, 3 });
  // Asked for but never set, so it is not saved.
  storage.GetValues(u"Unset");
  const std::vector<uint8_t> bytes = Saved(storage);
  const std::vector<uint8_t> head = {
    'T', 'P', 'F', '0', 4, 'R', 'o', 'o', 't', 0, 5, 'W', 'i', 'd', 't', 'h', 2, 100
  };
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // The stream ends with the two zero list ends.
  EXPECT_EQ(std::string(bytes.end() - 2, bytes.end()), std::string(2, '\0'));

  TvgStorage loaded;
  Load(loaded, bytes);
  EXPECT_EQ(loaded.Count(), 6);  // the unset item is not written
  EXPECT_EQ(loaded.GetValues(u"width").GetAsInteger(), 100);
  EXPECT_EQ(loaded.GetValues(u"Caption").GetAsString(), u"abc");
  EXPECT_FLOAT_EQ(loaded.GetValues(u"Ratio").GetAsFloat(), 0.5f);
  // The float comes back as a vtExtended item.
  EXPECT_EQ(loaded.GetValues(u"Ratio").GetValueType(), TvgStorageItem::vtExtended);
  EXPECT_EQ(loaded.GetValues(u"Big").GetAsInteger(), -100000);
  EXPECT_TRUE(loaded.GetValues(u"Flag").GetAsBool());
  EXPECT_EQ(loaded.GetValues(u"Blob").GetAsStream().Bytes(), (std::vector<uint8_t> { 1, 2, 3 }));
  // Saving the loaded copy gives the same bytes, so the round trip loses nothing.
  EXPECT_EQ(Saved(loaded), bytes);
}

TEST(Storage, LoadingOverwritesNamedItemsAndKeepsOthers) {
  TvgStorage storage;
  storage.GetValues(u"Keep").SetAsInteger(1);
  storage.GetValues(u"Width").SetAsInteger(5);
  // The stream holds only width, in lower case, with a text value.
  Load(storage, StorageBytes({ 5, 'w', 'i', 'd', 't', 'h', 6, 3, 'h', 'i', 0xB9 }));
  // Keep is not in the stream and stays as it was.
  EXPECT_EQ(storage.GetValues(u"Keep").GetAsInteger(), 1);
  // The loaded width replaces the integer item Width, changing its type.
  EXPECT_EQ(storage.GetValues(u"Width").GetValueType(), TvgStorageItem::vtString);
  EXPECT_EQ(storage.GetValues(u"Width").GetAsString(), u"hi\u0105");  // 8-bit text is Windows-1250
}

TEST(Storage, RefusesCorruptStreamsAndChangesNothing) {
  uint8_t nan[10] = { 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F };
  std::vector<uint8_t> notANumber = { 1, 'n', 5 };
  // Property n with the ten bytes of an extended value, for the "extended not a number" case.
  notANumber.insert(notANumber.end(), nan, nan + 10);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
    { "empty", {} },
    { "wrong signature", { 'X', 'P', 'F', '0', 0, 0, 0, 0 } },
    { "truncated name", { 'T', 'P', 'F', '0', 4, 'R' } },
    { "identifier value", StorageBytes({ 1, 'a', 7, 1, 'x' }) },
    { "set value", StorageBytes({ 1, 'a', 11, 0 }) },
    { "utf-8 string longer than the data", StorageBytes({ 1, 'a', 20, 9, 0, 0, 0, 'x' }) },
    { "utf-8 string not utf-8", StorageBytes({ 1, 'a', 20, 1, 0, 0, 0, 0xFF }) },
    { "name not utf-8", StorageBytes({ 1, 0xC5, 2, 1 }) },
    { "binary longer than the data", StorageBytes({ 1, 'a', 10, 0xFF, 0xFF, 0xFF, 0x7F, 1 }) },
    { "wide string longer than the data", StorageBytes({ 1, 'a', 18, 0xFF, 0xFF, 0xFF, 0xFF }) },
    { "extended not a number", StorageBytes(notANumber) },
    { "single infinity", StorageBytes({ 1, 'a', 15, 0, 0, 0x80, 0x7F }) },
    { "value missing", { 'T', 'P', 'F', '0', 0, 0, 1, 'a' } },
  };
  for (const auto& c : cases) {
    TvgStorage storage;
    storage.GetValues(u"a").SetAsInteger(7);
    // Each case must fail and leave the single item a as integer 7.
    EXPECT_THROW(Load(storage, c.bytes), platform::EReadError) << c.name;
    EXPECT_EQ(storage.Count(), 1) << c.name;
    EXPECT_EQ(storage.GetValues(u"a").GetAsInteger(), 7) << c.name;
    EXPECT_EQ(storage.GetValues(u"a").GetValueType(), TvgStorageItem::vtInteger) << c.name;
  }
}

TEST(Storage, RefusesNamesTooLongForTheStream) {
  TvgStorage storage;
  storage.GetValues(std::u16string(256, u'n')).SetAsInteger(1);
  platform::TMemoryStream stream;
  // A 256-character name cannot be written, so saving throws EWriteError.
  EXPECT_THROW(storage.SaveToStream(stream), platform::EWriteError);
  // Nothing is written before the failure.
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST(Storage, FilesHoldTheTextForm) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "storage";
  std::filesystem::create_directories(folder);
  TvgStorage storage;
  storage.GetValues(u"Width").SetAsInteger(100);
  storage.GetValues(u"Caption").SetAsString(u"z\u017C");
  // SaveToFile writes the text form, read back raw below to check it.
  storage.SaveToFile(folder / "s.txt");
  platform::TMemoryStream text;
  text.LoadFromFile(folder / "s.txt");
  const std::string content(text.Bytes().begin(), text.Bytes().end());
  EXPECT_NE(content.find("object Root"), std::string::npos);
  EXPECT_NE(content.find("Width = 100"), std::string::npos);
  TvgStorage loaded;
  loaded.LoadFromFile(folder / "s.txt");
  EXPECT_EQ(loaded.GetValues(u"Width").GetAsInteger(), 100);
  // The non-ASCII caption survives the text round trip.
  EXPECT_EQ(loaded.GetValues(u"Caption").GetAsString(), u"z\u017C");
  std::filesystem::remove_all(folder);
}
