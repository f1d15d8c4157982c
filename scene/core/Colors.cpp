/*
 * Packs, converts and parses 32-bit ARGB colours. Channel helpers pick out each byte by its shift,
 * and PerChannel applies one operation to all four bytes of two colours. The premultiply, opacity,
 * HSL, interpolation and add/subtract functions are built on these helpers. HSL changes go through
 * RGBtoHSL, a clamped adjustment and HSLtoRGB, and the original alpha is kept. vgStrToColor tries
 * "#" hexadecimal first, then a case-insensitive keyword whose own "#" value is parsed, then a
 * decimal or "$" hexadecimal integer, and returns 0 when all of these fail.
 */
#include "scene/core/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"

namespace scene {
namespace {

// Shifting down and cutting to uint8_t keeps only the byte at that shift: shift 24 gives alpha and
// shift 0 gives blue.
uint8_t Channel(TvgColor c, int shift) { return uint8_t(c >> shift); }
constexpr int kShifts[] = { 24, 16, 8, 0 };  // alpha, red, green, blue

// Combines the matching bytes of c1 and c2 with operation and puts each result back at its own
// shift. The result is cut to uint8_t, so the operation must keep its value within 0..255 itself,
// as every caller here does by clamping.
template <typename Operation>
TvgColor PerChannel(TvgColor c1, TvgColor c2, Operation operation) {
  TvgColor result = 0;
  for (int shift : kShifts) result |= TvgColor(uint8_t(operation(Channel(c1, shift), Channel(c2, shift)))) << shift;
  return result;
}

// Maps a 0..1 component to a byte and clamps values outside that range: 1.2 gives 306 before the
// clamp and so 255, while -0.1 gives 0.
uint8_t ToByte(float unit) { return uint8_t(std::clamp(platform::Round(double(unit) * 255), 0, 255)); }

// Returns one RGB component for a hue position. It rises from m1 to m2 over the first sixth, stays
// at m2 up to one half, falls back to m1 by two thirds, and stays at m1 after that.
float HueToChannel(float m1, float m2, float h) {
  // Wraps h into 0..1, because HSLtoRGB passes h plus or minus a third: 0.8 + 1/3 = 1.133 becomes
  // 0.133.
  h = h - std::floor(h);
  if (6 * h < 1) return m1 + (m2 - m1) * h * 6;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0f / 3 - h) * 6;
  return m1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads hexadecimal digits of either case into value. Empty text or any non-digit fails and leaves
// value untouched.
bool ReadHex(std::string_view digits, TvgColor& value) {
  if (digits.empty()) return false;
  uint64_t result = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    result = result * 16 + uint64_t(digit);
    // Checked after every digit, so a value that grows past 32 bits fails at once instead of
    // wrapping. Leading zeros do not count against the limit: "0000000000FF" still reads 255.
    if (result > 0xFFFFFFFFu) return false;
  }
  value = TvgColor(result);
  return true;
}

// A 32-bit signed decimal integer, or hexadecimal after "$".
bool ReadInteger(std::string_view text, TvgColor& value) {
  // After "$" the rest is read as hexadecimal, so no sign is allowed there.
  if (!text.empty() && text.front() == '$') return ReadHex(text.substr(1), value);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
    // The limit is one higher for negative text, so that "-2147483648" fits.
    if (result > (negative ? 2147483648 : 2147483647)) return false;
  }
  // Negative numbers are stored in two's complement, so "-1" sets all 32 bits.
  value = TvgColor(uint32_t(negative ? -result : result));
  return true;
}

// Compares lengths first, then byte by byte through AsciiUpper. Each char goes through uint8_t, so
// bytes above 127 become code units 128..255 rather than negative values.
bool SameAsciiText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return platform::AsciiUpper(char16_t(uint8_t(x))) == platform::AsciiUpper(char16_t(uint8_t(y)));
         });
}

}  // namespace

// Each Value is a "#AARRGGBB" string that vgStrToColor parses on every match. Lookup is a linear
// scan, so it does not rely on the table's order.
const std::array<TvgColorIdent, 147> vgColorIdents = { {
    { "Aliceblue", "#FFF0F8FF" },
    { "Antiquewhite", "#FFFAEBD7" },
    { "Aqua", "#FF00FFFF" },
    { "Aquamarine", "#FF7FFFD4" },
    { "Azure", "#FFF0FFFF" },
    { "Beige", "#FFF5F5DC" },
    { "Bisque", "#FFFFE4C4" },
    { "Black", "#FF000000" },
    { "Blanchedalmond", "#FFFFEBCD" },
    { "Blue", "#FF0000FF" },
    { "Blueviolet", "#FF8A2BE2" },
    { "Brown", "#FFA52A2A" },
    { "Burlywood", "#FFDEB887" },
    { "Cadetblue", "#FF5F9EA0" },
    { "Chartreuse", "#FF7FFF00" },
    { "Chocolate", "#FFD2691E" },
    { "Coral", "#FFFF7F50" },
    { "Cornflowerblue", "#FF6495ED" },
    { "Cornsilk", "#FFFFF8DC" },
    { "Crimson", "#FFDC143C" },
    { "Cyan", "#FF00FFFF" },
    { "Darkblue", "#FF00008B" },
    { "Darkcyan", "#FF008B8B" },
    { "Darkgoldenrod", "#FFB8860B" },
    { "Darkgray", "#FFA9A9A9" },
    { "Darkgreen", "#FF006400" },
    { "Darkgrey", "#FFA9A9A9" },
    { "Darkkhaki", "#FFBDB76B" },
    { "Darkmagenta", "#FF8B008B" },
    { "Darkolivegreen", "#FF556B2F" },
    { "Darkorange", "#FFFF8C00" },
    { "Darkorchid", "#FF9932CC" },
    { "Darkred", "#FF8B0000" },
    { "Darksalmon", "#FFE9967A" },
    { "Darkseagreen", "#FF8FBC8F" },
    { "Darkslateblue", "#FF483D8B" },
    { "Darkslategray", "#FF2F4F4F" },
    { "Darkslategrey", "#FF2F4F4F" },
    { "Darkturquoise", "#FF00CED1" },
    { "Darkviolet", "#FF9400D3" },
    { "Deeppink", "#FFFF1493" },
    { "Deepskyblue", "#FF00BFFF" },
    { "Dimgray", "#FF696969" },
    { "Dimgrey", "#FF696969" },
    { "Dodgerblue", "#FF1E90FF" },
    { "Firebrick", "#FFB22222" },
    { "Floralwhite", "#FFFFFAF0" },
    { "Forestgreen", "#FF228B22" },
    { "Fuchsia", "#FFFF00FF" },
    { "Gainsboro", "#FFDCDCDC" },
    { "Ghostwhite", "#FFF8F8FF" },
    { "Gold", "#FFFFD700" },
    { "Goldenrod", "#FFDAA520" },
    { "Gray", "#FF808080" },
    { "Green", "#FF008000" },
    { "Greenyellow", "#FFADFF2F" },
    { "Grey", "#FF808080" },
    { "Honeydew", "#FFF0FFF0" },
    { "Hotpink", "#FFFF69B4" },
    { "Indianred", "#FFCD5C5C" },
    { "Indigo", "#FF4B0082" },
    { "Ivory", "#FFFFFFF0" },
    { "Khaki", "#FFF0E68C" },
    { "Lavender", "#FFE6E6FA" },
    { "Lavenderblush", "#FFFFF0F5" },
    { "Lawngreen", "#FF7CFC00" },
    { "Lemonchiffon", "#FFFFFACD" },
    { "Lightblue", "#FFADD8E6" },
    { "Lightcoral", "#FFF08080" },
    { "Lightcyan", "#FFE0FFFF" },
    { "Lightgoldenrodyellow", "#FFFAFAD2" },
    { "Lightgray", "#FFD3D3D3" },
    { "Lightgreen", "#FF90EE90" },
    { "Lightgrey", "#FFD3D3D3" },
    { "Lightpink", "#FFFFB6C1" },
    { "Lightsalmon", "#FFFFA07A" },
    { "Lightseagreen", "#FF20B2AA" },
    { "Lightskyblue", "#FF87CEFA" },
    { "Lightslategray", "#FF778899" },
    { "Lightslategrey", "#FF778899" },
    { "Lightsteelblue", "#FFB0C4DE" },
    { "Lightyellow", "#FFFFFFE0" },
    { "Lime", "#FF00FF00" },
    { "Limegreen", "#FF32CD32" },
    { "Linen", "#FFFAF0E6" },
    { "Magenta", "#FFFF00FF" },
    { "Maroon", "#FF800000" },
    { "Mediumaquamarine", "#FF66CDAA" },
    { "Mediumblue", "#FF0000CD" },
    { "Mediumorchid", "#FFBA55D3" },
    { "Mediumpurple", "#FF9370DB" },
    { "Mediumseagreen", "#FF3CB371" },
    { "Mediumslateblue", "#FF7B68EE" },
    { "Mediumspringgreen", "#FF00FA9A" },
    { "Mediumturquoise", "#FF48D1CC" },
    { "Mediumvioletred", "#FFC71585" },
    { "Midnightblue", "#FF191970" },
    { "Mintcream", "#FFF5FFFA" },
    { "Mistyrose", "#FFFFE4E1" },
    { "Moccasin", "#FFFFE4B5" },
    { "Navajowhite", "#FFFFDEAD" },
    { "Navy", "#FF000080" },
    { "Oldlace", "#FFFDF5E6" },
    { "Olive", "#FF808000" },
    { "Olivedrab", "#FF6B8E23" },
    { "Orange", "#FFFFA500" },
    { "Orangered", "#FFFF4500" },
    { "Orchid", "#FFDA70D6" },
    { "Palegoldenrod", "#FFEEE8AA" },
    { "Palegreen", "#FF98FB98" },
    { "Paleturquoise", "#FFAFEEEE" },
    { "Palevioletred", "#FFDB7093" },
    { "Papayawhip", "#FFFFEFD5" },
    { "Peachpuff", "#FFFFDAB9" },
    { "Peru", "#FFCD853F" },
    { "Pink", "#FFFFC0CB" },
    { "Plum", "#FFDDA0DD" },
    { "Powderblue", "#FFB0E0E6" },
    { "Purple", "#FF800080" },
    { "Red", "#FFFF0000" },
    { "Rosybrown", "#FFBC8F8F" },
    { "Royalblue", "#FF4169E1" },
    { "Saddlebrown", "#FF8B4513" },
    { "Salmon", "#FFFA8072" },
    { "Sandybrown", "#FFF4A460" },
    { "Seagreen", "#FF2E8B57" },
    { "Seashell", "#FFFFF5EE" },
    { "Sienna", "#FFA0522D" },
    { "Silver", "#FFC0C0C0" },
    { "Skyblue", "#FF87CEEB" },
    { "Slateblue", "#FF6A5ACD" },
    { "Slategray", "#FF708090" },
    { "Slategrey", "#FF708090" },
    { "Snow", "#FFFFFAFA" },
    { "Springgreen", "#FF00FF7F" },
    { "Steelblue", "#FF4682B4" },
    { "Tan", "#FFD2B48C" },
    { "Teal", "#FF008080" },
    { "Thistle", "#FFD8BFD8" },
    { "Tomato", "#FFFF6347" },
    { "Turquoise", "#FF40E0D0" },
    { "Violet", "#FFEE82EE" },
    { "Wheat", "#FFF5DEB3" },
    { "White", "#FFFFFFFF" },
    { "Whitesmoke", "#FFF5F5F5" },
    { "Yellow", "#FFFFFF00" },
    { "Yellowgreen", "#FF9ACD32" },
} };

// With the header's default alpha of 255, vgColor(255, 0, 0) puts 255 in the top byte, 255 in red
// and zero in green and blue.
TvgColor vgColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return TvgColor(a) << 24 | TvgColor(r) << 16 | TvgColor(g) << 8 | b;
}

TvgColor vgCorrectColor(TvgColor c) { return c; }

// Multiplies red, green and blue by alpha/255 with integer division that rounds down: at alpha
// 128, red 255 gives 128 and red 100 gives 50. Alpha 0 turns the whole colour into 0, and alpha
// 255 returns the colour as it is.
TvgColor vgPremultyAlpha(TvgColor c) {
  const uint32_t alpha = Channel(c, 24);
  if (alpha == 0) return 0;
  if (alpha == 255) return c;
  const auto scale = [&](int shift) { return uint8_t(Channel(c, shift) * alpha / 255); };
  return vgColor(scale(16), scale(8), scale(0), uint8_t(alpha));
}

// Divides each channel by alpha/255 to undo vgPremultyAlpha. Zero alpha gives 0, and full alpha
// needs no work.
TvgColor vgUnpremultyAlpha(TvgColor c) {
  const uint8_t alpha = Channel(c, 24);
  if (alpha == 0) return 0;
  if (alpha == 255) return c;
  // Extended precision, as the stored colours were made: 1/1 gives 254, not 255.
  const long double factor = static_cast<long double>(alpha) / 255;
  const auto scale = [&](int shift) {
    // The quotient stays within 0 .. 255 * 255, so cutting it to an integer is exact.
    const long double quotient = Channel(c, shift) / factor;
    // Only the low byte is kept, so a channel larger than alpha wraps instead of saturating; this
    // is why the header asks for channels no larger than alpha.
    return uint8_t(int32_t(quotient) & 0xFF);
  };
  return vgColor(scale(16), scale(8), scale(0), alpha);
}

// Scales only alpha and truncates the result: alpha 255 at opacity 0.5 is 127.5, which becomes
// 127. Red, green and blue are kept.
TvgColor vgOpacity(TvgColor c, float opacity) {
  if (opacity >= 1.0f) return c;
  const int32_t alpha = platform::Trunc(double(Channel(c, 24)) * opacity);
  return (c & 0x00FFFFFFu) | TvgColor(uint8_t(alpha)) << 24;
}

// Gives h, s and l in 0..1, with h as a fraction of a full turn. Pure red gives h 0, s 1 and l
// 0.5, and pure blue gives h 4/6 = 0.667. Greys have no hue, so h and s are set to 0.
void RGBtoHSL(TvgColor c, float& h, float& s, float& l) {
  const float r = Channel(c, 16) / 255.0f, g = Channel(c, 8) / 255.0f, b = Channel(c, 0) / 255.0f;
  const float maximum = std::max({ r, g, b }), minimum = std::min({ r, g, b });
  l = (maximum + minimum) / 2;
  if (maximum == minimum) {
    h = s = 0;
    return;
  }
  const float d = maximum - minimum;
  // The divisor depends on which half of the lightness range l lies in, so a colour with one
  // channel at 0 or one at 1 reaches s 1 at any lightness.
  s = l < 0.5f ? d / (maximum + minimum) : d / (2 - maximum - minimum);
  if (r == maximum) {
    h = (g - b) / d;
  } else if (g == maximum) {
    h = 2 + (b - r) / d;
  } else {
    h = 4 + (r - g) / d;
  }
  h = h / 6;
  // With red as the maximum and b greater than g, the sector is negative and is wrapped here: (g -
  // b) / d = -0.5 gives -1/12, which becomes 0.917.
  if (h < 0) h = h + 1;
}

// Inverse of RGBtoHSL, with alpha fixed at 255. Red reads the hue a third ahead, green reads it as
// given and blue reads it a third behind.
TvgColor HSLtoRGB(float h, float s, float l) {
  if (s == 0) {
    const uint8_t grey = ToByte(l);
    return vgColor(grey, grey, grey, 255);
  }
  // m2 is the top and m1 the bottom of the channel range: l 0.5 and s 1 give m2 1 and m1 0, so the
  // hue alone picks the channels.
  const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  const float m1 = 2 * l - m2;
  return vgColor(ToByte(HueToChannel(m1, m2, h + 1.0f / 3)), ToByte(HueToChannel(m1, m2, h)),
                 ToByte(HueToChannel(m1, m2, h - 1.0f / 3)), 255);
}

TvgColor vgChangeHSL(TvgColor c, float dH, float dS, float dL) {
  float h = 0, s = 0, l = 0;
  RGBtoHSL(c, h, s, l);
  // The hue is clamped, not wrapped.
  h = std::clamp(h + dH, 0.0f, 1.0f);
  s = std::clamp(s + dS, 0.0f, 1.0f);
  l = std::clamp(l + dL, 0.0f, 1.0f);
  // Only red, green and blue come from the new HSL. Alpha is taken from c, because HSLtoRGB always
  // sets it to 255.
  return (HSLtoRGB(h, s, l) & 0x00FFFFFFu) | (c & 0xFF000000u);
}

// Each channel moves from start towards stop by the truncated fraction t. Going from 0 to 255, t
// 0.5 gives 127, and t 1.2 gives 306, which is held at 255.
TvgColor vgInterpolateColor(TvgColor start, TvgColor stop, float t) {
  // Overshooting easing takes t beyond 0..1: a channel stops at its limit
  // instead of wrapping round (white would flash black).
  return PerChannel(start, stop,
                    [t](int a, int b) { return std::clamp(a + platform::Trunc(double(b - a) * t), 0, 255); });
}

// Adds channel by channel, alpha included, and stops at 255: 200 + 100 gives 255.
TvgColor vgAppendColor(TvgColor c1, TvgColor c2) {
  return PerChannel(c1, c2, [](int a, int b) { return std::min(a + b, 255); });
}

// Subtracts channel by channel, alpha included, and stops at 0: 50 - 100 gives 0.
TvgColor vgSubtractColor(TvgColor c1, TvgColor c2) {
  return PerChannel(c1, c2, [](int a, int b) { return std::max(a - b, 0); });
}

std::string vgColorToStr(TvgColor c) {
  // Room for "#", eight hex digits and the terminating null.
  char text[10];
  std::snprintf(text, sizeof text, "#%08X", unsigned(c));
  return text;
}

TvgColor vgStrToColor(std::string_view text) {
  // Text made of a single null character reads as 0 straight away.
  if (text.size() == 1 && text[0] == '\0') return 0;
  TvgColor value = 0;
  if (!text.empty() && text[0] == '#') return ReadHex(text.substr(1), value) ? value : 0;
  for (const TvgColorIdent& ident : vgColorIdents) {
    // A matched keyword is parsed through its "#" value, so this recursion goes only one level
    // deep.
    if (SameAsciiText(text, ident.Name)) return vgStrToColor(std::string_view(ident.Value));
  }
  // Anything else goes to the integer reader: "255" sets only the low byte, blue at zero alpha,
  // and text it cannot read gives 0.
  return ReadInteger(text, value) ? value : 0;
}

// Converts the text to UTF-8 first, so both overloads accept the same forms.
TvgColor vgStrToColor(std::u16string_view text) { return vgStrToColor(platform::Utf16ToUtf8(text)); }

}  // namespace scene
