#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/Cursors.h"
#include "platform/window/InputTypes.h"
#include "scene/core/Geometry.h"
#include "scene/core/TEvent.h"
#include "scene/core/Variant.h"

namespace scene {

class TvgCanvas;

using platform::TCursor;
using platform::TMouseButton;
using platform::TShiftState;
using platform::TShiftStateItem;

// How a parent lays a visual child out; the names are stream vocabulary.
enum TvgAlign : uint8_t {
  vaNone,
  vaTopLeft,
  vaTopRight,
  vaBottomLeft,
  vaBottomRight,
  vaTop,
  vaLeft,
  vaRight,
  vaBottom,
  vaMostTop,
  vaMostBottom,
  vaMostLeft,
  vaMostRight,
  vaClient,
  vaContents,
  vaCenter,
  vaVertCenter,
  vaHorzCenter,
  vaHorizontal,
  vaVertical,
  vaScale,
  vaFit,
  vaFitLeft,
  vaFitRight,
};

// When a press starts dragging the object.
enum TvgDragMode : uint8_t { vgDragManual, vgDragAutomatic, vgDragLeftAutomatic, vgDragMoveAutomatic };

// What is dragged over or dropped on a scene object: a scene object of this
// process (Source), or files or a text from another program.
struct TvgDragObject {
  TObject* Source { nullptr };
  std::vector<UnicodeString> Files;
  // The text, or the first file name; empty otherwise.
  Variant Data;
};

// Events of visual objects; coordinates are local to the sender.
using TvgMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, float, float>;
using TvgMouseMoveEvent = TEvent<TObject*, TShiftState, float, float, float, float>;
using TvgMouseWheelEvent = TEvent<TObject*, TShiftState, int32_t, TvgPoint, bool&>;
// Key (virtual-key code) and KeyChar may be changed by the handler.
using TvgKeyEvent = TEvent<uint16_t&, char16_t&, TShiftState>;
using TvgDragEnterEvent = TEvent<TObject*, const TvgDragObject&, TvgPoint>;
using TvgDragOverEvent = TEvent<TObject*, const TvgDragObject&, TvgPoint, bool&>;
using TvgDragDropEvent = TEvent<TObject*, const TvgDragObject&, TvgPoint>;
using TvgDragLeaveEvent = TEvent<TObject*>;
using TvgDragStartEvent = TEvent<TObject*>;
using TvgDragStartQueryEvent = TEvent<TObject*, TvgPoint, bool&>;
using TOnPaintEvent = TEvent<TObject*, TvgCanvas*, TvgRect>;

// The virtual key that opens a context menu.
inline constexpr uint16_t kMenuKey = 93;

}  // namespace scene
