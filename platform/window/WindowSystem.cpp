/*
 * The event loop every back end shares. Windows register for ids, and work for a window is queued
 * by id and looked up again at dispatch, so work for a window that has gone is dropped. Every
 * handler, timer tick and paint runs through Dispatch, which counts the nesting depth and frees
 * deferred objects once the depth they were asked at has unwound. ProcessMessages fixes the order
 * of one turn, and HandleMessage waits through the back end only when nothing is pending and the
 * idle hook has added nothing. s_current, set by ScopedWindowSystem, names the system in use.
 */
#include "platform/window/WindowSystem.h"

#include <algorithm>

#include "platform/window/WindowListener.h"

namespace platform {

WindowSystem* WindowSystem::s_current = nullptr;

// Frees whatever is still deferred, whatever its depth, including objects that the destructors
// being run queue in turn.
WindowSystem::~WindowSystem() { FreeEverythingDeferred(); }

WindowSystem* WindowSystem::Current() { return s_current; }

ScopedWindowSystem::ScopedWindowSystem(WindowSystem& system)
    : m_timers(static_cast<TimerService&>(system)), m_previous(WindowSystem::s_current) {
  WindowSystem::s_current = &system;
}

ScopedWindowSystem::~ScopedWindowSystem() { WindowSystem::s_current = m_previous; }

TimerId WindowSystem::SetTimer(uint32_t intervalMs, TimerCallback callback) {
  // The first due time is counted from the back end's own clock, which for the headless system is
  // its virtual clock.
  return m_timers.Add(intervalMs, std::move(callback), NowMs());
}

TimerId WindowSystem::SetLenientTimer(uint32_t intervalMs, uint32_t earlyMs, TimerCallback callback) {
  return m_timers.AddLenient(intervalMs, earlyMs, std::move(callback), NowMs());
}

bool WindowSystem::KillTimer(TimerId id) { return m_timers.Remove(id); }

// The message number is kept beside the handler so RemovePosted can find the entry; entries from
// Enqueue carry no number and are never matched.
void WindowSystem::Post(WindowId window, uint32_t message, intptr_t param) {
  m_queue.push_back(
      { window, [message, param](Window& target) { target.Listener().WindowPosted(message, param); }, message });
}

int WindowSystem::RemovePosted(WindowId window, uint32_t message) {
  // Only entries for this window whose posted message is equal are erased. Other posts of the same
  // window keep their order.
  const auto removed = std::erase_if(
      m_queue, [&](const QueuedEvent& event) { return event.window == window && event.postedMessage == message; });
  return int(removed);
}

// The queue is drained after every stage, so what a native event or a timer queues runs before the
// next stage. Paints come last and see the state the events and timers left.
void WindowSystem::ProcessMessages() {
  FreeDeferred();
  ReadNative();
  DispatchQueue();
  FireDueTimers();
  DispatchQueue();
  DeliverPaints();
  DispatchQueue();
}

bool WindowSystem::HandleMessage() {
  ReadNative();
  // The idle hook runs only when nothing is pending, and through Dispatch, so deletions it asks
  // for are handled. It may queue work, which cancels the wait.
  if (!HasWork()) {
    if (m_onIdle) Dispatch(m_onIdle);
    if (!HasWork()) {
      int timeout = -1;
      if (auto due = m_timers.NextDue()) {
        const int64_t now = NowMs();
        // Overdue gives a zero wait; otherwise the gap is capped at 2^30 ms to fit an int. With
        // due 1500 and now 1000, the wait is 500. With no timer, the wait stays -1.
        timeout = *due <= now ? 0 : int(std::min<int64_t>(*due - now, 1 << 30));
      }
      // A back end that can never be woken returns false, and Run then stops.
      if (!WaitNative(timeout)) return false;
    }
  }
  ProcessMessages();
  return true;
}

void WindowSystem::Run() {
  // The flag is read before each turn. Queue draining and timer firing also stop once it is set,
  // leaving the rest queued.
  while (!m_terminated) {
    if (!HandleMessage()) break;
  }
}

void WindowSystem::Terminate(int exitCode) {
  m_terminated = true;
  m_exitCode = exitCode;
}

Window* WindowSystem::FindWindow(WindowId id) const {
  auto found = m_windows.find(id);
  return found == m_windows.end() ? nullptr : found->second;
}

Window* WindowSystem::FocusedWindow() const {
  // Returns the first focused window in id order.
  for (const auto& [id, window] : m_windows) {
    if (window->IsFocused()) return window;
  }
  return nullptr;
}

void WindowSystem::HidePopupsOf(WindowId owner) {
  // Walks a snapshot, so changes to m_windows during Hide do not disturb the loop.
  for (Window* window : Windows()) {
    if (window->IsPopup() && window->Owner() == owner) window->Hide();
  }
}

bool WindowSystem::TakesOutsidePress(const Window& window, IntPoint client) {
  std::vector<Window*> grabbing;
  for (Window* candidate : Windows()) {
    if (candidate->HasPopupGrab()) grabbing.push_back(candidate);
  }
  // With no popup holding a grab, every press is an ordinary one.
  if (grabbing.empty()) return false;
  // A press inside a popup's own client area stays with it; right and bottom are exclusive, so x
  // equal to the width lies outside. A press at (-5, 3) on a 100x50 popup is outside, so every
  // grabbing popup is told.
  if (window.IsPopup() && IntRect::OfSize(0, 0, window.Width(), window.Height()).Contains(client)) return false;
  for (Window* popup : grabbing) popup->Queue([](Window& target) { target.Listener().WindowOutsidePress(); });
  return true;
}

void WindowSystem::RestorePopupGrab() {
  for (Window* window : Windows()) {
    if (window->HasPopupGrab()) window->NativePopupGrab(true);
  }
}

std::vector<Window*> WindowSystem::Windows() const {
  std::vector<Window*> windows;
  for (const auto& [id, window] : m_windows) windows.push_back(window);
  return windows;
}

WindowId WindowSystem::Register(Window& window) {
  // Pre-increment, so the first id is 1 and 0, the default of QueuedEvent, is never handed out.
  const WindowId id = ++m_lastWindowId;
  m_windows.emplace(id, &window);
  return id;
}

void WindowSystem::Unregister(WindowId id) {
  m_windows.erase(id);
  // The window's queued events and posts are dropped with it.
  std::erase_if(m_queue, [id](const QueuedEvent& event) { return event.window == id; });
}

void WindowSystem::Enqueue(WindowId window, std::function<void(Window&)> handler) {
  m_queue.push_back({ window, std::move(handler), std::nullopt });
}

void WindowSystem::QueueDeletion(std::unique_ptr<Deferred> object, int depth) {
  m_deferred.push_back({ std::move(object), depth });
}

bool WindowSystem::HasWork() const {
  if (!m_queue.empty()) return true;
  // A timer counts as work only once it is due, so HandleMessage still waits for one that is due
  // later.
  if (auto due = m_timers.NextDue(); due && *due <= NowMs()) return true;
  return std::any_of(m_windows.begin(), m_windows.end(),
                     [](const auto& entry) { return entry.second->IsVisible() && entry.second->HasUpdateRegion(); });
}

void WindowSystem::DispatchQueue() {
  while (!m_queue.empty() && !m_terminated) {
    // Taken off the queue before it runs, so a handler may add to, or erase from, the queue
    // without touching the entry under way.
    QueuedEvent event = std::move(m_queue.front());
    m_queue.pop_front();
    // Looked up now: the window may have gone since the event was queued.
    Window* window = FindWindow(event.window);
    if (!window) continue;
    Dispatch([&] { event.handler(*window); });
  }
}

void WindowSystem::FireDueTimers() {
  // A fired timer is next due after now, so each due timer fires once here.
  const int64_t now = NowMs();
  const auto fireOne = [this, now] { return m_timers.FireOne(now); };
  // Starts true so the first FireOne runs. Each tick goes through Dispatch, so deletions asked for
  // inside a timer callback wait until it has returned.
  bool fired = true;
  // Two references: a handler small enough to be held without an allocation at every turn.
  while (fired && !m_terminated) Dispatch([&fired, &fireOne] { fired = fireOne(); });
}

void WindowSystem::DeliverPaints() {
  // Walks a copy of the map and looks each id up again, because a paint handler may destroy or
  // create windows. A window created during the pass is painted on a later turn.
  for (const auto& [id, unused] : std::map<WindowId, Window*>(m_windows)) {
    Window* window = FindWindow(id);
    if (!window || !window->IsVisible() || !window->HasUpdateRegion() || m_terminated) continue;
    Dispatch([&] {
      // The region is taken before the listener runs.
      const std::vector<IntRect> region = window->TakeUpdateRegion();
      window->Listener().WindowPaint(region);
    });
  }
}

void WindowSystem::Dispatch(const std::function<void()>& handler) {
  ++m_dispatchDepth;
  try {
    handler();
  } catch (...) {
    // On an exception the depth is restored and deferrals are freed before rethrowing, so the
    // counter stays balanced for outer handlers.
    --m_dispatchDepth;
    FreeDeferred();
    throw;
  }
  --m_dispatchDepth;
  FreeDeferred();
}

void WindowSystem::FreeDeferred() {
  // An object asked for inside a handler waits until that handler has returned,
  // nested loops included; one asked for outside every handler goes now.
  for (;;) {
    // Entries asked for at a depth still under way (0 < depth <= current) are moved to the front
    // and kept. The tail holds those asked for outside every handler (depth 0) and those whose
    // handler has returned. Example: an entry asked for at depth 2 is freed once the inner
    // Dispatch has gone back to depth 1. One queued by DeleteAfterOutermostDispatch has depth 1
    // and waits for depth 0.
    auto ready = std::stable_partition(m_deferred.begin(), m_deferred.end(), [this](const PendingDeletion& entry) {
      return entry.depth > 0 && entry.depth <= m_dispatchDepth;
    });
    if (ready == m_deferred.end()) return;
    // The tail is moved out and erased before anything is destroyed, so a destructor that queues a
    // deletion appends to a stable vector. The loop then runs again to take that entry.
    std::vector<PendingDeletion> freeing(std::make_move_iterator(ready), std::make_move_iterator(m_deferred.end()));
    m_deferred.erase(ready, m_deferred.end());
    freeing.clear();  // destructors may queue further deletions
  }
}

void WindowSystem::FreeEverythingDeferred() {
  while (!m_deferred.empty()) {
    // Moved out before clearing, since destructors may queue further objects, which the next pass
    // frees.
    std::vector<PendingDeletion> freeing = std::move(m_deferred);
    m_deferred.clear();
    freeing.clear();
  }
}

}  // namespace platform
