/*
 * Parses the text of a Wine registry file line by line into an IRegistry. Run checks the header,
 * then NextLine feeds each line to ReadLine, which dispatches on the first non-blank character to
 * the option, key or value readers. A key line sets the current key that later value lines write
 * under; a failed key line clears it, so the values after it are skipped. ReadHex can pull further
 * lines through NextLine for continued data. Counts and capped diagnostics collect in the result
 * that Run returns.
 */
#include "platform/machine/WineRegFile.h"

#include <cstdint>

#include "platform/machine/MemoryRegistry.h"

namespace platform {
namespace {

// Lines skipped past this many still count in skippedLines but add no message.
constexpr size_t kMaxDiagnostics = 50;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void SkipBlanks(std::string_view text, size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
}

// Takes i by value, so the caller's position does not move.
bool OnlyBlanksFrom(std::string_view text, size_t i) {
  SkipBlanks(text, i);
  return i == text.size();
}

// Reads an escaped string up to the unescaped `end` character, as Wine writes
// them: \a \b \e \f \n \r \t \v, \x with up to four hex digits, octal with up
// to three digits, and a backslash before any other character for itself.
// Bytes outside escapes are UTF-8. On success `i` is just past `end`.
std::optional<UnicodeString> ParseEscaped(std::string_view text, size_t& i, char end) {
  UnicodeString out;
  while (i < text.size()) {
    const char c = text[i];
    if (c == end) {
      ++i;
      return out;
    }
    if (c != '\\') {
      // Copies a whole run of plain bytes at once, so a multi-byte UTF-8 sequence reaches the
      // conversion in one piece.
      size_t run = i;
      while (run < text.size() && text[run] != end && text[run] != '\\') ++run;
      out += Utf8ToUtf16Lenient(text.substr(i, run - i));
      i = run;
      continue;
    }
    // A backslash as the last character leaves the escape unfinished and the string unterminated.
    if (++i >= text.size()) return std::nullopt;
    const char e = text[i++];
    switch (e) {
      case 'a': out.push_back(0x07); break;
      case 'b': out.push_back(0x08); break;
      case 'e': out.push_back(0x1B); break;
      case 'f': out.push_back(0x0C); break;
      case 'n': out.push_back(0x0A); break;
      case 'r': out.push_back(0x0D); break;
      case 't': out.push_back(0x09); break;
      case 'v': out.push_back(0x0B); break;
      case 'x': {
        unsigned value = 0;
        int digits = 0;
        for (; digits < 4 && i < text.size() && HexDigit(text[i]) >= 0; ++digits, ++i)
          value = value * 16 + unsigned(HexDigit(text[i]));
        // A \x with no hex digit gives a literal 'x'. \x41 gives unit 0x41 and \x1234 the single
        // unit 0x1234, while a fifth hex digit is read as plain text.
        out.push_back(digits == 0 ? u'x' : char16_t(value));
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          unsigned value = unsigned(e - '0');
          // At most three octal digits are read: \101 gives 65, and \1010 gives 65 followed by the
          // text '0'. \777 gives 511, which still fits one UTF-16 unit.
          for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits)
            value = value * 8 + unsigned(text[i++] - '0');
          out.push_back(char16_t(value));
        } else {
          // Any other escaped byte stands for itself, so a backslash before the end character
          // keeps that character in the string instead of ending it.
          out += Utf8ToUtf16Lenient(std::string_view(&e, 1));
        }
    }
  }
  // Reaching the end of the line without the end character fails.
  return std::nullopt;
}

// A hexadecimal number of at most eight digits (the width of a 32-bit value).
std::optional<uint32_t> ParseHex32(std::string_view text, size_t& i) {
  uint32_t value = 0;
  int digits = 0;
  while (i < text.size() && HexDigit(text[i]) >= 0) {
    // A ninth digit fails instead of overflowing the 32-bit value.
    if (++digits > 8) return std::nullopt;
    value = value * 16 + uint32_t(HexDigit(text[i++]));
  }
  // No digits at all fails, so "dword:" alone is refused.
  if (digits == 0) return std::nullopt;
  return value;
}

// Holds the read position, the current key and the result for a single pass over one text;
// ReadWineRegText makes a new one for each call.
class Reader {
 public:
  Reader(std::string_view text, RegRoot root, IRegistry& into) : m_text(text), m_root(root), m_into(into) {}

  WineRegFileResult Run() {
    // The whole first line, as Wine checks it: a file whose lines end in CR
    // alone is one line that merely starts with the header, and Wine reads
    // nothing of it either.
    std::string_view header;
    if (!NextLine(header) || header != "WINE REGISTRY Version 2")
      throw ERegistryFormatError("not a Wine registry file (the header line \"WINE REGISTRY Version 2\" is missing)");
    std::string_view line;
    while (NextLine(line)) ReadLine(line);
    return std::move(m_result);
  }

 private:
  bool NextLine(std::string_view& line) {
    // An empty text returns false here at once, so Run throws for it.
    if (m_position >= m_text.size()) return false;
    size_t end = m_text.find('\n', m_position);
    if (end == std::string_view::npos) end = m_text.size();
    line = m_text.substr(m_position, end - m_position);
    // Lines are split on LF only; stripping one CR makes CRLF files read like LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Past the last line this goes one beyond the size, which makes the next call return false.
    m_position = end + 1;
    ++m_lineNumber;
    return true;
  }

  void Skip(const std::string& why) {
    ++m_result.skippedLines;
    // Only the first kMaxDiagnostics messages are kept, while the count keeps rising.
    if (m_result.diagnostics.size() < kMaxDiagnostics)
      m_result.diagnostics.push_back("line " + std::to_string(m_lineNumber) + ": " + why);
  }

  void ReadLine(std::string_view line) {
    size_t i = 0;
    SkipBlanks(line, i);
    if (i == line.size() || line[i] == ';') return;
    // Options are compared as exact texts, so "#arch=win64 " with a trailing blank sets nothing.
    if (line[i] == '#') return ReadOption(line.substr(i + 1));
    if (line[i] == '[') return ReadKeyLine(line, i + 1);
    if (line[i] == '"' || line[i] == '@') return ReadValueLine(line, i);
    Skip("not a key, value or comment");
  }

  void ReadOption(std::string_view option) {
    if (option == "arch=win32") m_result.arch = PrefixArch::Win32;
    else if (option == "arch=win64") m_result.arch = PrefixArch::Win64;
    // #time=, #class= and #link describe the key; nothing here reads them.
  }

  void ReadKeyLine(std::string_view line, size_t i) {
    // Cleared first, so a failure below sends the following values to Skip instead of under the
    // previous key.
    m_haveKey = false;
    const auto name = ParseEscaped(line, i, ']');
    if (!name) return Skip("key name without closing ']'");
    if (SplitKeyPath(*name).size() > MemoryRegistry::kMaxKeyDepth) return Skip("key path too deep");
    SkipBlanks(line, i);
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (!OnlyBlanksFrom(line, i)) return Skip("unexpected text after the key name");
    m_key = *name;
    m_haveKey = true;
    m_into.CreateKey(m_root, m_key);
    // Counted once per key line, so a key that appears twice counts twice.
    ++m_result.keys;
  }

  void ReadValueLine(std::string_view line, size_t i) {
    if (!m_haveKey) return Skip("value outside a key");
    UnicodeString name;
    // '@' is the default value, which is stored under the empty name.
    if (line[i] == '@') {
      ++i;
    } else {
      ++i;
      auto parsed = ParseEscaped(line, i, '"');
      if (!parsed) return Skip("value name without closing quote");
      name = std::move(*parsed);
    }
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '=') return Skip("value name without '='");
    ++i;
    SkipBlanks(line, i);
    std::string why;
    // On failure ReadData leaves its reason in why, which becomes the diagnostic.
    if (auto value = ReadData(line, i, why)) {
      m_into.SetValue(m_root, m_key, name, std::move(*value));
      ++m_result.values;
    } else {
      Skip(why);
    }
  }

  // Sets the reason and returns nullopt in one expression; the nullopt_t converts to any optional
  // the readers return.
  static std::nullopt_t Fail(std::string& why, const char* reason) {
    why = reason;
    return std::nullopt;
  }

  std::optional<RegValue> ReadData(std::string_view line, size_t i, std::string& why) {
    const std::string_view rest = line.substr(i);
    // The index passed on counts within the whole line, not within rest.
    if (rest.starts_with("\"")) return ReadString(line, i + 1, RegType::String, why);
    if (rest.starts_with("str(")) {
      i += 4;
      const auto type = ParseHex32(line, i);
      // The hex type must be followed directly by "):" and a quote; then the string reads as for a
      // plain quoted value, but with that type.
      if (!type || i + 2 > line.size() || line.substr(i, 3) != "):\"") return Fail(why, "malformed str(N): value");
      return ReadString(line, i + 3, RegType(*type), why);
    }
    if (rest.starts_with("dword:")) {
      i += 6;
      const auto number = ParseHex32(line, i);
      // Only blanks may follow the number, so "dword:0000000a ;x" fails.
      if (!number || !OnlyBlanksFrom(line, i)) return Fail(why, "malformed dword: value");
      return RegValue::Dword(*number);
    }
    if (rest.starts_with("hex:")) return ReadHex(line, i + 4, RegType::Binary, why);
    if (rest.starts_with("hex(")) {
      i += 4;
      const auto type = ParseHex32(line, i);
      if (!type || i + 1 >= line.size() || line.substr(i, 2) != "):") return Fail(why, "malformed hex(N): value");
      return ReadHex(line, i + 2, RegType(*type), why);
    }
    return Fail(why, "unknown value data");
  }

  std::optional<RegValue> ReadString(std::string_view line, size_t i, RegType type, std::string& why) {
    const auto text = ParseEscaped(line, i, '"');
    // Any text after the closing quote fails the value.
    if (!text || !OnlyBlanksFrom(line, i)) return Fail(why, "malformed string value");
    return RegValue::String(*text, type);
  }

  // Comma-separated bytes; a line that ends in a backslash goes on in the next.
  std::optional<RegValue> ReadHex(std::string_view line, size_t i, RegType type, std::string& why) {
    RegValue value { type, {} };
    for (;;) {
      SkipBlanks(line, i);
      // An empty rest ends the bytes, so "hex:" alone is a value with no data, and a trailing
      // comma is accepted.
      if (i == line.size()) return value;
      // A backslash followed only by blanks continues the value: NextLine consumes the next line,
      // so the outer loop never sees it, and parsing restarts at its first character.
      if (line[i] == '\\' && OnlyBlanksFrom(line, i + 1)) {
        if (!NextLine(line)) return Fail(why, "continued value at the end of the file");
        i = 0;
        continue;
      }
      const int high = HexDigit(line[i]);
      if (high < 0) return Fail(why, "malformed hex value");
      int byte = high;
      // A single digit is a whole byte: "a,1f" gives 0x0A and 0x1F.
      if (++i < line.size() && HexDigit(line[i]) >= 0) byte = byte * 16 + HexDigit(line[i++]);
      value.data.push_back(uint8_t(byte));
      SkipBlanks(line, i);
      // After a byte, only a comma, a continuation backslash or the end of the line may come.
      if (i < line.size() && line[i] == ',') ++i;
      else if (i < line.size() && line[i] != '\\') return Fail(why, "malformed hex value");
    }
  }

  std::string_view m_text;
  RegRoot m_root;
  IRegistry& m_into;
  size_t m_position { 0 };
  // The number of the line NextLine returned last, counting the header as 1; diagnostics quote it.
  int m_lineNumber { 0 };
  bool m_haveKey { false };
  // Valid only while m_haveKey is set.
  UnicodeString m_key;
  WineRegFileResult m_result;
};

}  // namespace

WineRegFileResult ReadWineRegText(std::string_view text, RegRoot root, IRegistry& into) {
  // A missing header throws before anything is written into the registry, because Run checks it
  // before the first ReadLine.
  return Reader(text, root, into).Run();
}

}  // namespace platform
