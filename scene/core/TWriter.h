#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scene/core/TFiler.h"

namespace scene {

class TPersistent;
class TPropInfo;

// Writes objects as a binary component stream ("TPF0"): for each object its
// class and name, the published properties that its stored rules and defaults
// call for, its custom properties, then the children its GetChildren hands
// over.
class TWriter final : public TFiler {
 public:
  explicit TWriter(platform::TStream& stream);
  // Writes what is still buffered.
  ~TWriter() override;

  // The signature and root with everything below it.
  void WriteRootComponent(TComponent* root);
  // Asked before each published property that the stored rules would write;
  // false leaves it out.
  using TPropertyFilter = std::function<bool(const TPersistent& instance, const TPropInfo& prop)>;
  void SetPropertyFilter(TPropertyFilter filter) { m_propertyFilter = std::move(filter); }

  // ---- value calls for DefineProperties handlers ----
  void WriteInteger(int64_t value);
  void WriteFloat(double value);
  void WriteBoolean(bool value);
  void WriteString(std::u16string_view value);
  void WriteIdent(std::u16string_view ident);
  void WriteChar(char16_t value);
  void WriteListBegin();
  void WriteListEnd();

  void DefineProperty(std::u16string_view name, const TReaderProc& read, const TWriterProc& write,
                      bool hasData) override;
  void DefineBinaryProperty(std::u16string_view name, const TStreamProc& read, const TStreamProc& write,
                            bool hasData) override;

  void FlushBuffer();

 private:
  void WriteComponent(TComponent* component);
  // Throws EWriteError for a class that is not declared.
  static const TClassInfo& ClassOf(const TPersistent& instance);
  void WriteProperties(const TPersistent& instance, const TClassInfo& info);
  void WriteProperty(const TPersistent& instance, const TClassInfo& info, const TPropInfo& prop);
  void WriteCollection(const TPersistent& collection);
  void WritePropName(std::u16string_view name);
  void WritePropName(std::string_view name);
  void WriteValue(TValueType type) { WriteByte(uint8_t(type)); }
  void WriteShortUtf8(std::string_view text);
  void WriteByte(uint8_t value) { m_buffer.push_back(value); }
  void WriteRaw(const void* data, size_t count);
  void WriteUInt32(uint32_t value);
  void WriteMethodName(const TPersistent& instance, const TPropInfo& prop);
  void WriteReference(const TPersistent& instance, const TPropInfo& prop);
  // Counts the nesting of components so that a tree too deep cannot exhaust
  // the stack: beyond 256 levels it is "Objects nested too deeply to stream".
  struct TNesting {
    explicit TNesting(TWriter& writer);
    ~TNesting() { --m_writer.m_depth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    TWriter& m_writer;
  };

  platform::TStream& m_stream;
  std::vector<uint8_t> m_buffer;
  TPropertyFilter m_propertyFilter;
  std::string m_prefix;  // "Fill." while an owned object's properties are written
  int m_depth { 0 };
};

// 80-bit extended floats, encoded and decoded by hand: 10 bytes, little-endian.
void EncodeExtended(double value, uint8_t out[10]);
// Non-finite values (and values beyond the double range) give nullopt.
std::optional<double> DecodeExtended(const uint8_t in[10]);

}  // namespace scene
