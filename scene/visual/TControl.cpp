/*
 * Keeps a child window placed inside a scene's window. Bounds and visibility live in fields and go
 * to the window only when one exists, so they can be set before CreateHandle and take effect when
 * it runs.
 */
#include "scene/visual/TControl.h"

#include <algorithm>

#include "platform/window/WindowSystem.h"
#include "scene/visual/TvgCustomScene.h"

namespace scene {

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The window goes first: it must not call its listener while this is half gone.
TControl::~TControl() { DestroyHandle(); }

void TControl::CreateHandle(TvgCustomScene& parentScene) {
  // Any earlier window is dropped first, so a second call replaces it. A scene without a window
  // leaves the control without one.
  DestroyHandle();
  platform::Window* parentWindow = parentScene.GetWindow();
  if (!parentWindow) return;
  platform::WindowOptions options;
  options.bounds = m_bounds;
  options.parent = parentWindow->Id();
  options.takesFocus = false;
  m_window = parentWindow->System().CreateWindow(options, *this);
  m_parentScene = &parentScene;
  if (m_visible) m_window->Show();
}

void TControl::DestroyHandle() {
  m_window.reset();
  m_parentScene = nullptr;
}

void TControl::SetVisible(bool value) {
  if (value == m_visible) return;
  m_visible = value;
  if (!m_window) return;
  if (value) m_window->Show();
  else m_window->Hide();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Width and height are at least 1: SetBounds(0, 0, 0, -5) gives a 1x1 rectangle.
  m_bounds = platform::IntRect::OfSize(left, top, std::max(1, width), std::max(1, height));
  if (m_window) m_window->SetBounds(m_bounds);
}

}  // namespace scene
