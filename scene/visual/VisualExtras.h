#pragma once

#include "platform/base/UnicodeText.h"
#include "scene/core/TComponent.h"
#include "scene/core/TWeakRef.h"
#include "scene/visual/VisualTypes.h"

namespace scene {

class TvgVisualObject;

// What most visual objects never have: handlers, a hint, a popup menu, a caret.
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
};

}  // namespace scene
