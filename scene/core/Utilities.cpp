/*
 * Low-level helpers for the scene code, which do not depend on one another. They cover moves and
 * fills over 32-bit pixel buffers, small float and colour helpers, and two token readers: one
 * consumes its string and the other reads at a 1-based position without changing it. There is also
 * decoding of 8-bit text, tag and attribute lookup by plain substring search, and queries about
 * the running executable found through /proc/self/exe. The only kept state is RandomColor's
 * generator, which is seeded once on first use.
 */
#include "scene/core/Utilities.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <type_traits>

namespace scene {
namespace {

// Compared unsigned: a signed char holds the bytes of UTF-8 sequences, which
// are letters, as negative numbers.
template <typename Char>
bool IsBlank(Char c) {
  return std::make_unsigned_t<Char>(c) <= ' ';
}

// Text that is all blanks gives an empty string.
template <typename String>
String Trimmed(const String& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

template <typename Char>
std::basic_string<Char> TakeToken(std::basic_string<Char>& text, std::basic_string_view<Char> separators,
                                  std::basic_string_view<Char> stop) {
  // With separators "," and stop ";", the text "a, b;c" gives "a" and leaves "b;c"; the next call
  // gives "b" and leaves ";c". After that, calls return empty tokens until the caller removes the
  // stop character.
  size_t i = 0;
  while (i < text.size() && stop.find(text[i]) == stop.npos && separators.find(text[i]) == separators.npos) ++i;
  std::basic_string<Char> token = text.substr(0, i);
  const bool endsAtSeparator = i < text.size() && separators.find(text[i]) != separators.npos;
  text.erase(0, endsAtSeparator ? i + 1 : i);
  text = Trimmed(text);
  return Trimmed(token);
}

template <typename Char>
std::basic_string<Char> ReadToken(int& position, std::basic_string_view<Char> text,
                                  std::basic_string_view<Char> separators, std::basic_string_view<Char> stop) {
  // A position before 1 or past the end returns empty and leaves the position unchanged.
  if (position < 1 || size_t(position) > text.size()) return {};
  size_t i = size_t(position) - 1;
  const size_t start = i;
  while (i < text.size() && stop.find(text[i]) == stop.npos && separators.find(text[i]) == separators.npos) ++i;
  std::basic_string<Char> token(text.substr(start, i - start));
  while (i < text.size() && separators.find(text[i]) != separators.npos) ++i;
  // "ab,,c" with separator "," read from position 1 gives "ab" and position 5; the next read gives
  // "c" and position 6, after which reads return empty.
  position = int(i) + 1;
  return token;
}

std::string ExecutablePath() {
  std::error_code error;
  // The symlink exists only on Linux; any error gives an empty path, which callers see as an empty
  // name.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace

void MoveLongword(const uint32_t* source, uint32_t* target, int count) {
  // memmove allows the source and target ranges to overlap.
  if (count > 0) std::memmove(target, source, size_t(count) * sizeof(uint32_t));
}

void FillLongword(uint32_t* target, int count, uint32_t value) {
  if (count > 0) std::fill_n(target, count, value);
}

void FillAlpha(uint32_t* target, int count, uint8_t alpha) {
  // The low 24 bits are kept: 0x12345678 with alpha 0x80 gives 0x80345678.
  for (int i = 0; i < count; ++i) target[i] = (target[i] & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

void FillLongwordRect(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, uint32_t value) {
  // Negative start coordinates would write before the buffer.
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  // With width 10, x1 = -3 and x2 = 15 become 0 and 10.
  x2 = std::min(x2, width), y2 = std::min(y2, height);
  if (x1 >= x2 || y1 >= y2) return;
  // The row offset is computed in 64 bits so that large buffers do not overflow int.
  for (int y = y1; y < y2; ++y) FillLongword(target + int64_t(y) * width + x1, x2 - x1, value);
}

void ReverseBytes(char16_t* units, int count) {
  if (count > 1) std::reverse(units, units + count);
}

float MaxFloat(float a, float b) { return a > b ? a : b; }
float MinFloat(float a, float b) { return a < b ? a : b; }

uint32_t RandomColor() {
  // The generator is seeded once from random_device on the first call and shared by every later
  // call.
  static std::mt19937 generator { std::random_device {}() };
  std::uniform_int_distribution<uint32_t> channels(0, 0xFFFFFE);
  return 0xFF000000u | channels(generator);
}

UnicodeString strToNumber(std::u16string_view text) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  UnicodeString result;
  result.reserve(text.size() * 4);
  for (char16_t unit : text)
    for (int shift = 12; shift >= 0; shift -= 4) result.push_back(kDigits[(unit >> shift) & 0xF]);
  return result;
}

std::string GetToken(std::string& text, std::string_view separators, std::string_view stop) {
  return TakeToken<char>(text, separators, stop);
}

UnicodeString WideGetToken(UnicodeString& text, std::u16string_view separators, std::u16string_view stop) {
  return TakeToken<char16_t>(text, separators, stop);
}

std::string vgGetToken(int& position, std::string_view text, std::string_view separators, std::string_view stop) {
  return ReadToken<char>(position, text, separators, stop);
}

UnicodeString vgWideGetToken(int& position, std::u16string_view text, std::u16string_view separators,
                             std::u16string_view stop) {
  return ReadToken<char16_t>(position, text, separators, stop);
}

UnicodeString DecodeEightBitText(std::string_view bytes) {
  // Only text with a mark uses the lenient conversion, so invalid bytes after a mark never fall
  // back to the code page.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return platform::Utf8ToUtf16Lenient(bytes.substr(3));
  if (platform::IsValidUtf8(bytes)) return platform::Utf8ToUtf16(bytes);
  return platform::Cp1250ToUtf16(bytes);
}

std::string ClearResObjectName(std::string_view line) {
  const size_t colon = line.find(':');
  // Text without a colon is only trimmed; with a colon, everything before it is dropped, whatever
  // it says.
  if (colon == line.npos) return Trimmed(std::string(line));
  return Trimmed("object" + std::string(line.substr(colon + 1)));
}

UnicodeString GetXmlStr(std::u16string_view xml, std::u16string_view tag) {
  const UnicodeString open = u"<" + UnicodeString(tag) + u">";
  const UnicodeString close = u"</" + UnicodeString(tag) + u">";
  // Opening and closing tags are searched for independently: a closing tag that comes first, or a
  // nested tag of the same name, gives empty text or the wrong span.
  const size_t start = xml.find(open);
  const size_t end = xml.find(close);
  if (start == xml.npos || end == xml.npos) return {};
  const size_t first = start + open.size();
  return end > first ? UnicodeString(xml.substr(first, end - first)) : UnicodeString();
}

UnicodeString GetAttrStr(std::u16string_view text, std::u16string_view attribute) {
  const UnicodeString lower = platform::AsciiLowerCase(text);
  // The key needs a leading space, so an attribute at the very start of the text, or after a tab,
  // is not found.
  const UnicodeString key = u" " + platform::AsciiLowerCase(attribute) + u"=\"";
  const size_t found = lower.find(key);
  if (found == lower.npos) return {};
  const size_t first = found + key.size();
  const size_t closing = text.find(u'"', first);
  if (closing == text.npos) return {};
  return UnicodeString(text.substr(first, closing - first));
}

void SetAttrStr(UnicodeString& text, std::u16string_view attribute, std::u16string_view value) {
  // Unlike GetAttrStr this search is case-sensitive; a missing attribute or closing quote leaves
  // the text unchanged.
  const UnicodeString key = u" " + UnicodeString(attribute) + u"=\"";
  const size_t found = text.find(key);
  if (found == text.npos) return;
  const size_t closing = text.find(u'"', found + key.size());
  if (closing == text.npos) return;
  // The prefix is kept through the space (found + 1), and the quote that closed the old value
  // closes the new one.
  text = text.substr(0, found + 1) + UnicodeString(attribute) + u"=\"" + UnicodeString(value) + text.substr(closing);
}

UnicodeString ExeName() { return platform::Utf8ToUtf16Lenient(ExecutablePath()); }

UnicodeString ExePath() {
  const UnicodeString name = ExeName();
  const size_t slash = name.find_last_of(u"/\\");
  // The trailing slash is kept: "/usr/bin/app" gives "/usr/bin/".
  return slash == name.npos ? UnicodeString() : name.substr(0, slash + 1);
}

UnicodeString ExeFileName() {
  const UnicodeString name = ExeName();
  const size_t slash = name.find_last_of(u"/\\");
  return (slash == name.npos ? name : name.substr(slash + 1)).substr(0, 1000);
}

UnicodeString ExeNameWithOutExt() { return FileNameWithOutExt(ExeName()); }

UnicodeString FileNameWithOutExt(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  return UnicodeString(dot == name.npos ? name : name.substr(0, dot));
}

bool IsFileReadOnly(std::u16string_view name) {
  struct stat status {};
  // The named file is checked first; only when stat fails is the executable checked, and when both
  // fail the answer is false.
  if (::stat(platform::Utf16ToUtf8(name).c_str(), &status) != 0 && ::stat(ExecutablePath().c_str(), &status) != 0)
    return false;
  // Read-only means all three write bits are clear; the caller's own user and group play no part.
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsWin2kUp() { return true; }

}  // namespace scene
