/*
 * Reads binary component streams: a "TPF0" signature, then for the root and for each child an
 * optional prefix, a class name, an object name, a property list and a child list, each list
 * closed by a zero byte. Bytes come through a window that is either the reader's buffer, refilled
 * from the stream, or a memory stream's whole memory. ReadRootComponent drives ReadComponentData,
 * ReadChild and ReadProperty recursively under a depth guard, queues references and handlers as
 * fixups resolved after the tree, then calls Loaded or hands the objects to a TLoadingScope.
 * ReadOutline walks the same structure without creating anything.
 */
#include "scene/core/TReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/HeapPages.h"
#include "platform/base/Prefetch.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TCollection.h"
#include "scene/core/TWriter.h"
#include "scene/core/TvgObject.h"

namespace scene {
namespace {

// A-Z in lower case, the rest as it is: names compare so.
std::string FoldedAscii(std::string_view name) {
  // Serves as the key of the per-object set of given names, so "Left" and "LEFT" count as one
  // property given twice; non-ASCII bytes are compared as they are.
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}

// How far ahead of a long string being widened its bytes are asked for.
constexpr size_t kReadAhead = 4096;
// The innermost TLoadingScope of this thread; each scope remembers the one it hides in m_outer, so
// the scopes form a stack.
thread_local TLoadingScope* g_currentScope = nullptr;

std::string Quoted(std::string_view name) { return std::string(name); }

bool IsIntegerType(TValueType type) {
  return type == TValueType::vaInt8 || type == TValueType::vaInt16 || type == TValueType::vaInt32 ||
         type == TValueType::vaInt64;
}

// vaString and vaLString hold 8-bit text, vaWString UTF-16 units and vaUTF8String UTF-8, as
// ReadStringOf decodes them.
bool IsStringType(TValueType type) {
  return type == TValueType::vaString || type == TValueType::vaLString || type == TValueType::vaWString ||
         type == TValueType::vaUTF8String;
}

}  // namespace

// Each nested object, list or collection raises the depth. Past kMaxStreamNesting the increment is
// undone before throwing, because a constructor that throws runs no destructor to undo it.
TReader::TNesting::TNesting(TReader& reader) : m_reader(reader) {
  if (++m_reader.m_depth > kMaxStreamNesting) {
    --m_reader.m_depth;
    m_reader.FormatError("Invalid stream format");
  }
}

// m_memory is set only for a memory stream, which lets Fill use its bytes as the window. Positions
// are absolute stream offsets from the start, and the size is taken once here for BytesLeft.
TReader::TReader(platform::TStream& stream)
    : m_stream(stream), m_memory(dynamic_cast<const platform::TMemoryStream*>(&stream)) {
  m_bufferStart = stream.GetPosition();
  m_streamSize = stream.GetSize();
}

// The reader buffers ahead of what it consumed; putting the stream back at the logical position
// leaves it just after the last byte read, so the caller can go on from there.
TReader::~TReader() {
  try {
    m_stream.SetPosition(GetPosition());
  } catch (const std::exception&) {
    // The stream cannot go back; it is left where reading stopped buffering.
  }
}

// ---- bytes ----

// A memory stream's bytes are the window as they are: a long stream would
// otherwise be copied through the buffer, missing the cache each time.
bool TReader::Fill() {
  // For a memory stream at position 100 of 5000 bytes, the window becomes the whole memory with
  // start 0, pos 100 and end 5000. At or past the end the window stays empty and Fill returns
  // false. Otherwise up to a buffer's worth is read, with a negative Read result taken as none.
  const int64_t position = GetPosition();
  m_bufferStart = position;
  m_bufferPos = 0;
  m_bufferEnd = 0;
  if (m_memory) {
    const int64_t size = int64_t(m_memory->Bytes().size());
    if (position < size) {
      m_window = m_memory->Memory();
      m_bufferStart = 0;
      m_bufferPos = position;
      m_bufferEnd = size;
    }
  } else {
    m_stream.SetPosition(position);
    m_bufferEnd = std::max<int64_t>(0, m_stream.Read(m_buffer.data(), int64_t(m_buffer.size())));
  }
  return m_bufferPos < m_bufferEnd;
}

// A target inside the window, its end included, only moves the cursor: with start 0 and end 4096,
// Seek(4096) sets pos to 4096 and the next read refills. Any other target empties the window at
// that position, and the next read fills it from there.
void TReader::Seek(int64_t position) {
  if (position >= m_bufferStart && position <= m_bufferStart + m_bufferEnd) {
    m_bufferPos = position - m_bufferStart;
    return;
  }
  m_bufferStart = position;
  m_bufferPos = 0;
  m_bufferEnd = 0;
}

int64_t TReader::BytesLeft() const { return std::max<int64_t>(0, m_streamSize - GetPosition()); }

// Copies the window piece by piece, refilling as it runs dry. It throws a format error as soon as
// the stream ends before count bytes are in.
void TReader::ReadBytes(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (m_bufferPos == m_bufferEnd && !Fill()) FormatError("Stream read error");
    const int64_t step = std::min(count, m_bufferEnd - m_bufferPos);
    std::memcpy(out, m_window + m_bufferPos, size_t(step));
    m_bufferPos += step;
    out += step;
    count -= step;
  }
}

// Where the bytes lie when the window holds them all, as a memory stream's
// always does, else read into held: a long string is then converted from the
// stream's own bytes, not from a copy of them.
std::string_view TReader::ReadBytesInPlace(int64_t count, std::string& held) {
  // The returned view points into the window and holds only until the next refill; when the window
  // falls short, the bytes are copied into held instead. A count of 0 gives an empty view, and a
  // failed Fill leaves ReadBytes to throw.
  if (m_bufferPos == m_bufferEnd) Fill();
  if (m_bufferEnd - m_bufferPos >= count) {
    const std::string_view bytes(reinterpret_cast<const char*>(m_window + m_bufferPos), size_t(count));
    m_bufferPos += count;
    return bytes;
  }
  held.resize(size_t(count));
  ReadBytes(held.data(), count);
  return held;
}

// UTF-16 units stored low byte first.
UnicodeString TReader::ReadWideUnits(int64_t units) {
  // held keeps a copied form of the bytes alive until the loop below has converted them.
  std::string held;
  const std::string_view raw = ReadBytesInPlace(2 * units, held);
  UnicodeString text(size_t(units), u'\0');
  // Bytes 0x41 0x00 give u'A'.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
  return text;
}

uint8_t TReader::ReadByte() {
  if (m_bufferPos == m_bufferEnd && !Fill()) FormatError("Stream read error");
  return m_window[m_bufferPos++];
}

// Counts and 32-bit values are stored low byte first.
uint32_t TReader::ReadUInt32() {
  uint8_t b[4];
  ReadBytes(b, 4);
  // Bytes 01 02 00 00 give 0x0201, 513.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint8_t TReader::PeekByte() {
  if (m_bufferPos == m_bufferEnd && !Fill()) FormatError("Stream read error");
  return m_window[m_bufferPos];
}

// Rejects a length longer than the bytes left before anything is allocated, so a corrupt count
// such as 0xFFFFFFFF fails at once rather than asking for 4 GiB.
int64_t TReader::CheckedCount(int64_t count) {
  if (count < 0 || count > BytesLeft()) FormatError("Invalid stream format");
  return count;
}

// The length is one byte, so a short string is 0 to 255 bytes.
std::string TReader::ReadShortUtf8() {
  const uint8_t length = ReadByte();
  std::string text(length, '\0');
  ReadBytes(text.data(), length);
  return text;
}

UnicodeString TReader::ReadShortString() {
  const std::string text = ReadShortUtf8();
  if (!platform::IsValidUtf8(text)) FormatError("Invalid stream format");
  return platform::Utf8ToUtf16(text);
}

void TReader::CheckSignature() {
  char signature[4];
  // Checked first so that a stream too short for a signature gives "Invalid stream format" and not
  // "Stream read error".
  if (BytesLeft() < 4) FormatError("Invalid stream format");
  ReadBytes(signature, 4);
  if (std::memcmp(signature, "TPF0", 4) != 0) FormatError("Invalid stream format");
}

// A prefix is a byte whose high nibble is 0xF; its low nibble is the flags. Bit 2 means an int8,
// int16 or int32 position follows: 0xF2, vaInt8, 05 gives Flags 2 and Position 5. Any other byte
// is left unread and an empty prefix is returned.
TReader::TPrefix TReader::ReadPrefix() {
  TPrefix prefix;
  const uint8_t byte = PeekByte();
  if ((byte & 0xF0) != 0xF0) return prefix;
  ReadByte();
  prefix.Flags = byte & 0x0F;
  if (prefix.Flags & 2) {
    const TValueType type = ReadValueType();
    if (type != TValueType::vaInt8 && type != TValueType::vaInt16 && type != TValueType::vaInt32)
      FormatError("Invalid stream format");
    prefix.Position = ReadIntegerValue(type);
  }
  return prefix;
}

// The local reader's destructor puts the stream back just after the class name.
UnicodeString TReader::ReadRootClassName(platform::TStream& stream) {
  TReader reader(stream);
  reader.CheckSignature();
  reader.ReadPrefix();
  return reader.ReadShortString();
}

// ---- values ----

TValueType TReader::ReadValueType() {
  const uint8_t code = ReadByte();
  // Reports the offset of the bad code byte itself, one before the current position.
  if (code > kLastValueType) FormatErrorAt("Invalid stream format", GetPosition() - 1);
  return TValueType(code);
}

// Checks the code as ReadValueType does, but leaves it unread.
TValueType TReader::NextValue() {
  const uint8_t code = PeekByte();
  if (code > kLastValueType) FormatError("Invalid stream format");
  return TValueType(code);
}

// Consumes the type code without checking which one it is; callers use it once NextValue has told
// them.
TValueType TReader::ReadValue() { return ReadValueType(); }

// Values are signed and stored low byte first: vaInt16 bytes FF FF give -1. Any other type code is
// a value error.
int64_t TReader::ReadIntegerValue(TValueType type) {
  switch (type) {
    case TValueType::vaInt8: return int8_t(ReadByte());
    case TValueType::vaInt16: {
      uint8_t b[2];
      ReadBytes(b, 2);
      return int16_t(uint16_t(b[0] | (b[1] << 8)));
    }
    case TValueType::vaInt32: return int32_t(ReadUInt32());
    case TValueType::vaInt64: {
      uint8_t b[8];
      ReadBytes(b, 8);
      uint64_t value = 0;
      for (int i = 7; i >= 0; --i) value = (value << 8) | b[i];
      return int64_t(value);
    }
    default: ValueError("Invalid property value");
  }
}

int32_t TReader::ReadInteger() {
  const TValueType type = ReadValueType();
  // vaInt64 is refused even for a small value; every other integer code fits in 32 bits.
  if (type == TValueType::vaInt64) ValueError("Invalid property value");
  return int32_t(ReadIntegerValue(type));
}

int64_t TReader::ReadInt64() { return ReadIntegerValue(ReadValueType()); }

// Integer codes are widened, vaExtended is taken from its 10 bytes and vaDouble from 8 bytes low
// byte first; NaN and infinity are refused. vaSingle, vaCurrency and vaDate fall to the value
// error.
double TReader::ReadFloat() {
  const TValueType type = ReadValueType();
  if (IsIntegerType(type)) return double(ReadIntegerValue(type));
  if (type == TValueType::vaExtended) {
    uint8_t bytes[10];
    ReadBytes(bytes, 10);
    const std::optional<double> value = DecodeExtended(bytes);
    if (!value) ValueError("Invalid property value");
    return *value;
  }
  if (type == TValueType::vaDouble) {
    uint64_t bits = 0;
    uint8_t b[8];
    ReadBytes(b, 8);
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
    double value;
    std::memcpy(&value, &bits, 8);
    if (!std::isfinite(value)) ValueError("Invalid property value");
    return value;
  }
  ValueError("Invalid property value");
}

bool TReader::ReadBoolean() {
  const TValueType type = ReadValueType();
  if (type == TValueType::vaTrue) return true;
  if (type == TValueType::vaFalse) return false;
  ValueError("Invalid property value");
}

// 8-bit text without a code page is Windows-1250, one character a byte: it
// is widened from the buffer piece by piece, never copied whole first.
UnicodeString TReader::ReadEightBit(int64_t count) {
  UnicodeString text;
  platform::ReserveForWriting(text, size_t(count));
  AppendEightBit(count, text);
  return text;
}

// A piece at a time, so that the check for ASCII leaves it in the cache for
// the widening, also when a long text is read in place. The bytes a buffer
// ahead, and the room they will take, are asked for as each piece is widened:
// a long stream was written long before it is read, and has left the cache.
void TReader::AppendEightBit(int64_t count, UnicodeString& text) {
  while (count > 0) {
    if (m_bufferPos == m_bufferEnd && !Fill()) FormatError("Stream read error");
    // Each piece is bounded by what the window holds and by the buffer size, also when the window
    // is a whole memory stream. A piece never splits a character, since each byte is one.
    const int64_t step = std::min({ count, m_bufferEnd - m_bufferPos, int64_t(m_buffer.size()) });
    const std::string_view piece(reinterpret_cast<const char*>(m_window + m_bufferPos), size_t(step));
    platform::PrefetchAhead(piece.data(), piece.size(), kReadAhead, platform::TPrefetchFor::Reading);
    platform::PrefetchAhead(text.data() + text.size(), 2 * piece.size(), 2 * kReadAhead,
                            platform::TPrefetchFor::Writing);
    if (platform::IsAscii(piece)) platform::AppendWidened(text, piece);
    else text += platform::Cp1250ToUtf16(piece);
    m_bufferPos += step;
    count -= step;
  }
}

// vaString carries one length byte (0 to 255); vaLString carries a 32-bit count, checked against
// the bytes left.
int64_t TReader::ReadEightBitCount(TValueType type) {
  if (type == TValueType::vaString) return ReadByte();
  return CheckedCount(int64_t(ReadUInt32()));
}

UnicodeString TReader::ReadString() { return ReadStringOf(ReadValueType()); }

// The 8-bit forms are widened straight onto the end of text, with no temporary string; the other
// forms go through ReadStringOf.
void TReader::AppendString(UnicodeString& text) {
  const TValueType type = ReadValueType();
  if (type == TValueType::vaString || type == TValueType::vaLString) AppendEightBit(ReadEightBitCount(type), text);
  else text += ReadStringOf(type);
}

UnicodeString TReader::ReadStringOf(TValueType type) {
  switch (type) {
    case TValueType::vaString:
    case TValueType::vaLString: return ReadEightBit(ReadEightBitCount(type));
    case TValueType::vaWString: {
      // Kept as uint64 so that units * 2 cannot overflow: 0xFFFFFFFF * 2 still fits.
      const uint64_t units = ReadUInt32();
      if (units * 2 > uint64_t(BytesLeft())) FormatError("Invalid stream format");
      return ReadWideUnits(int64_t(units));
    }
    case TValueType::vaUTF8String: {
      const int64_t count = CheckedCount(int64_t(ReadUInt32()));
      std::string held;
      const std::string_view bytes = ReadBytesInPlace(count, held);
      // Bad UTF-8 is a format error, so an error hook cannot skip past it.
      if (!platform::IsValidUtf8(bytes)) FormatError("Invalid stream format");
      return platform::Utf8ToUtf16(bytes);
    }
    default: ValueError("Invalid property value");
  }
}

UnicodeString TReader::ReadIdent() {
  switch (ReadValueType()) {
    case TValueType::vaIdent: return ReadShortString();
    case TValueType::vaFalse: return u"False";
    case TValueType::vaTrue: return u"True";
    case TValueType::vaNil: return u"nil";
    case TValueType::vaNull: return u"Null";
    default: ValueError("Invalid property value");
  }
}

// An integer code gives the code unit itself, from 0 to 0xFFFF. A string must be exactly one
// UTF-16 unit, so a character that takes a surrogate pair is refused.
char16_t TReader::ReadChar() {
  const TValueType type = NextValue();
  if (IsIntegerType(type)) {
    const int64_t code = ReadInt64();
    if (code < 0 || code > 0xFFFF) ValueError("Invalid property value");
    return char16_t(code);
  }
  const UnicodeString text = ReadString();
  if (text.size() != 1) ValueError("Invalid property value");
  return text[0];
}

void TReader::ReadListBegin() {
  if (ReadValueType() != TValueType::vaList) ValueError("Invalid property value");
}

void TReader::ReadListEnd() {
  // The end of a list is a raw zero byte, which is also the vaNull code; EndOfList peeks for it
  // without reading it.
  if (ReadByte() != 0) FormatError("Invalid stream format");
}

bool TReader::EndOfList() { return PeekByte() == 0; }

// Counts the strings of a vaList and their units, then seeks back, so nothing is consumed.
// Counting stops at the first value that is not a string, the closing zero included; a stream not
// at a vaList gives zero counts.
TReader::TStringListSize TReader::PeekStringListSize() {
  const int64_t start = GetPosition();
  TStringListSize size;
  if (BytesLeft() > 0 && ReadByte() == uint8_t(TValueType::vaList)) {
    while (const std::optional<int64_t> units = SkipStringForUnits()) {
      ++size.Count;
      size.Units += *units;
    }
  }
  Seek(start);
  return size;
}

// An 8-bit byte and a UTF-8 sequence each make one unit at most. The list is
// looked over long after it was written: its bytes ahead are asked for.
std::optional<int64_t> TReader::SkipStringForUnits() {
  // The length is read only when its bytes are there, so a truncated list ends the count instead
  // of throwing.
  const auto count = [this](int bytes) -> std::optional<int64_t> {
    if (BytesLeft() < bytes) return {};
    return bytes == 1 ? int64_t(ReadByte()) : int64_t(ReadUInt32());
  };
  if (BytesLeft() < 1) return {};
  platform::PrefetchAhead(m_window + m_bufferPos, 1, kReadAhead, platform::TPrefetchFor::Reading);
  // The code is read raw: an unknown code just leaves units empty and ends the count.
  const auto type = TValueType(ReadByte());
  std::optional<int64_t> units;
  if (type == TValueType::vaString) units = count(1);
  if (type == TValueType::vaLString || type == TValueType::vaWString || type == TValueType::vaUTF8String)
    units = count(4);
  // A vaLString with count 5 skips 5 bytes and gives 5 units; a vaWString with count 3 skips 6
  // bytes and gives 3 units.
  const int64_t bytes = units && type == TValueType::vaWString ? 2 * *units : units.value_or(0);
  if (!units || bytes > BytesLeft()) return {};
  Seek(GetPosition() + bytes);
  return units;
}

// Consumes one whole value of any type, every code ReadValueType can return having a case. With
// checkText, identifiers, UTF-8 strings, set names and collection property names are checked as
// UTF-8 rather than jumped over. Each length goes through CheckedCount, so a skip past the end is
// a format error.
void TReader::SkipValue(bool checkText) {
  const auto skip = [this](int64_t count) { Seek(GetPosition() + CheckedCount(count)); };
  std::string scratch;
  const auto skipText = [&](int64_t count) {
    if (!checkText) return skip(count);
    if (!platform::IsValidUtf8(ReadBytesInPlace(CheckedCount(count), scratch))) FormatError("Invalid stream format");
  };
  const auto readCount = [this] { return int64_t(ReadUInt32()); };
  switch (ReadValueType()) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil: return;
    case TValueType::vaList: {
      TNesting nesting(*this);
      while (!EndOfList()) SkipValue(checkText);
      ReadListEnd();
      return;
    }
    case TValueType::vaInt8: return skip(1);
    case TValueType::vaInt16: return skip(2);
    case TValueType::vaInt32:
    case TValueType::vaSingle: return skip(4);
    case TValueType::vaExtended: return skip(10);
    case TValueType::vaString: return skip(ReadByte());
    case TValueType::vaIdent: return skipText(ReadByte());
    case TValueType::vaBinary:
    case TValueType::vaLString: return skip(readCount());
    case TValueType::vaUTF8String: return skipText(readCount());
    case TValueType::vaWString: return skip(readCount() * 2);
    // Set names run until a zero length byte.
    case TValueType::vaSet:
      while (const uint8_t length = ReadByte()) skipText(length);
      return;
    // Each item is an optional integer index, then a list of name and value pairs ended by a zero
    // byte; a zero byte closes the collection as well.
    case TValueType::vaCollection: {
      TNesting nesting(*this);
      while (!EndOfList()) {
        const TValueType next = NextValue();
        if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) SkipValue();
        if (ReadValueType() != TValueType::vaList) FormatError("Invalid stream format");
        TNesting item(*this);
        while (!EndOfList()) {
          skipText(ReadByte());  // property name
          SkipValue(checkText);
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
    }
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaInt64:
    case TValueType::vaDouble: return skip(8);
  }
}

// ---- errors ----

void TReader::FormatError(const std::string& message) const { FormatErrorAt(message, GetPosition()); }

void TReader::FormatErrorAt(const std::string& message, int64_t offset) const {
  throw EComponentStreamError(EComponentStreamError::TKind::Format, message, offset);
}

// Reports m_itemOffset, the start of the property being read, not the position where the bad value
// was found.
void TReader::ValueError(const std::string& message) const {
  throw EComponentStreamError(EComponentStreamError::TKind::Value, message, m_itemOffset);
}

// With no hook the error is unhandled; the hook tells otherwise by setting handled.
bool TReader::HandleValueError(const platform::Exception& error) {
  if (!m_onError) return false;
  bool handled = false;
  m_onError(error, handled);
  return handled;
}

// A value error that the hook does not take ends the read, reported at offset.
void TReader::ReportValueError(const platform::Exception& error, int64_t offset) {
  // A stream error keeps its kind but takes the new offset; any other platform error becomes a
  // value error at that offset.
  if (HandleValueError(error)) return;
  if (const auto* streamError = dynamic_cast<const EComponentStreamError*>(&error))
    throw EComponentStreamError(streamError->Kind(), streamError->what(), offset);
  throw EComponentStreamError(EComponentStreamError::TKind::Value, error.what(), offset);
}

// ---- objects ----

UnicodeString TReader::UniqueRootName(const UnicodeString& name, TComponent* root) const {
  // If another global component already has the name, "_1", "_2" and so on are tried: "Form1"
  // taken elsewhere becomes "Form1_1". An empty name stays empty, and the name is returned as it
  // is if every suffix up to 999999 is taken.
  if (name.empty()) return name;
  const auto taken = [root](const UnicodeString& candidate) {
    TComponent* found = FindGlobalComponent(candidate);
    return found && found != root;
  };
  if (!taken(name)) return name;
  for (int i = 1; i < 1000000; ++i) {
    UnicodeString candidate = name + u"_" + platform::FromAscii(std::to_string(i));
    if (!taken(candidate)) return candidate;
  }
  return name;
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  TComponent* created = nullptr;
  try {
    CheckSignature();
    ReadPrefix();
    const std::string className = ReadShortUtf8();
    const UnicodeString name = ReadShortString();
    if (m_onRootName) m_onRootName(name);
    // The class is checked when no root was given or file rules are on: it must be a registered,
    // creatable component, and the root must inherit from it.
    if (!root || m_fileRules) {
      const TClassInfo* info = Classes().GetClassUtf8(className);
      if (!info || !info->IsComponent() || !info->CanCreate()) FormatError("Class " + Quoted(className) + " not found");
      if (!root) root = created = info->Create(nullptr);
      const TClassInfo* rootClass = root->ClassInfo();
      if (!rootClass || !rootClass->InheritsFrom(*info))
        FormatError("Class " + Quoted(className) + " is not a " + platform::Utf16ToUtf8(root->ClassName()));
    }
    m_root = root;
    // A designing root keeps its name and is not marked as loading.
    if (!root->IsDesigning()) {
      root->SetLoading(true);
      root->SetName(UniqueRootName(name, root));
    }
    // The root takes slot 0 of m_objects, which CallLoaded lists first.
    m_objects.emplace_back(root);
    root->SetReading(true);
    ReadComponentData(root);
    root->SetReading(false);
    // Loaded runs before the fixups are resolved, so references and handlers are not yet set while
    // it runs.
    CallLoaded(false);
    ResolveFixups();
  } catch (...) {
    // On any failure the queued fixups are dropped. A root created here is freed without Loaded; a
    // root the caller passed in is given Loaded along with the children cut short.
    m_fixups.clear();
    if (root) root->SetReading(false);
    if (created) {
      created->Free();
    } else if (root) {
      CallLoaded(true);
    }
    throw;
  }
  return root;
}

// Any platform error gives no outline rather than an exception.
std::optional<TReader::TOutline> TReader::ReadOutline(platform::TStream& stream) {
  try {
    TReader reader(stream);
    return reader.ReadOutline();
  } catch (const platform::Exception&) {
    return std::nullopt;
  }
}

namespace {

bool IsSceneObjectClass(std::string_view name) {
  const TClassInfo* info = Classes().GetClassUtf8(name);
  return info && info->IsComponent() && info->CanCreate() && info->InheritsFrom(Classes().Of<TvgObject>());
}

}  // namespace

// Goes over the stream as ReadRootComponent and ReadChild would, nesting
// alike, so that what it takes a read takes too. A named object or a prefix
// (a child placed by position, say) is refused: a name lets objects refer to
// one another and a position reorders siblings, so a child's stretch would
// not read alone as it reads among the others.
TReader::TOutline TReader::ReadOutline() {
  // After the root's header, its property list is stepped over with each value checked, and each
  // top-level child's byte range from Start to End is recorded.
  CheckSignature();
  OutlineHeader();
  TOutline outline;
  TNesting nesting(*this);
  while (!EndOfList()) {
    if (!platform::IsValidUtf8(ReadShortUtf8())) FormatError("Invalid stream format");
    SkipValue(true);
  }
  ReadListEnd();
  outline.ChildrenStart = GetPosition();
  while (!EndOfList()) {
    TChildOutline& child = outline.Children.emplace_back();
    child.Start = GetPosition();
    OutlineChild(child, true);
    child.End = GetPosition();
  }
  ReadListEnd();
  return outline;
}

// The prefix flags must be 0 and the object name empty. The class name is checked in the registry
// only when it differs from the last one, and the returned view points at the stored copy, so it
// outlives later refills of the window.
std::string_view TReader::OutlineHeader() {
  if (ReadPrefix().Flags != 0) FormatError("Invalid stream format");
  std::string scratch;
  const std::string_view className = ReadBytesInPlace(CheckedCount(ReadByte()), scratch);
  // Objects of a class mostly follow one another.
  if (className != m_lastOutlinedClass) {
    if (!IsSceneObjectClass(className)) FormatError("Class not found");
    m_lastOutlinedClass = className;
  }
  if (ReadByte() != 0) FormatError("Invalid stream format");  // the name's length
  return m_lastOutlinedClass;
}

// Two nesting levels match ReadChild and ReadComponentData. Paths and identifier values are kept
// only for the top child, while ResourceName strings are gathered from the child and from
// everything below it.
void TReader::OutlineChild(TChildOutline& child, bool top) {
  TNesting nesting(*this);
  const std::string_view className = OutlineHeader();
  if (top) child.ClassName = className;
  TNesting data(*this);
  std::string scratch;
  while (!EndOfList()) {
    // The path may lie in the buffer, which the next read refills.
    const std::string_view path = ReadBytesInPlace(CheckedCount(ReadByte()), scratch);
    if (!platform::IsValidUtf8(path)) FormatError("Invalid stream format");
    const bool resourceName = platform::SameText(path, "ResourceName");
    if (top) child.OwnPaths.emplace_back(path);
    const TValueType type = NextValue();
    if (resourceName && IsStringType(type)) child.ResourceNames.push_back(ReadString());
    else if (top && type == TValueType::vaIdent) child.OwnIdents.emplace_back(child.OwnPaths.back(), ReadIdent());
    else SkipValue(true);
  }
  ReadListEnd();
  while (!EndOfList()) OutlineChild(child, false);
  ReadListEnd();
}

// m_parent names the object being read and is put back by TRestore also when reading throws. Each
// object gets its own set of given names, so a duplicate is checked within that one object.
void TReader::ReadComponentData(TComponent* component) {
  TNesting nesting(*this);
  TComponent* const savedParent = m_parent;
  m_parent = component;
  struct TRestore {
    TComponent*& Field;
    TComponent* Value;
    ~TRestore() { Field = Value; }
  } restore { m_parent, savedParent };
  TGivenNames given;
  while (!EndOfList()) ReadProperty(component, given);
  ReadListEnd();
  while (!EndOfList()) ReadChild(component);
  ReadListEnd();
}

void TReader::ReadChild(TComponent* parent) {
  TNesting nesting(*this);
  const TPrefix prefix = ReadPrefix();
  const std::string className = ReadShortUtf8();
  UnicodeString name = ReadShortString();
  const TClassInfo* info = Classes().GetClassUtf8(className);
  // Only scene objects become children (unless the parent takes others), so a
  // stream cannot build brushes, bitmaps or scenes as tree nodes.
  static const TClassInfo* const objectClass = &Classes().Of<TvgObject>();
  if (!info || !info->IsComponent() || !(info->InheritsFrom(*objectClass) || parent->AcceptsStreamChild(*info)))
    FormatError("Class " + Quoted(className) + " not found");
  if (!info->CanCreate()) FormatError("Cannot create an instance of " + Quoted(className));

  // The child is owned by the root and enters m_objects before its data is read, so after a
  // failure CallLoaded still reaches it.
  TComponent* child = info->Create(m_root);
  const size_t slot = m_objects.size();
  m_objects.emplace_back(child);
  child->SetLoading(true);
  child->SetParentComponent(parent);
  if (m_onSetName) m_onSetName(child, name);
  child->SetName(name);
  child->SetReading(true);
  // Clears the reading flag also when ReadComponentData throws.
  struct TClearReading {
    TComponent* Child;
    ~TClearReading() { Child->SetReading(false); }
  } clearReading { child };
  ReadComponentData(child);
  if (prefix.Position)
    if (auto* object = dynamic_cast<TvgObject*>(child))
      object->SetIndex(int(std::clamp<int64_t>(*prefix.Position, INT32_MIN, INT32_MAX)));
  // The slot is added once the whole subtree is read, so children come before their parent in
  // m_finished.
  m_finished.push_back(slot);
}

// A value error that the hook takes is dropped by going back to the start of the value and
// skipping it whole, so a value read halfway cannot leave the reader in the middle of it. Format
// errors always go on.
void TReader::ReadProperty(TPersistent* instance, TGivenNames& given) {
  m_itemOffset = GetPosition();
  const std::string path = ReadShortUtf8();
  const int64_t valueStart = GetPosition();
  const int64_t propertyStart = m_itemOffset;
  try {
    if ((m_strict || m_fileRules) && !given.insert(FoldedAscii(path)).second)
      ValueError("Property " + path + " is given twice");
    ReadPropPath(instance, path);
  } catch (const EComponentStreamError& error) {
    if (error.Kind() == EComponentStreamError::TKind::Format) throw;
    ReportValueError(error, propertyStart);
    Seek(valueStart);
    SkipValue();
  } catch (const platform::Exception& error) {
    ReportValueError(error, propertyStart);
    Seek(valueStart);
    SkipValue();
  }
}

// "Font.Size" looks up Font on instance, which must be an object property holding a TPersistent,
// then Size on that object. A part that is no property is offered as a custom property together
// with the rest of the path, so custom names may hold dots.
void TReader::ReadPropPath(TPersistent* instance, std::string_view path) {
  if (!platform::IsValidUtf8(path)) FormatError("Invalid stream format");
  TPersistent* target = instance;
  std::string_view rest = path;
  while (true) {
    const size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    const TClassInfo* info = ClassOf(*target);
    const TPropInfo* prop = info ? info->FindPropertyUtf8(part) : nullptr;
    if (dot == std::string_view::npos) {
      if (prop) {
        ReadPropValue(target, *prop);
        if (m_onPropertyRead) m_onPropertyRead(*target, *prop);
        return;
      }
      if (OfferCustomProperty(target, platform::Utf8ToUtf16(part))) return;
      ValueError("Property " + std::string(path) + " does not exist");
    }
    if (!prop) {
      if (OfferCustomProperty(target, platform::Utf8ToUtf16(rest))) return;
      ValueError("Property " + std::string(path) + " does not exist");
    }
    if (!prop->IsObject()) ValueError("Invalid property path");
    target = dynamic_cast<TPersistent*>(prop->GetObject(*target));
    if (!target) ValueError("Invalid property path");
    rest.remove_prefix(dot + 1);
  }
}

// Only a found class is remembered, so an undeclared class is looked up again on each call.
const TClassInfo* TReader::ClassOf(const TPersistent& instance) {
  const std::type_info& type = typeid(instance);
  if (&type == m_lastType) return m_lastClass;
  const TClassInfo* info = instance.ClassInfo();
  if (info) {
    m_lastType = &type;
    m_lastClass = info;
  }
  return info;
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop) {
  const TValueType type = NextValue();
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64:
      // An identifier for an integer property is mapped through its table of names; a name not in
      // it is a value error.
      if (type == TValueType::vaIdent && prop.Idents()) {
        const UnicodeString ident = ReadIdent();
        const std::optional<int64_t> value = prop.Idents()->ValueOf(ident);
        if (!value) ValueError("Invalid property value");
        return prop.SetOrd(*instance, *value);
      }
      if (!IsIntegerType(type)) ValueError("Invalid property value");
      return prop.SetOrd(*instance, ReadInt64());
    case TPropKind::Char:
      if (!IsIntegerType(type) && !IsStringType(type)) ValueError("Invalid property value");
      return prop.SetOrd(*instance, ReadChar());
    case TPropKind::Boolean: return prop.SetOrd(*instance, ReadBoolean() ? 1 : 0);
    case TPropKind::Enumeration: {
      if (type != TValueType::vaIdent) ValueError("Invalid property value");
      const int value = prop.Enum()->ValueOf(ReadIdent());
      // ValueOf gives a negative value for a name the enumeration lacks.
      if (value < 0) ValueError("Invalid property value");
      return prop.SetOrd(*instance, value);
    }
    case TPropKind::Set: return ReadSetValue(instance, prop);
    case TPropKind::Float: return prop.SetFloat(*instance, ReadFloat());
    case TPropKind::String: return prop.TakeString(*instance, ReadString());
    case TPropKind::Method:
    case TPropKind::Reference:
      if (!prop.IsWritable()) ValueError("Property is read-only");
      // nil clears the handler or reference at once.
      if (type == TValueType::vaNil) {
        ReadValue();
        if (prop.Kind() == TPropKind::Method) return prop.SetMethod(*instance, {}, prop.ValueType());
        return prop.SetObject(*instance, nullptr);
      }
      if (type != TValueType::vaIdent) ValueError("Invalid property value");
      // A named reference or handler is queued, with a weak reference to the instance, so that
      // ResolveFixups skips an instance freed meanwhile.
      m_fixups.push_back({ TWeakRef<TObject>(instance), &prop, ReadIdent(), m_itemOffset });
      return;
    case TPropKind::Collection:
      if (type == TValueType::vaCollection) return ReadCollection(instance, prop);
      ValueError("Invalid property value");
    case TPropKind::Owned:
      // An owned object is set through its own properties, never replaced
      // (nor cleared by nil).
      ValueError("Invalid property value");
  }
}

// Names are read until an empty one, and each must map to a value from 0 to 63: names with values
// 0 and 2 give the mask 0b101, that is 5.
void TReader::ReadSetValue(TPersistent* instance, const TPropInfo& prop) {
  if (ReadValueType() != TValueType::vaSet) ValueError("Invalid property value");
  uint64_t mask = 0;
  while (true) {
    const std::string name = ReadShortUtf8();
    if (name.empty()) break;
    if (!platform::IsValidUtf8(name)) FormatError("Invalid stream format");
    const int value = prop.Enum() ? prop.Enum()->ValueOf(platform::Utf8ToUtf16(name)) : -1;
    if (value < 0 || value >= 64) ValueError("Invalid property value");
    mask |= uint64_t(1) << value;
  }
  prop.SetOrd(*instance, int64_t(mask));
}

// An empty collection in the stream leaves the existing items as they are; only a non-empty one
// clears them and adds an item for each entry. TEndUpdate pairs BeginUpdate with EndUpdate also
// when reading throws, and the optional item index is read and dropped.
void TReader::ReadCollection(TPersistent* instance, const TPropInfo& prop) {
  auto* collection = dynamic_cast<TCollection*>(prop.GetObject(*instance));
  if (!collection) ValueError("Invalid property value");
  ReadValue();
  TNesting nesting(*this);
  if (!EndOfList()) {
    collection->BeginUpdate();
    struct TEndUpdate {
      TCollection* Collection;
      ~TEndUpdate() { Collection->EndUpdate(); }
    } endUpdate { collection };
    collection->Clear();
    while (!EndOfList()) {
      const TValueType next = NextValue();
      if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) ReadInteger();
      if (ReadValueType() != TValueType::vaList) FormatError("Invalid stream format");
      TCollectionItem* item = collection->Add();
      TNesting itemNesting(*this);
      TGivenNames given;
      while (!EndOfList()) ReadProperty(item, given);
      ReadListEnd();
    }
  }
  ReadListEnd();
}

// The instance declares its custom properties to this reader, and the matching DefineProperty or
// DefineBinaryProperty reads the value.
bool TReader::OfferCustomProperty(TPersistent* instance, std::u16string_view name) {
  m_customName = name;
  m_customHandled = false;
  instance->DefineProperties(*this);
  m_customName = {};
  return m_customHandled;
}

void TReader::DefineProperty(std::u16string_view name, const TReaderProc& read, const TWriterProc&, bool) {
  // Only the first definition with a read handler and a matching name is run; later ones are
  // passed over.
  if (m_customHandled || !read || !platform::SameText(name, m_customName)) return;
  m_customHandled = true;
  read(*this);
}

void TReader::DefineBinaryProperty(std::u16string_view name, const TStreamProc& read, const TStreamProc&, bool) {
  if (m_customHandled || !read || !platform::SameText(name, m_customName)) return;
  m_customHandled = true;
  // The data is copied into its own memory stream, so the handler sees only those bytes.
  if (ReadValueType() != TValueType::vaBinary) ValueError("Invalid property value");
  const int64_t count = CheckedCount(int64_t(ReadUInt32()));
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  ReadBytes(bytes.data(), count);
  platform::TMemoryStream data(std::move(bytes));
  read(data);
}

// ---- after the tree ----

TComponent* TReader::FindReferenced(std::u16string_view name) const {
  TComponent* scope = m_root;
  while (true) {
    const size_t dot = name.find(u'.');
    if (dot == std::u16string_view::npos) return scope ? scope->FindComponent(name) : nullptr;
    const std::u16string_view first = name.substr(0, dot);
    if (scope == m_root && platform::SameText(first, m_root->GetName())) scope = m_root;
    else if (scope == m_root && !scope->FindComponent(first)) scope = FindGlobalComponent(first);
    else scope = scope ? scope->FindComponent(first) : nullptr;
    if (!scope) return nullptr;
    name.remove_prefix(dot + 1);
  }
}

void TReader::ResolveFixups() {
  // Moved out so that the loop runs over its own list, which nothing added to m_fixups while it
  // runs can change.
  std::vector<TFixup> fixups = std::move(m_fixups);
  m_fixups.clear();
  for (TFixup& fixup : fixups) {
    auto* instance = dynamic_cast<TPersistent*>(fixup.Instance.Get());
    if (!instance) continue;
    try {
      if (fixup.Prop->Kind() == TPropKind::Method) {
        const TClassInfo* rootClass = m_root->ClassInfo();
        const TMethodInfo* handler = rootClass ? rootClass->FindMethod(fixup.Name) : nullptr;
        if (!handler) {
          if (m_strict) throw EPropertyError("Handler " + platform::Utf16ToUtf8(fixup.Name) + " not found");
          continue;
        }
        // The handler is bound to the root with its registered code.
        fixup.Prop->SetMethod(*instance, TMethod { m_root, handler->Code }, *handler->EventType);
      } else {
        TComponent* component = FindReferenced(fixup.Name);
        if (!component) {
          if (m_strict) throw EPropertyError("Reference " + platform::Utf16ToUtf8(fixup.Name) + " not found");
          continue;
        }
        fixup.Prop->SetObject(*instance, component);
      }
    } catch (const platform::Exception& error) {
      // The hook may take the error, and the remaining fixups are then still resolved.
      ReportValueError(error, fixup.Offset);
    }
  }
}

void TReader::CallLoaded(bool failed) {
  // Root first, then each object after everything below it; after a failure
  // also the objects whose reading was cut short, deepest first.
  std::vector<size_t> order;
  // Root R (0), child A (1) with grandchild B (2), and child C (3) cut short give m_finished [2,
  // 1]. A success calls 0, 2, 1; a failure adds 3, walking 3 down to 1 and passing over those
  // already listed.
  std::vector<bool> listed(m_objects.size(), false);
  const auto add = [&](size_t index) {
    if (index < m_objects.size() && !listed[index]) {
      listed[index] = true;
      order.push_back(index);
    }
  };
  add(0);
  for (size_t index : m_finished) add(index);
  if (failed)
    for (size_t index = m_objects.size(); index-- > 1;) add(index);

  // The reader's own weak references tell which objects an earlier Loaded freed.
  for (size_t index : order) {
    // An entry is null when an earlier Loaded freed its object.
    TComponent* component = m_objects[index].Get();
    if (!component) continue;
    // An open scope takes the object, also after a failure, and calls Loaded when it closes.
    if (TLoadingScope* scope = TLoadingScope::Current()) {
      scope->Add(component);
    } else if (failed) {
      try {
        component->Loaded();
      } catch (const std::exception&) {
        // The read has failed already; that error is the one to report.
      }
    } else {
      component->Loaded();
    }
  }
}

// ---- TLoadingScope ----

TLoadingScope::TLoadingScope() : m_outer(g_currentScope) { g_currentScope = this; }

TLoadingScope::~TLoadingScope() {
  // The outer scope is restored first, so reads started by these Loaded calls report to it.
  g_currentScope = m_outer;
  for (auto& component : m_loaded) {
    // A style copy that a control finished early was told Loaded already.
    if (!component || !component->IsLoading()) continue;
    try {
      component->Loaded();
    } catch (const std::exception&) {
      // A destructor cannot pass errors on; the objects stay as read.
    }
  }
}

TLoadingScope* TLoadingScope::Current() { return g_currentScope; }

}  // namespace scene
