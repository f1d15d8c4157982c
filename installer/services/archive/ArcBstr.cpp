/*
 * Builds, measures and frees texts in the length-prefixed layout the archive library uses. A
 * 32-bit byte count sits just before the returned pointer, and a zero unit follows the text.
 * ClearPropVariant frees such a text when a PROPVARIANT holds one. TPropVariant::Receive clears
 * its old value before handing out its address, so a value it held is freed before the library
 * fills in a new one.
 */
#include "installer/services/archive/ArcBstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace installer::archive {

namespace {

// The library frees texts with free() on the address 4 bytes before the text.
constexpr size_t kLengthFieldSize = sizeof(uint32_t);

// The block starts 4 bytes before the text, and that is the address malloc returned.
uint32_t* LengthField(BSTR text) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kLengthFieldSize);
}

}  // namespace

BSTR AllocBstr(std::u16string_view text) {
  const size_t bytes = text.size() * sizeof(OLECHAR);
  // The limit keeps the byte count, including the terminating unit, within the 32-bit length
  // field.
  if (bytes > UINT32_MAX - 2 * sizeof(OLECHAR)) throw std::bad_alloc();
  // For 3 units, the block holds the 4-byte field, 3 * sizeof(OLECHAR) bytes and one zero unit.
  // The field stores the byte count, and BstrLength divides it back to 3.
  auto* block = static_cast<char*>(std::malloc(kLengthFieldSize + bytes + sizeof(OLECHAR)));
  if (!block) throw std::bad_alloc();
  const uint32_t length = uint32_t(bytes);
  std::memcpy(block, &length, sizeof length);
  auto* units = reinterpret_cast<OLECHAR*>(block + kLengthFieldSize);
  for (size_t i = 0; i < text.size(); ++i) units[i] = OLECHAR(text[i]);
  units[text.size()] = 0;
  return units;
}

void FreeBstr(BSTR text) {
  // A null text is ignored.
  if (text) std::free(LengthField(text));
}

size_t BstrLength(BSTR text) { return text ? *LengthField(text) / sizeof(OLECHAR) : 0; }

std::u16string BstrToUtf16(BSTR text) {
  std::u16string result;
  const size_t length = BstrLength(text);
  result.reserve(length);
  // A unit the library filled from a wider character keeps only its UTF-16 part.
  for (size_t i = 0; i < length; ++i) result.push_back(char16_t(uint32_t(text[i]) & 0xFFFFu));
  return result;
}

void ClearPropVariant(PROPVARIANT& value) {
  if (value.vt == VT_BSTR) FreeBstr(value.bstrVal);
  // The value is zeroed after freeing, so a later clear finds no text to free again.
  std::memset(&value, 0, sizeof value);
}

PROPVARIANT* TPropVariant::Receive() {
  ClearPropVariant(m_value);
  return &m_value;
}

// Zeroes without freeing, so a text the value held is no longer released here.
void TPropVariant::Reset() { std::memset(&m_value, 0, sizeof m_value); }

}  // namespace installer::archive
