#pragma once

namespace scene {

class TComponent;

// A popup menu that a visual object can show at a screen point.
class IvgPopupMenu {
 public:
  virtual void SetPopupComponent(TComponent* component) = 0;
  virtual void Popup(int x, int y) = 0;

 protected:
  ~IvgPopupMenu() = default;
};

}  // namespace scene
