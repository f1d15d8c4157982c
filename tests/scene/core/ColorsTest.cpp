/*
 * Tests for the colour helpers on 32-bit values with alpha in the top byte: vgColor(1, 2, 3, 4)
 * composes to 0x04010203. They cover channel arithmetic with clamping, HSL conversion, reading and
 * writing colours as text, and the table of named colours.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "scene/core/Colors.h"

using namespace scene;

// Worked values: premultiplying 0xFF by alpha 0x80 gives 0x80; opacity 0.5 on alpha 255 gives
// 127.5, stored as 0x7F; appending alphas 0x80 + 0x80 clamps at 0xFF; halfway from 0xFF to 0x80
// gives 0xC0. Factors outside 0..1 clamp each channel, and a NaN opacity gives alpha 0.
TEST(Colors, ChannelArithmetic) {
  const struct {
    const char* name;
    TvgColor actual, expected;
  } cases[] = {
    { "premultiply half", vgPremultyAlpha(0x80FFFFFF), 0x80808080 },
    { "premultiply transparent", vgPremultyAlpha(0x00123456), 0 },
    { "premultiply opaque", vgPremultyAlpha(0xFF123456), 0xFF123456 },
    { "unpremultiply keeps the extended-precision result", vgUnpremultyAlpha(0x01010101), 0x01FEFEFE },
    { "unpremultiply half", vgUnpremultyAlpha(0x80404040), 0x807F7F7F },
    { "unpremultiply transparent", vgUnpremultyAlpha(0x00FFFFFF), 0 },
    { "opacity half", vgOpacity(0xFF000000, 0.5f), 0x7F000000 },
    { "opacity one", vgOpacity(0x12345678, 1.0f), 0x12345678 },
    { "opacity above one", vgOpacity(0x12345678, 3.0f), 0x12345678 },
    { "opacity nan", vgOpacity(0xFF102030, NAN), 0x00102030 },
    { "append saturates", vgAppendColor(0x80FF0000, 0x80FF0000), 0xFFFF0000 },
    { "subtract floors", vgSubtractColor(0x10000000, 0x20000000), 0 },
    { "interpolate start", vgInterpolateColor(0xFF000000, 0xFF0000FF, 0), 0xFF000000 },
    { "interpolate stop", vgInterpolateColor(0xFF000000, 0xFF0000FF, 1), 0xFF0000FF },
    { "interpolate down", vgInterpolateColor(0xFF0000FF, 0x800000FF, 0.5f), 0xC00000FF },
    { "interpolate overshoot stops at 255", vgInterpolateColor(0xFF000000, 0xFFFFFFFF, 1.1f), 0xFFFFFFFF },
    { "interpolate undershoot stops at 0", vgInterpolateColor(0xFFFFFFFF, 0xFF000000, 1.1f), 0xFF000000 },
    { "interpolate before start stops at 255", vgInterpolateColor(0xFFFFFFFF, 0xFF000000, -0.1f), 0xFFFFFFFF },
    { "compose", vgColor(1, 2, 3, 4), 0x04010203 },
  };
  for (auto c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Colors, HslConversions) {
  EXPECT_EQ(HSLtoRGB(0, 0, 0.5f), 0xFF808080u);  // 127.5 rounds to 128
  EXPECT_EQ(HSLtoRGB(0, 1, 0.5f), 0xFFFF0000u);
  EXPECT_EQ(HSLtoRGB(1.0f / 3, 1, 0.5f), 0xFF00FF00u);
  float h = 0, s = 0, l = 0;
  // Blue alone, even with alpha 0, has hue 2/3, full saturation and lightness one half.
  RGBtoHSL(0x000000FF, h, s, l);
  EXPECT_FLOAT_EQ(h, 2.0f / 3);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(l, 0.5f);
  // The hue is clamped at 1, which is red again, rather than wrapped.
  EXPECT_EQ(vgChangeHSL(0x80FF0000, 2, 0, 0), 0x80FF0000u);
  // Raising lightness by 1 turns red into white and keeps the alpha byte.
  EXPECT_EQ(vgChangeHSL(0xFFFF0000, 0, 0, 1), 0xFFFFFFFFu);
}

TEST(Colors, TextForms) {
  // Colours are written as '#' followed by eight upper-case hex digits.
  EXPECT_EQ(vgColorToStr(0x00FF00FF), "#00FF00FF");
  const struct {
    const char* text;
    TvgColor color;
  } cases[] = {
    { "#00ff00ff", 0x00FF00FF },
    { "#80FF0000", 0x80FF0000 },
    { "#F00", 0x00000F00 },  // digits, not a CSS short form
    { "Aliceblue", 0xFFF0F8FF },
    { "red", 0xFFFF0000 },
    { "RED", 0xFFFF0000 },
    { "Grey", 0xFF808080 },
    { "255", 0x000000FF },
    { "$FF", 0x000000FF },
    { "-1", 0xFFFFFFFF },
    // Unreadable text gives 0.
    { "", 0 },
    { "nosuchcolour", 0 },
    { "#xyz", 0 },
    { "#123456789", 0 },
    { "#", 0 },
    { "4294967296", 0 },
  };
  for (auto c : cases) EXPECT_EQ(vgStrToColor(c.text), c.color) << c.text;
  // A view holding a single NUL byte is unreadable, so the result is 0.
  EXPECT_EQ(vgStrToColor(std::string_view("\0", 1)), 0u);
  EXPECT_EQ(vgStrToColor(u"Yellowgreen"), 0xFF9ACD32u);
}

// The table must have 147 entries in strictly increasing case-insensitive order, so no name may
// appear twice. Each name starts with a capital followed by lower case only. Each value is "#FF"
// followed by six upper-case hex digits.
TEST(Colors, IdentTableIsSortedAndWellFormed) {
  ASSERT_EQ(vgColorIdents.size(), 147u);
  std::string previous;
  for (const TvgColorIdent& ident : vgColorIdents) {
    std::string lower = ident.Name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_LT(previous, lower);
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ident.Name[0]))) << ident.Name;
    EXPECT_EQ(lower.substr(1), std::string(ident.Name).substr(1));
    const std::string value = ident.Value;
    EXPECT_EQ(value.size(), 9u);
    EXPECT_EQ(value.substr(0, 3), "#FF");
    EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << value;
    previous = lower;
  }
}
