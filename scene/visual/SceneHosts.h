#pragma once

#include <string_view>

#include "platform/window/WindowTypes.h"

namespace scene {

class IvgScene;
class TComponent;
class TvgCustomScene;

// The form that carries a scene window: it takes modal results (Esc with
// CloseOnEscape, dialog buttons) and hears the user ask to close the window.
class IvgHostForm {
 public:
  virtual void SetModalResult(int result) = 0;
  virtual void CloseQuery() = 0;
  // A new form of this one's class, made from the same layout through the
  // application and owned by no one; nullptr when none can be made.
  virtual TComponent* CreateFormCopy() { return nullptr; }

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

// The tooltip of a scene window: it shows a hint below the pointer, kept on
// the screen, in a window of its own that never takes the focus.
class IvgHintWindow {
 public:
  virtual void ActivateHint(std::u16string_view text, platform::IntPoint pointer) = 0;
  // Hides the tooltip; it frees itself once the event under way has returned.
  virtual void ReleaseHint() = 0;

 protected:
  ~IvgHintWindow() = default;
};

// Makes the tooltip of a scene: set by the toolkit's start-up
// (StartToolkit) to the controls' tooltip.
using THintWindowMaker = IvgHintWindow* (*)(TvgCustomScene& scene);
extern THintWindowMaker HintWindowClass;

// Marks an object whose press resizes the window instead of reaching it.
class IvgSizeGrip {
 protected:
  ~IvgSizeGrip() = default;
};

}  // namespace scene
