#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/base/TimerService.h"
#include "platform/window/Window.h"
#include "platform/window/WindowListener.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/TvgVisualObject.h"

namespace platform {
class WindowSystem;
}

namespace scene {

class TvgFrame;
class TvgTimer;

// Where the framework places a window control in its parent; the scene only
// keeps the value for its form.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// The window that shows one tree of scene objects. It owns the root objects,
// a canvas whose back buffer has the window's size, and the rectangles still
// to be repainted; objects report dirty rectangles, and the scene redraws
// exactly those into its buffer and puts them on the window. It routes the
// window's mouse, keyboard, input-method and drop events to the objects.
//
// The scene is the client area of a top-level window of the window layer
// (CreateHandle), or, in embedded mode, a buffer whose owner shows it.
class TvgCustomScene : public TComponent, public IvgScene, private platform::WindowListener {
 public:
  // The private message that coalesces queued repaints into one Draw.
  static constexpr uint32_t kAddUpdateRectMessage = 1024 + 123;

  explicit TvgCustomScene(TComponent* owner);
  ~TvgCustomScene() override;

  // ---- the window ----
  // Creates the window at the scene's bounds (SetBounds), sizes the buffer
  // and queues a full repaint. The window is shown by Show.
  void CreateHandle(platform::WindowSystem& system, platform::WindowOptions options = {});
  void DestroyHandle();
  bool HandleAllocated() const { return m_window != nullptr; }
  platform::Window* GetWindow() const { return m_window.get(); }
  void Show();
  void Hide();
  int GetLeft() const { return m_bounds.left; }
  int GetTop() const { return m_bounds.top; }
  int GetWidth() const { return m_bounds.Width(); }
  int GetHeight() const { return m_bounds.Height(); }
  // Screen position and client size; resizes the buffer and the root.
  void SetBounds(int left, int top, int width, int height);
  // The place and size the scene's stream holds. Outside the design state
  // they are its window's; a scene being designed keeps its own apart from
  // the window a design environment shows it in.
  platform::IntRect GetStreamedBounds() const { return m_designTime ? m_streamedBounds : m_bounds; }
  void SetStreamedBounds(platform::IntRect bounds);
  // The smallest size the window may be given (by the size grip, too).
  void SetMinSize(int width, int height);
  // Embedded mode: no window of its own; each drawing pass ends with flush.
  void CreateEmbedded(int width, int height, const TNotifyEvent& flush);
  bool IsEmbedded() const { return bool(m_onFlush); }

  // ---- root objects ----
  void AddObject(TvgObject* object) override;
  void RemoveObject(TvgObject* object) override;
  void DeleteChildren();
  int GetCount() const { return int(m_roots.size()); }
  // Throws platform::EListError for an index outside the list.
  TvgObject* GetChildrenObject(int index) const;
  void RealignRoot();
  void EmptyObjects();

  // ---- painting ----
  void AddUpdateRect(const TvgRect& rect) override;
  bool IsWhollyDue() override;
  // Only a scene that paints its own window, between passes, knows its
  // buffer to be current wherever no repaint is due.
  bool ScrollPixels(TvgVisualObject& object, const TvgRect& area, float dy) override;
  // Repaints the queued rectangles.
  virtual void Draw();
  // Repaints the whole buffer now (nothing is put on the window).
  void UpdateBuffer();
  TvgBrush* GetFill() const { return m_fill.get(); }
  void SetFill(TvgBrush* value) { m_fill->Assign(value); }
  void SetTransparency(bool value);
  bool GetShowUpdateRects() const { return m_showUpdateRects; }
  void SetShowUpdateRects(bool value) { m_showUpdateRects = value; }
  bool IsDrawing() const { return m_drawing; }
  // Drawing passes so far (each Draw that painted something).
  int GetDrawCount() const { return m_drawCount; }

  // ---- properties ----
  TAlign GetAlign() const { return m_align; }
  void SetAlign(TAlign value) { m_align = value; }
  void SetAnimatedCaret(bool value) { m_animatedCaret = value; }
  bool GetCloseOnEscape() const { return m_closeOnEscape; }
  void SetCloseOnEscape(bool value) { m_closeOnEscape = value; }
  void SetActiveControl(TvgVisualObject* control);
  // Off while a modal window blocks the form: input and close requests are dropped.
  void SetInputEnabled(bool value);
  bool GetInputEnabled() const { return m_inputEnabled; }
  bool GetTabStop() const { return m_tabStop; }
  void SetTabStop(bool value) { m_tabStop = value; }
  TCursor GetCursor() const { return m_defaultCursor; }
  void SetCursor(TCursor value) { m_defaultCursor = value; }

  // ---- shown by a frame of another scene ----
  // While a frame shows this scene's root, the scene does not draw itself.
  TvgFrame* GetHostFrame() const;
  void SetHostFrame(TvgFrame* frame);
  // The form that the frame made to carry this scene; the frame frees it.
  TComponent* GetHostForm() const { return m_hostForm.Get(); }
  void SetHostForm(TComponent* form) { m_hostForm = form; }

  // ---- IvgScene ----
  TComponent* GetComponent() override { return this; }
  void Notification(TComponent* component, TOperation operation) override;
  void UpdateResource() override;
  void BeginUpdate() override { m_disableUpdate = true; }
  void EndUpdate() override;
  void EndUpdateWOInvalidate() override { m_disableUpdate = false; }
  bool GetDisableUpdate() override { return m_disableUpdate; }
  void SetDisableUpdate(bool value) override { m_disableUpdate = value; }
  int GetUpdateRectsCount() override { return int(m_updateRects.size()); }
  TvgRect GetUpdateRect(int index) override { return m_updateRects[size_t(index)]; }
  TvgCanvas* GetCanvas() override { return m_canvas.get(); }
  bool GetDesignTime() override { return m_designTime; }
  bool GetRestylingAtPaint() override { return m_restylingAtPaint; }
  TvgObjectCopier* GetStyleCopier() override { return m_styleCopier; }
  TvgObject* GetRoot() override { return m_roots.empty() ? nullptr : m_roots.front(); }
  TComponent* GetOwner() const override { return TComponent::GetOwner(); }
  TComponent* GetStyle() override { return m_style; }
  void SetStyle(TComponent* value) override;
  bool GetTransparency() override { return m_transparency; }
  bool GetAnimatedCaret() override { return m_animatedCaret; }
  TvgVisualObject* GetActiveControl() override { return m_activeControl.Get(); }
  TvgVisualObject* GetSelected() override { return m_selected.Get(); }
  TvgVisualObject* GetDesignPlaceObject() override { return m_designPlaceObject.Get(); }
  void SetDesignRoot(TvgVisualObject* object) override { m_designRoot = object; }
  void DoDesignSelect(TObject* object) override;
  void SetCaptured(TvgVisualObject* object) override;
  TvgVisualObject* GetCaptured() override { return m_captured.Get(); }
  void CancelCapture() override;
  void SetFocused(TvgVisualObject* object) override;
  TvgVisualObject* GetFocused() override { return m_focused.Get(); }
  TvgPoint GetMousePos() override { return m_mousePos; }
  TvgPoint LocalToScreen(TvgPoint point) override;
  void BeginDrag() override;
  void BeginResize() override;
  void BeginVCLDrag(TObject* source) override;

  // ---- input routing (the window's events, and embedded hosts) ----
  TvgVisualObject* ObjectByPoint(float x, float y);
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
  void MouseMove(TShiftState shift, float x, float y);
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
  bool DoMouseWheel(TShiftState shift, int32_t delta, platform::IntPoint screenPoint);
  void UnicodeKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift);
  void UnicodeKeyUp(uint16_t& key, char16_t& keyChar, TShiftState shift);
  void MouseLeaveNotice();
  // The hint of the object under a point: false when none shows.
  bool GetHintAt(TvgPoint point, UnicodeString& text, platform::IntRect& rect);
  // After kHintDelayMs of rest over an object with ShowHint, its Hint shows in
  // a tooltip below the pointer; leaving, a press, a key or the wheel hide it.
  static constexpr uint32_t kHintDelayMs = 500;
  IvgHintWindow* GetHintWindow() const;
  void CancelHint();
  // What a host feeds to an embedded scene.
  void EmbeddedMouseDown(TMouseButton button, TShiftState shift, float x, float y) { MouseDown(button, shift, x, y); }
  void EmbeddedMouseMove(TShiftState shift, float x, float y) { MouseMove(shift, x, y); }
  void EmbeddedMouseUp(TMouseButton button, TShiftState shift, float x, float y) { MouseUp(button, shift, x, y); }
  bool EmbeddedMouseWheel(TShiftState shift, int32_t delta);
  void EmbeddedKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) { UnicodeKeyDown(key, keyChar, shift); }
  void EmbeddedKeyUp(uint16_t& key, char16_t& keyChar, TShiftState shift) { UnicodeKeyUp(key, keyChar, shift); }
  TvgVisualObject* GetHovered() const { return m_hovered.Get(); }
  bool IsMovingForm() const { return m_movingForm; }
  bool IsResizingForm() const { return m_resizingForm; }

  // ---- drops from other programs ----
  // A drag from another program is over the scene: whether a target takes it.
  bool OleDragOver(const platform::DropData& data, TvgPoint point);
  void OleDragLeave();
  // Whether a target took the drop.
  bool OleDrop(const platform::DropData& data, TvgPoint point);
  // Whether a drag of a scene object is under way.
  static bool IsDraggingObject();

  // ---- design settings, kept in the window's stream for the design mode ----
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

  // ---- design mode: the scene edits its own tree ----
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

  // Repaints the old and the new selection and tells OnDesignSelectionChange.
  void SetSelected(TvgVisualObject* object);
  // The objects added to the selection with Ctrl, in selection order.
  std::vector<TvgVisualObject*> GetDesignSelection() const;
  // The siblings the selected object lines up with during the current drag.
  std::vector<TvgVisualObject*> GetSnapGuides() const;
  bool GetDesignMoving() const { return m_designMoving; }
  TDesignHandle GetDesignDragHandle() const { return m_designDragHandle; }
  bool GetDesignHandleHover(TDesignHandle handle) const { return m_designHover[size_t(handle)]; }
  bool GetDesignPopupEnabled() const { return m_designPopupEnabled; }
  void SetDesignPopupEnabled(bool value) { m_designPopupEnabled = value; }
  // The screen point of the last design popup; X at or below 0: none.
  TvgPoint GetDesignPopupPos() const { return m_designPopupPos; }
  void SetDesignPopupPos(TvgPoint value) { m_designPopupPos = value; }
  // In design mode a key goes to this handler first (the environment's
  // shortcuts); it sets the key to 0 to keep it from the scene.
  const TvgKeyEvent& GetOnDesignKeyDown() const { return m_onDesignKeyDown; }
  void SetOnDesignKeyDown(const TvgKeyEvent& value) { m_onDesignKeyDown = value; }
  const TNotifyEvent& GetOnDesignSelectionChange() const { return m_onDesignSelectionChange; }
  void SetOnDesignSelectionChange(const TNotifyEvent& value) { m_onDesignSelectionChange = value; }

  // Line snapping: lines the selected object up with its siblings' edges and
  // centres (moving it only when snap is true) and records them as guides.
  void SnapToGridLines(bool snap);
  // A point in the selected object's coordinates moved onto nearby guides.
  TvgPoint SnapPointToGridLines(TvgPoint point);
  void AddUpdateRectsFromGridLines();

  // Inserts an object of a registered scene object class into the selected
  // object, or as the root of an empty scene.
  void InsertObject(const UnicodeString& className) override;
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

  // ---- actions ----
  // When the application is idle: every visible object below a visible
  // parent, from the root down, asks its action to update its state.
  void InitiateAction();

  // ---- component ----
  // Snapping to lines turns snapping to the grid off.
  void Loaded() override;
  // Left and Top are published properties of the window, not design data;
  // the three design settings are always written. The grid shows only in
  // design mode: read outside it, it stays hidden.
  void DefineProperties(TFiler& filer) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  // Whether update requests are queued and drawn on a later turn of the loop
  // instead of invalidating the window.
  bool QueueMode() const;

  // ---- platform::WindowListener ----
  void WindowPaint(std::span<const platform::IntRect> rects) override;
  void WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void WindowMouseMove(TShiftState shift, int x, int y) override;
  void WindowMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void WindowMouseWheel(TShiftState shift, int delta, platform::IntPoint screen) override;
  void WindowMouseLeave() override { MouseLeaveNotice(); }
  void WindowCaptureLost() override;
  void WindowKeyDown(uint16_t key, TShiftState shift) override;
  void WindowKeyUp(uint16_t key, TShiftState shift) override;
  void WindowChar(char16_t character, TShiftState shift) override;
  void WindowImeCommit(std::u16string_view text) override;
  void WindowShowChanged(bool shown) override;
  void WindowResized(int width, int height) override;
  void WindowMoved(int left, int top) override;
  void WindowCloseQuery() override;
  void WindowPosted(uint32_t message, intptr_t param) override;
  bool WindowDragOver(const platform::DropData& data, int x, int y) override;
  void WindowDragLeave() override { OleDragLeave(); }
  bool WindowDrop(const platform::DropData& data, int x, int y) override;

 private:
  void PostDraw();
  void RestartHintTimer();
  void ShowHintNow();
  void PaintUpdateRects();
  void PaintEachUpdateRect();
  void SettleFirstRootBeforePainting();
  void RepaintWhatTheFirstPassMoved();
  void PaintBackground();
  TvgVisualObject* PaintedRoot(size_t index);
  void PaintRoots();
  void PaintUpdateRectFrames();
  void Flush();
  bool CanMovePixels(const platform::IntRect& rect, int rows);
  bool NothingPaintedOver(TvgVisualObject& object, const TvgRect& area);
  std::vector<platform::IntRect> PaintAndMovedRegion() const;
  void DoShowTimer(TObject* sender);
  void FillChanged(TObject* sender);
  void ResizeBuffer();
  void TabCycle(bool backward);
  bool FocusedHandlesEnter();
  void UpdateImeSpot();
  IvgHostForm* FindHostForm() const;
  void MoveForm(float x, float y);
  void ResizeForm(float x, float y);
  void EndObjectDrag(bool drop, float x, float y);
  void ObjectDragMove(float x, float y);
  bool DragObjectOver(TObject* source, TvgPoint point);
  void DragObjectDrop(TObject* source, TvgPoint point);
  // ---- design mode ----
  void DesignMouseDown(TMouseButton button, TShiftState shift);
  // Takes a handle of the selection, or selects the object under the pointer.
  void DesignPress(TShiftState shift);
  void DesignMouseMove(TShiftState shift);
  void DesignMouseUp();
  bool GrabDesignHandle(TvgVisualObject& selected);
  void DesignCtrlSelect(TvgVisualObject& object);
  void DesignSelectForMove(TvgVisualObject& object);
  void UpdateDesignHover(TvgVisualObject& selected);
  void DesignMoveSelected(TvgVisualObject& selected, TShiftState shift);
  void DesignRotateSelected(TvgVisualObject& selected);
  void DesignResizeSelected(TvgVisualObject& selected);
  void SetDesignPlaceObject(TvgVisualObject* object);
  TvgVisualObject* DesignPlaceTarget(TvgVisualObject& selected);
  void CreateDesignRoot();
  void ReportDesignSelection();
  bool DesignDragging() const { return m_designMoving || m_designDragHandle != dhNone; }
  // Where an object stands; a drag that leaves it there changed nothing.
  struct TDesignPlace {
    const TvgObject* parent { nullptr };
    float x { 0 }, y { 0 }, width { 0 }, height { 0 }, angle { 0 };
    bool operator==(const TDesignPlace&) const = default;
  };
  static TDesignPlace PlaceOf(const TvgVisualObject& object);
  bool ShowsDesignOverlays() const;
  void PaintDesignOverlays();
  void PaintSelectionFrame(TvgVisualObject& selected);
  void PaintSnapGuides(TvgVisualObject& selected);
  void PaintPlaceLabel(TvgVisualObject& place);
  void PlaceInserted(TvgVisualObject& object, TvgVisualObject* into);

  std::unique_ptr<TvgCanvas> m_canvas;
  std::unique_ptr<TvgBrush> m_fill;
  std::unique_ptr<platform::Window> m_window;
  platform::IntRect m_bounds { platform::IntRect::OfSize(0, 0, 100, 100) };
  platform::IntRect m_streamedBounds { m_bounds };
  int m_minWidth { 1 };
  int m_minHeight { 1 };
  std::vector<TvgObject*> m_roots;
  bool m_disableUpdate { false };
  bool m_designTime { false };
  bool m_snapGridShow { false };
  bool m_snapToGrid { false };
  bool m_snapToLines { true };
  bool m_transparency { false };
  bool m_animatedCaret { true };
  bool m_closeOnEscape { false };
  bool m_showUpdateRects { false };
  bool m_tabStop { false };
  bool m_inputEnabled { true };
  bool m_drawing { false };
  bool m_flushToWindow { false };
  bool m_restylingAtPaint { false };
  TvgObjectCopier* m_styleCopier { nullptr };
  int m_drawCount { 0 };
  std::vector<TvgRect> m_updateRects;
  // Requests made while a pass draws: the next pass takes them.
  std::vector<TvgRect> m_pendingRects;
  std::vector<platform::IntRect> m_paintRegion;
  // Buffer areas whose pixels were moved, not repainted: the next paint puts them too.
  std::vector<platform::IntRect> m_movedRegion;
  TNotifyEvent m_onFlush;
  platform::TimerId m_embeddedTimer { 0 };
  TvgTimer* m_showTimer { nullptr };
  TComponent* m_style { nullptr };
  TCursor m_defaultCursor { platform::crDefault };
  TAlign m_align { alNone };

  TWeakRef<TvgVisualObject> m_designRoot;
  TWeakRef<TvgVisualObject> m_selected;
  TWeakRef<TvgVisualObject> m_designPlaceObject;
  TWeakRef<TvgVisualObject> m_captured;
  TWeakRef<TvgVisualObject> m_hovered;
  TWeakRef<TvgVisualObject> m_focused;
  TWeakRef<TvgVisualObject> m_pendingAutoMove;
  TWeakRef<TvgVisualObject> m_activeControl;

  TvgPoint m_rawMousePos;
  TvgPoint m_mousePos;
  TvgPoint m_downPos;
  TMouseButton m_pressButton { platform::mbLeft };
  bool m_movingForm { false };
  bool m_resizingForm { false };
  platform::IntPoint m_resizeSize;
  bool m_oleDragActive { false };
  platform::TimerId m_hintTimer { 0 };
  TWeakRef<TComponent> m_hintWindow;
  TWeakRef<TvgFrame> m_hostFrame;
  TWeakRef<TComponent> m_hostForm;

  float m_snapGridSize { 1 };
  bool m_designPopupEnabled { true };
  TvgPoint m_designPopupPos { -1, -1 };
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

// The number of scene windows alive.
int vgSceneCount();

}  // namespace scene
