/*
 * Converts a Variant's stored value, whichever of its six kinds it holds, to text, integer, float
 * or boolean. Text is parsed by keeping it only if it is all ASCII, trimming spaces and running
 * std::from_chars, which must consume the whole remainder. ParseFloat also rejects results that
 * are not finite and throws EConvertError through ConvertError. AsInteger tries an integer parse
 * first and falls back to ParseFloat plus rounding. AsBoolean accepts the words True and False
 * before falling back to a number.
 */
#include "scene/core/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"

namespace scene {
namespace {

// Text that is not all ASCII becomes empty, which every parser here then rejects, so such text
// fails to convert instead of being read in part.
std::string Narrow(const UnicodeString& text) {
  if (!platform::IsAscii(text)) return {};
  return std::string(text.begin(), text.end());
}

[[noreturn]] void ConvertError(const UnicodeString& text) {
  throw platform::EConvertError("Could not convert variant value '" + platform::Utf16ToUtf8(text) + "'");
}

// Only the space character is stripped, so "  12 " gives "12"; a tab or newline stays, stops
// from_chars early and fails the whole-text check.
std::string Trimmed(const UnicodeString& text) {
  std::string s = Narrow(text);
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Accepts only non-empty, fully consumed, finite text: "1e999" reports out of range and "nan" is
// not finite, so both throw. A leading '+' is also refused, since from_chars does not take one.
double ParseFloat(const UnicodeString& text) {
  const std::string s = Trimmed(text);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) ConvertError(text);
  return value;
}

}  // namespace

// Null is a state of its own, apart from the default Empty one; Kind tells them apart, although
// both convert the same way.
Variant Variant::Null() {
  Variant value;
  value.m_value = TNull {};
  return value;
}

// TKind lists its enumerators in the order of the std::variant alternatives (monostate, TNull,
// bool, int64_t, double, UnicodeString), so the index casts straight across; both lists must
// change together.
Variant::TKind Variant::Kind() const { return static_cast<TKind>(m_value.index()); }

UnicodeString Variant::AsString() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return {};
    // These are the same words AsBoolean reads back.
    case TKind::Boolean: return std::get<bool>(m_value) ? u"True" : u"False";
    case TKind::Integer: return platform::FromAscii(std::to_string(std::get<int64_t>(m_value)));
    case TKind::Float: {
      char buffer[64];
      // Without a format argument, to_chars writes the shortest text that reads back as the same
      // double, with no locale, so 0.1 gives "0.1"; result.ptr marks the end of what was written.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(m_value));
      return platform::FromAscii(std::string_view(buffer, size_t(result.ptr - buffer)));
    }
    case TKind::String: return std::get<UnicodeString>(m_value);
  }
  return {};
}

int64_t Variant::AsInteger() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return 0;
    // True converts to -1, as it does in AsFloat.
    case TKind::Boolean: return std::get<bool>(m_value) ? -1 : 0;
    case TKind::Integer: return std::get<int64_t>(m_value);
    case TKind::Float: return platform::Round64(std::get<double>(m_value));
    case TKind::String: {
      const UnicodeString& text = std::get<UnicodeString>(m_value);
      const std::string s = Trimmed(text);
      int64_t value = 0;
      // "42" returns 42 here; "2.5" stops at '.', fails the end check, and is parsed as a float
      // and rounded instead; "abc" makes ParseFloat throw.
      const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
      if (!s.empty() && error == std::errc() && end == s.data() + s.size()) return value;
      // The untrimmed text is passed on because ParseFloat trims it itself and puts it in any
      // error message.
      return Variant(ParseFloat(text)).AsInteger();
    }
  }
  return 0;
}

double Variant::AsFloat() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return 0;
    case TKind::Boolean: return std::get<bool>(m_value) ? -1 : 0;
    case TKind::Integer: return double(std::get<int64_t>(m_value));
    case TKind::Float: return std::get<double>(m_value);
    // Text that is not a number throws EConvertError rather than giving 0.
    case TKind::String: return ParseFloat(std::get<UnicodeString>(m_value));
  }
  return 0;
}

bool Variant::AsBoolean() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return false;
    case TKind::Boolean: return std::get<bool>(m_value);
    case TKind::Integer: return std::get<int64_t>(m_value) != 0;
    case TKind::Float: return std::get<double>(m_value) != 0;
    case TKind::String: {
      const UnicodeString& text = std::get<UnicodeString>(m_value);
      // Any other text is read as a number, so "0" gives false and "2" gives true, while "yes"
      // throws.
      if (platform::SameText(text, u"True")) return true;
      if (platform::SameText(text, u"False")) return false;
      return ParseFloat(text) != 0;
    }
  }
  return false;
}

}  // namespace scene
