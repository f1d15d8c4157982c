#pragma once

#include <memory>

#include "platform/window/Window.h"
#include "platform/window/WindowListener.h"
#include "scene/core/TComponent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgCustomScene;

// A control of the window layer that lies over a scene: a child window of
// the scene's window, placed in that window's client pixels. It keeps its
// place and visibility while it has no window. Subclasses paint and take
// input through the window's listener (a text view, for instance).
class TControl : public TComponent, protected platform::WindowListener {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // Makes the control's window inside the scene's window; nothing when the
  // scene has no window yet.
  void CreateHandle(TvgCustomScene& parentScene);
  void DestroyHandle();
  platform::Window* GetWindow() const { return m_window.get(); }
  // The scene whose window holds the control's window, or nullptr.
  TvgCustomScene* GetParentScene() const { return m_parentScene.Get(); }

  bool GetVisible() const { return m_visible; }
  void SetVisible(bool value);
  int GetLeft() const { return m_bounds.left; }
  int GetTop() const { return m_bounds.top; }
  int GetWidth() const { return m_bounds.Width(); }
  int GetHeight() const { return m_bounds.Height(); }
  // Client pixels of the parent scene's window; a size is at least 1 x 1.
  void SetBounds(int left, int top, int width, int height);

 private:
  TWeakRef<TvgCustomScene> m_parentScene;
  std::unique_ptr<platform::Window> m_window;
  platform::IntRect m_bounds { platform::IntRect::OfSize(0, 0, 100, 100) };
  bool m_visible { true };
};

}  // namespace scene
