#pragma once

#include <string_view>

#include "scene/core/Geometry.h"
#include "scene/core/TComponent.h"

namespace scene {

class TvgCanvas;
class TvgObject;
class TvgObjectCopier;
class TvgVisualObject;

// What the object tree needs of the scene that shows it. The scene window
// implements it; its lifetime is its component's (no reference counting).
// Beyond the first five operations the defaults are those of a scene that
// shows nothing, so a test double implements only what it watches.
class IvgScene {
 public:
  // The scene's own component (the stream parent of root objects).
  virtual TComponent* GetComponent() = 0;
  // Root objects join and leave the scene through these.
  virtual void AddObject(TvgObject* object) = 0;
  virtual void RemoveObject(TvgObject* object) = 0;
  // Told when an object of its tree is destroyed, so it drops its references.
  virtual void Notification(TComponent* component, TOperation operation) = 0;
  // Looks up and applies the styles of its tree again.
  virtual void UpdateResource() = 0;

  // ---- repainting ----
  // Queues a rectangle (scene pixels) for the next drawing pass.
  virtual void AddUpdateRect(const TvgRect& rect) {}
  // True when the whole scene is due for the next pass already, so that no
  // AddUpdateRect can change what is painted.
  virtual bool IsWhollyDue() { return false; }
  // Moves what the scene shows in `area` (whole scene pixels) dy pixels down
  // (up when negative), as a scroll of all that is painted there: the strip
  // the move leaves is queued, and so is every queued part of the area where
  // its pixels went. `object` vouches that what it paints there lies on an
  // opaque ground of its own and moves with the pixels; the scene checks that
  // nothing else paints over the area. False, with nothing done, when the
  // pixels cannot be moved exactly; the caller then repaints instead.
  virtual bool ScrollPixels(TvgVisualObject& object, const TvgRect& area, float dy) { return false; }
  // While updates are disabled every AddUpdateRect is dropped.
  virtual void BeginUpdate() {}
  // Enables updates and repaints the whole scene.
  virtual void EndUpdate() {}
  virtual void EndUpdateWOInvalidate() {}
  virtual bool GetDisableUpdate() { return false; }
  virtual void SetDisableUpdate(bool value) {}
  // The rectangles of the drawing pass under way.
  virtual int GetUpdateRectsCount() { return 0; }
  virtual TvgRect GetUpdateRect(int index) { return {}; }
  virtual TvgCanvas* GetCanvas() { return nullptr; }

  // ---- the tree and its state ----
  virtual bool GetDesignTime() { return false; }
  // True while the scene restyles its tree for a new sheet and a paint is still
  // due to style every shown control: they then take the sheet when painted.
  virtual bool GetRestylingAtPaint() { return false; }
  // While the scene styles the controls of its first frame, the copier their
  // style copies are made with; nullptr at any other time.
  virtual TvgObjectCopier* GetStyleCopier() { return nullptr; }
  // The first root object; nullptr without roots.
  virtual TvgObject* GetRoot() { return nullptr; }
  // The scene's owner (the form).
  virtual TComponent* GetOwner() const { return nullptr; }
  virtual TComponent* GetStyle() { return nullptr; }
  virtual void SetStyle(TComponent* value) {}
  virtual bool GetTransparency() { return false; }
  virtual bool GetAnimatedCaret() { return true; }
  virtual TvgVisualObject* GetActiveControl() { return nullptr; }
  virtual TvgVisualObject* GetSelected() { return nullptr; }
  virtual TvgVisualObject* GetDesignPlaceObject() { return nullptr; }
  virtual void SetDesignRoot(TvgVisualObject* object) {}
  virtual void DoDesignSelect(TObject* object) {}
  // Design-time insertion of an object of a registered class.
  virtual void InsertObject(const UnicodeString& className) {}

  // ---- input ----
  virtual void SetCaptured(TvgVisualObject* object) {}
  virtual TvgVisualObject* GetCaptured() { return nullptr; }
  // Ends the capture without a click: the captured object gets a release.
  virtual void CancelCapture() {}
  virtual void SetFocused(TvgVisualObject* object) {}
  virtual TvgVisualObject* GetFocused() { return nullptr; }
  // The last mouse position in scene pixels.
  virtual TvgPoint GetMousePos() { return {}; }
  virtual TvgPoint LocalToScreen(TvgPoint point) { return point; }
  // Moving and resizing the window that shows the scene with the mouse.
  virtual void BeginDrag() {}
  virtual void BeginResize() {}
  // Starts dragging a scene object to a drop target of this process.
  virtual void BeginVCLDrag(TObject* source) {}

 protected:
  ~IvgScene() = default;
};

}  // namespace scene
