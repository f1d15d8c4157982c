/*
 * Converts singles, points and rectangles to and from locale-free text. Every parse goes through
 * TryStrToFloat, which trims spaces, reads "," as ".", checks the grammar with IsDecimalNumber,
 * parses a double with std::from_chars and narrows it to a single. IsBelowOne tells underflow from
 * overflow, so underflow gives zero and overflow fails. The point and rectangle readers share
 * ReadBracketedNumbers and give all zeros on any failure.
 */
#include "scene/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/Exceptions.h"
#include "scene/core/Utilities.h"

namespace scene {
namespace {

// Any value of smaller magnitude fits int64_t, so vgFloatToStr may cast it; 1e20f is whole but
// takes the fixed path.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with an optional fraction (at least one digit), optional exponent.
bool IsDecimalNumber(std::string_view text) {
  // Traced: "1." and ".5" pass, while ".", "-", "1e" and "1e+" fail, and any trailing character
  // such as a space fails the final check.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

// Whether a valid decimal number's magnitude is below 1 (by its decimal exponent),
// which tells an underflow from an overflow when a double cannot hold it.
bool IsBelowOne(std::string_view text) {
  // integerDigits counts digits from the first non-zero one up to the point; leadingZeros counts
  // zeros between the point and the first non-zero digit.
  int64_t integerDigits = 0, leadingZeros = 0;
  bool seenPoint = false, seenNonZero = false;
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      seenPoint = true;
    } else if (!seenPoint && seenNonZero) {
      ++integerDigits;
    } else if (text[i] != '0' && !seenNonZero) {
      seenNonZero = true;
      if (!seenPoint) ++integerDigits;
    } else if (!seenNonZero && seenPoint) {
      ++leadingZeros;
    }
  }
  int64_t exponent = 0;
  // Validation leaves only an exponent after the digits, so text[i] here is the 'e'; the cap keeps
  // exponent * 10 inside int64_t.
  if (i < text.size()) {  // the exponent, saturated far beyond any double's range
    ++i;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    for (; i < text.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  // The decimal exponent of the leading digit: "12.5e-3" gives 2 - 1 - 3 = -2 (0.0125, below one),
  // "0.001e-400" gives -403 and "123e400" gives 402.
  const int64_t magnitude = (integerDigits > 0 ? integerDigits - 1 : -leadingZeros - 1) + exponent;
  return magnitude < 0;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool TryStrToFloat(std::string_view text, float& result) {
  std::string number(TrimBlanks(text));
  for (char& c : number)
    if (c == ',') c = '.';
  if (!IsDecimalNumber(number)) return false;
  const char* first = number.data();
  if (*first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
  // std::from_chars leaves value untouched when out of range, so underflow sets zero explicitly;
  // an overflow beyond a double fails in the next branch.
  if (error == std::errc::result_out_of_range && IsBelowOne(number)) {
    value = 0;  // an underflow is zero as a single too
  } else if (error != std::errc() || end != number.data() + number.size()) {
    return false;
  }
  // Negated so that a NaN fails too; 1e39 fits a double but is refused rather than becoming an
  // infinite single.
  if (!(std::abs(value) <= std::numeric_limits<float>::max())) return false;
  result = float(value);
  return true;
}

// 400 characters hold any single, whose largest whole value has 39 digits; a failed conversion
// gives an empty string.
std::string ToChars(double value, std::chars_format format, int precision) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

[[noreturn]] void ThrowNotAFloat(std::string_view text) {
  throw platform::EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

// Reads `count` numbers after the discarded text before "("; false when one fails.
bool ReadBracketedNumbers(std::string_view text, float* numbers, int count) {
  // The first GetToken call drops the leading text; each later call yields one number's text.
  std::string rest(text);
  GetToken(rest, ",()", "");
  for (int i = 0; i < count; ++i) {
    if (!TryStrToFloat(GetToken(rest, ",()", ""), numbers[i])) return false;
  }
  return true;
}

}  // namespace

// Infinities and NaN use general format, whole values print as integers (-0.0 gives "0"), and the
// rest rounds to three decimals, so 0.0004 gives "0.000".
std::string vgFloatToStr(float value) {
  const double number = value;
  if (!std::isfinite(number)) return ToChars(number, std::chars_format::general, 6);
  if (number == std::trunc(number)) {
    if (std::abs(number) < kInt64Limit) return std::to_string(int64_t(number));
    return ToChars(number, std::chars_format::fixed, 0);
  }
  return ToChars(number, std::chars_format::fixed, 3);
}

float vgStrToFloat(std::string_view text) {
  float result = 0;
  if (!TryStrToFloat(text, result)) ThrowNotAFloat(text);
  return result;
}

float vgStrToFloat(std::u16string_view text) { return vgStrToFloat(platform::Utf16ToUtf8(text)); }

float vgStrToFloatDef(std::string_view text, float fallback) {
  float result = 0;
  return TryStrToFloat(text, result) ? result : fallback;
}

float vgStrToFloatDef(std::u16string_view text, float fallback) {
  return vgStrToFloatDef(platform::Utf16ToUtf8(text), fallback);
}

std::string vgPointToString(TvgPoint p) { return "(" + vgFloatToStr(p.X) + "," + vgFloatToStr(p.Y) + ")"; }

std::string vgRectToString(const TvgRect& r) {
  return "(" + vgFloatToStr(r.Left) + "," + vgFloatToStr(r.Top) + "," + vgFloatToStr(r.Right) + "," +
         vgFloatToStr(r.Bottom) + ")";
}

TvgPoint vgStringToPoint(std::string_view text) {
  float numbers[2] = {};
  // A failure at any number discards those already read, so "(5,x)" gives (0,0).
  if (!ReadBracketedNumbers(text, numbers, 2)) return {};
  return { numbers[0], numbers[1] };
}

TvgRect vgStringToRect(std::string_view text) {
  float numbers[4] = {};
  if (!ReadBracketedNumbers(text, numbers, 4)) return {};
  return { numbers[0], numbers[1], numbers[2], numbers[3] };
}

}  // namespace scene
