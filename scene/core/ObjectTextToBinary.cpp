#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/base/HeapPages.h"
#include "platform/base/Numbers.h"
#include "scene/core/ObjectText.h"
#include "scene/core/ObjectTextSyntax.h"
#include "scene/core/TWriter.h"

namespace scene {

using namespace object_text;
using platform::TStream;

// ---- TLineMap ----

void TLineMap::Add(int64_t offset, int line) {
  if (!m_entries.empty() && m_entries.back().first == offset) {
    m_entries.back().second = line;
    return;
  }
  m_entries.emplace_back(offset, line);
}

int TLineMap::LineAt(int64_t offset) const {
  const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), std::make_pair(offset, INT32_MAX));
  return it == m_entries.begin() ? 0 : std::prev(it)->second;
}

// ---- text to binary ----

namespace {

constexpr size_t kMaxLineLength = 65536;
// A text not in memory is read into a window of this size, a piece at a time.
constexpr size_t kWindowSize = 512 * 1024;

enum class TToken { Eof, Symbol, String, Integer, Float, Char };

// How much of text ends with a whole UTF-8 sequence: a sequence that the
// end of the text cuts short is left out.
size_t WholeUtf8Prefix(std::string_view text) {
  for (size_t back = 1; back <= std::min<size_t>(3, text.size()); ++back) {
    const uint8_t byte = uint8_t(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// Whether the next size bytes of source read as UTF-8 text, looked over a
// window at a time; source is left where it was.
bool IsUtf8Stream(TStream& source, int64_t size) {
  const int64_t start = source.GetPosition();
  std::string piece;
  std::string cut;  // a sequence the last window ended inside
  bool utf8 = true;
  for (int64_t left = size; left > 0 && utf8;) {
    const bool first = left == size;
    const size_t step = size_t(std::min<int64_t>(left, kWindowSize));
    piece = cut;
    piece.resize(cut.size() + step);
    source.ReadBuffer(piece.data() + cut.size(), int64_t(step));
    left -= int64_t(step);
    if (first && piece.starts_with(kBom)) break;
    const size_t whole = left > 0 ? WholeUtf8Prefix(piece) : piece.size();
    utf8 = platform::IsValidUtf8(std::string_view(piece).substr(0, whole));
    cut = piece.substr(whole);
  }
  source.SetPosition(start);
  return utf8;
}

class TTextToBinary {
 public:
  // A text in memory, read where it lies.
  TTextToBinary(std::string_view text, TLineMap* lineMap) : m_text(text), m_size(text.size()), m_lineMap(lineMap) {
    m_utf8 = IsUtf8ComponentText(m_text);
    if (m_text.starts_with(kBom)) m_text.remove_prefix(kBom.size());
  }

  // The next size bytes of source, read into a window: a long text is never
  // held whole beside the binary it becomes.
  TTextToBinary(TStream& source, int64_t size, TLineMap* lineMap)
      : m_size(size_t(size)),
        m_lineMap(lineMap),
        m_source(&source),
        m_unread(size),
        m_window(size_t(std::min<int64_t>(size, kWindowSize)), '\0') {
    m_utf8 = IsUtf8Stream(source, size);
    KeepLineInWindow();
    if (m_text.starts_with(kBom)) m_pos = m_lineStart = kBom.size();
  }

  // A line too long is reported before any other fault, wherever it lies.
  // Lines are measured as the tokens pass them, in the one pass over a long
  // text; only a text refused for another fault is looked over to its end.
  std::vector<uint8_t> Convert() {
    try {
      // The binary form is mostly shorter than its text: the output seldom moves as it grows.
      platform::ReserveForWriting(m_out, m_size + 16);
      NextToken();
      Write("TPF0", 4);
      Object();
      if (m_token != TToken::Eof) Error("End of file expected");
      EndLine(m_text.size());
    } catch (...) {
      CheckLineLengths();
      throw;
    }
    return std::move(m_out);
  }

 private:
  struct TNesting {
    explicit TNesting(TTextToBinary& owner) : m_owner(owner) {
      if (++m_owner.m_depth > kMaxStreamNesting) m_owner.Error("Invalid stream format");
    }
    ~TNesting() { --m_owner.m_depth; }
    TTextToBinary& m_owner;
  };

  [[noreturn]] void Error(const std::string& message) const {
    FormatError(message, int64_t(std::min(m_out.size(), m_openString)), m_tokenLine);
  }

  // The lines before the current one were measured as they passed; the rest
  // are measured here, to the end of the source.
  void CheckLineLengths() {
    int line = m_line;
    size_t length = 0;
    const auto measure = [&](std::string_view piece) {
      for (const char c : piece) {
        if (c != '\n') {
          ++length;
          continue;
        }
        if (length > kMaxLineLength) FormatError("Line too long", -1, line);
        ++line;
        length = 0;
      }
    };
    measure(m_text.substr(std::min(m_lineStart, m_text.size())));
    while (m_unread > 0) {
      const size_t step = size_t(std::min<int64_t>(m_unread, int64_t(m_window.size())));
      m_source->ReadBuffer(m_window.data(), int64_t(step));
      m_unread -= int64_t(step);
      measure(std::string_view(m_window.data(), step));
    }
    if (length > kMaxLineLength) FormatError("Line too long", -1, line);
  }

  // At a line's start: a line that is not too long lies whole in the window,
  // with its break and a byte beyond, so that no token meets the window's
  // end before the text's. Only a line too long meets it, and is refused.
  void KeepLineInWindow() {
    if (m_unread == 0 || m_text.size() - m_pos >= kMaxLineLength + 2) return;
    const size_t kept = m_text.size() - m_pos;
    if (kept > 0) std::memmove(m_window.data(), m_text.data() + m_pos, kept);
    m_lineStart -= m_pos;
    m_pos = 0;
    const size_t step = size_t(std::min<int64_t>(m_unread, int64_t(m_window.size() - kept)));
    m_source->ReadBuffer(m_window.data() + kept, int64_t(step));
    m_unread -= int64_t(step);
    m_text = std::string_view(m_window.data(), kept + step);
  }

  // The line m_line ends at lineEnd (its LF, or the end of the text).
  void EndLine(size_t lineEnd) {
    if (lineEnd - m_lineStart > kMaxLineLength) FormatError("Line too long", -1, m_line);
    m_lineStart = lineEnd + 1;
  }

  // ---- output ----
  void Write(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_out.insert(m_out.end(), bytes, bytes + count);
  }
  void WriteByte(uint8_t value) { m_out.push_back(value); }
  void WriteValue(TValueType type) { WriteByte(uint8_t(type)); }
  void WriteLE(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) WriteByte(uint8_t(value >> (8 * i)));
  }
  void WriteShort(const std::string& text) {
    if (text.size() > 255) Error("Identifier too long");
    WriteByte(uint8_t(text.size()));
    Write(text.data(), text.size());
  }
  void WriteInteger(int64_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) {
      WriteValue(TValueType::vaInt8);
      WriteLE(uint64_t(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
      WriteValue(TValueType::vaInt16);
      WriteLE(uint64_t(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
      WriteValue(TValueType::vaInt32);
      WriteLE(uint64_t(value), 4);
    } else {
      WriteValue(TValueType::vaInt64);
      WriteLE(uint64_t(value), 8);
    }
  }
  void MapLine() {
    if (m_lineMap) m_lineMap->Add(int64_t(m_out.size()), m_tokenLine);
  }

  // ---- tokens ----
  char Peek(size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }
  bool AtEnd() const { return m_pos >= m_text.size(); }

  void SkipBlanks() {
    while (!AtEnd()) {
      const char c = m_text[m_pos];
      if (c == '\n') {
        EndLine(m_pos);
        ++m_line;
        ++m_pos;
        KeepLineInWindow();
        continue;
      }
      if (c != ' ' && c != '\t' && c != '\r') return;
      ++m_pos;
    }
  }

  // Identifier bytes as UTF-8: 8-bit text is Windows-1250.
  std::string IdentBytes(std::string_view raw) const {
    if (m_utf8) {
      if (!platform::IsValidUtf8(raw)) Error("Invalid UTF-8 text");
      return std::string(raw);
    }
    return platform::IsAscii(raw) ? std::string(raw) : platform::Utf16ToUtf8(platform::Cp1250ToUtf16(raw));
  }

  void NextToken() {
    SkipBlanks();
    m_tokenLine = m_line;
    if (AtEnd()) {
      m_token = TToken::Eof;
      return;
    }
    const unsigned char c = uint8_t(m_text[m_pos]);
    if (IsIdentStart(c)) {
      const size_t start = m_pos;
      while (!AtEnd() && IsIdentChar(uint8_t(m_text[m_pos]))) ++m_pos;
      m_symbol = IdentBytes(std::string_view(m_text).substr(start, m_pos - start));
      m_token = TToken::Symbol;
    } else if (c == '\'' || c == '#') {
      StringToken();
    } else if ((c >= '0' && c <= '9') || (c == '-' && Peek(1) >= '0' && Peek(1) <= '9') || c == '$') {
      NumberToken();
    } else {
      m_char = char(c);
      ++m_pos;
      m_token = TToken::Char;
    }
  }

  void StringToken() {
    m_string.clear();
    m_stringWide = false;
    m_raw8.clear();
    bool rawHigh = false;
    bool escapedHigh = false;
    while (!AtEnd() && (Peek() == '\'' || Peek() == '#')) {
      if (Peek() == '\'') {
        ++m_pos;
        while (true) {
          AppendPlainRun();
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') Error("Unterminated string");
          if (Peek() == '\'') {
            if (Peek(1) != '\'') break;
            ++m_pos;
          }
          QuotedChar(rawHigh);
        }
        ++m_pos;
      } else {
        ++m_pos;
        const uint32_t code = CharCode();
        if (code > 0xFFFF) Error("Invalid character code");
        if (code >= 0x80) {
          escapedHigh = true;
          WidenString();
        }
        if (m_stringWide) m_string.push_back(char16_t(code));
        m_raw8.push_back(char(code));
      }
    }
    // A literal of raw bytes in an 8-bit text stays 8-bit in the binary.
    m_stringIs8Bit = !m_utf8 && rawHigh && !escapedHigh;
    m_stringIsAscii = !rawHigh && !escapedHigh;
    m_token = TToken::String;
  }

  // A quoted run of ASCII without a quote or a break is taken whole: most of
  // a long memo's text is such runs.
  void AppendPlainRun() {
    const size_t start = m_pos;
    while (m_pos < m_text.size()) {
      const unsigned char c = uint8_t(m_text[m_pos]);
      if (c >= 0x80 || c == '\'' || c == '\n' || c == '\r') break;
      ++m_pos;
    }
    const std::string_view run = m_text.substr(start, m_pos - start);
    m_raw8.append(run);
    if (m_stringWide) platform::AppendWidened(m_string, run);
  }

  // rawHigh: c is a byte of 0x80 or more, a character of the 8-bit code or
  // part of a UTF-8 sequence.
  void QuotedChar(bool& rawHigh) {
    const unsigned char c = uint8_t(m_text[m_pos]);
    if (c < 0x80) {
      if (m_stringWide) m_string.push_back(char16_t(c));
      m_raw8.push_back(char(c));
      ++m_pos;
      return;
    }
    rawHigh = true;
    WidenString();
    if (!m_utf8) {
      m_string += platform::Cp1250ToUtf16(std::string_view(&m_text[m_pos], 1));
      m_raw8.push_back(char(c));
      ++m_pos;
      return;
    }
    size_t length = 1;
    while (m_pos + length < m_text.size() && (uint8_t(m_text[m_pos + length]) & 0xC0) == 0x80) ++length;
    const std::string_view sequence(&m_text[m_pos], length);
    if (!platform::IsValidUtf8(sequence)) Error("Invalid UTF-8 text");
    m_string += platform::Utf8ToUtf16(sequence);
    m_pos += length;
  }

  // The UTF-16 form of a string token is made from its first character
  // beyond ASCII on, or when asked for: until then the bytes are the text.
  void WidenString() {
    if (m_stringWide) return;
    m_string.clear();
    platform::AppendWidened(m_string, m_raw8);
    m_stringWide = true;
  }
  const UnicodeString& StringText() {
    WidenString();
    return m_string;
  }

  uint32_t CharCode() {
    const bool hex = Peek() == '$';
    if (hex) ++m_pos;
    const size_t start = m_pos;
    while (!AtEnd() && std::isxdigit(uint8_t(Peek())) && (hex || std::isdigit(uint8_t(Peek())))) ++m_pos;
    uint32_t code = 0;
    const auto [end, error] = std::from_chars(m_text.data() + start, m_text.data() + m_pos, code, hex ? 16 : 10);
    if (start == m_pos || error != std::errc() || end != m_text.data() + m_pos) Error("Invalid character code");
    return code;
  }

  void NumberToken() {
    const size_t start = m_pos;
    if (Peek() == '$') {
      ++m_pos;
      const size_t digits = m_pos;
      while (!AtEnd() && std::isxdigit(uint8_t(Peek()))) ++m_pos;
      uint64_t value = 0;
      const auto [end, error] = std::from_chars(m_text.data() + digits, m_text.data() + m_pos, value, 16);
      if (digits == m_pos || error != std::errc() || value > uint64_t(INT64_MAX)) Error("Number expected");
      m_integer = int64_t(value);
      m_token = TToken::Integer;
      return;
    }
    if (Peek() == '-') ++m_pos;
    bool isFloat = false;
    while (std::isdigit(uint8_t(Peek()))) ++m_pos;
    if (Peek() == '.' && std::isdigit(uint8_t(Peek(1)))) {
      isFloat = true;
      ++m_pos;
      while (std::isdigit(uint8_t(Peek()))) ++m_pos;
    }
    if ((Peek() == 'e' || Peek() == 'E') &&
        (std::isdigit(uint8_t(Peek(1))) || ((Peek(1) == '+' || Peek(1) == '-') && std::isdigit(uint8_t(Peek(2)))))) {
      isFloat = true;
      m_pos += 2;
      while (std::isdigit(uint8_t(Peek()))) ++m_pos;
    }
    m_number = m_text.substr(start, m_pos - start);
    m_suffix = '\0';
    const char next = char(std::tolower(uint8_t(Peek())));
    if ((next == 's' || next == 'c' || next == 'd') && !IsIdentChar(uint8_t(Peek(1)))) {
      m_suffix = next;
      ++m_pos;
      isFloat = true;
    }
    if (!AtEnd() && IsIdentChar(uint8_t(Peek()))) Error("Number expected");
    if (isFloat) {
      m_token = TToken::Float;
      return;
    }
    const auto [end, error] = std::from_chars(m_number.data(), m_number.data() + m_number.size(), m_integer);
    if (error != std::errc() || end != m_number.data() + m_number.size()) Error("Number expected");
    m_token = TToken::Integer;
  }

  bool IsSymbol(std::string_view keyword) const {
    return m_token == TToken::Symbol && platform::SameText(m_symbol, keyword);
  }
  bool IsChar(char c) const { return m_token == TToken::Char && m_char == c; }
  void ExpectChar(char c) {
    if (!IsChar(c)) Error(std::string("'") + c + "' expected");
    NextToken();
  }
  std::string ExpectSymbol() {
    if (m_token != TToken::Symbol) Error("Identifier expected");
    std::string symbol = m_symbol;
    NextToken();
    return symbol;
  }
  std::string DottedSymbol() {
    std::string name = ExpectSymbol();
    while (IsChar('.')) {
      NextToken();
      name += "." + ExpectSymbol();
    }
    return name;
  }
  int64_t ExpectInteger() {
    if (m_token != TToken::Integer) Error("Number expected");
    const int64_t value = m_integer;
    NextToken();
    return value;
  }

  // ---- structure ----
  void Object() {
    TNesting nesting(*this);
    uint8_t flags = 0;
    if (IsSymbol("inherited")) flags = 1;
    else if (IsSymbol("inline")) flags = 4;
    else if (!IsSymbol("object")) Error("object expected");
    MapLine();
    NextToken();
    std::string className = ExpectSymbol();
    std::string name;
    if (IsChar(':')) {
      NextToken();
      name = std::move(className);
      className = ExpectSymbol();
    }
    int64_t position = 0;
    if (IsChar('[')) {
      NextToken();
      position = ExpectInteger();
      if (position < INT32_MIN || position > INT32_MAX) Error("Number expected");
      ExpectChar(']');
      flags |= 2;
    }
    if (flags) {
      WriteByte(uint8_t(0xF0 | flags));
      if (flags & 2) WriteInteger(position);
    }
    WriteShort(className);
    WriteShort(name);
    while (!IsSymbol("end") && !IsSymbol("object") && !IsSymbol("inherited") && !IsSymbol("inline")) Property();
    WriteByte(0);
    while (!IsSymbol("end")) Object();
    WriteByte(0);
    NextToken();
  }

  void Property() {
    MapLine();
    if (m_token != TToken::Symbol) Error("Identifier expected");
    WriteShort(DottedSymbol());
    ExpectChar('=');
    Value();
  }

  void Value() {
    MapLine();
    switch (m_token) {
      case TToken::Integer:
        WriteInteger(m_integer);
        NextToken();
        return;
      case TToken::Float: return FloatValue();
      case TToken::String: StringValue(); return;
      case TToken::Symbol: return IdentValue();
      case TToken::Char:
        if (IsChar('[')) return SetValue();
        if (IsChar('(')) return ListValue();
        if (IsChar('{')) return BinaryValue();
        if (IsChar('<')) return CollectionValue();
        [[fallthrough]];
      case TToken::Eof: Error("Invalid property value");
    }
  }

  void IdentValue() {
    const std::string ident = DottedSymbol();
    if (platform::SameText(ident, "False")) return WriteValue(TValueType::vaFalse);
    if (platform::SameText(ident, "True")) return WriteValue(TValueType::vaTrue);
    if (platform::SameText(ident, "nil")) return WriteValue(TValueType::vaNil);
    if (platform::SameText(ident, "Null")) return WriteValue(TValueType::vaNull);
    WriteValue(TValueType::vaIdent);
    WriteShort(ident);
  }

  void FloatValue() {
    const char* first = m_number.data();
    const char* last = first + m_number.size();
    switch (m_suffix) {
      case 's': {
        float value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last || !std::isfinite(value)) Error("Number expected");
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        WriteValue(TValueType::vaSingle);
        WriteLE(bits, 4);
        break;
      }
      case 'c':
        WriteValue(TValueType::vaCurrency);
        WriteLE(uint64_t(ParseCurrency()), 8);
        break;
      default: {
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last || !std::isfinite(value)) Error("Number expected");
        if (m_suffix == 'd') {
          uint64_t bits;
          std::memcpy(&bits, &value, 8);
          WriteValue(TValueType::vaDate);
          WriteLE(bits, 8);
        } else {
          uint8_t bytes[10];
          EncodeExtended(value, bytes);
          WriteValue(TValueType::vaExtended);
          Write(bytes, 10);
        }
      }
    }
    NextToken();
  }

  // Currency is a count of ten-thousandths: parsed from the digits, exactly.
  int64_t ParseCurrency() const {
    if (m_number.find_first_of("eE") != std::string::npos) {
      double value = 0;
      std::from_chars(m_number.data(), m_number.data() + m_number.size(), value);
      if (!(std::fabs(value * 10000) < 9.2e18)) Error("Number expected");
      return platform::Round64(value * 10000);
    }
    const bool negative = m_number[0] == '-';
    __int128 value = 0;
    int fractionDigits = -1;
    bool roundUp = false;
    for (char c : std::string_view(m_number).substr(negative ? 1 : 0)) {
      if (c == '.') {
        fractionDigits = 0;
        continue;
      }
      if (fractionDigits >= 4) {
        if (fractionDigits == 4) roundUp = c >= '5';
        ++fractionDigits;
        continue;
      }
      value = value * 10 + (c - '0');
      if (fractionDigits >= 0) ++fractionDigits;
      if (value > (__int128(1) << 64)) Error("Number expected");
    }
    for (int i = std::max(fractionDigits, 0); i < 4; ++i) value *= 10;
    if (roundUp) ++value;
    if (negative) value = -value;
    if (value < INT64_MIN || value > INT64_MAX) Error("Number expected");
    return int64_t(value);
  }

  // The pieces' 8-bit bytes go straight into the output after a long string's
  // header, where an ASCII or 8-bit text stays. While the pieces are ASCII, as
  // a long memo's text mostly is, that is all: the UTF-16 form is made when a
  // piece needs it, and takes the bytes' place if the text is written so.
  void StringValue() {
    const size_t start = m_out.size();
    m_openString = start;
    WriteValue(TValueType::vaLString);
    WriteLE(0, 4);
    const size_t body = m_out.size();
    UnicodeString text;
    bool ascii = true;
    bool eightBit = true;
    while (true) {
      if (ascii && !m_stringIsAscii) {
        ascii = false;
        text.assign(m_out.begin() + std::ptrdiff_t(body), m_out.end());
      }
      if (!ascii) text += StringText();
      Write(m_raw8.data(), m_raw8.size());
      eightBit = eightBit && (m_stringIs8Bit || m_stringIsAscii);
      NextToken();
      if (!IsChar('+')) break;
      NextToken();
      if (m_token != TToken::String) Error("String expected");
    }
    const std::string_view raw8(reinterpret_cast<const char*>(m_out.data()) + body, m_out.size() - body);
    if (ascii || (eightBit && !platform::IsAscii(raw8))) return CloseEightBit(start, ascii);
    m_out.resize(start);
    m_openString = SIZE_MAX;
    TWriterBytes(text);
  }

  // Gives the bytes after start's header their length, in the short form
  // when they fit it.
  void CloseEightBit(size_t start, bool ascii) {
    const size_t body = start + 5;
    const size_t size = m_out.size() - body;
    m_openString = SIZE_MAX;
    if (ascii && size > UINT32_MAX / 4) {
      m_out.resize(start);
      Error("String too long");
    }
    if (size < 256) {
      m_out[start] = uint8_t(TValueType::vaString);
      m_out[start + 1] = uint8_t(size);
      m_out.erase(m_out.begin() + std::ptrdiff_t(start + 2), m_out.begin() + std::ptrdiff_t(body));
      return;
    }
    for (int i = 0; i < 4; ++i) m_out[start + 1 + size_t(i)] = uint8_t(uint64_t(size) >> (8 * i));
  }

  // The writer's choice of code for a text: plain ASCII short or long, else
  // UTF-16 when UTF-8 would take two bytes a character or more, else UTF-8.
  void TWriterBytes(const UnicodeString& text) {
    if (text.size() > UINT32_MAX / 4) Error("String too long");
    platform::TMemoryStream bytes;
    {
      TWriter writer(bytes);
      writer.WriteString(text);
    }
    Write(bytes.Memory(), size_t(bytes.GetSize()));
  }

  void SetValue() {
    TNesting nesting(*this);
    NextToken();
    WriteValue(TValueType::vaSet);
    while (!IsChar(']')) {
      std::string element;
      if (m_token == TToken::Symbol) {
        element = m_symbol;
      } else if (m_token == TToken::Integer) {
        element = std::to_string(m_integer);
      } else if (m_token == TToken::String) {
        element = platform::Utf16ToUtf8(StringText());
      } else {
        Error("Identifier expected");
      }
      if (element.empty()) Error("Invalid property value");
      WriteShort(element);
      NextToken();
      if (IsChar(',')) {
        NextToken();
        if (IsChar(']')) Error("Identifier expected");
      } else if (!IsChar(']')) {
        Error("']' expected");
      }
    }
    WriteByte(0);
    NextToken();
  }

  void ListValue() {
    TNesting nesting(*this);
    NextToken();
    WriteValue(TValueType::vaList);
    while (!IsChar(')')) {
      if (m_token == TToken::Eof) Error("')' expected");
      Value();
    }
    WriteByte(0);
    NextToken();
  }

  void BinaryValue() {
    std::vector<uint8_t> bytes;
    int high = -1;
    while (true) {
      if (AtEnd()) Error("Invalid binary value");
      const char c = m_text[m_pos++];
      if (c == '}') break;
      if (c == '\n') {
        EndLine(m_pos - 1);
        ++m_line;
        KeepLineInWindow();
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') continue;
      if (!std::isxdigit(uint8_t(c))) Error("Invalid binary value");
      const int digit = std::isdigit(uint8_t(c)) ? c - '0' : std::tolower(uint8_t(c)) - 'a' + 10;
      if (high < 0) {
        high = digit;
      } else {
        bytes.push_back(uint8_t(high * 16 + digit));
        high = -1;
      }
    }
    if (high >= 0 || bytes.size() > UINT32_MAX) Error("Invalid binary value");
    WriteValue(TValueType::vaBinary);
    WriteLE(bytes.size(), 4);
    Write(bytes.data(), bytes.size());
    NextToken();
  }

  void CollectionValue() {
    TNesting nesting(*this);
    NextToken();
    WriteValue(TValueType::vaCollection);
    while (!IsChar('>')) {
      if (!IsSymbol("item")) Error("item expected");
      MapLine();
      NextToken();
      if (IsChar('[')) {
        NextToken();
        const int64_t order = ExpectInteger();
        if (order < INT32_MIN || order > INT32_MAX) Error("Number expected");
        WriteInteger(order);
        ExpectChar(']');
      }
      WriteValue(TValueType::vaList);
      TNesting item(*this);
      while (!IsSymbol("end")) Property();
      WriteByte(0);
      NextToken();
    }
    WriteByte(0);
    NextToken();
  }

  // The text, or the window onto it that m_window holds.
  std::string_view m_text;
  size_t m_size;
  bool m_utf8 { false };
  TLineMap* m_lineMap;
  TStream* m_source { nullptr };
  int64_t m_unread { 0 };
  std::string m_window;
  std::vector<uint8_t> m_out;
  size_t m_pos { 0 };
  int m_line { 1 };
  size_t m_lineStart { 0 };
  int m_tokenLine { 1 };
  int m_depth { 0 };
  // Where a string being gathered into the output starts: errors point there.
  size_t m_openString { SIZE_MAX };

  TToken m_token { TToken::Eof };
  std::string m_symbol;
  char m_char { 0 };
  int64_t m_integer { 0 };
  std::string m_number;
  char m_suffix { 0 };
  // A string token: its 8-bit bytes, and its UTF-16 form once m_stringWide.
  UnicodeString m_string;
  bool m_stringWide { false };
  std::string m_raw8;
  bool m_stringIs8Bit { false };
  bool m_stringIsAscii { true };
};

// A text in memory already is read where it lies, any other a window at a time.
std::vector<uint8_t> ConvertText(TStream& input, TLineMap* lineMap) {
  const int64_t size = input.Remaining();
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&input)) {
    const std::string_view text(reinterpret_cast<const char*>(memory->Memory()) + memory->GetPosition(), size_t(size));
    memory->Seek(size, platform::SeekOrigin::Current);
    return TTextToBinary(text, lineMap).Convert();
  }
  return TTextToBinary(input, size, lineMap).Convert();
}

}  // namespace

void ObjectTextToBinary(TStream& input, TStream& output, TLineMap* lineMap) {
  std::vector<uint8_t> binary = ConvertText(input, lineMap);
  // An empty memory stream takes the bytes over rather than a copy.
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&output);
      memory && memory->GetSize() == 0 && memory->GetPosition() == 0) {
    memory->Adopt(std::move(binary));
    memory->Seek(0, platform::SeekOrigin::End);
    return;
  }
  output.WriteBuffer(binary.data(), int64_t(binary.size()));
}

bool IsUtf8ComponentText(std::string_view text) { return text.starts_with(kBom) || platform::IsValidUtf8(text); }

int TextLineOfBinaryOffset(TStream& input, int64_t offset) {
  TLineMap lines;
  platform::TMemoryStream binary;
  ObjectTextToBinary(input, binary, &lines);
  return lines.LineAt(offset);
}

}  // namespace scene
