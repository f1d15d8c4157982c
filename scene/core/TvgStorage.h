#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/Streams.h"
#include "scene/core/TPersistent.h"
#include "scene/core/TvgWideStringList.h"

namespace scene {

// One value of a storage, tagged with the component stream's value-type code.
class TvgStorageItem : public TPersistent {
 public:
  // The value-type codes a storage item holds.
  enum : uint8_t {
    vtNone = 0,
    vtInt8 = 2,
    vtInt16 = 3,
    vtInteger = 4,
    vtExtended = 5,
    vtString = 6,
    vtFalse = 8,
    vtTrue = 9,
    vtBinary = 10,
    vtLString = 12,
    vtSingle = 15,
    vtWideString = 18,
    vtUtf8String = 20,
  };

  uint8_t GetValueType() const { return m_valueType; }
  int32_t GetAsInteger() const { return m_integer; }
  float GetAsFloat() const { return m_float; }
  const UnicodeString& GetAsString() const { return m_text; }
  bool GetAsBool() const { return m_valueType == vtTrue; }
  void SetAsInteger(int32_t value);
  void SetAsFloat(float value);
  void SetAsString(const UnicodeString& value);
  void SetAsBool(bool value);
  // Makes the item binary and returns its bytes, created empty on first use.
  platform::TMemoryStream& GetAsStream();

  // One value in the component stream's encoding. ReadItem refuses value
  // types it does not hold, lengths beyond the bytes left and non-finite floats
  // with platform::EReadError, and leaves the item as it was. A UTF-8 string
  // value is read as a wide string.
  void WriteItem(platform::TStream& stream) const;
  void ReadItem(platform::TStream& stream);

 private:
  friend class TvgStorage;
  // Moves other's value into this item.
  void TakeValueFrom(TvgStorageItem& other);

  uint8_t m_valueType { vtNone };
  UnicodeString m_text;
  float m_float { 0 };
  int32_t m_integer { 0 };
  std::unique_ptr<platform::TMemoryStream> m_stream;
};

// A small name-to-value store that saves itself as a component stream of one
// object "Root" with one property per item (binary in streams, text in files).
class TvgStorage : public TPersistent {
 public:
  TvgStorage();
  ~TvgStorage() override;

  int Count() const { return m_names.Count(); }
  UnicodeString GetName(int index) const { return m_names.Get(index); }
  // The item of that name (A-Z case ignored), created and appended when new.
  TvgStorageItem& GetValues(std::u16string_view name);

  // Items whose value was never set are not written.
  void SaveToStream(platform::TStream& stream) const;
  // Overwrites the items the stream names and keeps the others; a corrupt
  // stream throws platform::EReadError and changes nothing.
  void LoadFromStream(platform::TStream& stream);
  void SaveToFile(const std::filesystem::path& hostPath) const;
  void LoadFromFile(const std::filesystem::path& hostPath);

 private:
  TvgStorageItem* ItemAt(int index) const;

  TvgWideStringList m_names;  // each name's object is its TvgStorageItem, owned here
};

}  // namespace scene
