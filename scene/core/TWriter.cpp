/*
 * Builds a binary component stream in a memory buffer and passes it to the stream only in
 * FlushBuffer, which WriteRootComponent calls once the whole tree is written, and which the
 * destructor calls again. WriteComponent recurses through children under a TNesting guard.
 * WriteProperties hands each published property to WriteProperty, then lets the object add custom
 * entries through DefineProperty or DefineBinaryProperty. Every value starts with a TValueType
 * byte. Lists, property runs and child runs each end with a zero byte. m_prefix is shared state:
 * it qualifies property names while an owned object is written and is emptied inside collections.
 */
#include "scene/core/TWriter.h"

#include <cmath>
#include <cstring>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TCollection.h"

namespace scene {
namespace {

// Every refusal in this file goes through here, so an error always ends the write by exception.
[[noreturn]] void WriteError(const std::string& message) { throw platform::EWriteError(message); }

// True for a high surrogate not followed by a low one, or for a low surrogate with no high one
// before it; a valid pair is stepped over as one unit.
bool HasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

}  // namespace

// frexp gives a fraction in [0.5, 1), so ldexp(fraction, 64) sets the top mantissa bit, which is
// the explicit integer bit. For example, 1.0 gives fraction 0.5 and exponent 1, so the mantissa is
// 2^63 and the biased exponent is 1 - 1 + 16383 = 16383. Zero keeps an all-zero mantissa and
// exponent, but its sign bit is kept.
void EncodeExtended(double value, uint8_t out[10]) {
  std::memset(out, 0, 10);
  uint16_t signExponent = std::signbit(value) ? 0x8000 : 0;
  const double magnitude = std::fabs(value);
  if (magnitude != 0) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);      // magnitude = fraction * 2^exponent
    const uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));  // explicit integer bit on top
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(mantissa >> (8 * i));
    signExponent |= uint16_t(exponent - 1 + 16383);
  }
  out[8] = uint8_t(signExponent);
  out[9] = uint8_t(signExponent >> 8);
}

// Reverses EncodeExtended: value = mantissa * 2^(exponent - 16383 - 63), so mantissa 2^63 with
// exponent 16383 gives 1.0.
std::optional<double> DecodeExtended(const uint8_t in[10]) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | in[i];
  const uint16_t signExponent = uint16_t(in[8] | (in[9] << 8));
  const int exponent = signExponent & 0x7FFF;
  const bool negative = signExponent & 0x8000;
  if (exponent == 0x7FFF) return std::nullopt;  // infinities and NaNs
  // Extended exponents beyond the double range overflow to infinity here and are then refused;
  // very small ones underflow toward zero.
  double value = mantissa == 0 ? 0.0 : std::ldexp(double(mantissa), exponent - 16383 - 63);
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

TWriter::TWriter(platform::TStream& stream) : m_stream(stream) { m_buffer.reserve(4096); }

// A failed flush is swallowed here, because a destructor must not throw.
TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (const std::exception&) {
    // Callers that need to know flush explicitly.
  }
}

void TWriter::FlushBuffer() {
  if (m_buffer.empty()) return;
  // The buffer is cleared only after WriteBuffer returns, so bytes are not lost when the stream
  // throws.
  m_stream.WriteBuffer(m_buffer.data(), int64_t(m_buffer.size()));
  m_buffer.clear();
}

void TWriter::WriteRaw(const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

void TWriter::WriteUInt32(uint32_t value) {
  const uint8_t bytes[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
  WriteRaw(bytes, 4);
}

void TWriter::WriteShortUtf8(std::string_view text) {
  // The single length byte limits the text to 255 bytes; the error message quotes at most 40 bytes
  // of it.
  if (text.size() > 255) WriteError("Text too long for a short string: " + std::string(text.substr(0, 40)));
  WriteByte(uint8_t(text.size()));
  WriteRaw(text.data(), text.size());
}

TWriter::TNesting::TNesting(TWriter& writer) : m_writer(writer) {
  // The destructor does not run when a constructor throws, so the depth is undone here before the
  // error.
  if (++m_writer.m_depth > kMaxStreamNesting) {
    --m_writer.m_depth;
    WriteError("Objects nested too deeply to stream");
  }
}

void TWriter::WriteRootComponent(TComponent* root) {
  m_root = root;
  // The four-byte signature comes first, before the root entry.
  WriteRaw("TPF0", 4);
  WriteComponent(root);
  FlushBuffer();
}

void TWriter::WriteComponent(TComponent* component) {
  // The guard lives until this component's children have been written, so depth counts levels of
  // the tree.
  const TNesting nesting(*this);
  const TClassInfo& info = ClassOf(*component);
  WriteShortUtf8(info.NameUtf8());
  WriteShortUtf8(platform::Utf16ToUtf8(component->GetName()));
  WriteProperties(*component, info);
  // Zero ends the property run. The second zero, after the children, ends the child run.
  WriteByte(0);
  component->GetChildren([this](TComponent* child) { WriteComponent(child); }, m_root);
  WriteByte(0);
}

const TClassInfo& TWriter::ClassOf(const TPersistent& instance) {
  const TClassInfo* info = instance.ClassInfo();
  // The message names the C++ type, since there is no registered name to use.
  if (!info) WriteError("Class not registered for streaming: " + std::string(typeid(instance).name()));
  return *info;
}

void TWriter::WriteProperties(const TPersistent& instance, const TClassInfo& info) {
  for (const TPropInfo* prop : info.Properties())
    if (prop->IsReadable() && prop->IsStored(instance) && (!m_propertyFilter || m_propertyFilter(instance, *prop)))
      WriteProperty(instance, info, *prop);
  // DefineProperties is non-const, so constness is cast away for it.
  const_cast<TPersistent&>(instance).DefineProperties(*this);
}

void TWriter::WritePropName(std::u16string_view name) { WritePropName(platform::Utf16ToUtf8(name)); }

// The owned objects' prefix and the name, written without joining them first.
void TWriter::WritePropName(std::string_view name) {
  // An over-long name is refused as any short string is.
  if (m_prefix.size() + name.size() > 255) WriteShortUtf8(m_prefix + std::string(name));
  // The length byte covers prefix plus name, e.g. "Fill." + "Color" gives 10.
  WriteByte(uint8_t(m_prefix.size() + name.size()));
  WriteRaw(m_prefix.data(), m_prefix.size());
  WriteRaw(name.data(), name.size());
}

void TWriter::WriteProperty(const TPersistent& instance, const TClassInfo& info, const TPropInfo& prop) {
  // Owned and collection properties are written in place through the getter, so they need no
  // setter.
  const bool ownedObject = prop.Kind() == TPropKind::Owned || prop.Kind() == TPropKind::Collection;
  if (!ownedObject && !prop.IsWritable()) return;
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Char:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set: {
      const int64_t value = prop.GetOrd(instance);
      // A value equal to its declared default is left out.
      if (prop.HasDefault() && value == prop.DefaultOrd()) return;
      WritePropName(prop.NameUtf8());
      if (prop.Kind() == TPropKind::Boolean) {
        WriteBoolean(value != 0);
      } else if (prop.Kind() == TPropKind::Char) {
        WriteChar(char16_t(value));
      } else if (prop.Kind() == TPropKind::Enumeration) {
        WriteIdent(prop.Enum()->NameOf(value));
      } else if (prop.Kind() == TPropKind::Set) {
        WriteValue(TValueType::vaSet);
        // Bit i of the value names element i; at most 64 elements fit in int64.
        for (int i = 0; i < prop.Enum()->Count() && i < 64; ++i)
          if (uint64_t(value) & (uint64_t(1) << i)) WriteShortUtf8(platform::Utf16ToUtf8(prop.Enum()->NameOf(i)));
        WriteByte(0);
      } else if (const UnicodeString* ident = prop.Idents() ? prop.Idents()->NameOf(value) : nullptr) {
        WriteIdent(*ident);
      } else {
        WriteInteger(value);
      }
      return;
    }
    case TPropKind::Float: {
      const double value = prop.GetFloat(instance);
      // Left out only when a reader's fresh instance holds it already.
      if (value == prop.DefaultFloat() && value == info.DefaultFloat(prop)) return;
      WritePropName(prop.NameUtf8());
      WriteFloat(value);
      return;
    }
    case TPropKind::String: {
      const UnicodeString value = prop.GetString(instance);
      // An empty string is never written.
      if (value.empty()) return;
      WritePropName(prop.NameUtf8());
      WriteString(value);
      return;
    }
    case TPropKind::Method: WriteMethodName(instance, prop); return;
    case TPropKind::Reference: WriteReference(instance, prop); return;
    case TPropKind::Owned: {
      // The owned object has no entry of its own. Its properties appear under names like
      // "Fill.Color", and the saved prefix is restored afterward so that nested owned objects
      // stack and then unwind.
      const auto* object = dynamic_cast<const TPersistent*>(prop.GetObject(instance));
      if (!object) return;
      const std::string saved = m_prefix;
      m_prefix += prop.NameUtf8() + ".";
      WriteProperties(*object, ClassOf(*object));
      m_prefix = saved;
      return;
    }
    case TPropKind::Collection: {
      const auto* collection = dynamic_cast<const TCollection*>(prop.GetObject(instance));
      if (!collection) return;
      WritePropName(prop.NameUtf8());
      WriteCollection(*collection);
      return;
    }
  }
}

void TWriter::WriteMethodName(const TPersistent& instance, const TPropInfo& prop) {
  const TMethod method = prop.GetMethod(instance);
  // Only handlers bound to the root object are written, and only under a method name the root's
  // class lists.
  if (!method || !m_root || method.Data != static_cast<TObject*>(m_root)) return;
  const TClassInfo* rootClass = m_root->ClassInfo();
  const TMethodInfo* handler = rootClass ? rootClass->FindMethod(method.Code) : nullptr;
  if (!handler) return;
  WritePropName(prop.NameUtf8());
  WriteIdent(handler->Name);
}

void TWriter::WriteReference(const TPersistent& instance, const TPropInfo& prop) {
  const auto* component = dynamic_cast<const TComponent*>(prop.GetObject(instance));
  if (!component || component->GetName().empty()) return;
  UnicodeString name = component->GetName();
  // A component owned by something other than the root is qualified as "Owner.Name"; if that owner
  // has no name, nothing is written.
  if (component->GetOwner() && component->GetOwner() != m_root && component != m_root) {
    if (component->GetOwner()->GetName().empty()) return;
    name = component->GetOwner()->GetName() + u"." + name;
  }
  WritePropName(prop.NameUtf8());
  WriteIdent(name);
}

void TWriter::WriteCollection(const TPersistent& value) {
  // The caller passes only TCollection values, so the cast is unchecked.
  const auto& collection = static_cast<const TCollection&>(value);
  WriteValue(TValueType::vaCollection);
  const std::string saved = m_prefix;
  // Item property names are not prefixed, even inside an owned object.
  m_prefix.clear();
  for (int i = 0; i < collection.GetCount(); ++i) {
    WriteValue(TValueType::vaList);
    const TCollectionItem& item = *collection.GetItem(i);
    WriteProperties(item, ClassOf(item));
    WriteByte(0);
  }
  m_prefix = saved;
  WriteByte(0);
}

// Uses the narrowest signed width, little-endian. For example, 100 takes one byte, 200 takes
// vaInt16 with bytes C8 00, and 2^40 takes vaInt64.
void TWriter::WriteInteger(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValue(TValueType::vaInt8);
    WriteByte(uint8_t(int8_t(value)));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValue(TValueType::vaInt16);
    const uint16_t v = uint16_t(int16_t(value));
    WriteByte(uint8_t(v));
    WriteByte(uint8_t(v >> 8));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(TValueType::vaInt32);
    WriteUInt32(uint32_t(int32_t(value)));
  } else {
    WriteValue(TValueType::vaInt64);
    const uint64_t v = uint64_t(value);
    WriteUInt32(uint32_t(v));
    WriteUInt32(uint32_t(v >> 32));
  }
}

void TWriter::WriteFloat(double value) {
  // NaN and infinities are refused, which keeps EncodeExtended's frexp input finite.
  if (!std::isfinite(value)) WriteError("Invalid floating point value");
  uint8_t bytes[10];
  EncodeExtended(value, bytes);
  WriteValue(TValueType::vaExtended);
  WriteRaw(bytes, 10);
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriter::WriteString(std::u16string_view value) {
  if (platform::IsAscii(value)) {
    const std::string bytes(value.begin(), value.end());
    // ASCII text takes one byte per unit: up to 255 bytes as a short string, and longer text with
    // a 32-bit length.
    if (bytes.size() < 256) {
      WriteValue(TValueType::vaString);
      WriteShortUtf8(bytes);
    } else {
      if (bytes.size() > UINT32_MAX) WriteError("String too long");
      WriteValue(TValueType::vaLString);
      WriteUInt32(uint32_t(bytes.size()));
      WriteRaw(bytes.data(), bytes.size());
    }
    return;
  }
  // Caps the unit count so that the UTF-8 length, at most 3 bytes per unit, fits in 32 bits.
  if (value.size() > UINT32_MAX / 4) WriteError("String too long");
  const std::string utf8 = platform::Utf16ToUtf8(value);
  // UTF-8 cannot carry a lone surrogate: such text keeps its UTF-16 form.
  if (utf8.size() >= 2 * value.size() || HasLoneSurrogate(value)) {
    WriteValue(TValueType::vaWString);
    WriteUInt32(uint32_t(value.size()));
    for (char16_t unit : value) {
      WriteByte(uint8_t(unit));
      WriteByte(uint8_t(unit >> 8));
    }
  } else {
    WriteValue(TValueType::vaUTF8String);
    WriteUInt32(uint32_t(utf8.size()));
    WriteRaw(utf8.data(), utf8.size());
  }
}

void TWriter::WriteIdent(std::u16string_view ident) {
  // These four names, compared case-insensitively, are written as their own value types and not as
  // an identifier.
  if (platform::SameText(ident, u"False")) return WriteValue(TValueType::vaFalse);
  if (platform::SameText(ident, u"True")) return WriteValue(TValueType::vaTrue);
  if (platform::SameText(ident, u"nil")) return WriteValue(TValueType::vaNil);
  if (platform::SameText(ident, u"Null")) return WriteValue(TValueType::vaNull);
  WriteValue(TValueType::vaIdent);
  WriteShortUtf8(platform::Utf16ToUtf8(ident));
}

// A single unit goes through WriteString, so a lone surrogate is written as UTF-16.
void TWriter::WriteChar(char16_t value) { WriteString(std::u16string_view(&value, 1)); }

void TWriter::WriteListBegin() { WriteValue(TValueType::vaList); }

void TWriter::WriteListEnd() { WriteByte(0); }

// The read procedure is for readers only. Nothing is written unless the owner reports data and
// supplies a writer.
void TWriter::DefineProperty(std::u16string_view name, const TReaderProc&, const TWriterProc& write, bool hasData) {
  if (!hasData || !write) return;
  WritePropName(name);
  write(*this);
}

void TWriter::DefineBinaryProperty(std::u16string_view name, const TStreamProc&, const TStreamProc& write,
                                   bool hasData) {
  if (!hasData || !write) return;
  // The data is rendered to memory first, so its length can be written before it and checked
  // before any byte of the entry enters the buffer.
  platform::TMemoryStream data;
  write(data);
  if (data.GetSize() > int64_t(UINT32_MAX)) WriteError("Binary property too large");
  WritePropName(name);
  WriteValue(TValueType::vaBinary);
  WriteUInt32(uint32_t(data.GetSize()));
  WriteRaw(data.Memory(), size_t(data.GetSize()));
}

}  // namespace scene
