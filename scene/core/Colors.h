#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scene {

// Alpha in bits 24-31, then red, green, blue. Text form "#AARRGGBB".
using TvgColor = uint32_t;

struct TvgColorIdent {
  const char* Name;
  const char* Value;
};

// The 147 colour keywords of SVG 1.1, sorted by their lower-case names.
extern const std::array<TvgColorIdent, 147> vgColorIdents;

TvgColor vgColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
TvgColor vgCorrectColor(TvgColor c);
TvgColor vgPremultyAlpha(TvgColor c);
// No clamping: inputs are expected to hold channels <= alpha.
TvgColor vgUnpremultyAlpha(TvgColor c);
// Scales alpha by opacity (expected in 0..1); 1 or more leaves the colour alone.
TvgColor vgOpacity(TvgColor c, float opacity);
TvgColor vgChangeHSL(TvgColor c, float dH, float dS, float dL);
TvgColor HSLtoRGB(float h, float s, float l);
void RGBtoHSL(TvgColor c, float& h, float& s, float& l);
TvgColor vgInterpolateColor(TvgColor start, TvgColor stop, float t);
// Per channel, saturating at 255 and at 0.
TvgColor vgAppendColor(TvgColor c1, TvgColor c2);
TvgColor vgSubtractColor(TvgColor c1, TvgColor c2);

std::string vgColorToStr(TvgColor c);
// "#AARRGGBB" (hexadecimal of either case), a keyword of vgColorIdents (ASCII
// case ignored), or an integer ("255", "$FF"). Text that none of these reads
// gives 0: callers expect a colour back, never an error.
TvgColor vgStrToColor(std::string_view text);
TvgColor vgStrToColor(std::u16string_view text);

}  // namespace scene
