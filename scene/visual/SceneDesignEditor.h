#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/core/TWeakRef.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

class TFiler;
class TvgCustomScene;

// The design mode of a scene window, where the scene edits its own tree:
// the selection, the drag of an object or of one of its handles, snapping to
// the grid and to the siblings' lines, new parents, insertion and deletion,
// and the overlays painted over the tree. Every change is reported to the
// designer. Each scene owns one and hands it its design-time mouse events;
// outside the design state only the grid settings are read.
class SceneDesignEditor {
 public:
  // The handles around the selected object, in the order a press tests them.
  enum TDesignHandle : int8_t {
    dhNone = -1,
    dhRotate,
    dhTopLeft,
    dhTopRight,
    dhBottomLeft,
    dhBottomRight,
    dhTopCenter,
    dhBottomCenter,
    dhLeftCenter,
    dhRightCenter,
  };
  static constexpr int kDesignHandleCount = 9;
  // A handle's spot in the local coordinates of an object of that size.
  static TvgRect DesignHandleRect(TDesignHandle handle, float width, float height);

  explicit SceneDesignEditor(TvgCustomScene& scene) : m_scene(scene) {}
  SceneDesignEditor(const SceneDesignEditor&) = delete;
  SceneDesignEditor& operator=(const SceneDesignEditor&) = delete;

  // ---- settings, kept in the window's stream ----
  bool GetSnapGridShow() const { return m_snapGridShow; }
  // Repaints the whole window when it changes.
  void SetSnapGridShow(bool value);
  bool GetSnapToGrid() const { return m_snapToGrid; }
  void SetSnapToGrid(bool value) { m_snapToGrid = value; }
  bool GetSnapToLines() const { return m_snapToLines; }
  void SetSnapToLines(bool value) { m_snapToLines = value; }
  float GetSnapGridSize() const { return m_snapGridSize; }
  // Never below 0.01.
  void SetSnapGridSize(float value);
  // With snapping to the grid on: v cut towards zero to a multiple of the
  // grid size; otherwise v.
  float SnapToGridValue(float value) const;
  bool GetDesignPopupEnabled() const { return m_designPopupEnabled; }
  void SetDesignPopupEnabled(bool value) { m_designPopupEnabled = value; }
  // The screen point of the last design popup; X at or below 0: none.
  TvgPoint GetDesignPopupPos() const { return m_designPopupPos; }
  void SetDesignPopupPos(TvgPoint value) { m_designPopupPos = value; }
  // The three grid settings are always written. The grid shows only in
  // design mode: read outside it, it stays hidden.
  void DefineProperties(TFiler& filer);
  // Snapping to lines turns snapping to the grid off.
  void Loaded();

  // ---- selection ----
  TvgVisualObject* GetSelected() const { return m_selected.Get(); }
  // Repaints the old and the new selection and tells OnDesignSelectionChange.
  void SetSelected(TvgVisualObject* object);
  void DoDesignSelect(TObject* object);
  // The objects added to the selection with Ctrl, in selection order.
  std::vector<TvgVisualObject*> GetDesignSelection() const;
  TvgVisualObject* GetDesignPlaceObject() const { return m_designPlaceObject.Get(); }
  void SetDesignRoot(TvgVisualObject* object) { m_designRoot = object; }
  const TNotifyEvent& GetOnDesignSelectionChange() const { return m_onDesignSelectionChange; }
  void SetOnDesignSelectionChange(const TNotifyEvent& value) { m_onDesignSelectionChange = value; }
  // In design mode a key goes to this handler first (the environment's
  // shortcuts); it sets the key to 0 to keep it from the scene.
  const TvgKeyEvent& GetOnDesignKeyDown() const { return m_onDesignKeyDown; }
  void SetOnDesignKeyDown(const TvgKeyEvent& value) { m_onDesignKeyDown = value; }

  // ---- dragging ----
  // The scene's pointer in design mode, after the scene took its position.
  void MouseDown(TMouseButton button, TShiftState shift);
  void MouseMove(TShiftState shift);
  void MouseUp();
  bool GetDesignMoving() const { return m_designMoving; }
  TDesignHandle GetDesignDragHandle() const { return m_designDragHandle; }
  bool GetDesignHandleHover(TDesignHandle handle) const { return m_designHover[size_t(handle)]; }
  // The siblings the selected object lines up with during the current drag.
  std::vector<TvgVisualObject*> GetSnapGuides() const;
  // Line snapping: lines the selected object up with its siblings' edges and
  // centres (moving it only when snap is true) and records them as guides.
  void SnapToGridLines(bool snap);
  // A point in the selected object's coordinates moved onto nearby guides.
  TvgPoint SnapPointToGridLines(TvgPoint point);
  void AddUpdateRectsFromGridLines();

  // ---- editing ----
  // Inserts an object of a registered scene object class into the selected
  // object, or as the root of an empty scene.
  void InsertObject(const UnicodeString& className);
  // Deletes the selected object (never a root): the selection moves to its
  // parent, the designer is told, then the object is freed.
  void DeleteSelected();
  // Whether the scene handles the mouse at a point itself (1), or leaves it
  // to the design environment's form designer (0).
  int DesignHitTest(TvgPoint point);
  // Shows the design popup menu at the cursor, through the design
  // environment's menu (vgDesignMenu).
  void OpenDesignPopup();
  // Tells the designer (when one is installed) of a change to the tree.
  void DesignModified();

  // ---- for the scene ----
  // The selection frame, the guide lines and the new parent's label, painted
  // over the tree by each drawing pass.
  void PaintOverlays();
  // Drops the references to an object that leaves the scene.
  void Forget(const TComponent* component);
  // Drops every reference to an object, telling none of them.
  void EmptyObjects();

  // The root a press makes in a scene without one: a background named "Root".
  void CreateDesignRoot();

 private:
  void ReportDesignSelection();
  // Takes a handle of the selection, or selects the object under the pointer.
  void DesignPress(TShiftState shift);
  bool GrabDesignHandle(TvgVisualObject& selected);
  void DesignCtrlSelect(TvgVisualObject& object);
  void DesignSelectForMove(TvgVisualObject& object);
  void UpdateDesignHover(TvgVisualObject& selected);
  void DesignMoveSelected(TvgVisualObject& selected, TShiftState shift);
  void DesignRotateSelected(TvgVisualObject& selected);
  void DesignResizeSelected(TvgVisualObject& selected);
  void SetDesignPlaceObject(TvgVisualObject* object);
  TvgVisualObject* DesignPlaceTarget(TvgVisualObject& selected);
  void PlaceInserted(TvgVisualObject& object, TvgVisualObject* into);
  bool DesignDragging() const { return m_designMoving || m_designDragHandle != dhNone; }
  // Where an object stands; a drag that leaves it there changed nothing.
  struct TDesignPlace {
    const TvgObject* parent { nullptr };
    float x { 0 }, y { 0 }, width { 0 }, height { 0 }, angle { 0 };
    bool operator==(const TDesignPlace&) const = default;
  };
  static TDesignPlace PlaceOf(const TvgVisualObject& object);
  bool ShowsDesignOverlays() const;
  void PaintSelectionFrame(TvgVisualObject& selected);
  void PaintSnapGuides(TvgVisualObject& selected);
  void PaintPlaceLabel(TvgVisualObject& place);

  TvgCustomScene& m_scene;
  bool m_snapGridShow { false };
  bool m_snapToGrid { false };
  bool m_snapToLines { true };
  float m_snapGridSize { 1 };
  bool m_designPopupEnabled { true };
  TvgPoint m_designPopupPos { -1, -1 };

  TWeakRef<TvgVisualObject> m_designRoot;
  TWeakRef<TvgVisualObject> m_selected;
  TWeakRef<TvgVisualObject> m_designPlaceObject;
  std::vector<TWeakRef<TvgVisualObject>> m_designSelection;
  std::vector<TWeakRef<TvgVisualObject>> m_snapGuides;
  // The guide-line areas queued last, queued again when the lines move.
  std::vector<TvgRect> m_guideRects;
  bool m_designMoving { false };
  TDesignHandle m_designDragHandle { dhNone };
  std::array<bool, kDesignHandleCount> m_designHover {};
  // The selected object's place when the press that began the drag came.
  TDesignPlace m_dragStart;
  TNotifyEvent m_onDesignSelectionChange;
  TvgKeyEvent m_onDesignKeyDown;
};

}  // namespace scene
