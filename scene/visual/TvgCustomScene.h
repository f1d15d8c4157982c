#pragma once

#include <memory>
#include <vector>

#include "platform/base/TimerService.h"
#include "platform/window/Window.h"
#include "platform/window/WindowListener.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/visual/SceneDesignEditor.h"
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
  TvgVisualObject* GetSelected() override { return m_design.GetSelected(); }
  TvgVisualObject* GetDesignPlaceObject() override { return m_design.GetDesignPlaceObject(); }
  void SetDesignRoot(TvgVisualObject* object) override { m_design.SetDesignRoot(object); }
  void DoDesignSelect(TObject* object) override { m_design.DoDesignSelect(object); }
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

  // ---- design mode: the scene edits its own tree through its editor ----
  // The design settings and the selection state are read and set on the
  // editor; the scene keeps the design operations that its objects and a
  // design environment call on it, and hands them to the editor.
  SceneDesignEditor& Design() { return m_design; }
  const SceneDesignEditor& Design() const { return m_design; }
  void SetSnapGridShow(bool value) { m_design.SetSnapGridShow(value); }
  void SetSnapGridSize(float value) { m_design.SetSnapGridSize(value); }
  float SnapToGridValue(float value) const { return m_design.SnapToGridValue(value); }
  void SetSelected(TvgVisualObject* object) { m_design.SetSelected(object); }
  void SnapToGridLines(bool snap) { m_design.SnapToGridLines(snap); }
  TvgPoint SnapPointToGridLines(TvgPoint point) { return m_design.SnapPointToGridLines(point); }
  void AddUpdateRectsFromGridLines() { m_design.AddUpdateRectsFromGridLines(); }
  void InsertObject(const UnicodeString& className) override { m_design.InsertObject(className); }
  void OpenDesignPopup() { m_design.OpenDesignPopup(); }

  // ---- actions ----
  // When the application is idle: every visible object below a visible
  // parent, from the root down, asks its action to update its state.
  void InitiateAction();

  // ---- component ----
  void Loaded() override;
  // Left and Top are published properties of the window, not design data;
  // the design settings are the editor's.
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
  // A design drag moves the pointer's positions with its snapping, and
  // leaves alone the rectangles queued already.
  friend class SceneDesignEditor;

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
  bool BufferShowsScene() const;
  platform::PixelView BufferPixels() const;
  void PutBuffer(std::span<const platform::IntRect> rects);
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
  // Hovers, and tells the object at, the pointer's position (m_mousePos).
  void PointerOver(TShiftState shift);
  void MoveForm(float x, float y);
  void ResizeForm(float x, float y);
  void EndObjectDrag(bool drop, float x, float y);
  void ObjectDragMove(float x, float y);
  bool DragObjectOver(TObject* source, TvgPoint point);
  void DragObjectDrop(TObject* source, TvgPoint point);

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
  // The buffer holds a whole frame and every change asked for since.
  bool m_bufferCurrent { false };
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

  SceneDesignEditor m_design { *this };
};

// The number of scene windows alive.
int vgSceneCount();

}  // namespace scene
