#pragma once

#include "scene/controls/ControlTypes.h"
#include "scene/core/TWeakRef.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/TvgCustomScene.h"

namespace scene {

class TvgPopup;
class TvgPopupForm;

// The scene of a popup window: it tells its form what the window layer says
// about the popup's window (a press outside, the focus gone, the owner hidden).
class TvgPopupScene final : public TvgCustomScene {
 public:
  TvgPopupScene(TvgPopupForm* form);

 private:
  void WindowOutsidePress() override;
  void WindowFocusChanged(bool focused) override;
  void WindowShowChanged(bool shown) override;
  void WindowCloseQuery() override;
  void WindowPosted(uint32_t message, intptr_t param) override;

  TvgPopupForm& m_form;
};

// The borderless popup window of a TvgPopup: a window of the window layer that
// stays above the owner's window and carries the popup as the only root of its
// scene. It takes the modal results of the popup's buttons.
class TvgPopupForm final : public TComponent, public IvgHostForm {
 public:
  // `ownerScene`: the scene whose window the popup belongs to, or nullptr.
  TvgPopupForm(TvgPopup* popup, TvgCustomScene* ownerScene);
  ~TvgPopupForm() override;

  TvgPopupScene* GetScene() const { return m_scene; }
  TvgPopup* GetPopup() const { return m_popup.Get(); }
  // Creates the window at the scene's bounds: a popup of the owner's window.
  // `grab`: presses outside every popup close the popups.
  void CreateWindow(bool grab);
  void ShowWindow();
  void HideWindow();
  // The popup leaves its window; the form frees itself once the event
  // handlers under way have returned.
  void Release();

  TModalResult GetModalResult() const { return m_modalResult; }
  void SetModalResult(int result) override { m_modalResult = result; }
  void CloseQuery() override;

 private:
  friend class TvgPopupScene;
  void OutsidePress();
  void FocusLost();
  void CheckFocus();
  void OwnerGone();

  TvgPopupScene* m_scene;
  TWeakRef<TvgPopup> m_popup;
  TWeakRef<TvgCustomScene> m_ownerScene;
  TModalResult m_modalResult { 0 };
  bool m_grab { false };
};

}  // namespace scene
