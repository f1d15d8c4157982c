/*
 * Loads INI text into an ordered list of sections, each an ordered list of key and value pairs,
 * and answers lookups by name while ignoring case. DecodeTextFile first decodes the bytes,
 * choosing UTF-16 or UTF-8 by byte order mark, else choosing between UTF-8 and code page 1250.
 * Parse then splits the text into lines. Every read goes through Find, which returns the first
 * matching key in the first section of that name that holds it. The number readers parse with
 * ParseInt64 and fall back to the default on any bad value.
 */
#include "platform/machine/IniFile.h"

#include <fstream>
#include <limits>

#include "platform/machine/WindowsPath.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string_view Unquote(std::u16string_view value) {
  // Removes quotes only when the same double or single quote encloses the whole value, so "'a" or
  // a lone quote stays as it is.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

UnicodeString DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  UnicodeString text;
  text.reserve(bytes.size() / 2);
  // A trailing odd byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(bigEndian ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i] | bytes[i + 1] << 8));
  return text;
}

int DigitValue(char16_t c, int base) {
  int value = -1;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  else if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  // A digit at or above the base is rejected, so 'a' counts as a digit only in base 16.
  return value < base ? value : -1;
}

}  // namespace

UnicodeString DecodeTextFile(std::span<const uint8_t> bytes) {
  // FF FE marks little-endian UTF-16 and FE FF marks big-endian UTF-16. The mark itself is
  // skipped.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return DecodeUtf16(bytes.subspan(2), false);
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return DecodeUtf16(bytes.subspan(2), true);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16Lenient(text.substr(3));
  // Without a byte order mark, valid UTF-8 is read as UTF-8 and anything else as code page 1250.
  return IsValidUtf8(text) ? Utf8ToUtf16(text) : Cp1250ToUtf16(text);
}

std::optional<int64_t> ParseInt64(std::u16string_view text) {
  text = Trim(text);
  bool negative = false;
  // Accepts one sign, then "$" or "0x" for hex. For example, "-$FF" gives -255, since the value
  // builds up as -15 and then -255 and the minus keeps it negative.
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == u'$') {
    base = 16, text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16, text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate as a negative number: its range holds the most negative value.
  int64_t value = 0;
  for (char16_t c : text) {
    const int digit = DigitValue(c, base);
    // value*base - digit must not fall below INT64_MIN. The truncating division rounds this
    // negative bound up, so the bound is exactly the least value that still fits.
    if (digit < 0 || value < (std::numeric_limits<int64_t>::min() + digit) / base) return std::nullopt;
    value = value * base - digit;
  }
  if (negative) return value;
  // "9223372036854775808" fits only when negated, so without a minus sign it is rejected here.
  if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
  return -value;
}

std::optional<int32_t> ParseInt32(std::u16string_view text) {
  const auto value = ParseInt64(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return int32_t(*value);
}

TIniFile::TIniFile(const fs::path& hostPath) {
  std::error_code error;
  if (!fs::is_regular_file(hostPath, error)) {
    // On any failure, m_error holds the reason and m_loaded stays false.
    m_error = fs::exists(hostPath, error) ? "not a file" : "no such file";
    return;
  }
  const auto size = fs::file_size(hostPath, error);
  if (error || size > kMaxFileSize) {
    m_error = error ? error.message() : "file too large";
    return;
  }
  std::ifstream file(hostPath, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  // A short read counts as a failure.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    m_error = "cannot be read";
    return;
  }
  Parse(DecodeTextFile(bytes));
  m_loaded = true;
}

TIniFile TIniFile::FromBytes(std::span<const uint8_t> bytes) {
  TIniFile ini;
  ini.Parse(DecodeTextFile(bytes));
  ini.m_loaded = true;
  return ini;
}

TIniFile TIniFile::FromText(std::u16string_view text) {
  TIniFile ini;
  ini.Parse(text);
  ini.m_loaded = true;
  return ini;
}

void TIniFile::Parse(std::u16string_view text) {
  bool inSection = false;
  size_t start = 0;
  while (start < text.size()) {
    // Either CR or LF ends a line, so CRLF yields an empty line, which is then skipped.
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Only a ';' at the start of a trimmed line makes a comment.
    if (line.empty() || line.front() == u';') continue;
    // A line is a header when it starts with '[' and has a ']' anywhere. The name runs up to the
    // last ']', so "[a]b]" names "a]b". A '[' line with no ']' is read as a key line.
    const size_t close = line.rfind(u']');
    if (line.front() == u'[' && close != std::u16string_view::npos) {
      // Sections with the same name are kept separately, not merged.
      m_sections.push_back({ UnicodeString(Trim(line.substr(1, close - 1))), {} });
      inSection = true;
      continue;
    }
    const size_t equals = line.find(u'=');
    // Keys before the first header and lines with no '=' are dropped. The key ends at the first
    // '=', so a value may contain '='.
    if (!inSection || equals == std::u16string_view::npos) continue;
    m_sections.back().entries.emplace_back(Trim(line.substr(0, equals)), Unquote(Trim(line.substr(equals + 1))));
  }
}

const UnicodeString* TIniFile::Find(std::u16string_view section, std::u16string_view key) const {
  for (const Section& s : m_sections) {
    // The asked name is trimmed, then compared with SameFileName's rule for file names.
    if (!SameFileName(s.name, Trim(section))) continue;
    for (const auto& [name, value] : s.entries)
      if (SameFileName(name, Trim(key))) return &value;
  }
  return nullptr;
}

bool TIniFile::SectionExists(std::u16string_view section) const {
  for (const Section& s : m_sections)
    if (SameFileName(s.name, Trim(section))) return true;
  return false;
}

bool TIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  return Find(section, key) != nullptr;
}

std::vector<UnicodeString> TIniFile::ReadSections() const {
  std::vector<UnicodeString> names;
  for (const Section& s : m_sections) names.push_back(s.name);
  return names;
}

std::vector<UnicodeString> TIniFile::ReadSection(std::u16string_view section) const {
  std::vector<UnicodeString> keys;
  // Gathers the keys of every section with that name, in file order and with duplicates.
  for (const Section& s : m_sections)
    if (SameFileName(s.name, Trim(section)))
      for (const auto& entry : s.entries) keys.push_back(entry.first);
  return keys;
}

std::optional<UnicodeString> TIniFile::Value(std::u16string_view section, std::u16string_view key) const {
  const UnicodeString* value = Find(section, key);
  return value ? std::optional(*value) : std::nullopt;
}

UnicodeString TIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultValue) const {
  const UnicodeString* value = Find(section, key);
  return value ? *value : UnicodeString(defaultValue);
}

int32_t TIniFile::ReadInteger(std::u16string_view section, std::u16string_view key, int32_t defaultValue) const {
  const UnicodeString* value = Find(section, key);
  // A value that is not a 32-bit integer gives the default, the same as a missing key.
  return value ? ParseInt32(*value).value_or(defaultValue) : defaultValue;
}

int64_t TIniFile::ReadInt64(std::u16string_view section, std::u16string_view key, int64_t defaultValue) const {
  const UnicodeString* value = Find(section, key);
  return value ? ParseInt64(*value).value_or(defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool defaultValue) const {
  // Any non-zero integer is true, and a value that is not a number gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

}  // namespace platform
