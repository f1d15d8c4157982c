#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/core/TComponent.h"

namespace scene {

// The deepest nesting of objects, collections and lists a stream may hold;
// a deeper one is refused, so that no reader or writer recurses without bound.
constexpr int kMaxStreamNesting = 256;

class TReader;
class TWriter;

// The type code in front of every value of a component stream.
enum class TValueType : uint8_t {
  vaNull = 0,  // ends lists; "Null"
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};
inline constexpr uint8_t kLastValueType = 21;

// Reading or converting a component stream failed. Format errors (a broken
// structure, a truncation, an unknown class or value code) end a load; value
// errors (unknown property, unacceptable value) may be skipped by a reader's
// error hook. Offset is the byte position in the binary stream, Line the line
// of a text form (0 when not known).
class EComponentStreamError : public platform::EReadError {
 public:
  enum class TKind { Format, Value };
  EComponentStreamError(TKind kind, const std::string& message, int64_t offset = -1, int line = 0)
      : EReadError(message), m_kind(kind), m_offset(offset), m_line(line) {}
  TKind Kind() const { return m_kind; }
  int64_t Offset() const { return m_offset; }
  int Line() const { return m_line; }

 private:
  TKind m_kind;
  int64_t m_offset;
  int m_line;
};

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(platform::TStream&)>;

// What DefineProperties talks to: the reader or the writer of a stream.
// A class declares each custom property with its handlers; the writer writes
// it when hasData is true, the reader calls the read handler when the stream
// holds a property of that name.
class TFiler {
 public:
  TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;
  virtual ~TFiler() = default;

  // A value written and read through the reader's and writer's value calls.
  virtual void DefineProperty(std::u16string_view name, const TReaderProc& read, const TWriterProc& write,
                              bool hasData) = 0;
  // Bytes: the handlers read and write a stream holding just the data.
  virtual void DefineBinaryProperty(std::u16string_view name, const TStreamProc& read, const TStreamProc& write,
                                    bool hasData) = 0;

  // The root of the stream: owner of what is read, scope of names.
  TComponent* GetRoot() const { return m_root; }

 protected:
  TComponent* m_root { nullptr };
};

}  // namespace scene
