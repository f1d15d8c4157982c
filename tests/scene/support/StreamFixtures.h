#pragma once

// Helpers that build component streams byte by byte and run texts through the
// converters, for the stream tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/core/ObjectText.h"

namespace scene::testing {

// A binary stream written by hand: Sig().Object("TTestForm", "").Prop("Width").Int8(5)...
class TBytes {
 public:
  TBytes& Sig() { return Raw("TPF0"); }
  TBytes& Byte(uint8_t value) {
    m_bytes.push_back(value);
    return *this;
  }
  TBytes& Raw(std::string_view text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
  }
  TBytes& Short(std::string_view text) { return Byte(uint8_t(text.size())).Raw(text); }
  TBytes& U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) Byte(uint8_t(value >> (8 * i)));
    return *this;
  }
  // An object header: class and name.
  TBytes& Object(std::string_view className, std::string_view name = "") { return Short(className).Short(name); }
  TBytes& Prop(std::string_view name) { return Short(name); }
  TBytes& Int8(int8_t value) { return Byte(2).Byte(uint8_t(value)); }
  TBytes& Ident(std::string_view ident) { return Byte(7).Short(ident); }
  TBytes& String(std::string_view text) { return Byte(6).Short(text); }
  TBytes& End() { return Byte(0); }

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  platform::TMemoryStream Stream() const { return platform::TMemoryStream(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

// The same bytes behind a stream that is not a memory stream.
class TPlainStream final : public platform::TStream {
 public:
  explicit TPlainStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override { return m_bytes.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return m_bytes.Write(buffer, count); }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override { return m_bytes.Seek(offset, origin); }
  void SetSize(int64_t size) override { m_bytes.SetSize(size); }

 private:
  platform::TMemoryStream m_bytes;
};

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline platform::TMemoryStream StreamOf(std::string_view text) {
  return platform::TMemoryStream(text.data(), text.size());
}

inline std::vector<uint8_t> TextToBinary(std::string_view text) {
  platform::TMemoryStream in = StreamOf(text), out;
  ObjectTextToBinary(in, out);
  return out.Bytes();
}

// As TextToBinary, from a stream that is not in memory: the text is read a
// piece at a time.
inline std::vector<uint8_t> TextToBinaryPiecewise(std::string_view text) {
  TPlainStream in(std::vector<uint8_t>(text.begin(), text.end()));
  platform::TMemoryStream out;
  ObjectTextToBinary(in, out);
  return out.Bytes();
}

inline std::string BinaryToText(const std::vector<uint8_t>& bytes) {
  platform::TMemoryStream in(bytes), out;
  ObjectBinaryToText(in, out);
  return AsText(out.Bytes());
}

}  // namespace scene::testing
