/*
 * Implements the parts of a window that every back end shares. A back end calls the Report
 * functions with what its window system tells it. They track held buttons, capture, hover, focus
 * and bounds, then queue listener calls through WindowSystem::Enqueue, so the listener hears them
 * on a later turn of the loop. Calls from the program go the other way: they update the cached
 * state and forward only real changes to the Native hooks. Repaints are gathered as a list of
 * client rectangles that is merged as it grows and emptied by TakeUpdateRegion.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/window/WindowListener.h"
#include "platform/window/WindowSystem.h"

namespace platform {

namespace {

// The desktop's usual double click: the second press within 500 ms and 2 pixels.
constexpr int64_t kDoubleClickMs = 500;
// The distance is checked on each axis separately. A second press 2 pixels right and 2 pixels down
// still counts.
constexpr int kDoubleClickDistance = 2;
// A region of more rectangles than this becomes their union.
constexpr size_t kMaxRegionRects = 32;

// Gives mbLeft 1, mbRight 2 and mbMiddle 4 in the m_heldButtons mask.
uint8_t ButtonBit(TMouseButton button) { return uint8_t(1u << button); }

}  // namespace

// The window registers itself while still being constructed, to get its id. A popup is never a
// child, so any parent given for one is dropped. Minimum sizes are at least 1.
Window::Window(WindowSystem& system, WindowListener& listener, const WindowOptions& options)
    : m_system(system),
      m_listener(listener),
      m_id(system.Register(*this)),
      m_popup(options.popup),
      m_owner(options.owner),
      m_parent(options.popup ? 0 : options.parent),
      m_takesFocus(options.takesFocus),
      m_fixedSize(options.fixedSize),
      m_minWidth(std::max(1, options.minWidth)),
      m_minHeight(std::max(1, options.minHeight)) {
  // A requested size below the minimum is raised to it. For example, 0 x 0 with the default
  // minimum becomes 1 x 1.
  m_bounds = IntRect::OfSize(options.bounds.left, options.bounds.top, std::max(m_minWidth, options.bounds.Width()),
                             std::max(m_minHeight, options.bounds.Height()));
}

Window::~Window() {
  // Unregistered first, so its popups do not hand the focus back to a window half gone.
  m_system.Unregister(m_id);
  m_system.HidePopupsOf(m_id);
}

// Only a change of size repaints the window; a move alone leaves the update region as it is.
void Window::SetBounds(IntRect bounds) {
  const IntRect clamped = IntRect::OfSize(bounds.left, bounds.top, std::max(m_minWidth, bounds.Width()),
                                          std::max(m_minHeight, bounds.Height()));
  if (clamped == m_bounds) return;
  const bool resized = clamped.Width() != Width() || clamped.Height() != Height();
  m_bounds = clamped;
  NativeSetBounds(clamped);
  if (resized) InvalidateAll();
}

// When the window is smaller than the new minimum, SetBounds(m_bounds) clamps it again. For
// example, 50 x 40 with a new minimum of 80 x 30 becomes 80 x 40.
void Window::SetMinSize(int width, int height) {
  m_minWidth = std::max(1, width);
  m_minHeight = std::max(1, height);
  NativeSetMinSize(m_minWidth, m_minHeight);
  if (Width() < m_minWidth || Height() < m_minHeight) SetBounds(m_bounds);
}

void Window::Show() {
  if (m_visible) return;
  m_visible = true;
  NativeShow(true);
}

void Window::Hide() {
  if (!m_visible) return;
  SetPopupGrab(false);
  // Nobody else gives the keys back when a popup that took them goes: without
  // this they would reach no window until the user clicked one.
  const bool returnFocus = m_popup && NativeHasFocus();
  m_visible = false;
  NativeShow(false);
  if (returnFocus) ReturnFocusToOwner();
}

// The nearest owner still shown: a submenu's owner may be a menu already closed.
void Window::ReturnFocusToOwner() {
  WindowId ownerId = m_owner;
  // Walks up the owner chain past hidden popups. For example, a submenu whose menu has closed
  // gives the focus to that menu's owner. The walk stops at a hidden owner that is not a popup, or
  // at an id the system no longer knows.
  while (Window* owner = ownerId ? m_system.FindWindow(ownerId) : nullptr) {
    if (owner->IsVisible()) {
      owner->SetFocus();
      return;
    }
    ownerId = owner->IsPopup() ? owner->Owner() : 0;
  }
}

void Window::SetIcon(const WindowIcon& icon) {
  // An empty icon (0 x 0, no pixels) passes this check.
  if (icon.width < 0 || icon.height < 0 || icon.argb.size() != size_t(icon.width) * size_t(icon.height))
    throw Exception("a window icon's pixels do not match its size");
  m_icon = icon;
  NativeSetIcon(m_icon);
}

void Window::SetModal(bool modal) {
  if (modal == m_modal) return;
  m_modal = modal;
  NativeSetModal(modal);
}

void Window::SetCursor(TCursor cursor) {
  if (cursor == m_cursor) return;
  m_cursor = cursor;
  NativeSetCursor(cursor);
}

// Returns false only when the native grab is refused. Releasing while a button is held only marks
// the ungrab, which ReportRelease completes after that button's release.
bool Window::SetCapture(bool capture) {
  if (capture) {
    if (m_captured) return true;
    if (!NativeGrabPointer(true)) return false;
    m_captured = true;
    // Clears an ungrab still pending from an earlier release, so that release cannot drop this new
    // capture.
    m_ungrabOnRelease = false;
    return true;
  }
  if (!m_captured) return true;
  m_captured = false;
  if (m_heldButtons != 0) {
    m_ungrabOnRelease = true;
  } else {
    NativeGrabPointer(false);
    // After the pointer grab ends, a popup's grab is asked for again. A leave held back during the
    // capture is sent now.
    m_system.RestorePopupGrab();
    SendLeaveIfOwed();
  }
  return true;
}

void Window::SetPopupGrab(bool grab) {
  if (grab == m_popupGrab) return;
  m_popupGrab = grab;
  NativePopupGrab(grab);
}

void Window::SetFocus() {
  if (m_visible) NativeSetFocus();
}

// Clips to the client area and drops a rectangle already covered. A new rectangle replaces any
// that it covers. The rectangles may still overlap. The 33rd rectangle collapses the list into
// their bounding union.
void Window::Invalidate(IntRect rect) {
  rect = rect.Intersected(IntRect::OfSize(0, 0, Width(), Height()));
  if (rect.Empty()) return;
  for (const IntRect& known : m_updateRegion) {
    if (known.Contains(rect)) return;
  }
  std::erase_if(m_updateRegion, [&](const IntRect& known) { return rect.Contains(known); });
  m_updateRegion.push_back(rect);
  if (m_updateRegion.size() > kMaxRegionRects) {
    IntRect united;
    for (const IntRect& known : m_updateRegion) united = united.United(known);
    m_updateRegion.assign(1, united);
  }
}

// True only when a single rectangle covers the whole client area, as after InvalidateAll or a
// union that reaches every edge.
bool Window::WhollyInvalid() const {
  const IntRect whole = IntRect::OfSize(0, 0, Width(), Height());
  return std::ranges::any_of(m_updateRegion, [&](const IntRect& known) { return known.Contains(whole); });
}

std::vector<IntRect> Window::TakeUpdateRegion() { return std::exchange(m_updateRegion, {}); }

// A child's bounds are in its parent's client pixels.
IntPoint Window::ClientToScreen(IntPoint point) const {
  const IntPoint inParent { point.x + m_bounds.left, point.y + m_bounds.top };
  const Window* parent = m_parent ? m_system.FindWindow(m_parent) : nullptr;
  return parent ? parent->ClientToScreen(inParent) : inParent;
}

IntPoint Window::ScreenToClient(IntPoint point) const {
  const Window* parent = m_parent ? m_system.FindWindow(m_parent) : nullptr;
  const IntPoint inParent = parent ? parent->ScreenToClient(point) : point;
  return { inParent.x - m_bounds.left, inParent.y - m_bounds.top };
}

// Keeps only the keys, so button and ssDouble items from a back end never pass through.
TShiftState Window::ModifierKeys(TShiftState modifiers) {
  TShiftState shift;
  for (TShiftStateItem item : { ssShift, ssAlt, ssCtrl }) {
    if (modifiers.Contains(item)) shift.Include(item);
  }
  return shift;
}

TShiftState Window::WithButtons(TShiftState modifiers) const {
  TShiftState shift = ModifierKeys(modifiers);
  for (TMouseButton button : { mbLeft, mbRight, mbMiddle }) {
    // Buttons come from the window's own count, never from the back end's state.
    if (m_heldButtons & ButtonBit(button)) shift.Include(ShiftItemOf(button));
  }
  return shift;
}

bool Window::IsDoubleClick(TMouseButton button, IntPoint client, int64_t now) const {
  // A press that completed a double click cannot start another one: three quick presses give
  // plain, double, plain. The time limit is inclusive, so exactly 500 ms still counts.
  if (!m_lastPress || m_lastPress->wasDouble || m_lastPress->button != button) return false;
  return now - m_lastPress->timeMs <= kDoubleClickMs &&
         std::abs(client.x - m_lastPress->position.x) <= kDoubleClickDistance &&
         std::abs(client.y - m_lastPress->position.y) <= kDoubleClickDistance;
}

void Window::ReportPress(TMouseButton button, IntPoint client, TShiftState modifiers) {
  // A second press of a button already held is ignored, as is a press the popup grab takes as an
  // outside press.
  if (m_heldButtons & ButtonBit(button)) return;
  if (m_system.TakesOutsidePress(*this, client)) return;
  const int64_t now = m_system.NowMs();
  const bool isDouble = IsDoubleClick(button, client, now);
  m_lastPress = PressMemory { button, client, now, isDouble };
  // The button is added before WithButtons, so the press's own shift state includes it. ssDouble
  // goes only into the queued copy, so a later move at the same spot is still suppressed.
  m_heldButtons |= ButtonBit(button);
  m_hoverReported = true;
  m_lastMotion = client;
  TShiftState shift = WithButtons(modifiers);
  m_lastMotionShift = shift;
  if (isDouble) shift.Include(ssDouble);
  Queue([=](Window& window) { window.Listener().WindowMouseDown(button, shift, client.x, client.y); });
}

void Window::ReportRelease(TMouseButton button, IntPoint client, TShiftState modifiers) {
  // A release of a button the window does not hold (pressed elsewhere, or
  // cancelled when the pointer was taken away) reaches nobody.
  if (!(m_heldButtons & ButtonBit(button))) return;
  // The shift state queued with the release no longer includes the released button.
  m_heldButtons &= uint8_t(~ButtonBit(button));
  const TShiftState shift = WithButtons(modifiers);
  Queue([=](Window& window) { window.Listener().WindowMouseUp(button, shift, client.x, client.y); });
  // The deferred ungrab runs after the release has been queued. Any leave owed while the button
  // was held is sent after the release.
  if (m_heldButtons == 0 && m_ungrabOnRelease) {
    m_ungrabOnRelease = false;
    NativeGrabPointer(false);
    m_system.RestorePopupGrab();
  }
  SendLeaveIfOwed();
}

void Window::ReportMotion(IntPoint client, TShiftState modifiers) {
  // Moves are ignored while the pointer is outside, unless a held button or the capture keeps it.
  if (!m_pointerInside && !HoldsPointer()) return;
  const TShiftState shift = WithButtons(modifiers);
  // A move to where the pointer already is tells nothing.
  if (m_hoverReported && m_lastMotion == client && m_lastMotionShift == shift) return;
  m_hoverReported = true;
  m_lastMotion = client;
  m_lastMotionShift = shift;
  Queue([=](Window& window) { window.Listener().WindowMouseMove(shift, client.x, client.y); });
}

void Window::ReportWheel(int delta, IntPoint screen, TShiftState modifiers) {
  const TShiftState shift = WithButtons(modifiers);
  // Not filtered by hover or capture; the position stays in screen pixels.
  Queue([=](Window& window) { window.Listener().WindowMouseWheel(shift, delta, screen); });
}

void Window::ReportLeave() {
  m_pointerInside = false;
  SendLeaveIfOwed();
}

bool Window::ProgramHoldsPopupGrab() const {
  const std::vector<Window*> windows = m_system.Windows();
  return std::any_of(windows.begin(), windows.end(), [](const Window* window) { return window->HasPopupGrab(); });
}

// Queues WindowCaptureLost first, then a leave if one is owed.
void Window::ReportPointerTaken() {
  if (HoldsPointer()) LosePointer();
  m_pointerInside = false;
  SendLeaveIfOwed();
}

void Window::ReportFocus(bool focused) {
  if (focused == m_focused) return;
  m_focused = focused;
  // Losing focus while holding the pointer ends the hold with WindowCaptureLost, since no release
  // will follow.
  if (!focused && HoldsPointer()) LosePointer();
  Queue([focused](Window& window) { window.Listener().WindowFocusChanged(focused); });
}

void Window::ReportShown(bool shown) {
  // Hiding drops popups, the pointer and the hover before WindowShowChanged is queued; showing
  // marks everything for repaint.
  if (!shown) {
    m_system.HidePopupsOf(m_id);
    if (HoldsPointer()) LosePointer();
    m_pointerInside = false;
    SendLeaveIfOwed();
  } else {
    InvalidateAll();
  }
  Queue([shown](Window& window) { window.Listener().WindowShowChanged(shown); });
}

void Window::ReportConfigured(IntRect bounds) {
  // A move keeps the old size, so when both change, WindowMoved is queued before WindowResized and
  // the size is taken only in the second step.
  if (bounds.left != m_bounds.left || bounds.top != m_bounds.top) {
    m_bounds = IntRect::OfSize(bounds.left, bounds.top, Width(), Height());
    Queue([bounds](Window& window) { window.Listener().WindowMoved(bounds.left, bounds.top); });
  }
  if (bounds.Width() != Width() || bounds.Height() != Height()) {
    m_bounds = bounds;
    InvalidateAll();
    Queue([bounds](Window& window) { window.Listener().WindowResized(bounds.Width(), bounds.Height()); });
  }
}

void Window::ReportKeyDown(uint16_t key, TShiftState modifiers, std::u16string_view text) {
  const TShiftState shift = ModifierKeys(modifiers);
  // A key of 0 sends only text. Each UTF-16 unit becomes its own WindowChar, so a surrogate pair
  // arrives as two calls.
  if (key != 0) Queue([=](Window& window) { window.Listener().WindowKeyDown(key, shift); });
  for (char16_t character : text) {
    Queue([=](Window& window) { window.Listener().WindowChar(character, shift); });
  }
}

void Window::ReportKeyUp(uint16_t key, TShiftState modifiers) {
  const TShiftState shift = ModifierKeys(modifiers);
  if (key != 0) Queue([=](Window& window) { window.Listener().WindowKeyUp(key, shift); });
}

void Window::ReportImeCommit(std::u16string_view text) {
  if (text.empty()) return;
  // The handler holds its own UnicodeString rather than the view, because it runs on a later turn
  // after the caller's text may be gone.
  Queue([committed = UnicodeString(text)](Window& window) { window.Listener().WindowImeCommit(committed); });
}

void Window::ReportCloseQuery() {
  Queue([](Window& window) { window.Listener().WindowCloseQuery(); });
}

// Forgets held buttons and the capture without queuing a release or a loss. Unlike
// SetCapture(false), it neither restores a popup grab nor sends a leave.
void Window::HandPointerToSystem() {
  m_heldButtons = 0;
  m_ungrabOnRelease = false;
  if (m_captured) {
    m_captured = false;
    NativeGrabPointer(false);
  }
}

void Window::Queue(std::function<void(Window&)> handler) { m_system.Enqueue(m_id, std::move(handler)); }

void Window::LosePointer() {
  HandPointerToSystem();
  Queue([](Window& window) { window.Listener().WindowCaptureLost(); });
}

void Window::SendLeaveIfOwed() {
  // At most one leave for each stretch of input, and only once the pointer is outside and no
  // longer held.
  if (m_pointerInside || HoldsPointer() || !m_hoverReported) return;
  m_hoverReported = false;
  Queue([](Window& window) { window.Listener().WindowMouseLeave(); });
}

}  // namespace platform
