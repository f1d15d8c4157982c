#pragma once

#include <memory>

#include "platform/window/WindowSystem.h"

struct _XDisplay;

namespace platform {

struct X11Shared;
class X11Clipboard;

// The window system of an X server, through Xlib. The loop waits with poll() on
// the connection until an event or the next timer is due, and reads the
// connection only when a wait may have left something there. X protocol errors
// are reported on standard error and counted, never fatal.
class X11WindowSystem final : public WindowSystem {
 public:
  // What the program does when the connection to the server breaks (the
  // server went away), after it was said on standard error. It may end the
  // program; when it returns, the program goes on without a display: nothing
  // more is drawn or read, and waits only wait for their timers.
  using ConnectionLostHandler = void (*)();

  // Opens the display named by `displayName`, or by DISPLAY when null; throws
  // EWindowSystemError when there is none. Without `whenLost`, a broken
  // connection ends the program as Xlib does, with exit code 1.
  explicit X11WindowSystem(const char* displayName = nullptr, ConnectionLostHandler whenLost = nullptr);
  ~X11WindowSystem() override;

  std::unique_ptr<Window> CreateWindow(const WindowOptions& options, WindowListener& listener) override;
  IntPoint CursorPos() const override;
  int ScreenPixelsPerInch() const override;
  IntRect ScreenBounds() const override;
  int64_t NowMs() const override;
  // The display's CLIPBOARD selection.
  Clipboard& GetClipboard() override;

  // A compositing manager runs: transparent windows get per-pixel alpha.
  bool CompositorRunning() const;
  // Frames go to the server through shared memory, where the server offers it.
  bool UsesSharedMemory() const;
  void SetSharedMemory(bool use);
  // X errors reported so far, in the whole process.
  static int ErrorCount();

  // The connection broke and the handler let the program go on.
  bool ConnectionLost() const;

  // For tests that look at the server's side.
  _XDisplay* NativeDisplay() const;
  unsigned long NativeWindow(const Window& window) const;

 protected:
  void ReadNative() override;
  bool WaitNative(int timeoutMs) override;

 private:
  void StartInputMethod();
  void OpenInputMethod();
  void ReadWindowManagerSupport();
  // Sends what Xlib holds, and reads what the connection has ready.
  void FlushAndRead();
  std::unique_ptr<X11Shared> m_shared;
  std::unique_ptr<X11Clipboard> m_clipboard;
  // Reads that a wait which found nothing lets the loop leave out.
  int m_readsToSkip { 0 };
  bool m_inputMethodTried { false };
};

}  // namespace platform
