/*
 * Converts a binary component stream into its text form. TBinaryToText reads through a TReader:
 * Object writes each object's header, its properties and then its children recursively, two spaces
 * per level, and Value picks a formatter by each value's type byte. Names the text form could not
 * read back unchanged raise a format error, and non-ASCII names mark that the text needs a UTF-8
 * byte order mark. ObjectBinaryToText converts once in 8-bit mode and, when UTF-8 is needed,
 * rewinds the input and converts again so that byte strings are escaped.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "scene/core/ObjectText.h"
#include "scene/core/ObjectTextSyntax.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"

namespace scene {

using namespace object_text;
using platform::TStream;

namespace {

// Quoted strings longer than this are split into chunks of this many characters.
constexpr size_t kCharsPerStringLine = 64;
// Binary values of this many bytes or more go one line per 32 bytes, 64 hex digits.
constexpr size_t kBytesPerBinaryLine = 32;

// Whether text can stand bare in the text form: identifiers joined by points.
bool IsDottedIdent(std::string_view text) {
  // Traced: "a.b" passes; "a.", ".a" and "a..b" fail because atStart is still set at a dot or at
  // the end.
  if (text.empty()) return false;
  bool atStart = true;
  for (unsigned char c : text) {
    if (c == '.') {
      if (atStart) return false;
      atStart = true;
    } else if (atStart ? !IsIdentStart(c) : !IsIdentChar(c)) {
      return false;
    } else {
      atStart = false;
    }
  }
  return !atStart;
}

// Digits that read back as the same text: no sign, no leading zero, in range.
bool IsCanonicalNumber(std::string_view text) {
  // Eighteen digits stay below 10^18, inside int64_t; "0" passes and "007" fails.
  if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words that open or close blocks cannot name properties in the text form.
bool IsKeyword(std::string_view text) {
  for (std::string_view keyword : { "object", "inherited", "inline", "end" })
    if (platform::SameText(text, keyword)) return true;
  return false;
}

std::string ShortestDouble(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Floats appear with 18 decimals; where that would lose digits (tiny values)
// the shortest exact form is used instead, so text and binary convert both
// ways without loss.
std::string FormatFloat(double value) {
  // The round trip compares bits, so a value whose fixed text reads back differently falls back:
  // 1e-20 prints as 0.000000000000000000, reads back as 0 and is written "1e-20".
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 18);
  if (result.ec == std::errc()) {
    double back = 0;
    std::from_chars(buffer, result.ptr, back);
    if (std::memcmp(&back, &value, sizeof value) == 0) return std::string(buffer, result.ptr);
  }
  return ShortestDouble(value);
}

std::string FormatCurrency(int64_t value) {
  // The value counts ten-thousandths, and negating through uint64_t also handles INT64_MIN.
  // Traced: 15000 gives "1.5", 20000 gives "2", and -50 gives fraction "0050", trimmed to "005",
  // so "-0.005".
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// Little-endian: {0x34, 0x12} gives 0x1234. Only a count of 8 can yield a negative result.
int64_t ReadLE(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return int64_t(value);
}

}  // namespace

// Formats one object tree as text; m_utf8 chooses how 8-bit strings with high bytes are written,
// and m_needsBom records whether any name needs UTF-8.
class TBinaryToText {
 public:
  TBinaryToText(TStream& input, bool utf8) : m_reader(input), m_utf8(utf8) {}

  // The stream must begin with the signature CheckSignature checks; the root is written at level 0
  // and the text is moved out.
  std::string Convert() {
    m_reader.CheckSignature();
    Object(0);
    return std::move(m_out);
  }
  bool NeedsBom() const { return m_needsBom; }

 private:
  using TNesting = TReader::TNesting;

  void NewLine(int level) {
    m_out += "\r\n";
    m_out.append(size_t(2 * level), ' ');
  }

  [[noreturn]] void Corrupt() { m_reader.FormatError("Invalid stream format"); }

  // Names, identifiers and class names go out as their UTF-8 bytes; what the
  // text form could not read back the same is refused.
  enum class TBare { Name, Path, Ident };
  void Bare(const std::string& text, TBare kind) {
    // Name forbids dots, Path forbids a keyword as its first segment (so "end.Value" fails), Ident
    // allows both; all must be valid UTF-8 dotted identifiers.
    if (!platform::IsValidUtf8(text) || !IsDottedIdent(text)) Corrupt();
    if (kind == TBare::Name && text.find('.') != std::string::npos) Corrupt();
    if (kind == TBare::Path && IsKeyword(text.substr(0, text.find('.')))) Corrupt();
    if (!platform::IsAscii(text)) m_needsBom = true;
    m_out += text;
  }

  void Object(int level) {
    TNesting nesting(m_reader);
    const TReader::TPrefix prefix = m_reader.ReadPrefix();
    const std::string className = m_reader.ReadShortUtf8();
    const std::string name = m_reader.ReadShortUtf8();
    m_out.append(size_t(2 * level), ' ');
    // Flag bit 1 gives inherited, bit 4 inline, otherwise object; inherited wins when both are
    // set.
    m_out += (prefix.Flags & 1) ? "inherited " : (prefix.Flags & 4) ? "inline " : "object ";
    if (!name.empty()) {
      Bare(name, TBare::Name);
      m_out += ": ";
    }
    Bare(className, TBare::Name);
    if (prefix.Position) m_out += " [" + std::to_string(*prefix.Position) + "]";
    m_out += "\r\n";
    // Saved and restored around properties and children so that a bad value type reports the
    // object it belongs to.
    const std::string savedName = m_objectName;
    m_objectName = name;
    while (!m_reader.EndOfList()) Property(level + 1);
    m_reader.ReadListEnd();
    while (!m_reader.EndOfList()) Object(level + 1);
    m_reader.ReadListEnd();
    m_objectName = savedName;
    m_out.append(size_t(2 * level), ' ');
    m_out += "end\r\n";
  }

  void Property(int level) {
    m_out.append(size_t(2 * level), ' ');
    m_propName = m_reader.ReadShortUtf8();
    Bare(m_propName, TBare::Path);
    m_out += " = ";
    Value(level);
    m_out += "\r\n";
  }

  void Value(int level) {
    const uint8_t code = m_reader.ReadByte();
    if (code > kLastValueType) {
      // The position reported is that of the type byte just read, one before the reader's
      // position.
      const std::string owner = m_objectName.empty() ? "" : m_objectName + ".";
      m_reader.FormatErrorAt("Error reading " + owner + m_propName + ": Invalid stream format",
                             m_reader.GetPosition() - 1);
    }
    switch (TValueType(code)) {
      case TValueType::vaNull: m_out += "Null"; return;
      // Each element goes on its own line one level deeper; the ")" follows the last element on
      // its line.
      case TValueType::vaList: {
        TNesting nesting(m_reader);
        m_out += "(";
        while (!m_reader.EndOfList()) {
          NewLine(level + 1);
          Value(level + 1);
        }
        m_reader.ReadListEnd();
        m_out += ")";
        return;
      }
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64: m_out += std::to_string(m_reader.ReadIntegerValue(TValueType(code))); return;
      // An empty result from DecodeExtended is reported as an invalid value.
      case TValueType::vaExtended: {
        uint8_t bytes[10];
        m_reader.ReadBytes(bytes, 10);
        const std::optional<double> value = DecodeExtended(bytes);
        if (!value) m_reader.FormatError("Invalid property value");
        m_out += FormatFloat(*value);
        return;
      }
      case TValueType::vaDouble: m_out += FormatFloat(ReadDouble()); return;
      // Infinities and NaN have no text form and are refused; the shortest form gets an "s"
      // suffix.
      case TValueType::vaSingle: {
        uint8_t bytes[4];
        m_reader.ReadBytes(bytes, 4);
        const uint32_t bits = uint32_t(ReadLE(bytes, 4));
        float value;
        std::memcpy(&value, &bits, 4);
        if (!std::isfinite(value)) m_reader.FormatError("Invalid property value");
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, result.ptr);
        m_out += "s";
        return;
      }
      case TValueType::vaCurrency: {
        uint8_t bytes[8];
        m_reader.ReadBytes(bytes, 8);
        m_out += FormatCurrency(ReadLE(bytes, 8)) + "c";
        return;
      }
      // A date is its double in shortest form with a "d" suffix, not FormatFloat's fixed form.
      case TValueType::vaDate: m_out += ShortestDouble(ReadDouble()) + "d"; return;
      case TValueType::vaString: return EightBitString(m_reader.ReadByte(), level);
      case TValueType::vaLString: return EightBitString(ReadCount(1), level);
      case TValueType::vaWString: {
        // The count is of 16-bit units, so CheckedCount is given twice as many bytes.
        const int64_t units = ReadCount(2);
        return WideString(m_reader.ReadWideUnits(units), level);
      }
      case TValueType::vaUTF8String: {
        const int64_t count = ReadCount(1);
        std::string held;
        const std::string_view bytes = m_reader.ReadBytesInPlace(count, held);
        // Invalid UTF-8 is refused before conversion; the text is then written as a wide string.
        if (!platform::IsValidUtf8(bytes)) Corrupt();
        return WideString(platform::Utf8ToUtf16(bytes), level);
      }
      case TValueType::vaIdent: return Bare(m_reader.ReadShortUtf8(), TBare::Ident);
      case TValueType::vaFalse: m_out += "False"; return;
      case TValueType::vaTrue: m_out += "True"; return;
      case TValueType::vaNil: m_out += "nil"; return;
      case TValueType::vaBinary: return Binary(level);
      case TValueType::vaSet: return Set();
      case TValueType::vaCollection: return Collection(level);
    }
  }

  double ReadDouble() {
    uint8_t bytes[8];
    m_reader.ReadBytes(bytes, 8);
    const uint64_t bits = uint64_t(ReadLE(bytes, 8));
    double value;
    std::memcpy(&value, &bits, 8);
    if (!std::isfinite(value)) m_reader.FormatError("Invalid property value");
    return value;
  }

  // A 32-bit count of units of unitSize bytes, checked against what is left.
  int64_t ReadCount(int unitSize) {
    uint8_t bytes[4];
    m_reader.ReadBytes(bytes, 4);
    const int64_t count = int64_t(uint32_t(ReadLE(bytes, 4)));
    m_reader.CheckedCount(count * unitSize);
    return count;
  }

  // Characters go between quotes when printable, else as #code; long texts
  // are broken every 64 characters with " +".
  template <class TUnitToText>
  void QuotedString(size_t length, int level, const TUnitToText& unit, bool breakLines = true) {
    // The callback returns the character's text, or nullopt after putting its decimal code in
    // m_pendingCode; traced, "a", tab, "b" gives 'a'#9'b'. Every quote character comes out as #39.
    // Text over 64 characters starts on a new line and each further 64-character chunk follows "
    // +" on its own line.
    if (length == 0) {
      m_out += "''";
      return;
    }
    const size_t perLine = breakLines ? kCharsPerStringLine : length;
    if (length > perLine) NewLine(level + 1);
    for (size_t start = 0; start < length; start += perLine) {
      if (start > 0) {
        m_out += " +";
        NewLine(level + 1);
      }
      bool quoted = false;
      for (size_t i = start; i < std::min(length, start + perLine); ++i) {
        const std::optional<std::string> plain = unit(i);
        if (plain) {
          if (!quoted) m_out += '\'';
          quoted = true;
          m_out += *plain;
        } else {
          if (quoted) m_out += '\'';
          quoted = false;
        }
        if (!plain) m_out += "#" + m_pendingCode;
      }
      if (quoted) m_out += '\'';
    }
  }

  void EightBitString(int64_t count, int level) {
    std::string bytes(size_t(count), '\0');
    m_reader.ReadBytes(bytes.data(), count);
    QuotedString(bytes.size(), level, [&](size_t i) -> std::optional<std::string> {
      const unsigned char c = uint8_t(bytes[i]);
      if (c >= 0x80) {
        // Raw in an 8-bit text; as the Windows-1250 character's code in UTF-8 text.
        if (!m_utf8) return std::string(1, char(c));
        // Only the first UTF-16 unit of the converted byte is used, written as its decimal code.
        m_pendingCode = std::to_string(unsigned(platform::Cp1250ToUtf16(std::string(1, char(c)))[0]));
        return std::nullopt;
      }
      // Control characters, the quote and 0x7F become #code, e.g. 0x7F gives #127.
      if (c >= ' ' && c < 0x7F && c != '\'') return std::string(1, char(c));
      m_pendingCode = std::to_string(unsigned(c));
      return std::nullopt;
    });
  }

  void WideString(const UnicodeString& text, int level, bool breakLines = true) {
    QuotedString(
        text.size(), level,
        [&](size_t i) -> std::optional<std::string> {
          const char16_t c = text[i];
          // Anything outside printable ASCII becomes the code of its UTF-16 unit, so a surrogate
          // pair gives two codes.
          if (c >= u' ' && c <= 0x7E && c != u'\'') return std::string(1, char(c));
          m_pendingCode = std::to_string(unsigned(c));
          return std::nullopt;
        },
        breakLines);
  }

  void Binary(int level) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const int64_t count = ReadCount(1);
    m_out += "{";
    // Fewer than 32 bytes stay on the brace's line, e.g. three bytes give {0A1B2C}; zero bytes
    // give {}.
    const bool multiLine = count >= int64_t(kBytesPerBinaryLine);
    uint8_t chunk[kBytesPerBinaryLine];
    for (int64_t done = 0; done < count;) {
      if (multiLine) NewLine(level + 1);
      const int64_t step = std::min<int64_t>(count - done, kBytesPerBinaryLine);
      m_reader.ReadBytes(chunk, step);
      for (int64_t i = 0; i < step; ++i) {
        m_out += kHex[chunk[i] >> 4];
        m_out += kHex[chunk[i] & 15];
      }
      done += step;
    }
    m_out += "}";
  }

  // Element names run until an empty one. Canonical numbers and single identifiers stand bare; any
  // other name is quoted on one line after a UTF-8 check.
  void Set() {
    m_out += "[";
    bool first = true;
    while (true) {
      const std::string name = m_reader.ReadShortUtf8();
      if (name.empty()) break;
      if (!first) m_out += ", ";
      first = false;
      if (IsCanonicalNumber(name)) {
        m_out += name;
      } else if (IsDottedIdent(name) && name.find('.') == std::string::npos) {
        Bare(name, TBare::Name);
      } else {
        if (!platform::IsValidUtf8(name)) Corrupt();
        WideString(platform::Utf8ToUtf16(name), 0, false);
      }
    }
    m_out += "]";
  }

  void Collection(int level) {
    TNesting nesting(m_reader);
    m_out += "<";
    while (!m_reader.EndOfList()) {
      NewLine(level + 1);
      m_out += "item";
      // NextValue only peeks, so an 8, 16 or 32-bit integer that follows is consumed as the item's
      // index and shown as " [n]".
      const TValueType next = m_reader.NextValue();
      if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) {
        m_out += " [" + std::to_string(m_reader.ReadIntegerValue(m_reader.ReadValueType())) + "]";
      }
      m_out += "\r\n";
      // Each item must be a list of properties, written two levels deep and closed by "end" one
      // level deep.
      if (m_reader.ReadValueType() != TValueType::vaList) Corrupt();
      TNesting item(m_reader);
      while (!m_reader.EndOfList()) Property(level + 2);
      m_reader.ReadListEnd();
      m_out.append(size_t(2 * (level + 1)), ' ');
      m_out += "end";
    }
    m_reader.ReadListEnd();
    m_out += ">";
  }

  TReader m_reader;
  bool m_utf8;
  bool m_needsBom { false };
  std::string m_out;
  std::string m_pendingCode;
  // Name of the object being written, for error messages; empty for unnamed objects, which then
  // leave out the owner prefix.
  std::string m_objectName;
  std::string m_propName;
};

void ObjectBinaryToText(TStream& input, TStream& output) {
  // Kept so the second pass can read the same object from the same place.
  const int64_t start = input.GetPosition();
  std::string text;
  bool bom = false;
  {
    TBinaryToText plain(input, false);
    text = plain.Convert();
    bom = plain.NeedsBom();
  }
  // An 8-bit text whose bytes happen to be valid UTF-8 would be read back as
  // UTF-8: it is written as UTF-8 as well.
  if (!bom && !platform::IsAscii(text) && platform::IsValidUtf8(text)) bom = true;
  if (bom) {
    // Names need UTF-8: convert again so that 8-bit texts are escaped too.
    input.SetPosition(start);
    TBinaryToText utf8(input, true);
    text = utf8.Convert();
    // Escaping can leave nothing but ASCII, which reads back the same without
    // the mark; writing it anyway would make a text that converts differently.
    if (!platform::IsAscii(text)) text = std::string(kBom) + text;
  }
  output.WriteBuffer(text.data(), int64_t(text.size()));
}

bool IsBinaryComponentStream(TStream& stream) {
  // Peeks at four bytes and restores the position whatever it found; a shorter stream is not
  // binary.
  const int64_t start = stream.GetPosition();
  char signature[4] = {};
  const int64_t got = stream.Read(signature, 4);
  stream.SetPosition(start);
  return got == 4 && std::memcmp(signature, "TPF0", 4) == 0;
}

}  // namespace scene
