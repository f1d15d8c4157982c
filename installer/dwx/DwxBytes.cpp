/*
 * Little-endian byte reader and writer for .dwx files. The reader keeps an offset into a span it
 * does not own. Every read goes through Take, which throws a damaged-file EDwxError naming the
 * byte offset when too few bytes are left. Names sit in fixed fields of kDwxNameFieldSize bytes
 * ended by a zero byte; the writer pads them with zeros and refuses names that leave no room for
 * that byte. Count checks a stored element count against the bytes left, so a caller can size
 * storage from it.
 */
#include "installer/dwx/DwxBytes.h"

#include <bit>
#include <cstring>

#include "installer/dwx/DwxError.h"

namespace installer {

// The fewest bytes that hold a point index for the count, e.g. 300 points need 2 bytes and 70000
// need 3.
int DwxIndexWidth(uint64_t pointCount) {
  if (pointCount <= 0xFF) return 1;
  if (pointCount <= 0xFFFF) return 2;
  if (pointCount <= 0xFFFFFF) return 3;
  return 4;
}

std::span<const uint8_t> DwxByteReader::Take(size_t size) {
  if (size > Left()) {
    ThrowDamagedDwx("the file ends early: " + std::to_string(size) + " bytes needed at byte " +
                    std::to_string(m_offset) + ", " + std::to_string(Left()) + " left");
  }
  const auto taken = m_bytes.subspan(m_offset, size);
  m_offset += size;
  return taken;
}

uint32_t DwxByteReader::Unsigned(int width) {
  const auto bytes = Take(size_t(width));
  uint32_t value = 0;
  // Bytes are combined from last to first, making the first byte the lowest: {0x34, 0x12} reads
  // 0x1234.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[size_t(i)];
  return value;
}

uint8_t DwxByteReader::U8() { return uint8_t(Unsigned(1)); }
// Only the low 16 bits are kept, so 0xFFFF becomes -1.
int16_t DwxByteReader::I16() { return int16_t(Unsigned(2)); }
int32_t DwxByteReader::I32() { return int32_t(Unsigned(4)); }
float DwxByteReader::F32() { return std::bit_cast<float>(Unsigned(4)); }

double DwxByteReader::F64() {
  const uint64_t low = Unsigned(4);
  const uint64_t high = Unsigned(4);
  // The low word is stored first, the same order F64 in the writer uses.
  return std::bit_cast<double>(high << 32 | low);
}

void DwxByteReader::Raw(void* target, size_t size) {
  const auto bytes = Take(size);
  // memcpy is skipped for size 0, where the pointers may be null.
  if (size != 0) std::memcpy(target, bytes.data(), size);
}

std::string DwxByteReader::Name() {
  const size_t fieldStart = m_offset;
  const auto field = Take(kDwxNameFieldSize);
  // The name ends at the first zero byte, and any bytes after it in the field are ignored.
  const auto* end = static_cast<const uint8_t*>(std::memchr(field.data(), 0, field.size()));
  if (end == nullptr)
    ThrowDamagedDwx("the name field at byte " + std::to_string(fieldStart) + " has no terminating zero byte");
  return std::string(field.data(), end);
}

// Once the count is known to be non-negative and to fit, it is returned as size_t: with 10 bytes
// left and 4 bytes each, at most 2 pass. A bytesEach of 0 skips the size test.
size_t DwxByteReader::Count(int64_t stored, size_t bytesEach, std::string_view what) {
  const std::string name(what);
  if (stored < 0)
    ThrowDamagedDwx("negative " + name + " count " + std::to_string(stored) + " at byte " + std::to_string(m_offset));
  // Compared by division so that a huge count cannot overflow the product.
  if (bytesEach != 0 && uint64_t(stored) > Left() / bytesEach) {
    ThrowDamagedDwx(name + " count " + std::to_string(stored) + " needs at least " + std::to_string(bytesEach) +
                    " bytes each, but only " + std::to_string(Left()) + " bytes are left at byte " +
                    std::to_string(m_offset));
  }
  return size_t(stored);
}

void DwxByteWriter::Unsigned(uint32_t value, int width) {
  // Lowest byte first, the order the reader's Unsigned reads back.
  for (int i = 0; i < width; ++i) m_bytes.push_back(uint8_t(value >> (8 * i)));
}

void DwxByteWriter::F32(float value) { Unsigned(std::bit_cast<uint32_t>(value), 4); }

void DwxByteWriter::F64(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  Unsigned(uint32_t(bits), 4);
  Unsigned(uint32_t(bits >> 32), 4);
}

void DwxByteWriter::Raw(const void* source, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void DwxByteWriter::Name(std::string_view name) {
  // A name of kDwxNameFieldSize bytes or more leaves no room for the terminating zero that the
  // reader requires.
  if (name.size() >= kDwxNameFieldSize) {
    throw EDwxError(DwxErrorKind::UnwritableModel,
                    "the name \"" + std::string(name) + "\" has " + std::to_string(name.size()) +
                        " bytes; a name field holds at most " + std::to_string(kDwxNameFieldSize - 1));
  }
  Raw(name.data(), name.size());
  // Zeros fill the rest, so every field is exactly kDwxNameFieldSize bytes long.
  m_bytes.insert(m_bytes.end(), kDwxNameFieldSize - name.size(), 0);
}

}  // namespace installer
