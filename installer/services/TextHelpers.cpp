#include "installer/services/TextHelpers.h"

#include <limits>
#include <type_traits>

namespace installer {

using platform::UnicodeString;

namespace {

// Blanks and control characters, as the Windows run-time trims them. Units
// compare unsigned: with a signed char, every byte of a UTF-8 sequence would
// count as a control character.
template <typename Char>
bool IsTrimmed(Char unit) {
  return std::make_unsigned_t<Char>(unit) <= u' ';
}

template <typename Char>
std::basic_string<Char> TrimAny(std::basic_string_view<Char> text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return std::basic_string<Char>(text.substr(first, last - first));
}

bool ParseDecimal(std::u16string_view text, int64_t low, int64_t high, int64_t& value) {
  size_t at = 0;
  while (at < text.size() && text[at] == u' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  if (at == text.size()) return false;
  // Accumulate towards the negative side so that the lowest value fits too.
  int64_t result = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c < u'0' || c > u'9') return false;
    const int digit = c - u'0';
    if (result < (std::numeric_limits<int64_t>::min() + digit) / 10) return false;
    result = result * 10 - digit;
  }
  if (!negative) {
    if (result == std::numeric_limits<int64_t>::min()) return false;
    result = -result;
  }
  if (result < low || result > high) return false;
  value = result;
  return true;
}

bool IsDelimiter(char16_t c) { return c == u'\\'; }

}  // namespace

UnicodeString Trim(std::u16string_view text) { return TrimAny(text); }
std::string Trim(std::string_view text) { return TrimAny(text); }

int32_t StrToIntDef(std::u16string_view text, int32_t fallback) {
  int64_t value = 0;
  if (!ParseDecimal(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value))
    return fallback;
  return int32_t(value);
}

int64_t StrToInt64Def(std::u16string_view text, int64_t fallback) {
  int64_t value = 0;
  if (!ParseDecimal(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value))
    return fallback;
  return value;
}

UnicodeString IntToStr(int64_t value) { return platform::FromAscii(std::to_string(value)); }

UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path) {
  UnicodeString result(path);
  if (result.empty() || !IsDelimiter(result.back())) result += u'\\';
  return result;
}

UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path) {
  UnicodeString result(path);
  if (!result.empty() && IsDelimiter(result.back())) result.pop_back();
  return result;
}

UnicodeString ExtractFilePath(std::u16string_view path) {
  const size_t at = path.find_last_of(u"\\:");
  return at == std::u16string_view::npos ? UnicodeString() : UnicodeString(path.substr(0, at + 1));
}

UnicodeString ExtractFileName(std::u16string_view path) {
  const size_t at = path.find_last_of(u"\\:");
  return UnicodeString(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

UnicodeString ExtractFileDrive(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return UnicodeString(path.substr(0, 2));
  return {};
}

UnicodeString ChangeFileExt(std::u16string_view path, std::u16string_view extension) {
  const size_t dot = path.find_last_of(u".\\:");
  if (dot == std::u16string_view::npos || path[dot] != u'.') return UnicodeString(path) + UnicodeString(extension);
  return UnicodeString(path.substr(0, dot)) + UnicodeString(extension);
}

bool IsPlainName(std::u16string_view name) {
  // No folder entry takes a longer name. Accepting one would let a database
  // pass every check and fail only when its folder or file is made, half-way
  // through the installation, and would leave the pages to lay out a text of
  // any length, which no page shows in time.
  constexpr size_t kLongestName = 255;
  if (name.empty() || name.size() > kLongestName || name == u"." || name == u"..") return false;
  if (name.find_first_of(u"\\/:*?\"<>|") != std::u16string_view::npos) return false;
  for (char16_t c : name)
    if (c < u' ') return false;
  return Trim(name) == name;
}

UnicodeString FormatText(std::u16string_view pattern, std::initializer_list<std::u16string_view> arguments) {
  UnicodeString result;
  auto next = arguments.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
      if (next != arguments.end()) result += *next++;
      ++i;
      continue;
    }
    result += pattern[i];
  }
  return result;
}

}  // namespace installer
