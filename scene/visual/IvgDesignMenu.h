#pragma once

namespace scene {

class TvgCustomScene;

// The design popup menu of scenes in design mode. Its items need the
// controls, the forms and the dialogs, which sit above the scene window, so
// the design environment installs it in vgDesignMenu; without one a right
// press in design mode opens nothing.
class IvgDesignMenu {
 public:
  // Builds the menu for the scene's current selection and shows it at the
  // scene's DesignPopupPos (a screen point).
  virtual void OpenDesignPopup(TvgCustomScene& scene) = 0;

 protected:
  ~IvgDesignMenu() = default;
};

extern IvgDesignMenu* vgDesignMenu;

}  // namespace scene
