#pragma once

#include "scene/TComponent.h"

namespace scene {

class TvgObject;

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

 protected:
  ~IvgScene() = default;
};

}  // namespace scene
