#pragma once

#include <string>
#include <string_view>

#include "scene/core/Geometry.h"

namespace scene {

// Text forms of numbers, points and rectangles. They are plain ASCII and never
// depend on the user's locale: "." is always the decimal separator.

// Whole values as integers ("12", "-3"), others with three decimals ("2.500").
std::string vgFloatToStr(float value);
// Accepts an optional sign, digits, a fraction and an exponent, with "," read as
// "."; anything else (including "inf", "nan" and values beyond a single's range)
// throws platform::EConvertError.
float vgStrToFloat(std::string_view text);
float vgStrToFloat(std::u16string_view text);
float vgStrToFloatDef(std::string_view text, float fallback);
float vgStrToFloatDef(std::u16string_view text, float fallback);

// "(10,20.500)" and "(0,0,100,50.250)".
std::string vgPointToString(TvgPoint p);
std::string vgRectToString(const TvgRect& r);
// What stands before "(" is ignored; text that does not parse gives all zeros.
TvgPoint vgStringToPoint(std::string_view text);
TvgRect vgStringToRect(std::string_view text);

}  // namespace scene
