#pragma once

#include <memory>
#include <optional>

#include "platform/base/UnicodeText.h"
#include "scene/core/Geometry.h"
#include "scene/core/TComponent.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/NarrowedPicture.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/visual/VisualTypes.h"

namespace scene {

class TvgCanvas;
class TvgVisualObject;

// What most visual objects never have: handlers, a hint, a popup menu, a
// caret, an effect's picture, a canvas of PaintTo.
struct TVisualExtras {
  UnicodeString Hint;
  TWeakRef<TComponent> PopupMenu;
  TWeakRef<TvgVisualObject> Caret;
  TvgMouseEvent OnMouseDown;
  TvgMouseEvent OnMouseUp;
  TvgMouseMoveEvent OnMouseMove;
  TvgMouseWheelEvent OnMouseWheel;
  TvgKeyEvent OnKeyDown;
  TvgKeyEvent OnKeyUp;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnFocus;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TvgDragEnterEvent OnDragEnter;
  TvgDragLeaveEvent OnDragLeave;
  TvgDragOverEvent OnDragOver;
  TvgDragDropEvent OnDragDrop;
  TvgDragStartEvent OnDragStart;
  TvgDragStartQueryEvent OnDragStartQuery;
  TOnPaintEvent OnPaint;
  // The effect's picture (narrowed along its sides when it says so), and
  // the children's matrix it was painted with.
  std::unique_ptr<TvgBitmap> EffectBitmap;
  std::optional<TNarrowing> EffectNarrowing;
  TvgMatrix EffectChildrenMatrix;
  // The canvas PaintTo draws on, and while it runs on an object, the parent
  // that object's matrix builds on.
  TvgCanvas* TempCanvas { nullptr };
  TvgVisualObject* PaintToParent { nullptr };
  // The local matrix of a rotated object.
  TvgMatrix RotatedMatrix;
};

}  // namespace scene
