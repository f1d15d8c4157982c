/*
 * Handles mouse, key, drag and focus input for a visual object: each entry point updates the
 * object's state flags (pressed, double-clicked, mouse over, drag over, focused), fires the
 * matching named trigger and calls the handler kept in Extras. A weak handle taken on entry is
 * checked after every handler or trigger, so nothing after a call that freed the object touches
 * it. A click exists only as a pair: MouseDown sets m_pressed and MouseUp turns it into Click. Tab
 * order lives in the parent's m_tabList, where places count only stored entries; while loading,
 * SetTabOrder just notes m_tabOrder and FixupTabList applies it later.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/Numbers.h"
#include "scene/core/IvgScene.h"
#include "scene/visual/IvgPopupMenu.h"
#include "scene/visual/TvgVisualObject.h"

// Input, focus, tab order and triggers of visual objects. Handlers may free
// the object (through deferred destruction they should not, but a weak handle
// after each handler keeps a mistake from touching freed memory).

namespace scene {

void TvgVisualObject::FireTrigger(std::u16string_view trigger, bool withEffects) {
  // StartTriggerAnimation may free the object, so the effect runs only while the handle is still
  // alive.
  const TWeakRef<TvgVisualObject> self(this);
  StartTriggerAnimation(this, trigger);
  if (self && withEffects) ApplyTriggerEffect(this, trigger);
}

// ---- mouse ----

void TvgVisualObject::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgVisualObject> self(this);
  IvgScene* scene = GetScene();
  const bool design = scene && scene->GetDesignTime();
  // At design time a double-click makes this object the scene's design root, and focus is never
  // taken here.
  if (design && shift.Contains(platform::ssDouble)) scene->SetDesignRoot(this);
  // Focus is taken before OnMouseDown runs, so the handler already sees the focused state;
  // SetFocus may free the object.
  if (!design && m_canFocused && !m_isFocused && scene && scene->GetFocused() != this) {
    SetFocus();
    if (!self) return;
  }
  Extras().OnMouseDown(this, button, shift, x, y);
  if (!self) return;
  // A right press opens the context menu and returns before capture and click tracking, so it
  // never sets m_pressed.
  if (button == platform::mbRight) {
    TvgPoint point = LocalToAbsolute({ x, y });
    // The scene is read again because the handler may have moved or removed the object.
    if (IvgScene* current = GetScene()) point = current->LocalToScreen(point);
    ContextMenu(point);
    return;
  }
  if (m_autoCapture) Capture();
  if (shift.Contains(platform::ssDouble)) {
    // Noted so that the MouseUp ending this press does not also report a Click.
    m_doubleClicked = true;
    DblClick();
  } else if (button == platform::mbLeft) {
    m_pressed = true;
  }
}

void TvgVisualObject::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  Extras().OnMouseMove(this, shift, x, y, dx, dy);
}

void TvgVisualObject::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgVisualObject> self(this);
  ReleaseCapture();
  Extras().OnMouseUp(this, button, shift, x, y);
  if (!self) return;
  // A click needs a left press, no double-click and a release inside the local rect; for a 100 by
  // 20 object, a release at (120, 5) is no click.
  const bool click = m_pressed && !m_doubleClicked && vgPtInRect({ x, y }, GetLocalRect());
  // The flags are cleared before Click: its handler may free the object.
  m_pressed = false;
  m_doubleClicked = false;
  if (click) Click();
}

void TvgVisualObject::MouseCancel(TMouseButton button, float x, float y) {
  // Clearing the flags first means the MouseUp below releases capture and fires OnMouseUp but
  // never Click; it is given an empty shift state.
  m_pressed = false;
  m_doubleClicked = false;
  MouseUp(button, {}, x, y);
}

void TvgVisualObject::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  // With no handler set, it returns before asking the scene for the mouse position; without a
  // scene the handler gets (0, 0).
  if (!Extras().OnMouseWheel) return;
  IvgScene* scene = GetScene();
  Extras().OnMouseWheel(this, shift, delta, scene ? scene->GetMousePos() : TvgPoint {}, handled);
}

void TvgVisualObject::Click() { Extras().OnClick(this); }

void TvgVisualObject::DblClick() { Extras().OnDblClick(this); }

void TvgVisualObject::MouseEnter() {
  const TWeakRef<TvgVisualObject> self(this);
  // The flag is set before the trigger fires, so the trigger reads the new value.
  m_isMouseOver = true;
  FireTrigger(u"IsMouseOver");
  if (self) Extras().OnMouseEnter(this);
}

void TvgVisualObject::MouseLeave() {
  const TWeakRef<TvgVisualObject> self(this);
  m_isMouseOver = false;
  FireTrigger(u"IsMouseOver");
  if (self) Extras().OnMouseLeave(this);
}

void TvgVisualObject::Capture() {
  if (IvgScene* scene = GetScene()) scene->SetCaptured(this);
}

void TvgVisualObject::ReleaseCapture() {
  IvgScene* scene = GetScene();
  if (scene && scene->GetCaptured() == this) scene->SetCaptured(nullptr);
}

void TvgVisualObject::ContextMenu(TvgPoint screenPoint) {
  auto* menu = dynamic_cast<IvgPopupMenu*>(Extras().PopupMenu.Get());
  if (!menu) return;
  menu->SetPopupComponent(this);
  menu->Popup(platform::Round(screenPoint.X), platform::Round(screenPoint.Y));
}

// ---- keys ----

void TvgVisualObject::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  // The menu key and Shift+F10 open the context menu.
  const bool shiftF10 = key == platform::vk::F1 + 9 && shift.Contains(platform::ssShift) &&
                        !shift.Contains(platform::ssCtrl) && !shift.Contains(platform::ssAlt);
  if (key == kMenuKey || shiftF10) {
    // The menu opens at the object's centre, mapped to absolute and then screen coordinates.
    TvgPoint point = LocalToAbsolute({ m_width / 2, m_height / 2 });
    if (IvgScene* scene = GetScene()) point = scene->LocalToScreen(point);
    ContextMenu(point);
    return;
  }
  Extras().OnKeyDown(key, keyChar, shift);
}

void TvgVisualObject::KeyUp(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  Extras().OnKeyUp(key, keyChar, shift);
}

// Children are offered the key in order; a branch that holds no object
// answering dialog keys could not take it.
void TvgVisualObject::DialogKey(uint16_t& key, TShiftState shift) {
  // m_dialogKeyTakers counts takers in this subtree, this object included when it is counted and
  // takes dialog keys; subtracting it leaves those below. A count of 1 for this object alone gives
  // 0, so no child is visited.
  const int below = m_dialogKeyTakers - (m_countedAsTaker && TakesDialogKeys() ? 1 : 0);
  if (below <= 0) return;
  const TWeakRef<TvgVisualObject> self(this);
  // The handle and the child count are read again on each step, since a child's handling may free
  // this object or change its children.
  for (int i = 0; self && i < GetChildrenCount(); ++i) {
    TvgVisualObject* child = AsVisual(GetChild(i));
    if (!child || !child->m_visible || !child->m_enabled || child->m_dialogKeyTakers <= 0) continue;
    child->DialogKey(key, shift);
    // A child that sets key to 0 has used it, and no later child is offered it.
    if (key == 0) return;
  }
}

// ---- drag and drop ----

void TvgVisualObject::DragEnter(const TvgDragObject& data, TvgPoint point) {
  const TWeakRef<TvgVisualObject> self(this);
  m_isDragOver = true;
  // The repaint follows the new m_isDragOver, and the trigger fires after it.
  Repaint();
  FireTrigger(u"IsDragOver");
  if (self) Extras().OnDragEnter(this, data, point);
}

void TvgVisualObject::DragOver(const TvgDragObject& data, TvgPoint point, bool& accept) {
  Extras().OnDragOver(this, data, point, accept);
}

void TvgVisualObject::DragDrop(const TvgDragObject& data, TvgPoint point) {
  const TWeakRef<TvgVisualObject> self(this);
  // A drop clears the drag-over state the same way a leave does.
  m_isDragOver = false;
  Repaint();
  FireTrigger(u"IsDragOver");
  if (self) Extras().OnDragDrop(this, data, point);
}

void TvgVisualObject::DragLeave() {
  const TWeakRef<TvgVisualObject> self(this);
  m_isDragOver = false;
  Repaint();
  FireTrigger(u"IsDragOver");
  if (self) Extras().OnDragLeave(this);
}

void TvgVisualObject::BeginAutoDrag() {
  const TWeakRef<TvgVisualObject> self(this);
  Extras().OnDragStart(this);
  if (!self) return;
  // The drag begins only if OnDragStart left the object alive.
  if (IvgScene* scene = GetScene()) scene->BeginVCLDrag(this);
}

// ---- focus ----

void TvgVisualObject::SetFocus() {
  if (!m_canFocused) return;
  // Focus is recorded by the scene; without a scene nothing happens.
  if (IvgScene* scene = GetScene()) scene->SetFocused(this);
}

void TvgVisualObject::EnterFocus() {
  if (!m_canFocused) return;
  const TWeakRef<TvgVisualObject> self(this);
  // Every ancestor, nearest first, is told through EnterFocusChildren; the walk stops if the
  // object is freed.
  for (TvgVisualObject* ancestor = GetVisualParent(); ancestor && self; ancestor = ancestor->GetVisualParent())
    ancestor->EnterFocusChildren(this);
  if (!self) return;
  // The flag is set before the update rect is recomputed and repainted.
  m_isFocused = true;
  RecalcUpdateRect();
  Repaint();
  Extras().OnFocus(this);
  if (self && !m_disableFocusEffect) FireTrigger(u"IsFocused");
}

void TvgVisualObject::KillFocus() {
  if (!m_canFocused) return;
  const TWeakRef<TvgVisualObject> self(this);
  // The rect is recomputed and repainted while m_isFocused is still true, and the flag is cleared
  // afterwards.
  RecalcUpdateRect();
  Repaint();
  m_isFocused = false;
  // The same OnFocus handler serves both gaining and losing focus, with m_isFocused already
  // showing the new state.
  Extras().OnFocus(this);
  if (self && !m_disableFocusEffect) FireTrigger(u"IsFocused");
}

// ---- tab order ----

namespace {

// The order a user sets and a stream keeps counts only stored children: a
// control's style copy joins the tab list whenever the style is applied,
// before the children while designing and after them on loading, so a place
// of its own would shift every number written or read.
bool HoldsTabPlace(const TObject* item) { return static_cast<const TvgObject*>(item)->GetStored(); }

}  // namespace

int TvgVisualObject::GetTabOrder() const {
  TvgVisualObject* parent = GetVisualParent();
  // Returns -1 with no visual parent or tab list, or when this object is missing from the list.
  if (!parent || !parent->m_tabList) return -1;
  int place = 0;
  // Entries that are not stored share the place of the next stored one: in [A stored, S not
  // stored, B stored], S and B both get 1.
  for (const TObject* item : *parent->m_tabList) {
    if (item == this) return place;
    if (HoldsTabPlace(item)) ++place;
  }
  return -1;
}

void TvgVisualObject::SetTabOrder(int value) {
  if (IsLoading()) {
    // While loading, the value is only clamped into m_tabOrder, so 40000 becomes 32767 and -5
    // becomes -1; FixupTabList applies it later.
    m_tabOrder = int16_t(std::clamp(value, -1, 32767));
    return;
  }
  UpdateTabOrder(value);
}

void TvgVisualObject::UpdateTabOrder(int value) {
  const int current = GetTabOrder();
  if (current < 0) return;
  TvgObjectList& list = *GetVisualParent()->m_tabList;
  // The count covers the stored entries, plus this object when it is not stored, because it is not
  // counted among them.
  const int places = int(std::count_if(list.begin(), list.end(), HoldsTabPlace)) + (GetStored() ? 0 : 1);
  // With 3 places a value of 10 clamps to 2; if that is already the current place, the list is
  // left alone.
  if (std::clamp(value, 0, places - 1) == current) return;
  // Once this object is removed, the loop below counts only the others' places.
  list.Delete(list.IndexOf(this));
  // The object goes before the entry that holds place `value` among the
  // others, or after the last that holds one.
  int at = -1;
  int afterLast = 0;
  int place = 0;
  for (int i = 0; i < list.GetCount() && at < 0; ++i) {
    if (!HoldsTabPlace(list[i])) continue;
    // A negative value is taken as place 0.
    if (place++ == std::max(value, 0)) at = i;
    afterLast = i + 1;
  }
  // When no entry holds that place, the object goes right after the last stored entry, ahead of
  // any trailing unstored ones, or at 0 in an empty list.
  list.Insert(at >= 0 ? at : afterLast, this);
}

void TvgVisualObject::FixupTabList() {
  // Nothing is done outside a scene or without a tab list.
  if (!GetScene() || !m_tabList) return;
  std::vector<TvgVisualObject*> placed;
  for (TObject* item : *m_tabList)
    if (HoldsTabPlace(item)) placed.push_back(static_cast<TvgVisualObject*>(item));
  const int count = int(placed.size());
  std::vector<TvgVisualObject*> table(size_t(count), nullptr);
  for (TvgVisualObject* child : placed)
    if (child->m_tabOrder >= 0 && child->m_tabOrder < count) table[size_t(child->m_tabOrder)] = child;
  for (int i = 0; i < count; ++i)
    if (table[size_t(i)]) table[size_t(i)]->UpdateTabOrder(i);
}

// Appends depth first, so each child's own tab list, when recursive, follows right after that
// child; unstored entries are included.
void TvgVisualObject::GetTabOrderList(TvgObjectList& list, bool recursive) {
  if (!m_tabList) return;
  for (TObject* item : *m_tabList) {
    list.Add(item);
    if (recursive) static_cast<TvgVisualObject*>(item)->GetTabOrderList(list, true);
  }
}

}  // namespace scene
