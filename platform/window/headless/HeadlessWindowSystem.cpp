/*
 * A window system for tests. m_nowMs is a clock that moves only through Advance, AdvanceTo and
 * WaitNative. Each injection updates hover, picks a target window, calls its Report method, and
 * then runs ProcessMessages, so everything queued is handled before the call returns. m_stack
 * holds shown windows bottom first. WindowAt searches it from the top, while PointerTarget first
 * prefers a window holding the pointer. Raise, Forget, Focus and Grab keep the stack, hover, focus
 * and grab consistent for HeadlessWindow.
 */
#include "platform/window/headless/HeadlessWindowSystem.h"

#include <algorithm>
#include <utility>

#include "platform/window/WindowListener.h"
#include "platform/window/headless/HeadlessWindow.h"

namespace platform {

HeadlessWindowSystem::HeadlessWindowSystem(int64_t startMs, bool compositor)
    : m_nowMs(startMs), m_compositor(compositor) {}

HeadlessWindowSystem::~HeadlessWindowSystem() { FreeEverythingDeferred(); }

std::unique_ptr<Window> HeadlessWindowSystem::CreateWindow(const WindowOptions& options, WindowListener& listener) {
  // Alpha is kept only for a transparent window on a system with a compositor.
  const bool hasAlpha = options.transparent && m_compositor;
  // Built with new because the constructor is private to HeadlessWindowSystem, its friend.
  return std::unique_ptr<Window>(new HeadlessWindow(*this, listener, options, hasAlpha));
}

// A negative step counts as 0, so the clock never moves back.
void HeadlessWindowSystem::Advance(int64_t ms) { AdvanceTo(m_nowMs + std::max<int64_t>(ms, 0)); }

// The clock moves from one due time to the next, handling each turn in between. From 0 with timers
// due at 100 and 250, AdvanceTo(300) sets the clock to 100, then 250, then 300. A timer due
// exactly at 300 fires inside the loop.
void HeadlessWindowSystem::AdvanceTo(int64_t ms) {
  ProcessMessages();
  while (!Terminated()) {
    const auto next = NextTimerDue();
    if (!next || *next > ms) break;
    // An overdue timer leaves the clock where it is.
    m_nowMs = std::max(m_nowMs, *next);
    ProcessMessages();
  }
  // A target earlier than now leaves the clock unchanged.
  m_nowMs = std::max(m_nowMs, ms);
  ProcessMessages();
}

bool HeadlessWindowSystem::WaitNative(int timeoutMs) {
  // Nothing comes from outside: waiting means letting the clock run to the next timer.
  if (timeoutMs < 0) return false;
  // HandleMessage computes the timeout from the next timer, so this lands the clock on that
  // timer's due time.
  m_nowMs += timeoutMs;
  return true;
}

// A child window counts only where it lies inside its shown parent.
bool HeadlessWindowSystem::ShowsAt(const HeadlessWindow& window, IntPoint screen) const {
  const IntPoint origin = window.ClientToScreen({ 0, 0 });
  // The client area in screen coordinates, right and bottom exclusive.
  if (!IntRect::OfSize(origin.x, origin.y, window.Width(), window.Height()).Contains(screen)) return false;
  if (!window.Parent()) return true;
  const auto parent = std::find_if(m_stack.begin(), m_stack.end(),
                                   [&window](const HeadlessWindow* shown) { return shown->Id() == window.Parent(); });
  // A parent missing from m_stack is not shown, which hides the child too. The check recurses up
  // every ancestor.
  return parent != m_stack.end() && ShowsAt(**parent, screen);
}

HeadlessWindow* HeadlessWindowSystem::WindowAt(IntPoint screen) const {
  // Searched from the top, so the frontmost window under the point wins.
  for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
    if (ShowsAt(**it, screen)) return *it;
  }
  return nullptr;
}

HeadlessWindow* HeadlessWindowSystem::PointerTarget(IntPoint screen) const {
  for (HeadlessWindow* window : m_stack) {
    // A window holding the pointer takes every pointer event, wherever the point lies.
    if (window->HoldsPointer()) return window;
  }
  if (HeadlessWindow* under = WindowAt(screen)) return under;
  // A press outside every window still reaches a popup that holds the popup grab.
  for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
    if ((*it)->HasPopupGrab()) return *it;
  }
  return nullptr;
}

void HeadlessWindowSystem::TrackHover(IntPoint screen) {
  m_pointer = screen;
  HeadlessWindow* under = WindowAt(screen);
  // Enter and leave are reported only when the window under the pointer changes, with the leave
  // first.
  if (under == m_hovered) return;
  if (m_hovered) m_hovered->ReportLeave();
  m_hovered = under;
  if (under) under->ReportEnter();
}

void HeadlessWindowSystem::MoveMouse(IntPoint screen, TShiftState modifiers) {
  TrackHover(screen);
  if (HeadlessWindow* target = PointerTarget(screen)) target->ReportMotion(target->ScreenToClient(screen), modifiers);
  ProcessMessages();
}

void HeadlessWindowSystem::PressMouse(TMouseButton button, IntPoint screen, TShiftState modifiers) {
  TrackHover(screen);
  if (HeadlessWindow* target = PointerTarget(screen)) {
    target->ReportPress(button, target->ScreenToClient(screen), modifiers);
  }
  ProcessMessages();
}

void HeadlessWindowSystem::ReleaseMouse(TMouseButton button, IntPoint screen, TShiftState modifiers) {
  TrackHover(screen);
  if (HeadlessWindow* target = PointerTarget(screen)) {
    target->ReportRelease(button, target->ScreenToClient(screen), modifiers);
  }
  ProcessMessages();
}

void HeadlessWindowSystem::TurnWheel(int delta, IntPoint screen, TShiftState modifiers) {
  TrackHover(screen);
  // The wheel is reported with the screen point, not a client one.
  if (HeadlessWindow* target = PointerTarget(screen)) target->ReportWheel(delta, screen, modifiers);
  ProcessMessages();
}

void HeadlessWindowSystem::TakePointer() {
  // Walks a copy because the reports may change the stack. Hover and grab are then cleared without
  // further reports.
  for (HeadlessWindow* window : std::vector<HeadlessWindow*>(m_stack)) window->ReportPointerTaken();
  m_hovered = nullptr;
  m_grabbing = nullptr;
  ProcessMessages();
}

void HeadlessWindowSystem::PressKey(uint16_t key, TShiftState modifiers, std::u16string_view text) {
  // With no focused window the key is dropped, but the loop still turns.
  if (m_focused) m_focused->ReportKeyDown(key, modifiers, text);
  ProcessMessages();
}

void HeadlessWindowSystem::ReleaseKey(uint16_t key, TShiftState modifiers) {
  if (m_focused) m_focused->ReportKeyUp(key, modifiers);
  ProcessMessages();
}

void HeadlessWindowSystem::CommitIme(std::u16string_view text) {
  if (m_focused) m_focused->ReportImeCommit(text);
  ProcessMessages();
}

void HeadlessWindowSystem::RequestClose(HeadlessWindow& window) {
  window.ReportCloseQuery();
  ProcessMessages();
}

bool HeadlessWindowSystem::DragOver(HeadlessWindow& window, const DropData& data, IntPoint client) {
  bool linked = false;
  const WindowId id = window.Id();
  // Queued on the window so it runs as a dispatched event. `linked` lives on this frame, which
  // stays valid because ProcessMessages runs the handler before returning.
  window.Queue(
      [&linked, data, client](Window& target) { linked = target.Listener().WindowDragOver(data, client.x, client.y); });
  ProcessMessages();
  // The id was saved beforehand because the window may be destroyed while events are processed;
  // then the answer is false.
  return FindWindow(id) ? linked : false;
}

void HeadlessWindowSystem::DragLeave(HeadlessWindow& window) {
  window.Queue([](Window& target) { target.Listener().WindowDragLeave(); });
  ProcessMessages();
}

bool HeadlessWindowSystem::Drop(HeadlessWindow& window, const DropData& data, IntPoint client) {
  bool linked = false;
  window.Queue(
      [&linked, data, client](Window& target) { linked = target.Listener().WindowDrop(data, client.x, client.y); });
  ProcessMessages();
  return linked;
}

void HeadlessWindowSystem::Raise(HeadlessWindow& window) {
  // Erasing then appending moves the window to the top.
  std::erase(m_stack, &window);
  m_stack.push_back(&window);
  // Popups stay above the window they belong to, child windows above their parent.
  for (HeadlessWindow* shown : std::vector<HeadlessWindow*>(m_stack)) {
    if ((shown->IsPopup() && shown->Owner() == window.Id()) || shown->Parent() == window.Id()) Raise(*shown);
  }
  // The top window under the pointer may have changed.
  TrackHover(m_pointer);
}

void HeadlessWindowSystem::Forget(HeadlessWindow& window) {
  std::erase(m_stack, &window);
  if (m_hovered == &window) m_hovered = nullptr;
  if (m_grabbing == &window) m_grabbing = nullptr;
  if (m_focused == &window) m_focused = nullptr;
}

void HeadlessWindowSystem::Focus(HeadlessWindow* window) {
  // Focusing the same window again reports nothing. Otherwise the old window loses focus before
  // the new one gains it.
  if (window == m_focused) return;
  HeadlessWindow* old = std::exchange(m_focused, window);
  if (old) old->ReportFocus(false);
  if (window) window->ReportFocus(true);
}

bool HeadlessWindowSystem::Grab(HeadlessWindow& window) {
  // A grab fails while another window holds it. Grabbing again with the same window succeeds.
  if (m_grabbing && m_grabbing != &window) return false;
  m_grabbing = &window;
  return true;
}

}  // namespace platform
