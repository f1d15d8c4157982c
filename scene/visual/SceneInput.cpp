#include <cmath>

#include "platform/base/Numbers.h"
#include "platform/window/WindowSystem.h"
#include "scene/visual/TvgCustomScene.h"

// Input routing of the scene window: the object under the pointer, the
// captured one, the focused one and the root's dialog keys; moving and
// resizing the window by the mouse; the input method.
//
// A handler may free the object it was called on, or close the window: each
// object and the scene itself are watched weakly across the calls.

namespace scene {

namespace {

bool IsDialogKey(uint16_t key) {
  namespace vk = platform::vk;
  return key == vk::Escape || key == vk::Return || key == vk::Left || key == vk::Right || key == vk::Up ||
         key == vk::Down || key == vk::Home || key == vk::End || key == vk::Add || key == vk::Subtract;
}

}  // namespace

TvgVisualObject* TvgCustomScene::ObjectByPoint(float x, float y) {
  for (size_t i = m_roots.size(); i-- > 0;) {
    TvgVisualObject* root = AsVisual(m_roots[i]);
    if (!root || !(root->GetVisible() || m_designTime)) continue;
    if (TvgVisualObject* found = root->ObjectByPoint(x, y)) return found;
  }
  return nullptr;
}

// ---- mouse ----

void TvgCustomScene::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  CancelHint();
  if (!m_designTime && !IsEmbedded() && m_window) m_window->SetFocus();
  m_rawMousePos = { x, y };
  m_mousePos = { SnapToGridValue(x), SnapToGridValue(y) };
  m_downPos = m_mousePos;
  m_pressButton = button;
  if (m_designTime) {
    m_design.MouseDown(button, shift);
    return;
  }
  TvgVisualObject* object = ObjectByPoint(m_mousePos.X, m_mousePos.Y);
  if (!object) {
    BeginDrag();
    return;
  }
  if (dynamic_cast<IvgSizeGrip*>(object)) {
    BeginResize();
    return;
  }
  const TWeakRef<TvgVisualObject> target(object);
  const TvgPoint p = object->AbsoluteToLocal(m_mousePos);
  object->MouseDown(button, shift, p.X, p.Y);
  if (!target) return;
  bool accept = true;
  if (target->GetOnDragStartQuery()) {
    target->GetOnDragStartQuery()(target.Get(), p, accept);
    if (!target) return;
  }
  if (!accept) return;
  const TvgDragMode mode = target->GetDragMode();
  if (mode == vgDragAutomatic || (mode == vgDragLeftAutomatic && button == platform::mbLeft)) target->BeginAutoDrag();
  else if (mode == vgDragMoveAutomatic) m_pendingAutoMove = target.Get();
}

void TvgCustomScene::MouseMove(TShiftState shift, float x, float y) {
  if (TvgVisualObject* pending = m_pendingAutoMove.Get()) {
    m_pendingAutoMove = nullptr;
    pending->BeginAutoDrag();
  }
  if (IsDraggingObject()) {
    ObjectDragMove(x, y);
    return;
  }
  if (m_movingForm) {
    MoveForm(x, y);
    return;
  }
  if (m_resizingForm) {
    ResizeForm(x, y);
    return;
  }
  m_mousePos = { SnapToGridValue(x), SnapToGridValue(y) };
  m_rawMousePos = { x, y };
  if (m_designTime) {
    m_design.MouseMove(shift);
    return;
  }
  if (TvgVisualObject* captured = m_captured.Get()) {
    const TvgPoint p = captured->AbsoluteToLocal(m_mousePos);
    captured->MouseMove(shift, p.X, p.Y, 0, 0);
    return;
  }
  PointerOver(shift);
}

void TvgCustomScene::PointerOver(TShiftState shift) {
  TCursor cursor = m_defaultCursor;
  const TWeakRef<TvgCustomScene> self(this);
  const TvgVisualObject* hoveredBefore = m_hovered.Get();
  if (TvgVisualObject* object = ObjectByPoint(m_mousePos.X, m_mousePos.Y)) {
    cursor = dynamic_cast<IvgSizeGrip*>(object) ? platform::crSizeNWSE : object->GetCursor();
    const TWeakRef<TvgVisualObject> target(object);
    if (object != m_hovered.Get()) {
      const TWeakRef<TvgVisualObject> old(m_hovered.Get());
      if (old) old->MouseLeave();
      if (!self || !target) return;
      m_hovered = target.Get();
      target->MouseEnter();
      if (!self || !target) return;
    }
    const TvgPoint p = target->AbsoluteToLocal(m_mousePos);
    target->MouseMove(shift, p.X, p.Y, 0, 0);
    if (!self) return;
  } else if (TvgVisualObject* old = m_hovered.Get()) {
    m_hovered = nullptr;
    old->MouseLeave();
    if (!self) return;
  }
  if (m_window) m_window->SetCursor(cursor);
  m_downPos = m_mousePos;
  // A hint belongs to the object it was shown for; the pointer at rest over
  // an object with ShowHint asks for one. No other object arms a timer.
  TvgVisualObject* hovered = m_hovered.Get();
  if (hovered != hoveredBefore) CancelHint();
  if (m_hintWindow) return;
  if (hovered && hovered->GetShowHint()) RestartHintTimer();
  else CancelHint();
}

void TvgCustomScene::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  m_pendingAutoMove = nullptr;
  if (m_designTime) m_design.MouseUp();
  if (IsDraggingObject()) {
    EndObjectDrag(true, x, y);
    return;
  }
  if (m_movingForm) {
    m_movingForm = false;
    if (TvgVisualObject* captured = m_captured.Get()) captured->ReleaseCapture();
  }
  m_resizingForm = false;
  if (m_designTime) return;
  TvgVisualObject* target = m_captured.Get();
  if (!target) target = ObjectByPoint(m_mousePos.X, m_mousePos.Y);
  if (!target) return;
  const TvgPoint p = target->AbsoluteToLocal(m_mousePos);
  target->MouseUp(button, shift, p.X, p.Y);
}

bool TvgCustomScene::DoMouseWheel(TShiftState shift, int32_t delta, platform::IntPoint screenPoint) {
  CancelHint();
  bool handled = false;
  if (m_designTime) return handled;
  if (TvgVisualObject* captured = m_captured.Get()) {
    captured->MouseWheel(shift, delta, handled);
    return handled;
  }
  platform::IntPoint client = screenPoint;
  if (m_window) client = m_window->ScreenToClient(screenPoint);
  const TWeakRef<TvgCustomScene> self(this);
  TWeakRef<TvgVisualObject> object(ObjectByPoint(float(client.x), float(client.y)));
  while (object) {
    object->MouseWheel(shift, delta, handled);
    if (handled || !object) break;
    object = object->GetVisualParent();
  }
  // The wheel moved what lies under the still pointer: the object now under
  // it is the hovered one, as if the pointer had moved there (a menu
  // highlights the row a click would choose).
  if (handled && self && !m_captured && !IsDraggingObject() && !m_movingForm && !m_resizingForm) {
    m_rawMousePos = { float(client.x), float(client.y) };
    m_mousePos = { SnapToGridValue(m_rawMousePos.X), SnapToGridValue(m_rawMousePos.Y) };
    PointerOver(shift);
  }
  return handled;
}

bool TvgCustomScene::EmbeddedMouseWheel(TShiftState shift, int32_t delta) {
  // The host gives no position: the wheel goes where the mouse was last seen.
  return DoMouseWheel(shift, delta, { platform::Trunc(m_mousePos.X), platform::Trunc(m_mousePos.Y) });
}

void TvgCustomScene::MouseLeaveNotice() {
  CancelHint();
  const TWeakRef<TvgCustomScene> self(this);
  if (TvgVisualObject* hovered = m_hovered.Get()) {
    m_hovered = nullptr;
    hovered->MouseLeave();
    if (!self) return;
  }
  // The window keeps the pointer while a button is held, so a leave means
  // the capture has no release coming: end it without a click.
  if (!m_designTime) CancelCapture();
}

void TvgCustomScene::SetCaptured(TvgVisualObject* object) {
  m_captured = object;
  if (!IsEmbedded() && m_window) m_window->SetCapture(object != nullptr);
}

void TvgCustomScene::CancelCapture() {
  m_movingForm = false;
  m_resizingForm = false;
  if (IsDraggingObject()) EndObjectDrag(false, m_mousePos.X, m_mousePos.Y);
  TvgVisualObject* captured = m_captured.Get();
  if (!captured) return;
  SetCaptured(nullptr);
  const TvgPoint p = captured->AbsoluteToLocal(m_mousePos);
  captured->MouseCancel(m_pressButton, p.X, p.Y);
}

void TvgCustomScene::WindowCaptureLost() { CancelCapture(); }

bool TvgCustomScene::GetHintAt(TvgPoint point, UnicodeString& text, platform::IntRect& rect) {
  text.clear();
  TvgVisualObject* object = ObjectByPoint(point.X, point.Y);
  if (!object || !object->GetShowHint()) return false;
  const TWeakRef<TvgVisualObject> target(object);
  if (object->GetOnMouseMove()) {
    const TvgPoint p = object->AbsoluteToLocal(point);
    object->GetOnMouseMove()(object, TShiftState {}, p.X, p.Y, 0, 0);
    if (!target) return false;
  }
  text = target->GetHint();
  const TvgRect r = target->GetHintRect(point.X, point.Y);
  rect = { platform::Trunc(r.Left), platform::Trunc(r.Top), platform::Trunc(r.Right), platform::Trunc(r.Bottom) };
  return !text.empty();
}

// ---- hints ----

IvgHintWindow* TvgCustomScene::GetHintWindow() const { return dynamic_cast<IvgHintWindow*>(m_hintWindow.Get()); }

void TvgCustomScene::CancelHint() {
  if (m_hintTimer) {
    if (m_window) m_window->System().KillTimer(m_hintTimer);
    m_hintTimer = 0;
  }
  if (IvgHintWindow* hint = GetHintWindow()) {
    m_hintWindow = nullptr;
    hint->ReleaseHint();
  }
}

void TvgCustomScene::RestartHintTimer() {
  if (!m_window || m_designTime || !HintWindowClass) return;
  platform::WindowSystem& system = m_window->System();
  if (m_hintTimer) system.KillTimer(m_hintTimer);
  m_hintTimer = system.SetTimer(kHintDelayMs, [this](platform::TimerId id) {
    if (m_window) m_window->System().KillTimer(id);
    m_hintTimer = 0;
    ShowHintNow();
  });
}

void TvgCustomScene::ShowHintNow() {
  if (!m_window || m_captured || m_hintWindow) return;
  const TWeakRef<TvgCustomScene> self(this);
  UnicodeString text;
  platform::IntRect rect;
  const bool shows = GetHintAt(m_mousePos, text, rect);
  // The object's OnMouseMove may have closed the window.
  if (!self || !shows || !m_window) return;
  IvgHintWindow* hint = HintWindowClass(*this);
  m_hintWindow = dynamic_cast<TComponent*>(hint);
  const platform::IntPoint pointer =
      m_window->ClientToScreen({ platform::Trunc(m_mousePos.X), platform::Trunc(m_mousePos.Y) });
  if (hint) hint->ActivateHint(text, pointer);
}

// ---- the window's mouse ----

void TvgCustomScene::SetInputEnabled(bool value) {
  m_inputEnabled = value;
  if (!value) {
    CancelCapture();
    m_movingForm = false;
    m_resizingForm = false;
  }
}

void TvgCustomScene::WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!m_inputEnabled) return;
  MouseDown(button, shift, float(x), float(y));
}

void TvgCustomScene::WindowMouseMove(TShiftState shift, int x, int y) {
  if (m_inputEnabled) MouseMove(shift, float(x), float(y));
}

void TvgCustomScene::WindowMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!m_inputEnabled) return;
  MouseUp(button, shift, float(x), float(y));
}

void TvgCustomScene::WindowMouseWheel(TShiftState shift, int delta, platform::IntPoint screen) {
  if (!m_inputEnabled) return;
  DoMouseWheel(shift, delta, screen);
}

// ---- moving and resizing the window ----

void TvgCustomScene::BeginDrag() {
  // A window manager that moves windows itself does it best.
  if (m_window && m_window->BeginSystemMove(m_pressButton)) return;
  m_movingForm = true;
  const platform::IntPoint cursor =
      m_window ? m_window->ScreenToClient(m_window->System().CursorPos()) : platform::IntPoint {};
  m_downPos = { float(cursor.x), float(cursor.y) };
}

void TvgCustomScene::BeginResize() {
  if (m_window && m_window->BeginSystemResize(m_pressButton)) return;
  m_resizingForm = true;
  const platform::IntPoint cursor =
      m_window ? m_window->ScreenToClient(m_window->System().CursorPos()) : platform::IntPoint {};
  m_downPos = { float(cursor.x), float(cursor.y) };
  m_resizeSize = { GetWidth(), GetHeight() };
}

void TvgCustomScene::MoveForm(float x, float y) {
  SetBounds(platform::Round(x - m_downPos.X + GetLeft()), platform::Round(y - m_downPos.Y + GetTop()), GetWidth(),
            GetHeight());
}

void TvgCustomScene::ResizeForm(float x, float y) {
  // Never below the minimum size: the pointer may go past the left or top edge.
  m_resizeSize = { std::max(platform::Round(x - m_rawMousePos.X + m_resizeSize.x), m_minWidth),
                   std::max(platform::Round(y - m_rawMousePos.Y + m_resizeSize.y), m_minHeight) };
  SetBounds(GetLeft(), GetTop(), m_resizeSize.x, m_resizeSize.y);
  if (m_window) m_window->SetCursor(platform::crSizeNWSE);
  m_rawMousePos = { x, y };
}

// ---- keys ----

void TvgCustomScene::UnicodeKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  CancelHint();
  if (m_designTime && m_design.GetOnDesignKeyDown()) {
    const TWeakRef<TvgCustomScene> alive(this);
    m_design.GetOnDesignKeyDown()(key, keyChar, shift);
    if (!alive || (key == 0 && keyChar == 0)) return;
  }
  if (key == platform::vk::Escape && IsDraggingObject()) {
    // Esc ends a drag of a scene object without a drop.
    EndObjectDrag(false, m_mousePos.X, m_mousePos.Y);
    key = 0;
    return;
  }
  const TWeakRef<TvgCustomScene> self(this);
  if (IsDialogKey(key) && !(key == platform::vk::Return && FocusedHandlesEnter())) {
    if (TvgVisualObject* root = AsVisual(GetRoot())) {
      root->DialogKey(key, shift);
      // A default or cancel button may have closed the window.
      if (!self) return;
    }
  }
  if (key == platform::vk::Escape && m_closeOnEscape) {
    if (IvgHostForm* form = FindHostForm()) form->SetModalResult(2);
    key = 0;
    return;
  }
  if (key == platform::vk::Tab && GetRoot()) {
    key = 0;
    TabCycle(shift.Contains(platform::ssShift));
    return;
  }
  if (TvgVisualObject* focused = m_focused.Get()) {
    focused->KeyDown(key, keyChar, shift);
    if (self) UpdateImeSpot();
  }
}

// Enter on a focused push button clicks that button, as on every desktop; the
// default button answers Enter everywhere else.
bool TvgCustomScene::FocusedHandlesEnter() {
  TvgVisualObject* focused = m_focused.Get();
  return focused && focused->HandlesEnterKey() && focused->CheckParentVisible() && focused->GetAbsoluteEnabled();
}

void TvgCustomScene::UnicodeKeyUp(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  if (m_designTime && key == platform::vk::Delete && m_design.GetSelected()) {
    const TWeakRef<TvgCustomScene> self(this);
    m_design.DeleteSelected();
    if (!self) return;
  }
  if (TvgVisualObject* focused = m_focused.Get()) focused->KeyUp(key, keyChar, shift);
}

void TvgCustomScene::TabCycle(bool backward) {
  TvgVisualObject* root = AsVisual(GetRoot());
  if (!root) return;
  TvgObjectList list;
  root->GetTabOrderList(list, true);
  const int count = list.GetCount();
  if (count == 0) return;
  const int focused = m_focused ? list.IndexOf(m_focused.Get()) : -1;
  const int start = backward ? (focused >= 0 ? focused - 1 : count - 1) : (focused >= 0 ? focused + 1 : 0);
  // Every entry is a candidate once; the focused one comes last.
  for (int step = 0; step < count; ++step) {
    const int index = ((backward ? start - step : start + step) % count + count) % count;
    auto* candidate = static_cast<TvgVisualObject*>(list[index]);
    if (candidate->CheckParentVisible() && candidate->GetCanFocused() && candidate->GetAbsoluteEnabled()) {
      candidate->SetFocus();
      return;
    }
  }
}

void TvgCustomScene::WindowKeyDown(uint16_t key, TShiftState shift) {
  if (!m_inputEnabled) return;
  char16_t keyChar = 0;
  UnicodeKeyDown(key, keyChar, shift);
}

void TvgCustomScene::WindowKeyUp(uint16_t key, TShiftState shift) {
  if (!m_inputEnabled) return;
  char16_t keyChar = 0;
  UnicodeKeyUp(key, keyChar, shift);
}

void TvgCustomScene::WindowChar(char16_t character, TShiftState shift) {
  if (!m_inputEnabled) return;
  uint16_t key = 0;
  char16_t keyChar = character;
  switch (character) {
    case 1:
    case 3:
    case 22:
    case 24:
    case 26: {
      // Ctrl+A, C, V, X, Z reach editors as letters with Ctrl held.
      keyChar = character == 1 ? u'a' : character == 3 ? u'c' : character == 22 ? u'v' : character == 24 ? u'x' : u'z';
      const TWeakRef<TvgCustomScene> self(this);
      UnicodeKeyDown(key, keyChar, shift);
      if (self) UnicodeKeyUp(key, keyChar, shift);
      return;
    }
    case 13: return;  // Enter came as a key already
    default: UnicodeKeyDown(key, keyChar, shift);
  }
}

// ---- input method ----

void TvgCustomScene::WindowImeCommit(std::u16string_view text) {
  if (!m_inputEnabled) return;
  const TWeakRef<TvgCustomScene> self(this);
  for (char16_t character : text) {
    // A NUL is no character: it would end the text an editor receives.
    if (character == 0) continue;
    uint16_t key = 0;
    char16_t keyChar = character;
    UnicodeKeyDown(key, keyChar, {});
    if (!self) return;
  }
}

void TvgCustomScene::UpdateImeSpot() {
  if (!m_window) return;
  TvgVisualObject* focused = m_focused.Get();
  if (!focused) {
    m_window->SetImeSpot({ 0, 0 }, 0);
    return;
  }
  // The caret shows where typing goes; without one, the object's corner.
  TvgVisualObject* caret = focused->GetCaret();
  TvgVisualObject* spot = caret && caret->GetVisible() ? caret : focused;
  const TvgPoint p = spot->LocalToAbsolute({ 0, 0 });
  const int lineHeight = spot == caret ? platform::Trunc(caret->GetAbsoluteHeight()) : 0;
  m_window->SetImeSpot({ platform::Trunc(p.X), platform::Trunc(p.Y) }, lineHeight);
}

}  // namespace scene
