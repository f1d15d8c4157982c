#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/TimerQueue.h"
#include "platform/base/TimerService.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Window.h"

namespace platform {

class WindowListener;

class EWindowSystemError : public Exception {
  using Exception::Exception;
};

// The windows of one display and the event loop that serves them: input and
// paint requests of the windows, messages posted to windows, timers and
// deferred destruction, all on the one GUI thread. Back ends: X11 and headless.
class WindowSystem : public TimerService {
 public:
  WindowSystem(WindowSystem&&) = delete;
  WindowSystem& operator=(WindowSystem&&) = delete;
  // Windows must be destroyed before their window system.
  virtual ~WindowSystem();

  virtual std::unique_ptr<Window> CreateWindow(const WindowOptions& options, WindowListener& listener) = 0;
  virtual IntPoint CursorPos() const = 0;
  virtual int ScreenPixelsPerInch() const { return 96; }
  // The screen that windows are centred on, in screen pixels.
  virtual IntRect ScreenBounds() const { return IntRect::OfSize(0, 0, 1024, 768); }

  // Timers tick from the loop, after the events pending at their due time.
  TimerId SetTimer(uint32_t intervalMs, TimerCallback callback) override;
  // A periodic check that never needs to run on its exact time: it fires on
  // any wake of the loop from `earlyMs` before it is due (see TimerQueue).
  TimerId SetLenientTimer(uint32_t intervalMs, uint32_t earlyMs, TimerCallback callback);
  bool KillTimer(TimerId id) override;

  // Messages for a window, keyed by its id: one posted to a window that is gone
  // by the time it comes up is dropped.
  void Post(WindowId window, uint32_t message, intptr_t param = 0);
  // Takes the window's pending posts of that message out of the queue; returns how many.
  int RemovePosted(WindowId window, uint32_t message);

  // Handles what is pending (events, due timers, paints) without waiting.
  void ProcessMessages();
  // Waits until something happens, then handles what is pending. False when
  // nothing can ever happen (a headless loop without timers or events).
  bool HandleMessage();
  // Handles events until Terminate, or until nothing can happen any more.
  void Run();
  void Terminate(int exitCode = 0);
  bool Terminated() const { return m_terminated; }
  int ExitCode() const { return m_exitCode; }
  // Runs each time the loop has handled everything and is about to wait.
  void SetOnIdle(std::function<void()> onIdle) { m_onIdle = std::move(onIdle); }

  // Destroys the object once the event handler that asked for it, and every
  // handler it was called from, has returned.
  template <class T>
  void DeleteLater(std::unique_ptr<T> object) {
    if (object) QueueDeletion(std::make_unique<Holder<T>>(std::move(object)), m_dispatchDepth);
  }
  // Destroys the object once the outermost event handler under way has
  // returned: a window closed from a handler that a nested loop runs may
  // still have handlers of its own further down the stack.
  template <class T>
  void DeleteAfterOutermostDispatch(std::unique_ptr<T> object) {
    if (object) QueueDeletion(std::make_unique<Holder<T>>(std::move(object)), std::min(m_dispatchDepth, 1));
  }

  Window* FindWindow(WindowId id) const;
  // The window that has the keyboard focus, or nullptr.
  Window* FocusedWindow() const;
  // The text clipboard of this display.
  virtual Clipboard& GetClipboard() = 0;

  // The window system of the running event loop (ScopedWindowSystem), which
  // is the current timer service too; nullptr when none runs.
  static WindowSystem* Current();
  // Timer ticks fired so far.
  uint64_t TimerTicksFired() const { return m_timers.FiredCount(); }

 protected:
  WindowSystem() = default;
  // Reads what the window system has ready, without waiting.
  virtual void ReadNative() = 0;
  // Waits at most timeoutMs (-1: no limit) for something to read. False when
  // waiting could never end.
  virtual bool WaitNative(int timeoutMs) = 0;
  // Back ends call this first in their destructors: deferred objects may be
  // windows that still need the back end to go away.
  void FreeEverythingDeferred();
  std::vector<Window*> Windows() const;
  std::optional<int64_t> NextTimerDue() const { return m_timers.NextDue(); }

 private:
  friend class Window;
  friend class ScopedWindowSystem;
  struct Deferred {
    virtual ~Deferred() = default;
  };
  template <class T>
  struct Holder : Deferred {
    explicit Holder(std::unique_ptr<T> held) : object(std::move(held)) {}
    std::unique_ptr<T> object;
  };
  struct QueuedEvent {
    WindowId window { 0 };
    std::function<void(Window&)> handler;
    std::optional<uint32_t> postedMessage;
  };
  struct PendingDeletion {
    std::unique_ptr<Deferred> object;
    int depth { 0 };
  };

  WindowId Register(Window& window);
  void Unregister(WindowId id);
  void Enqueue(WindowId window, std::function<void(Window&)> handler);
  void HidePopupsOf(WindowId owner);
  // A press on `window` at a client point: true when a popup grab takes it.
  bool TakesOutsidePress(const Window& window, IntPoint client);
  void RestorePopupGrab();
  void QueueDeletion(std::unique_ptr<Deferred> object, int depth);
  bool HasWork() const;
  void DispatchQueue();
  void FireDueTimers();
  void DeliverPaints();
  void Dispatch(const std::function<void()>& handler);
  void FreeDeferred();

  std::map<WindowId, Window*> m_windows;
  WindowId m_lastWindowId { 0 };
  std::deque<QueuedEvent> m_queue;
  TimerQueue m_timers;
  std::vector<PendingDeletion> m_deferred;
  int m_dispatchDepth { 0 };
  bool m_terminated { false };
  int m_exitCode { 0 };
  std::function<void()> m_onIdle;

  static WindowSystem* s_current;
};

// Installs a window system as the current one, and as the current timer
// service, for its lifetime; restores the previous ones.
class ScopedWindowSystem {
 public:
  explicit ScopedWindowSystem(WindowSystem& system);
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;
  ~ScopedWindowSystem();

 private:
  ScopedTimerService m_timers;
  WindowSystem* m_previous;
};

}  // namespace platform
