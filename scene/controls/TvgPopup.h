#pragma once

#include <cstdint>
#include <memory>

#include "scene/controls/ControlTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/styles/TvgControl.h"
#include "scene/styles/TvgResources.h"

namespace scene {

class TvgPopupForm;
class TvgTimer;

// Where a popup opens next to its target; the names are stream vocabulary.
enum TvgPlacement : uint8_t {
  vgPlacementBottom,
  vgPlacementTop,
  vgPlacementLeft,
  vgPlacementRight,
  vgPlacementCenter,
  vgPlacementAbsolute,
  vgPlacementMouse
};

// Whether a popup opens in a window of its own or inside its target's scene.
enum TvgPlacementScene : uint8_t { vgPlacementSceneNew, vgPlacementSceneTarget };

// Content shown on demand next to a target object: in a popup window of its
// own with a fresh scene (New), or on top of the target's scene (Target).
// Popups that do not stay open close on a press outside every popup, and when
// their window loses the focus to a window that is not one of their own
// popups.
//
// A popup may be closed from inside its own events (a button's click, a key,
// the loss of the focus): it is hidden and leaves its window at once, and the
// window goes once the event that closed it has returned.
class TvgPopup : public TvgControl {
 public:
  explicit TvgPopup(TComponent* owner);
  ~TvgPopup() override;

  // ---- published properties ----
  bool GetIsOpen() const { return m_isOpen; }
  void SetIsOpen(bool value);
  float GetHorizontalOffset() const { return m_horizontalOffset; }
  void SetHorizontalOffset(float value) { m_horizontalOffset = value; }
  float GetVerticalOffset() const { return m_verticalOffset; }
  void SetVerticalOffset(float value) { m_verticalOffset = value; }
  TvgPlacement GetPlacement() const { return m_placement; }
  void SetPlacement(TvgPlacement value) { m_placement = value; }
  TvgVisualObject* GetPlacementTarget() const { return m_placementTarget.Get(); }
  void SetPlacementTarget(TvgVisualObject* value) { m_placementTarget = value; }
  // In target coordinates, or in screen coordinates without a target.
  TvgBounds* GetPlacementRectangle() const { return m_placementRectangle.get(); }
  void SetPlacementRectangle(TvgBounds* value) { m_placementRectangle->Assign(value); }
  bool GetStaysOpen() const { return m_staysOpen; }
  void SetStaysOpen(bool value) { m_staysOpen = value; }
  // The style sheet of the popup's own scene; the opening scene's when empty.
  TvgResources* GetStyle() const { return m_styleSheet.Get(); }
  void SetStyle(TvgResources* value) { m_styleSheet = value; }
  bool GetDragWithParent() const { return m_dragWithParent; }
  void SetDragWithParent(bool value) { m_dragWithParent = value; }
  TvgPlacementScene GetPlacementScene() const { return m_placementScene; }
  void SetPlacementScene(TvgPlacementScene value) { m_placementScene = value; }

  // ---- opening and closing ----
  // Opens the popup; on an open popup it closes it instead.
  virtual void Popup();
  virtual void ClosePopup();
  // Opens the popup and runs the loop until a button hands it a modal result,
  // it is closed, or the application ends; returns the result (2, cancel,
  // when it ended without one).
  virtual TModalResult PopupModal();
  // Moves the popup (or its window) to where Placement puts it.
  virtual void ApplyPlacement();
  // The window the popup is shown in, while it is open in one.
  TvgPopupForm* GetForm() const { return m_form.Get(); }
  TModalResult GetModalResult() const { return m_modalResult; }

  void Notification(TComponent* component, TOperation operation) override;
  void KillFocus() override;
  void Paint() override;

 protected:
  // Where the placement table puts the popup's top-left corner: scene
  // coordinates of the target's scene in Target mode, screen pixels in New mode.
  TvgPoint PlacementPoint();

 private:
  friend class TvgPopupForm;
  void OpenInWindow();
  void OpenInTargetScene();
  void StyleNow(bool sameSheet);
  void LeaveWindow();
  void LeaveTargetScene();
  void DoDragTimer(TObject* sender);
  void FormClosing();
  TModalResult RunModalLoop();

  bool m_isOpen { false };
  float m_horizontalOffset { 0 };
  float m_verticalOffset { 0 };
  TvgPlacement m_placement { vgPlacementBottom };
  TWeakRef<TvgVisualObject> m_placementTarget;
  std::unique_ptr<TvgBounds> m_placementRectangle;
  bool m_staysOpen { false };
  TWeakRef<TvgResources> m_styleSheet;
  bool m_dragWithParent { false };
  TvgPlacementScene m_placementScene { vgPlacementSceneNew };

  TWeakRef<TvgPopupForm> m_form;
  TWeakRef<TvgObject> m_savedParent;
  TWeakRef<TComponent> m_savedScene;
  TWeakRef<TvgVisualObject> m_savedFocused;
  bool m_openInTarget { false };
  bool m_closing { false };
  bool m_formClosed { false };
  TvgTimer* m_dragTimer { nullptr };
  TModalResult m_modalResult { 0 };
  bool m_inModalLoop { false };
};

// Closes every open popup that does not stay open, the newest first.
void CloseAllPopups();
// The open popups that do not stay open, in opening order (for tests and the
// popup windows' focus rule).
int OpenPopupCount();
TvgPopup* OpenPopup(int index);

void DeclarePopupClasses(TClassRegistry& registry);

}  // namespace scene
