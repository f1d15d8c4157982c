#pragma once

#include <cstdint>

// Enumerations shared by brushes, fonts and canvases; their names are part of
// the stream vocabulary.
namespace scene {

enum TvgBrushStyle : uint8_t {
  vgBrushNone,
  vgBrushSolid,
  vgBrushGradient,
  vgBrushBitmap,
  vgBrushResource,
  vgBrushVisual
};
enum TvgGradientStyle : uint8_t { vgLinearGradient, vgRadialGradient };
enum TvgWrapMode : uint8_t { vgWrapTile, vgWrapTileOriginal, vgWrapTileStretch };
// One value, not a set.
enum TvgFontStyle : uint8_t {
  vgFontRegular,
  vgFontBold,
  vgFontItalic,
  vgFontBoldItalic,
  vgFontUnderline,
  vgFontStrikeout
};
enum TvgTextAlign : uint8_t { vgTextAlignCenter, vgTextAlignNear, vgTextAlignFar };
enum TvgStrokeCap : uint8_t { vgCapFlat, vgCapRound };
enum TvgStrokeJoin : uint8_t { vgJoinMiter, vgJoinRound, vgJoinBevel };
enum TvgStrokeDash : uint8_t { vgDashSolid, vgDashDash, vgDashDot, vgDashDashDot, vgDashDashDotDot, vgDashCustom };

}  // namespace scene
