#pragma once

#include <cstdint>
#include <string_view>

namespace scene {

class IvgHostForm;
class TvgFont;
class TvgObject;

// The direction of a range control; the names are stream vocabulary.
enum TvgOrientation : uint8_t { vgHorizontal, vgVertical };

// What a dialog button hands its window when clicked; 0 is none.
using TModalResult = int32_t;

// The form that carries the scene of object: the first owner, from the
// scene's owner up, that takes modal results. nullptr without one.
IvgHostForm* HostFormOf(TvgObject& object);

// The width of a line of text in a font, measured off-screen (menus and
// tooltips size their windows by it).
float TextWidthOf(std::u16string_view text, TvgFont* font);

// Declares the enumerations the controls publish (toolkit start-up).
void RegisterControlTypes();

}  // namespace scene
