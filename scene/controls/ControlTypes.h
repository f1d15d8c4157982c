#pragma once

#include <cstdint>

namespace scene {

class IvgHostForm;
class TvgObject;

// The direction of a range control; the names are stream vocabulary.
enum TvgOrientation : uint8_t { vgHorizontal, vgVertical };

// What a dialog button hands its window when clicked; 0 is none.
using TModalResult = int32_t;

// The form that carries the scene of object: the first owner, from the
// scene's owner up, that takes modal results. nullptr without one.
IvgHostForm* HostFormOf(TvgObject& object);

// Declares the enumerations the controls publish (toolkit start-up).
void RegisterControlTypes();

}  // namespace scene
