/*
 * Turns text and numbers into the byte data the Windows registry stores, and reads that data back
 * as typed results. String writes UTF-16LE and Dword writes little-endian bytes. AsText decodes
 * the UTF-16LE data back to text. Each Read function calls IRegistry::GetValue once through
 * ReadTyped, which tests the value's type before converting it, so a caller can tell an absent
 * value from one of another type.
 */
#include "platform/machine/Registry.h"

namespace platform {

RegValue RegValue::String(std::u16string_view text, RegType type) {
  RegValue value { type, {} };
  // Two bytes per unit plus a two-byte terminator: "ab" takes 6 bytes, 61 00 62 00 00 00.
  value.data.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    value.data.push_back(uint8_t(c & 0xFF));
    value.data.push_back(uint8_t(c >> 8));
  }
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

RegValue RegValue::Dword(uint32_t number) {
  // Low byte first: 0x12345678 is stored as 78 56 34 12, the order ReadRegDword puts back
  // together.
  return { RegType::Dword, { uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24) } };
}

UnicodeString RegValue::AsText() const {
  UnicodeString text;
  // The i + 1 < size test drops an odd last byte, and a NUL unit ends the text even when more data
  // follows it.
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

namespace {

// Missing and WrongType both carry a value-initialized T, so a caller checks status before using
// value.
template <class T, class Accept, class Convert>
RegRead<T> ReadTyped(const IRegistry& registry, RegRoot root, std::u16string_view key, std::u16string_view name,
                     Accept accept, Convert convert) {
  const auto value = registry.GetValue(root, key, name);
  if (!value) return { RegReadStatus::Missing, T {} };
  if (!accept(*value)) return { RegReadStatus::WrongType, T {} };
  return { RegReadStatus::Ok, convert(*value) };
}

}  // namespace

RegRead<UnicodeString> ReadRegString(const IRegistry& registry, RegRoot root, std::u16string_view key,
                                     std::u16string_view name) {
  return ReadTyped<UnicodeString>(
      registry, root, key, name,
      [](const RegValue& v) { return v.type == RegType::String || v.type == RegType::ExpandString; },
      [](const RegValue& v) { return v.AsText(); });
}

RegRead<UnicodeString> ReadRegExpandString(const IRegistry& registry, RegRoot root, std::u16string_view key,
                                           std::u16string_view name) {
  return ReadTyped<UnicodeString>(
      registry, root, key, name, [](const RegValue& v) { return v.type == RegType::ExpandString; },
      [](const RegValue& v) { return v.AsText(); });
}

RegRead<uint32_t> ReadRegDword(const IRegistry& registry, RegRoot root, std::u16string_view key,
                               std::u16string_view name) {
  // A Dword whose data is not exactly 4 bytes reads as WrongType, which also keeps the conversion
  // from indexing past data.
  return ReadTyped<uint32_t>(
      registry, root, key, name, [](const RegValue& v) { return v.type == RegType::Dword && v.data.size() == 4; },
      [](const RegValue& v) {
        return uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 | uint32_t(v.data[3]) << 24;
      });
}

RegRead<std::vector<uint8_t>> ReadRegBinary(const IRegistry& registry, RegRoot root, std::u16string_view key,
                                            std::u16string_view name) {
  return ReadTyped<std::vector<uint8_t>>(
      registry, root, key, name, [](const RegValue& v) { return v.type == RegType::Binary; },
      [](const RegValue& v) { return v.data; });
}

}  // namespace platform
