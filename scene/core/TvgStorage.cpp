/*
 * Encodes and decodes a name-to-value store in the component stream's binary format. The layout is
 * a four-byte signature, then the object's class and name as short UTF-8 texts, then one name and
 * tagged value per item, closed by two zero bytes that end the property and child lists. Writers
 * pick the narrowest integer tag and use 8-bit strings for ASCII text. Readers bound every length
 * by the bytes left and parse all items into temporaries before any stored item changes. Files
 * hold the text form, converted from or to this binary form in memory.
 */
#include "scene/core/TvgStorage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TWriter.h"

namespace scene {
namespace {

// Every binary stream starts with these four bytes, and LoadFromStream refuses a stream without
// them.
constexpr char kSignature[4] = { 'T', 'P', 'F', '0' };

// The read checks in this file throw through here, as platform::EReadError with a common prefix.
[[noreturn]] void ThrowCorrupt(const std::string& what) {
  throw platform::EReadError("Invalid storage stream: " + what);
}

// ---- writing ---------------------------------------------------------------

void PutByte(platform::TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

// Little-endian: 0x01020304 is written as 04 03 02 01.
void PutUint32(platform::TStream& stream, uint32_t value) {
  const uint8_t bytes[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
  stream.WriteBuffer(bytes, 4);
}

// A one-byte length caps names at 255 UTF-8 bytes. Longer names throw before any of their bytes
// are written, and the message shows at most their first 40 bytes.
void PutShortText(platform::TStream& stream, std::u16string_view text) {
  const std::string utf8 = platform::Utf16ToUtf8(text);
  if (utf8.size() > 255) throw platform::EWriteError("Name longer than 255 bytes: " + utf8.substr(0, 40) + "...");
  PutByte(stream, uint8_t(utf8.size()));
  stream.WriteBuffer(utf8.data(), int64_t(utf8.size()));
}

// Picks the narrowest tag that holds the value: 100 becomes vtInt8 then 64, 1000 becomes vtInt16
// then E8 03, and 70000 becomes vtInteger with four little-endian bytes.
void PutInteger(platform::TStream& stream, int32_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    PutByte(stream, TvgStorageItem::vtInt8);
    PutByte(stream, uint8_t(int8_t(value)));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    PutByte(stream, TvgStorageItem::vtInt16);
    const auto raw = uint16_t(int16_t(value));
    PutByte(stream, uint8_t(raw));
    PutByte(stream, uint8_t(raw >> 8));
  } else {
    PutByte(stream, TvgStorageItem::vtInteger);
    PutUint32(stream, uint32_t(value));
  }
}

// The length counts UTF-16 units, not bytes: u"ab" is written as the tag, 02 00 00 00, then 61 00
// 62 00.
void PutWideString(platform::TStream& stream, std::u16string_view text) {
  PutByte(stream, TvgStorageItem::vtWideString);
  PutUint32(stream, uint32_t(text.size()));
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) bytes.push_back(uint8_t(unit)), bytes.push_back(uint8_t(unit >> 8));
  stream.WriteBytes(bytes);
}

// 8-bit strings stay 8-bit while they are plain ASCII; others keep every character as UTF-16.
void PutString(platform::TStream& stream, std::u16string_view text) {
  if (!platform::IsAscii(text)) return PutWideString(stream, text);
  const std::string ascii = platform::Utf16ToUtf8(text);
  // ASCII text has one byte per character, so up to 255 characters fit the one-byte length of
  // vtString; longer text takes vtLString with a 32-bit length.
  if (ascii.size() < 256) {
    PutByte(stream, TvgStorageItem::vtString);
    PutByte(stream, uint8_t(ascii.size()));
  } else {
    PutByte(stream, TvgStorageItem::vtLString);
    PutUint32(stream, uint32_t(ascii.size()));
  }
  stream.WriteBuffer(ascii.data(), int64_t(ascii.size()));
}

// ---- reading ---------------------------------------------------------------

uint8_t TakeByte(platform::TStream& stream) {
  uint8_t value = 0;
  // A short read means the stream ended in the middle of a value.
  if (stream.Read(&value, 1) != 1) ThrowCorrupt("truncated");
  return value;
}

std::vector<uint8_t> TakeBytes(platform::TStream& stream, uint64_t count) {
  // Counts come from the stream: check them before anything is allocated.
  if (count > uint64_t(stream.Remaining())) ThrowCorrupt("length beyond the end of the data");
  return stream.ReadBytes(int64_t(count));
}

uint32_t TakeUint32(platform::TStream& stream) {
  const std::vector<uint8_t> b = TakeBytes(stream, 4);
  // Reassembles the little-endian byte order that PutUint32 writes.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

// Names are UTF-8.
UnicodeString TakeShortText(platform::TStream& stream) {
  // The length byte is read before the bytes it counts, so at most 255 bytes follow it.
  const std::vector<uint8_t> bytes = TakeBytes(stream, TakeByte(stream));
  if (!platform::IsValidUtf8(AsText(bytes))) ThrowCorrupt("a name is not UTF-8");
  return platform::Utf8ToUtf16(AsText(bytes));
}

// Rejects NaN, infinities and finite values beyond the largest float magnitude before narrowing,
// so 1e39, for example, throws instead of becoming a float infinity.
float CheckedSingle(double value) {
  if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max())
    ThrowCorrupt("float value out of range");
  return float(value);
}

}  // namespace

// Each setter changes only the tag and its own field. The other fields keep their old values,
// which WriteItem ignores for that tag.
void TvgStorageItem::SetAsInteger(int32_t value) {
  m_valueType = vtInteger;
  m_integer = value;
}

void TvgStorageItem::SetAsFloat(float value) {
  m_valueType = vtSingle;
  m_float = value;
}

void TvgStorageItem::SetAsString(const UnicodeString& value) {
  m_valueType = vtWideString;
  m_text = value;
}

// A bool is carried by the tag alone, and no payload field changes.
void TvgStorageItem::SetAsBool(bool value) { m_valueType = value ? vtTrue : vtFalse; }

// Asking for the stream switches the tag to vtBinary even when the caller only reads it. An
// existing stream is kept, so its bytes survive a change to another type and back.
platform::TMemoryStream& TvgStorageItem::GetAsStream() {
  m_valueType = vtBinary;
  if (!m_stream) m_stream = std::make_unique<platform::TMemoryStream>();
  return *m_stream;
}

// Writes the tag, then the payload. Integer tags are chosen again from the value by PutInteger, a
// float is always widened to the 10-byte extended form, and an 8-bit string goes through
// PutString, which writes it wide if it is not ASCII.
void TvgStorageItem::WriteItem(platform::TStream& stream) const {
  switch (m_valueType) {
    case vtInt8:
    case vtInt16:
    case vtInteger: PutInteger(stream, m_integer); break;
    case vtExtended:
    case vtSingle: {
      // A vtSingle item is written as vtExtended too, so saving and loading it again gives
      // vtExtended.
      PutByte(stream, vtExtended);
      uint8_t bytes[10];
      EncodeExtended(m_float, bytes);
      stream.WriteBuffer(bytes, 10);
      break;
    }
    case vtString:
    case vtLString: PutString(stream, m_text); break;
    case vtWideString: PutWideString(stream, m_text); break;
    case vtFalse:
    // For a bool the tag byte is the whole value.
    case vtTrue: PutByte(stream, m_valueType); break;
    case vtBinary: {
      PutByte(stream, vtBinary);
      const std::vector<uint8_t> empty;
      // A binary item without a stream is written with a zero length and no bytes.
      const std::vector<uint8_t>& bytes = m_stream ? m_stream->Bytes() : empty;
      PutUint32(stream, uint32_t(bytes.size()));
      stream.WriteBytes(bytes);
      break;
    }
    // vtNone reaches here, and SaveToStream skips such items before calling this.
    default: throw platform::EWriteError("Storage item without a value");
  }
}

void TvgStorageItem::ReadItem(platform::TStream& stream) {
  // Parses into a temporary, so a throw part-way through leaves this item as it was.
  TvgStorageItem read;
  read.m_valueType = TakeByte(stream);
  switch (read.m_valueType) {
    case vtInt8: read.m_integer = int8_t(TakeByte(stream)); break;
    case vtInt16: {
      const std::vector<uint8_t> b = TakeBytes(stream, 2);
      // Two little-endian bytes, sign-extended: FE FF gives -2.
      read.m_integer = int16_t(uint16_t(b[0] | b[1] << 8));
      break;
    }
    case vtInteger: read.m_integer = int32_t(TakeUint32(stream)); break;
    case vtExtended: {
      const std::vector<uint8_t> b = TakeBytes(stream, 10);
      // DecodeExtended reports a value it cannot turn into a double as an empty optional.
      const std::optional<double> value = DecodeExtended(b.data());
      if (!value) ThrowCorrupt("float value out of range");
      read.m_float = CheckedSingle(*value);
      break;
    }
    case vtSingle: {
      const std::vector<uint8_t> b = TakeBytes(stream, 4);
      float value = 0;
      // The four bytes are copied unchanged into the float's storage, so they are taken in the
      // host's byte order.
      std::memcpy(&value, b.data(), 4);
      read.m_float = CheckedSingle(value);
      break;
    }
    // Each byte of an 8-bit string is decoded as one code page 1250 character.
    case vtString: read.m_text = platform::Cp1250ToUtf16(AsText(TakeBytes(stream, TakeByte(stream)))); break;
    case vtLString: read.m_text = platform::Cp1250ToUtf16(AsText(TakeBytes(stream, TakeUint32(stream)))); break;
    case vtUtf8String: {
      // The text form turns mixed text into UTF-8 strings: read them, or a saved file would not load.
      const std::vector<uint8_t> bytes = TakeBytes(stream, TakeUint32(stream));
      if (!platform::IsValidUtf8(AsText(bytes))) ThrowCorrupt("a string is not UTF-8");
      read.m_text = platform::Utf8ToUtf16(AsText(bytes));
      // The item is tagged as wide, so it is written back as vtWideString.
      read.m_valueType = vtWideString;
      break;
    }
    case vtWideString: {
      // The count is of UTF-16 units. Widening it to 64 bits before doubling stops a count near
      // 2^32 from wrapping before TakeBytes checks it.
      const std::vector<uint8_t> b = TakeBytes(stream, uint64_t(TakeUint32(stream)) * 2);
      for (size_t i = 0; i < b.size(); i += 2) read.m_text.push_back(char16_t(b[i] | b[i + 1] << 8));
      break;
    }
    case vtFalse:
    case vtTrue: break;
    case vtBinary:
      read.m_stream = std::make_unique<platform::TMemoryStream>(TakeBytes(stream, TakeUint32(stream)));
      break;
    default: ThrowCorrupt("value type " + std::to_string(read.m_valueType) + " is not a storage value");
  }
  // This item changes only now, after every byte of the value has been read.
  TakeValueFrom(read);
}

// m_stream moves only when the other item has one, so a non-binary value keeps this item's
// existing stream.
void TvgStorageItem::TakeValueFrom(TvgStorageItem& other) {
  m_valueType = other.m_valueType;
  m_text = std::move(other.m_text);
  m_float = other.m_float;
  m_integer = other.m_integer;
  if (other.m_stream) m_stream = std::move(other.m_stream);
}

// Names match without regard to case, so GetValues(u"Size") and GetValues(u"size") return the same
// item.
TvgStorage::TvgStorage() { m_names.SetCaseSensitive(false); }

TvgStorage::~TvgStorage() {
  // The list holds raw pointers. Each item was released to the list by GetValues and is deleted
  // here.
  for (int i = 0; i < m_names.Count(); ++i) delete ItemAt(i);
}

TvgStorageItem& TvgStorage::GetValues(std::u16string_view name) {
  const int index = m_names.IndexOf(name);
  if (index >= 0) return *ItemAt(index);
  auto item = std::make_unique<TvgStorageItem>();
  // The list gets the pointer before it is released, so if AddObject throws, the unique_ptr still
  // frees the item.
  m_names.AddObject(WideString(name), item.get());
  return *item.release();
}

void TvgStorage::SaveToStream(platform::TStream& stream) const {
  platform::TMemoryStream out;
  // Writes the class name "Root", then an empty object name.
  out.WriteBuffer(kSignature, 4);
  PutShortText(out, u"Root");
  PutShortText(out, u"");
  for (int i = 0; i < m_names.Count(); ++i) {
    const TvgStorageItem* item = ItemAt(i);
    if (item->GetValueType() == TvgStorageItem::vtNone) continue;
    PutShortText(out, m_names.Get(i));
    item->WriteItem(out);
  }
  PutByte(out, 0);  // end of properties
  PutByte(out, 0);  // end of children
  // The whole stream is built in memory first, so the target gets one write on success and nothing
  // when a throw, such as an over-long name, stops the build.
  stream.WriteBytes(out.Bytes());
}

void TvgStorage::LoadFromStream(platform::TStream& stream) {
  const std::vector<uint8_t> signature = TakeBytes(stream, 4);
  if (std::memcmp(signature.data(), kSignature, 4) != 0) ThrowCorrupt("no signature");
  // The class and object names are checked as UTF-8, then discarded.
  TakeShortText(stream);
  TakeShortText(stream);
  // Everything is read before anything changes, so a corrupt stream changes nothing.
  std::vector<std::pair<UnicodeString, std::unique_ptr<TvgStorageItem>>> read;
  // An empty name, that is a zero length byte, ends the property list. The trailing child-list
  // byte is not read.
  for (UnicodeString name = TakeShortText(stream); !name.empty(); name = TakeShortText(stream)) {
    auto item = std::make_unique<TvgStorageItem>();
    item->ReadItem(stream);
    read.emplace_back(std::move(name), std::move(item));
  }
  // A name the stream repeats is applied in order, so its last value wins. Names not yet present
  // are appended.
  for (auto& [name, item] : read) GetValues(name).TakeValueFrom(*item);
}

void TvgStorage::SaveToFile(const std::filesystem::path& hostPath) const {
  platform::TMemoryStream binary;
  SaveToStream(binary);
  binary.SetPosition(0);
  platform::TMemoryStream text;
  // Files hold the text form, so the binary stream is rewound and converted before saving.
  ObjectBinaryToText(binary, text);
  text.SaveToFile(hostPath);
}

void TvgStorage::LoadFromFile(const std::filesystem::path& hostPath) {
  platform::TMemoryStream text;
  text.LoadFromFile(hostPath);
  platform::TMemoryStream binary;
  // The text is converted back to binary, rewound, and then parsed exactly as a binary stream
  // would be.
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  LoadFromStream(binary);
}

// Every object in m_names is a TvgStorageItem put there by GetValues, and the static_cast relies
// on that.
TvgStorageItem* TvgStorage::ItemAt(int index) const { return static_cast<TvgStorageItem*>(m_names.GetObject(index)); }

}  // namespace scene
