#pragma once

#include <memory>
#include <vector>

#include "scene/core/Colors.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgBounds.h"
#include "scene/core/TvgObject.h"
#include "scene/core/TvgPosition.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/visual/PaintBounds.h"
#include "scene/visual/VisualExtras.h"
#include "scene/visual/VisualTypes.h"

namespace scene {

// An object that occupies a rectangle of a scene: shapes, text, images,
// layouts and controls. It keeps its local matrix from Position, Scale and
// RotateAngle, caches its absolute matrix, opacity, enabled state and update
// rectangle, paints its children in order, finds the object under a point,
// lays its children out by their Align, and handles the input the scene
// routes to it.
class TvgVisualObject : public TvgObject {
 public:
  static constexpr TvgPoint kDefaultScale { 1, 1 };
  static constexpr TvgPoint kDefaultRotateCenter { 0.5f, 0.5f };

  explicit TvgVisualObject(TComponent* owner);
  ~TvgVisualObject() override;

  // ---- published properties ----
  TvgAlign GetAlign() const { return m_align; }
  virtual void SetAlign(TvgAlign value);
  TCursor GetCursor() const { return m_cursor; }
  void SetCursor(TCursor value) { m_cursor = value; }
  TvgDragMode GetDragMode() const { return m_dragMode; }
  void SetDragMode(TvgDragMode value) { m_dragMode = value; }
  bool GetDragDisableHighlight() const { return m_dragDisableHighlight; }
  void SetDragDisableHighlight(bool value) { m_dragDisableHighlight = value; }
  bool GetEnabled() const { return m_enabled; }
  void SetEnabled(bool value);
  TvgPosition* GetPosition() const;
  void SetPosition(TvgPosition* value) { GetPosition()->Assign(value); }
  float GetRotateAngle() const { return m_rotateAngle; }
  void SetRotateAngle(float value);
  TvgPosition* GetRotateCenter() const;
  void SetRotateCenter(TvgPosition* value) { GetRotateCenter()->Assign(value); }
  bool GetLocked() const { return m_locked; }
  void SetLocked(bool value);
  float GetWidth() const { return m_width; }
  virtual void SetWidth(float value);
  float GetHeight() const { return m_height; }
  virtual void SetHeight(float value);
  TvgBounds* GetMargins() const;
  void SetMargins(TvgBounds* value) { GetMargins()->Assign(value); }
  TvgBounds* GetPadding() const;
  void SetPadding(TvgBounds* value) { GetPadding()->Assign(value); }
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float value);
  bool IsOpacityStored() const { return m_opacity != 1; }
  bool GetClipChildren() const { return m_clipChildren; }
  void SetClipChildren(bool value);
  bool GetClipParent() const { return m_clipParent; }
  void SetClipParent(bool value);
  bool GetHitTest() const { return m_hitTest; }
  void SetHitTest(bool value);
  const UnicodeString& GetHint() const { return Extras().Hint; }
  void SetHint(const UnicodeString& value) { OwnExtras().Hint = value; }
  bool GetShowHint() const { return m_showHint; }
  void SetShowHint(bool value) { m_showHint = value; }
  bool GetCanClipped() const { return m_canClipped; }
  void SetCanClipped(bool value) { m_canClipped = value; }
  // A popup menu component; it is shown when it implements IvgPopupMenu.
  TComponent* GetPopupMenu() const { return Extras().PopupMenu.Get(); }
  void SetPopupMenu(TComponent* value) { OwnExtras().PopupMenu = value; }
  TvgPosition* GetScale() const;
  void SetScale(TvgPosition* value) { GetScale()->Assign(value); }
  // The values of Position, Scale, RotateCenter, Margins and Padding, read
  // without making the parts: most objects keep the defaults and never make
  // them, and a row placed by its list never makes its Position.
  TvgPoint GetPositionPoint() const { return m_position ? m_position->GetPoint() : m_positionPoint; }
  TvgPoint GetScalePoint() const { return m_scale ? m_scale->GetPoint() : kDefaultScale; }
  TvgPoint GetRotateCenterPoint() const { return m_rotateCenter ? m_rotateCenter->GetPoint() : kDefaultRotateCenter; }
  TvgRect GetMarginsRect() const { return m_margins ? m_margins->GetRect() : TvgRect {}; }
  TvgRect GetPaddingRect() const { return m_padding ? m_padding->GetRect() : TvgRect {}; }
  bool GetVisible() const { return m_visible; }
  void SetVisible(bool value);
  bool GetDesignHide() const { return m_designHide; }
  void SetDesignHide(bool value);
  void UpdateDesignHide(bool value);
  // Shows or hides the object for one paint pass: no repaint, layout or trigger.
  void SetVisibleQuietly(bool value) { m_visible = value; }
  // Takes the object and its subtree out of the design hit test for a moment:
  // no repaint.
  void SetDesignHideQuietly(bool value) { m_designHide = value; }
  // Whether the design mode leaves the object's size alone: no frame, no
  // handles, no guides while it is selected.
  bool GetDisableDesignResize() const { return m_disableDesignResize; }
  void SetDisableDesignResize(bool value) { m_disableDesignResize = value; }
  // State that trigger conditions read.
  bool GetIsMouseOver() const { return m_isMouseOver; }
  bool GetIsFocused() const { return m_isFocused; }
  bool GetIsDragOver() const { return m_isDragOver; }
  bool GetIsVisible() const { return m_visible; }

  // ---- further state ----
  bool GetCanFocused() const { return m_canFocused; }
  void SetCanFocused(bool value) { m_canFocused = value; }
  bool GetDisableFocusEffect() const { return m_disableFocusEffect; }
  void SetDisableFocusEffect(bool value) { m_disableFocusEffect = value; }
  bool GetAutoCapture() const { return m_autoCapture; }
  void SetAutoCapture(bool value) { m_autoCapture = value; }
  float GetLastWidth() const { return m_lastWidth; }
  float GetLastHeight() const { return m_lastHeight; }
  // Sets Locked on the object and every visual descendant.
  void Lock();
  TvgVisualObject* GetVisualParent() const;

  // ---- geometry ----
  // As worked out when Position, Scale, RotateAngle or RotateCenter last changed.
  TvgMatrix GetLocalMatrix() const;
  virtual TvgMatrix GetAbsoluteMatrix();
  // An extra transform this object applies to its children (scrolling containers).
  virtual TvgMatrix GetChildrenMatrix() { return IdentityMatrix; }
  TvgMatrix GetInvertAbsoluteMatrix();
  // Whether the absolute matrix is finite and invertible: an object squashed
  // to nothing is neither painted nor hit.
  bool HasUsableMatrix();
  virtual void RecalcAbsolute();
  void RecalcAbsoluteNow();
  // The children take in this object's moves, and the changes of its
  // opacity and enabled state, only when these are next asked of them, not at
  // once: a long list's content that scrolls or fades, a tree row with many
  // rows below it. Set before there are children.
  void DeferChildGeometry() { m_defersChildren = true; }
  bool DefersChildGeometry() const { return m_defersChildren; }
  virtual TvgPoint LocalToAbsolute(TvgPoint point);
  // The box around a local rectangle's corners in scene coordinates, through
  // one look at the matrix: a parent's union asks it of every child.
  TvgRect LocalToAbsoluteBounds(const TvgRect& local);
  virtual TvgPoint AbsoluteToLocal(TvgPoint point);
  virtual TvgPoint LocalToAbsoluteVector(TvgPoint vector);
  virtual TvgPoint AbsoluteToLocalVector(TvgPoint vector);
  virtual TvgPoint GetAbsoluteScale();
  float GetAbsoluteWidth();
  float GetAbsoluteHeight();
  virtual TvgRect GetLocalRect();
  virtual TvgRect GetBoundsRect();
  virtual TvgRect GetClipRect();
  virtual TvgRect GetParentedRect();
  virtual TvgRect GetAbsoluteRect();
  virtual TvgRect GetHintRect(float x, float y) { return GetAbsoluteRect(); }
  // r in local coordinates becomes the object's rectangle.
  virtual void SetBoundsRect(const TvgRect& r);
  void SetBounds(float x, float y, float width, float height);
  void SetSizeWithoutChange(float width, float height);
  virtual float GetAbsoluteOpacity();
  virtual void RecalcOpacity();
  // Paints at this absolute opacity, whatever the parents' (descendants
  // follow), until the next RecalcOpacity.
  void TakeAbsoluteOpacity(float opacity);
  virtual bool GetAbsoluteEnabled();
  virtual void RecalcEnabled();
  virtual bool CheckParentVisible();
  // Asks the object's action to update its state; only controls have
  // actions. The scene calls it on its visible objects when idle.
  virtual void InitiateAction() {}

  // ---- painting and hit testing ----
  void Repaint() override;
  void RecalcUpdateRect();
  virtual TvgRect GetUpdateRect();
  TvgRect GetChildrenRect();
  virtual TvgRect GetEffectsRect();
  TvgCanvas* GetCanvas();
  void SetTempCanvas(TvgCanvas* canvas);
  void SetInPaintTo(bool value);
  bool GetInPaintTo() const { return m_inPaintTo; }
  virtual void BeforePaint() {}
  virtual void Paint() {}
  virtual void AfterPaint() {}
  virtual void PaintChildren();
  // How far from its edges (local units) the object's own picture may
  // change: beyond that band every row of it is alike and so is every
  // column, as with a plain rectangle; -1 when its picture is not like that.
  // An effect of such an object is worked out on a picture narrowed to the
  // bands and then widened.
  virtual float GetUniformBorder() { return -1; }
  // Paints the object and its children onto canvas so that they fill rect.
  void PaintTo(TvgCanvas* canvas, const TvgRect& rect, TvgObject* parent = nullptr);
  void ApplyEffect();
  void UpdateEffects();
  // The first visual child that cuts itself out of this object's painting.
  TvgVisualObject* HasClipParent();
  // x, y in scene coordinates; both edges are outside.
  virtual bool PointInObject(float x, float y);
  bool CheckHitTest();
  virtual TvgVisualObject* ObjectByPoint(float x, float y);
  virtual TvgVisualObject* FindTarget(TvgPoint point, const TvgDragObject& data);

  // ---- caret ----
  void ShowCaret();
  void HideCaret();
  void SetCaretPos(TvgPoint point);
  void SetCaretSize(TvgPoint size);
  void SetCaretColor(TvgColor color);
  TvgVisualObject* GetCaret() const { return Extras().Caret.Get(); }

  // ---- styles ----
  // Controls apply their styles here; any other object passes it to its
  // visual children.
  virtual void ApplyResource();
  // ApplyResource, unless nothing it reaches changed since it last ran: a
  // paint styles what it paints without walking every shown object each time.
  void ApplyResourceIfDue();
  // The object has styling to do (a stale style, a new child): the walks of
  // its ancestors reach it again.
  void MarkStyleDue();

  // ---- layout ----
  void Realign() override;
  // Whether a resized child that is not aligned realigns this object.
  virtual bool RealignsOnChildResize() const { return false; }
  // A child's size or padding changed (not through its parent's layout of
  // aligned children): a parent that keeps where its children go hears of it.
  virtual void ChildResized(TvgVisualObject& child) {}
  void DisableAlign() { m_alignDisabled = true; }
  void EnableAlign() { m_alignDisabled = false; }
  bool GetAlignDisabled() const { return m_alignDisabled; }

  // ---- input ----
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseMove(TShiftState shift, float x, float y, float dx, float dy);
  virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseWheel(TShiftState shift, int32_t delta, bool& handled);
  // A press that ends without a real release (the pointer was taken away,
  // the object hidden, disabled or removed): the press flags are cleared and
  // MouseUp runs, so no click follows. Controls that click on their own
  // override it.
  virtual void MouseCancel(TMouseButton button, float x, float y);
  virtual void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift);
  virtual void KeyUp(uint16_t& key, char16_t& keyChar, TShiftState shift);
  // Offers a dialog key to the children; the walk enters only branches that
  // hold an object whose class takes dialog keys.
  virtual void DialogKey(uint16_t& key, TShiftState shift);
  // Whether this class answers dialog keys: a class that overrides
  // DialogKey says so here, or the key never reaches it.
  virtual bool TakesDialogKeys() const { return false; }
  // Whether Enter is this object's own key while it has the focus (a push
  // button clicks itself) rather than the window's default button's.
  virtual bool HandlesEnterKey() const { return false; }
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void ContextMenu(TvgPoint screenPoint);
  virtual void DragEnter(const TvgDragObject& data, TvgPoint point);
  virtual void DragOver(const TvgDragObject& data, TvgPoint point, bool& accept);
  virtual void DragDrop(const TvgDragObject& data, TvgPoint point);
  virtual void DragLeave();
  virtual void BeginAutoDrag();
  void Capture();
  void ReleaseCapture();
  bool GetPressed() const { return m_pressed; }

  // ---- focus and tab order ----
  void SetFocus();
  virtual void EnterFocus();
  virtual void KillFocus();
  virtual void EnterFocusChildren(TvgVisualObject* child) {}
  int GetTabOrder() const;
  void SetTabOrder(int value);
  void UpdateTabOrder(int value);
  void GetTabOrderList(TvgObjectList& list, bool recursive);

  // ---- design hooks ----
  virtual void DesignSelect() {}
  virtual void DesignClick() {}
  virtual void DesignInsert() {}

  // ---- events ----
  const TvgMouseEvent& GetOnMouseDown() const { return Extras().OnMouseDown; }
  void SetOnMouseDown(const TvgMouseEvent& value) { OwnExtras().OnMouseDown = value; }
  const TvgMouseEvent& GetOnMouseUp() const { return Extras().OnMouseUp; }
  void SetOnMouseUp(const TvgMouseEvent& value) { OwnExtras().OnMouseUp = value; }
  const TvgMouseMoveEvent& GetOnMouseMove() const { return Extras().OnMouseMove; }
  void SetOnMouseMove(const TvgMouseMoveEvent& value) { OwnExtras().OnMouseMove = value; }
  const TvgMouseWheelEvent& GetOnMouseWheel() const { return Extras().OnMouseWheel; }
  void SetOnMouseWheel(const TvgMouseWheelEvent& value) { OwnExtras().OnMouseWheel = value; }
  const TvgKeyEvent& GetOnKeyDown() const { return Extras().OnKeyDown; }
  void SetOnKeyDown(const TvgKeyEvent& value) { OwnExtras().OnKeyDown = value; }
  const TvgKeyEvent& GetOnKeyUp() const { return Extras().OnKeyUp; }
  void SetOnKeyUp(const TvgKeyEvent& value) { OwnExtras().OnKeyUp = value; }
  const TNotifyEvent& GetOnClick() const { return Extras().OnClick; }
  void SetOnClick(const TNotifyEvent& value) { OwnExtras().OnClick = value; }
  const TNotifyEvent& GetOnDblClick() const { return Extras().OnDblClick; }
  void SetOnDblClick(const TNotifyEvent& value) { OwnExtras().OnDblClick = value; }
  const TNotifyEvent& GetOnFocus() const { return Extras().OnFocus; }
  void SetOnFocus(const TNotifyEvent& value) { OwnExtras().OnFocus = value; }
  const TNotifyEvent& GetOnMouseEnter() const { return Extras().OnMouseEnter; }
  void SetOnMouseEnter(const TNotifyEvent& value) { OwnExtras().OnMouseEnter = value; }
  const TNotifyEvent& GetOnMouseLeave() const { return Extras().OnMouseLeave; }
  void SetOnMouseLeave(const TNotifyEvent& value) { OwnExtras().OnMouseLeave = value; }
  const TvgDragEnterEvent& GetOnDragEnter() const { return Extras().OnDragEnter; }
  void SetOnDragEnter(const TvgDragEnterEvent& value) { OwnExtras().OnDragEnter = value; }
  const TvgDragLeaveEvent& GetOnDragLeave() const { return Extras().OnDragLeave; }
  void SetOnDragLeave(const TvgDragLeaveEvent& value) { OwnExtras().OnDragLeave = value; }
  const TvgDragOverEvent& GetOnDragOver() const { return Extras().OnDragOver; }
  void SetOnDragOver(const TvgDragOverEvent& value) { OwnExtras().OnDragOver = value; }
  const TvgDragDropEvent& GetOnDragDrop() const { return Extras().OnDragDrop; }
  void SetOnDragDrop(const TvgDragDropEvent& value) { OwnExtras().OnDragDrop = value; }
  const TvgDragStartEvent& GetOnDragStart() const { return Extras().OnDragStart; }
  void SetOnDragStart(const TvgDragStartEvent& value) { OwnExtras().OnDragStart = value; }
  const TvgDragStartQueryEvent& GetOnDragStartQuery() const { return Extras().OnDragStartQuery; }
  void SetOnDragStartQuery(const TvgDragStartQueryEvent& value) { OwnExtras().OnDragStartQuery = value; }
  const TOnPaintEvent& GetOnPaint() const { return Extras().OnPaint; }
  void SetOnPaint(const TOnPaintEvent& value) { OwnExtras().OnPaint = value; }

  // ---- component ----
  void Loaded() override;
  void DeleteChildren() override;

 protected:
  void ChildAdded(TvgObject* child) override;
  void AddedToParent() override;
  void ChildRemoved(TvgObject* child) override;
  bool IsTriggerPassThrough() const override { return m_locked && !m_hitTest; }
  void TakeLastAlignedSize(TvgObject* source) override;

  // Recomputes the local matrix from Position, Scale, RotateAngle and
  // RotateCenter, repainting the old and the new area.
  void MatrixChanged(TObject* sender = nullptr);
  // Starts the trigger animations and trigger effects of the object.
  void FireTrigger(std::u16string_view trigger, bool withEffects = true);
  // The size the last layout pass ended with.
  void SetLastSize(float width, float height) {
    m_lastWidth = width;
    m_lastHeight = height;
  }
  // Stores width and height with no side effect (layout and PaintTo).
  void StoreSize(float width, float height) {
    m_width = width;
    m_height = height;
  }
  IvgScene* SceneWithUpdates();
  // Stores a point without telling the owner: layout and PaintTo write fields
  // directly and recompute the matrix themselves.
  static void StorePointQuietly(TvgPosition& position, TvgPoint point);
  void StorePositionQuietly(TvgPoint point);
  // One step of PaintChildren: the child at index, unless it has nothing to
  // show where the scene repaints. A class that knows which of its children
  // can show paints only those, through this; with `found` it vouches that
  // the child lies where the scene repaints (a row placed by its layout),
  // and the child's extent, which may span thousands of rows below it, is
  // not measured again.
  void PaintChildAt(int index, bool found = false);
  // The deepest object under an absolute point among the children, asked
  // from the last to the first. A class that knows which of its children
  // can lie under the point asks only those, through ChildObjectAt.
  virtual TvgVisualObject* ChildObjectByPoint(float x, float y);
  // The child at index's answer to ObjectByPoint, or nullptr.
  TvgVisualObject* ChildObjectAt(int index, float x, float y);
  // Unites the update rectangles of the children with `united`. A class that
  // knows which of its children can show unites only those, through
  // UniteChildUpdateRect: a hidden child paints nothing.
  virtual void UniteChildUpdateRects(TvgRect& united);
  void UniteChildUpdateRect(int index, TvgRect& united);

 private:
  void MarginsChanged(TObject* sender);
  void PaddingChanged(TObject* sender);
  void RealignParent();
  void RealignParentAfterResize();
  void TellParentResized();
  // Ends the capture of this object or a descendant (it was hidden or disabled).
  void CancelCaptureWithin();
  void StoreSizeMirrored(float& field, float value, bool horizontal);
  void PaintChild(TvgVisualObject& child);
  void PaintDesignerSelection(TvgVisualObject& child);
  void PaintChildItself(TvgVisualObject& child);
  void RenderEffects();
  // The effect's picture of width x height pixels at that scale, kept in
  // the extras: narrowed to its edges where the object's own picture is
  // alike between them, and kept narrow unless the object is turned.
  void RenderEffectPicture(IvgEffect& effect, int32_t width, int32_t height, TvgPoint scale, float signedScaleX);
  void PaintNarrowedPicture(TvgBitmap& narrow, const TNarrowing& narrowing, TvgPoint at, TvgPoint scale);
  // Draws the effect's picture into target (the object's units) under the canvas's matrix.
  void DrawEffectPicture(const TvgRect& target, float opacity);
  // Paints the object into picture at `at` (pixels of the picture) and
  // scale, for the effect to work on; only within `part` when given.
  void PaintEffectPicture(TvgBitmap& picture, TvgPoint at, TvgPoint scale, const TvgRect* part);
  bool PaintsUniformPicture();
  bool EffectPlacementChanged(const TvgMatrix& before);
  void DrawCachedEffects();
  bool ChildNeedsPainting(TvgVisualObject& child);
  // Whether a child can be passed over on its cached rectangle alone: a
  // hidden one, or a leaf whose update rectangle misses the dirty area.
  static bool MissesDirtyArea(TvgObject* object, const TvgRect& dirty);
  // What a child's entry in the paint bounds holds once it was looked at.
  static TvgRect PaintBoundsOf(TvgObject* object);
  // Sets this object's entry in its parent's paint bounds to meet everything.
  void ForgetPaintBounds();
  // The kept GetChildrenRect is to be worked out again, here and in each
  // ancestor whose own takes this one in.
  void ForgetChildrenRect();
  // The update rectangle is to be worked out again; each ancestor that
  // unites its children's keeps its own and notes which child changed.
  void MarkUpdateRectStale();
  // Whether GetUpdateRect would answer its cached union, once caught up.
  bool HasCurrentUpdateRect();
  // Each ancestor up to the first that cannot change by it notes that its
  // child on the way changed.
  void NoteChangeInAncestors();
  // False when this object's rectangle cannot change by it: it is stale
  // already, ignores its children, or had the child noted.
  bool NoteChildRectChange(TvgVisualObject& child);
  // The child leaves: the union stays unless the child held one of its edges.
  void ChildRectLeaves(TvgVisualObject& child);
  // Brings the cached union up to date with the noted children; false when
  // only working it out afresh can.
  bool TakeInChangedChildRects();
  // Takes in the moves of an ancestor that defers its children's geometry.
  void CatchUpWithParent();
  void TakeDeferredBranchFromParent();
  // Counts a child that joins (+1) or leaves (-1) in this object's tallies.
  void TallyChild(TvgVisualObject& child, int sign);
  // The local rectangle less Margins: the room the children are aligned in.
  TvgRect InsideMargins() { return m_margins ? m_margins->MarginRect(GetLocalRect()) : GetLocalRect(); }
  void AlignPass(TvgAlign align, TvgRect& area);
  void PlaceChild(TvgVisualObject& child, TvgAlign align, TvgRect& area);
  void PlaceFit(TvgVisualObject& child, TvgAlign align);
  void FixupTabList();
  TvgVisualObject* EnsureCaret();
  bool IsDesignTime();
  // The object's extras, or the defaults when it never had any; made when
  // one is first set.
  const TVisualExtras& Extras() const;
  TVisualExtras& OwnExtras();
  TChildBounds& ChildBounds();
  bool HasChangedChildRects() const { return m_childBounds && !m_childBounds->ChangedChildRects.empty(); }

  // Fields by size, largest first, so that no padding lies between them:
  // a list holds its rows by the thousand.
  // Position, RotateCenter, Margins, Padding and Scale are made when first
  // asked for; until Position is, its point is kept in m_positionPoint.
  mutable std::unique_ptr<TvgPosition> m_position;
  mutable std::unique_ptr<TvgPosition> m_rotateCenter;
  mutable std::unique_ptr<TvgBounds> m_margins;
  mutable std::unique_ptr<TvgBounds> m_padding;
  mutable std::unique_ptr<TvgPosition> m_scale;
  std::unique_ptr<TvgObjectList> m_tabList;
  std::unique_ptr<TChildBounds> m_childBounds;
  std::unique_ptr<TVisualExtras> m_extras;

  TvgMatrix m_absoluteMatrix { IdentityMatrix };
  TvgRect m_updateRect;
  // What the parent's cached union counted of this object.
  TvgRect m_countedByParent;
  TvgPoint m_positionPoint { 0, 0 };
  // The local matrix of an object that is not rotated: its scale and its
  // move (a rotated one keeps its whole matrix in the extras).
  TvgPoint m_matrixScale { kDefaultScale };
  TvgPoint m_matrixMove { 0, 0 };
  float m_rotateAngle { 0 };
  float m_width { 50 };
  float m_height { 50 };
  float m_opacity { 1 };
  float m_lastWidth { 50 };
  float m_lastHeight { 50 };
  float m_absoluteOpacity { 1 };
  TCursor m_cursor { platform::crDefault };
  int m_paintBoundsSlot { -1 };
  // Children whose geometry catches up lazily (DeferChildGeometry): this
  // object counts its moves (and changes of opacity and enabled state), each
  // child the ones it took in last.
  uint32_t m_moves { 0 };
  uint32_t m_parentMovesSeen { 0 };
  // Tallies over the children: those with ClipParent; those with an Align
  // (a list's thousands of rows have none); the objects of this branch whose
  // class takes dialog keys (this one's counted once it has a parent).
  int m_clipParentChildren { 0 };
  int m_alignedChildren { 0 };
  int m_dialogKeyTakers { 0 };
  int16_t m_tabOrder { -1 };
  TvgAlign m_align { vaNone };
  TvgDragMode m_dragMode { vgDragManual };

  // Flags, a bit each.
  bool m_dragDisableHighlight : 1 { false };
  bool m_enabled : 1 { true };
  bool m_locked : 1 { false };
  bool m_clipChildren : 1 { false };
  bool m_clipParent : 1 { false };
  bool m_hitTest : 1 { true };
  bool m_showHint : 1 { false };
  bool m_canClipped : 1 { true };
  bool m_visible : 1 { true };
  bool m_styleDue : 1 { true };  // ApplyResource may have work below this object
  bool m_designHide : 1 { false };
  bool m_disableDesignResize : 1 { false };
  bool m_isMouseOver : 1 { false };
  bool m_isFocused : 1 { false };
  bool m_isDragOver : 1 { false };
  bool m_canFocused : 1 { false };
  bool m_disableFocusEffect : 1 { false };
  bool m_autoCapture : 1 { false };
  bool m_absoluteMatrixStale : 1 { true };
  bool m_matrixUsable : 1 { true };
  bool m_absoluteOpacityStale : 1 { true };
  bool m_absoluteEnabled : 1 { true };
  bool m_absoluteEnabledStale : 1 { true };
  bool m_inPaintTo : 1 { false };
  // While PaintTo runs on this object: the parent its matrix builds on
  // instead (kept in the extras).
  bool m_paintToRoot : 1 { false };
  bool m_alignDisabled : 1 { false };
  bool m_updateRectStale : 1 { true };
  // GetChildrenRect is stale until asked after a change of the object, a
  // descendant it takes in, their visibility or the children.
  bool m_childrenRectStale : 1 { true };
  bool m_defersChildren : 1 { false };
  bool m_inDeferredBranch : 1 { false };
  bool m_countedAsTaker : 1 { false };
  bool m_effectBitmapStale : 1 { true };
  bool m_pressed : 1 { false };
  bool m_doubleClicked : 1 { false };
  bool m_localMatrixRotated : 1 { false };
};

// The visual object behind an object, or nullptr.
inline TvgVisualObject* AsVisual(TvgObject* object) {
  return object && object->IsVisual() ? static_cast<TvgVisualObject*>(object) : nullptr;
}

// Whether a shown visual object may paint inside the area; touching its edge
// is not enough.
bool MayPaintInside(TvgObject* object, const TvgRect& area);
// Whether all that an object paints of its own comes before its children: no
// paint handler, no effect drawn after it or instead of it, no drag highlight.
bool PaintsOwnBeforeChildren(TvgVisualObject& object);

}  // namespace scene
