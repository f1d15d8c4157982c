#pragma once

#include <string_view>

#include "scene/Geometry.h"
#include "scene/TComponent.h"

namespace scene {

class TvgCanvas;
class TvgObject;
class TvgVisualObject;

// What the object tree needs of the scene that shows it. The scene window
// implements it; its lifetime is its component's (no reference counting).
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
  virtual void AddUpdateRect(const TvgRect& rect) = 0;
  // While updates are disabled every AddUpdateRect is dropped.
  virtual void BeginUpdate() = 0;
  // Enables updates and repaints the whole scene.
  virtual void EndUpdate() = 0;
  virtual void EndUpdateWOInvalidate() = 0;
  virtual bool GetDisableUpdate() = 0;
  virtual void SetDisableUpdate(bool value) = 0;
  // The rectangles of the drawing pass under way.
  virtual int GetUpdateRectsCount() = 0;
  virtual TvgRect GetUpdateRect(int index) = 0;
  virtual TvgCanvas* GetCanvas() = 0;

  // ---- the tree and its state ----
  virtual bool GetDesignTime() = 0;
  // The first root object; nullptr without roots.
  virtual TvgObject* GetRoot() = 0;
  // The scene's owner (the form).
  virtual TComponent* GetOwner() const = 0;
  virtual TComponent* GetStyle() = 0;
  virtual void SetStyle(TComponent* value) = 0;
  virtual bool GetTransparency() = 0;
  virtual bool GetAnimatedCaret() = 0;
  virtual TvgVisualObject* GetActiveControl() = 0;
  virtual TvgVisualObject* GetSelected() = 0;
  virtual TvgVisualObject* GetDesignPlaceObject() = 0;
  virtual void SetDesignRoot(TvgVisualObject* object) = 0;
  virtual void DoDesignSelect(TObject* object) = 0;

  // ---- input ----
  virtual void SetCaptured(TvgVisualObject* object) = 0;
  virtual TvgVisualObject* GetCaptured() = 0;
  // Ends the capture without a click: the captured object gets a release.
  virtual void CancelCapture() = 0;
  virtual void SetFocused(TvgVisualObject* object) = 0;
  virtual TvgVisualObject* GetFocused() = 0;
  // The last mouse position in scene pixels.
  virtual TvgPoint GetMousePos() = 0;
  virtual TvgPoint LocalToScreen(TvgPoint point) = 0;
  // Moving and resizing the window that shows the scene with the mouse.
  virtual void BeginDrag() = 0;
  virtual void BeginResize() = 0;
  // Starts dragging a scene object to a drop target of this process.
  virtual void BeginVCLDrag(TObject* source) = 0;

 protected:
  ~IvgScene() = default;
};

}  // namespace scene
