#pragma once

namespace scene {

class IvgScene;

// The form that carries a scene window: it takes modal results (Esc with
// CloseOnEscape, dialog buttons) and hears the user ask to close the window.
class IvgHostForm {
 public:
  virtual void SetModalResult(int result) = 0;
  virtual void CloseQuery() = 0;

 protected:
  ~IvgHostForm() = default;
};

// A style sheet that scenes follow: it re-styles its scenes when it changes.
class IvgStyleSheet {
 public:
  virtual void AddSceneUpdater(IvgScene* scene) = 0;
  virtual void RemoveSceneUpdater(IvgScene* scene) = 0;

 protected:
  ~IvgStyleSheet() = default;
};

// Marks an object whose press resizes the window instead of reaching it.
class IvgSizeGrip {
 protected:
  ~IvgSizeGrip() = default;
};

}  // namespace scene
