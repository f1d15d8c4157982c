#pragma once

#include <cstdint>
#include <string_view>

#include "scene/core/TObject.h"

namespace scene {

enum TvgValueType : uint8_t { vgValueInteger, vgValueFloat };

// The number that a number box or spin box holds, its bounds and its text.
// Text forms ignore the locale, and every value is finite.
struct NumberValue {
  float Value { 0 };
  float Min { 0 };
  float Max { 10 };
  TvgValueType Type { vgValueInteger };
  int DecimalDigits { 2 };

  // Above Max gives Max, then below Min gives Min.
  float Clamped(float value) const;
  // Takes value clamped; false when it equals Value or is not finite.
  bool Take(float value);
  // A float with a fraction in DecimalDigits decimals ("2.50"), anything else
  // as its whole part ("2" for 2.7, "-2" for -2.7).
  UnicodeString Text() const;
  // Takes the number text reads (',' as '.'), clamped; false, leaving Value
  // as it was, when the text is no number.
  bool Parse(std::u16string_view text);
};

}  // namespace scene
