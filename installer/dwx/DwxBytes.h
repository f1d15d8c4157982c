#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// Width in bytes of a version 204 face index, chosen by the element's point count.
int DwxIndexWidth(uint64_t pointCount);

// A bounds-checked cursor over the bytes of a whole .dwx file. Every read past the
// end, and every count that cannot fit in the bytes left, throws EDwxError
// (DamagedFile), so a damaged file never sizes a list or reads out of bounds.
class DwxByteReader {
 public:
  explicit DwxByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  size_t Offset() const { return m_offset; }
  size_t Left() const { return m_bytes.size() - m_offset; }

  uint8_t U8();
  int16_t I16();
  int32_t I32();
  float F32();
  double F64();
  // Little-endian unsigned of 1 to 4 bytes, zero-extended.
  uint32_t Unsigned(int width);
  void Raw(void* target, size_t size);
  std::span<const uint8_t> Take(size_t size);
  void Skip(size_t size) { Take(size); }
  // A 32-byte name field: the bytes before its zero byte, which must be there.
  std::string Name();
  // A stored count of items that each take at least bytesEach bytes of what is left.
  size_t Count(int64_t stored, size_t bytesEach, std::string_view what);

 private:
  std::span<const uint8_t> m_bytes;
  size_t m_offset { 0 };
};

// Builds a .dwx file in memory; the writers fill it whole before any file is touched.
class DwxByteWriter {
 public:
  void U8(uint8_t value) { m_bytes.push_back(value); }
  void I16(int16_t value) { Unsigned(uint16_t(value), 2); }
  void I32(int32_t value) { Unsigned(uint32_t(value), 4); }
  void F32(float value);
  void F64(double value);
  void Unsigned(uint32_t value, int width);
  void Raw(const void* source, size_t size);
  // Refuses (UnwritableModel) a name that leaves no room for its zero byte.
  void Name(std::string_view name);

  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

inline constexpr size_t kDwxNameFieldSize = 32;

}  // namespace installer
