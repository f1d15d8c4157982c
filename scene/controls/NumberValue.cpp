/*
 * Keeps a number box's value inside Min and Max and converts it to and from text. Take and Parse
 * both store through Clamped. Text formats with std::to_chars in fixed notation, which uses no
 * locale.
 */
#include "scene/controls/NumberValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/NumberText.h"

namespace scene {

namespace {

// More decimals than a single holds would only show noise.
constexpr int kMostDecimals = 9;

}  // namespace

float NumberValue::Clamped(float value) const {
  if (value > Max) value = Max;
  if (value < Min) value = Min;
  return value;
}

bool NumberValue::Take(float value) {
  if (!std::isfinite(value) || value == Value) return false;
  Value = Clamped(value);
  return true;
}

UnicodeString NumberValue::Text() const {
  const bool fraction = Type == vgValueFloat && std::trunc(Value) != Value;
  // Adding 0 turns a negative zero into a plain one.
  const double shown = fraction ? double(Value) : std::trunc(double(Value)) + 0.0;
  // DecimalDigits is held to 0..9, so 12 gives 9 decimals and -1 gives none.
  const int decimals = fraction ? std::clamp(DecimalDigits, 0, kMostDecimals) : 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::fixed, decimals);
  return platform::FromAscii(std::string_view(buffer, size_t(result.ptr - buffer)));
}

bool NumberValue::Parse(std::u16string_view text) {
  try {
    // vgStrToFloat reports bad text by throwing EConvertError, and Value is assigned only after it
    // returns.
    Value = Clamped(vgStrToFloat(text));
    return true;
  } catch (const platform::EConvertError&) {
    return false;
  }
}

}  // namespace scene
