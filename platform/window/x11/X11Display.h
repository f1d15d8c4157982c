#pragma once

// Shared by the X11 back end's sources only: Xlib's headers define macros
// (None, Status, True, ...) that the rest of the code must never see.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/window/Cursors.h"
#include "platform/window/x11/X11KeyboardMap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

class X11Window;

// The atoms the back end uses, interned together in one round trip.
struct X11Atoms {
  explicit X11Atoms(Display* display);
  Atom wmProtocols {}, wmDeleteWindow {}, netWmPing {}, netWmName {}, netWmIcon {}, netWmPid {}, utf8String {},
      motifWmHints {};
  Atom netSupported {}, netSupportingWmCheck {}, netWmMoveResize {}, compositorSelection {};
  Atom xdndAware {}, xdndEnter {}, xdndPosition {}, xdndStatus {}, xdndLeave {}, xdndDrop {}, xdndFinished {},
      xdndTypeList {}, xdndSelection {}, xdndActionLink {}, xdndActionCopy {}, incr {}, dropProperty {};
  Atom uriList {}, textPlainUtf8 {}, textPlain {};
  Atom netWmWindowType {}, netWmWindowTypePopupMenu {}, netWmWindowTypeTooltip {}, netWmState {},
      netWmStateSkipTaskbar {}, netWmStateSkipPager {}, netWmStateModal {};
  Atom clipboard {}, targets {}, text {}, clipboardProperty {}, clipboardStamp {};
};

// Catches the X errors raised by the requests of its lifetime (after syncing),
// instead of reporting them.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  ~X11ErrorTrap();
  // Syncs with the server unless every request is answered; true when any
  // trapped request failed.
  bool Failed();

 private:
  Display* m_display;
  X11ErrorTrap* m_previous;
  int m_errors { 0 };
  friend int ReportXError(Display* display, XErrorEvent* error);
};

// The one X error handler of the process: counts, and reports to standard error,
// never ends the program.
int ReportXError(Display* display, XErrorEvent* error);
int XErrorCount();

// A window property that carries text or an announcement of it.
struct X11TextProperty {
  Atom type { 0 };
  int format { 0 };
  std::string bytes;         // the value when it is 8-bit
  bool truncated { false };  // longer than asked for
};
// Reads at most maxBytes of a property and deletes it; nullopt when it
// cannot be read.
std::optional<X11TextProperty> TakeTextProperty(Display* display, ::Window window, Atom property, size_t maxBytes);

// What the windows of one display share.
struct X11Shared {
  Display* display { nullptr };
  XErrorHandler previousErrorHandler { nullptr };
  XIOErrorHandler previousIOErrorHandler { nullptr };
  void (*whenLost)() { nullptr };
  bool lost { false };  // the connection broke; Xlib does nothing more on it
  int screen { 0 };
  ::Window root { 0 };
  std::unique_ptr<X11Atoms> atoms;
  std::unique_ptr<X11KeyboardMap> keyboard;
  XIM inputMethod { nullptr };
  XFontSet imeFontSet { nullptr };
  bool sharedMemoryOffered { false };
  bool sharedMemory { false };
  bool wmMovesWindows { false };
  bool framePut { false };  // a window has put a frame
  // The number of the next request at the last flush: requests made since
  // then have not been sent.
  unsigned long nextRequestAtFlush { 0 };
  std::map<TCursor, Cursor> cursors;
  std::unordered_map<::Window, X11Window*> windows;

  bool CompositorRunning() const;
  Cursor CursorFor(TCursor cursor);
  // Sends what Xlib holds (Xlib then reads what the connection has ready).
  void Flush();
  bool HasUnsentRequests() const;
};

}  // namespace platform
