#include "platform/window/x11/X11WindowSystem.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/window/x11/X11Clipboard.h"
#include "platform/window/x11/X11Display.h"
#include "platform/window/x11/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>

namespace platform {

namespace {

// Returns, so that Xlib goes on to the display's exit handler, which says what happened.
int IgnoreConnectionLost(Display*) { return 0; }

// Xlib calls this again at each later call that finds the connection broken:
// the program hears of it once. When the handler returns, Xlib returns to its
// caller and leaves every later request undone.
void WhenConnectionLost(Display* display, void* data) {
  X11Shared& shared = *static_cast<X11Shared*>(data);
  if (shared.lost) return;
  shared.lost = true;
  std::fprintf(stderr, "The connection to the X display \"%s\" broke (the server ended).\n", DisplayString(display));
  shared.whenLost();
}

}  // namespace

X11WindowSystem::X11WindowSystem(const char* displayName, ConnectionLostHandler whenLost)
    : m_shared(std::make_unique<X11Shared>()) {
  Display* display = XOpenDisplay(displayName);
  if (!display) {
    // The name Xlib tried: the one given, else its own reading of $DISPLAY.
    const char* name = XDisplayName(displayName);
    throw EWindowSystemError(std::string("Cannot open the X display \"") + (name ? name : "") + "\"");
  }
  m_shared->display = display;
  // Xlib would otherwise end the process with exit(), past the program's own way out.
  m_shared->whenLost = whenLost;
  if (whenLost) {
    m_shared->previousIOErrorHandler = XSetIOErrorHandler(&IgnoreConnectionLost);
    XSetIOErrorExitHandler(display, &WhenConnectionLost, m_shared.get());
  }
  m_shared->previousErrorHandler = XSetErrorHandler(&ReportXError);
  m_shared->screen = DefaultScreen(display);
  m_shared->root = RootWindow(display, m_shared->screen);
  m_shared->atoms = std::make_unique<X11Atoms>(display);
  // Held keys repeat as presses alone, without releases in between.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);
  m_shared->keyboard = std::make_unique<X11KeyboardMap>(display);
  int major = 0;
  int minor = 0;
  Bool pixmaps = False;
  m_shared->sharedMemoryOffered = XShmQueryVersion(display, &major, &minor, &pixmaps);
  m_shared->sharedMemory = m_shared->sharedMemoryOffered;
  ReadWindowManagerSupport();
  m_clipboard = std::make_unique<X11Clipboard>(*m_shared);
}

X11WindowSystem::~X11WindowSystem() {
  FreeEverythingDeferred();
  m_clipboard.reset();
  Display* display = m_shared->display;
  for (const auto& [shape, cursor] : m_shared->cursors) XFreeCursor(display, cursor);
  if (m_shared->imeFontSet) XFreeFontSet(display, m_shared->imeFontSet);
  if (m_shared->inputMethod) XCloseIM(m_shared->inputMethod);
  XCloseDisplay(display);
  XSetErrorHandler(m_shared->previousErrorHandler);
  if (m_shared->whenLost) XSetIOErrorHandler(m_shared->previousIOErrorHandler);
}

// Opening the input method (its compose table, the font set for composition
// text) takes milliseconds and round trips: it waits for the first frame, and
// comes before the first key event is handled.
void X11WindowSystem::StartInputMethod() {
  if (std::exchange(m_inputMethodTried, true)) return;
  OpenInputMethod();
  if (!m_shared->inputMethod) return;
  for (const auto& [handle, window] : m_shared->windows) window->StartInput();
}

void X11WindowSystem::OpenInputMethod() {
  Display* display = m_shared->display;
  if (!XSupportsLocale()) return;
  XSetLocaleModifiers("");
  m_shared->inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
  if (!m_shared->inputMethod) {
    XSetLocaleModifiers("@im=none");
    m_shared->inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
  }
  if (!m_shared->inputMethod) return;
  // Over-the-spot composition draws in our window with a font set of ours.
  char** missing = nullptr;
  int missingCount = 0;
  char* fallback = nullptr;
  m_shared->imeFontSet = XCreateFontSet(display, "-*-*-medium-r-normal--14-*-*-*-*-*-*-*,-*-*-*-*-*--*-*-*-*-*-*-*-*,*",
                                        &missing, &missingCount, &fallback);
  if (missing) XFreeStringList(missing);
}

void X11WindowSystem::ReadWindowManagerSupport() {
  Display* display = m_shared->display;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  X11ErrorTrap trap(display);
  if (XGetWindowProperty(display, m_shared->root, m_shared->atoms->netSupported, 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      m_shared->wmMovesWindows = std::find(atoms, atoms + count, m_shared->atoms->netWmMoveResize) != atoms + count;
    }
    XFree(data);
  }
}

std::unique_ptr<Window> X11WindowSystem::CreateWindow(const WindowOptions& options, WindowListener& listener) {
  return std::make_unique<X11Window>(*this, *m_shared, listener, options);
}

IntPoint X11WindowSystem::CursorPos() const {
  ::Window rootReturn = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  XQueryPointer(m_shared->display, m_shared->root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return { rootX, rootY };
}

IntRect X11WindowSystem::ScreenBounds() const {
  Display* display = m_shared->display;
  return IntRect::OfSize(0, 0, DisplayWidth(display, m_shared->screen), DisplayHeight(display, m_shared->screen));
}

int X11WindowSystem::ScreenPixelsPerInch() const {
  Display* display = m_shared->display;
  const int millimetres = DisplayWidthMM(display, m_shared->screen);
  if (millimetres <= 0) return 96;
  const int dpi = int(std::lround(DisplayWidth(display, m_shared->screen) * 25.4 / millimetres));
  return dpi >= 48 && dpi <= 480 ? dpi : 96;
}

int64_t X11WindowSystem::NowMs() const { return MonotonicMs(); }

Clipboard& X11WindowSystem::GetClipboard() { return *m_clipboard; }

bool X11WindowSystem::CompositorRunning() const { return m_shared->CompositorRunning(); }

bool X11WindowSystem::UsesSharedMemory() const { return m_shared->sharedMemory; }

void X11WindowSystem::SetSharedMemory(bool use) { m_shared->sharedMemory = use && m_shared->sharedMemoryOffered; }

int X11WindowSystem::ErrorCount() { return XErrorCount(); }

bool X11WindowSystem::ConnectionLost() const { return m_shared->lost; }

_XDisplay* X11WindowSystem::NativeDisplay() const { return m_shared->display; }

unsigned long X11WindowSystem::NativeWindow(const Window& window) const {
  return static_cast<const X11Window&>(window).Handle();
}

// An idle wizard turns the loop forty times a second for its timers, and
// Xlib's own checks for events read the connection each time they are asked.
// A wait that timed out found nothing: the two reads of the loop's turn that
// follow it (the one after the wait, and the next turn's first) are left out,
// since anything that comes meanwhile makes the next wait return at once.
// A pump that never waits misses one read at most.
void X11WindowSystem::ReadNative() {
  if (m_shared->lost) return;
  Display* display = m_shared->display;
  if (m_readsToSkip > 0) --m_readsToSkip;
  else FlushAndRead();
  while (XEventsQueued(display, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress || event.type == KeyRelease) StartInputMethod();
    if (XFilterEvent(&event, 0)) continue;  // the input method took it
    if (event.type == MappingNotify) {
      m_shared->keyboard->Reread(event.xmapping);
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (m_clipboard->Handle(event)) continue;
    auto found = m_shared->windows.find(event.xany.window);
    if (found != m_shared->windows.end()) found->second->Handle(event);
  }
}

bool X11WindowSystem::WaitNative(int timeoutMs) {
  // A broken connection reads as ready at once: the wait is for the timers alone.
  if (m_shared->lost) {
    if (timeoutMs < 0) return false;
    poll(nullptr, 0, timeoutMs);
    return true;
  }
  Display* display = m_shared->display;
  if (m_shared->framePut) StartInputMethod();
  // Requests made since the last flush (the loop's or a window's put) go out
  // before the wait; whatever Xlib took in meanwhile (a flush reads too, and so
  // does any call with a reply) is in its queue, where a wait on the connection
  // would not see it.
  if (m_shared->HasUnsentRequests()) FlushAndRead();
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd connection { ConnectionNumber(display), POLLIN, 0 };
  m_readsToSkip = poll(&connection, 1, timeoutMs) == 0 ? 2 : 0;
  return true;
}

void X11WindowSystem::FlushAndRead() {
  m_readsToSkip = 0;
  m_shared->Flush();
}

}  // namespace platform
