/*
 * Shared helpers of the X11 back end: interning every atom it uses in one request, trapping X
 * errors around requests that may fail, creating and caching cursors per shape, and reading a text
 * property while deleting it. ReportXError counts each error. While an X11ErrorTrap is alive, it
 * charges the error to the innermost trap instead of printing it. Traps nest through a static
 * pointer chain, so they must end in reverse order of creation. Flush records the next request
 * number so that HasUnsentRequests can tell whether anything was queued after the last flush.
 */
#include "platform/window/x11/X11Display.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include <X11/cursorfont.h>

namespace platform {

namespace {

// The innermost live trap. Each trap keeps the one before it and restores it when destroyed, so
// the traps form a stack.
X11ErrorTrap* s_trap = nullptr;
// Counts every error, trapped or not, for XErrorCount.
int s_errorCount = 0;

// The errors of requests the server has answered have reached the handler
// already: a round trip is needed only while some request is unanswered.
void SyncUnlessAllAnswered(Display* display) {
  // NextRequest is the number the next request will get. When the last processed request is just
  // before it, every sent request has been answered: for example, last processed 41 and next 42
  // means no sync is needed.
  if (LastKnownRequestProcessed(display) + 1 != NextRequest(display)) XSync(display, False);
}

}  // namespace

X11Atoms::X11Atoms(Display* display) {
  // The name depends on the screen, so screen 0 gives _NET_WM_CM_S0. The string must outlive the
  // table, because the table holds only its c_str pointer.
  const std::string compositor = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  // Each row pairs an atom name with the member it fills, so one row and one member add an atom.
  const std::pair<const char*, Atom X11Atoms::*> named[] = {
    { "WM_PROTOCOLS", &X11Atoms::wmProtocols },
    { "WM_DELETE_WINDOW", &X11Atoms::wmDeleteWindow },
    { "_NET_WM_PING", &X11Atoms::netWmPing },
    { "_NET_WM_NAME", &X11Atoms::netWmName },
    { "_NET_WM_ICON", &X11Atoms::netWmIcon },
    { "_NET_WM_PID", &X11Atoms::netWmPid },
    { "UTF8_STRING", &X11Atoms::utf8String },
    { "_MOTIF_WM_HINTS", &X11Atoms::motifWmHints },
    { "_NET_SUPPORTED", &X11Atoms::netSupported },
    { "_NET_SUPPORTING_WM_CHECK", &X11Atoms::netSupportingWmCheck },
    { "_NET_WM_MOVERESIZE", &X11Atoms::netWmMoveResize },
    { compositor.c_str(), &X11Atoms::compositorSelection },
    { "XdndAware", &X11Atoms::xdndAware },
    { "XdndEnter", &X11Atoms::xdndEnter },
    { "XdndPosition", &X11Atoms::xdndPosition },
    { "XdndStatus", &X11Atoms::xdndStatus },
    { "XdndLeave", &X11Atoms::xdndLeave },
    { "XdndDrop", &X11Atoms::xdndDrop },
    { "XdndFinished", &X11Atoms::xdndFinished },
    { "XdndTypeList", &X11Atoms::xdndTypeList },
    { "XdndSelection", &X11Atoms::xdndSelection },
    { "XdndActionLink", &X11Atoms::xdndActionLink },
    { "XdndActionCopy", &X11Atoms::xdndActionCopy },
    { "INCR", &X11Atoms::incr },
    { "DBI_DROPPED_DATA", &X11Atoms::dropProperty },
    { "text/uri-list", &X11Atoms::uriList },
    { "text/plain;charset=utf-8", &X11Atoms::textPlainUtf8 },
    { "text/plain", &X11Atoms::textPlain },
    { "_NET_WM_WINDOW_TYPE", &X11Atoms::netWmWindowType },
    { "_NET_WM_WINDOW_TYPE_POPUP_MENU", &X11Atoms::netWmWindowTypePopupMenu },
    { "_NET_WM_WINDOW_TYPE_TOOLTIP", &X11Atoms::netWmWindowTypeTooltip },
    { "_NET_WM_STATE", &X11Atoms::netWmState },
    { "_NET_WM_STATE_SKIP_TASKBAR", &X11Atoms::netWmStateSkipTaskbar },
    { "_NET_WM_STATE_SKIP_PAGER", &X11Atoms::netWmStateSkipPager },
    { "_NET_WM_STATE_MODAL", &X11Atoms::netWmStateModal },
    { "CLIPBOARD", &X11Atoms::clipboard },
    { "TARGETS", &X11Atoms::targets },
    { "TEXT", &X11Atoms::text },
    { "DBI_CLIPBOARD", &X11Atoms::clipboardProperty },
    { "DBI_CLIPBOARD_TIME", &X11Atoms::clipboardStamp },
  };
  constexpr size_t kCount = std::size(named);
  std::array<char*, kCount> names {};
  // XInternAtoms takes char** in its signature, hence the cast.
  for (size_t i = 0; i < kCount; ++i) names[i] = const_cast<char*>(named[i].first);
  std::array<Atom, kCount> atoms {};
  // One request for all: each atom asked on its own would wait for its answer.
  XInternAtoms(display, names.data(), int(kCount), False, atoms.data());
  // Results come back in the order of the names, so index i fills the member named in row i.
  for (size_t i = 0; i < kCount; ++i) this->*named[i].second = atoms[i];
}

// Syncing first keeps errors of earlier requests from being charged to this trap.
X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_previous(s_trap) {
  SyncUnlessAllAnswered(display);
  s_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  // Syncing before unlinking lets errors of the trap's own requests reach this trap rather than
  // the outer trap or the printout.
  SyncUnlessAllAnswered(m_display);
  s_trap = m_previous;
}

bool X11ErrorTrap::Failed() {
  SyncUnlessAllAnswered(m_display);
  return m_errors != 0;
}

int ReportXError(Display* display, XErrorEvent* error) {
  ++s_errorCount;
  // A trapped error goes only to the innermost trap and is not printed.
  if (s_trap) {
    ++s_trap->m_errors;
    return 0;
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code, error->minor_code,
               error->resourceid);
  return 0;
}

int XErrorCount() { return s_errorCount; }

void X11Shared::Flush() {
  XFlush(display);
  // The remembered number lets HasUnsentRequests see whether any request was queued after this
  // flush.
  nextRequestAtFlush = XNextRequest(display);
}

bool X11Shared::HasUnsentRequests() const { return XNextRequest(display) != nextRequestAtFlush; }

bool X11Shared::CompositorRunning() const { return XGetSelectionOwner(display, atoms->compositorSelection) != 0; }

Cursor X11Shared::CursorFor(TCursor cursor) {
  // crDefault yields 0 and is never put in the map.
  if (cursor == crDefault) return 0;
  // Each shape is created once and then served from the map.
  if (auto found = cursors.find(cursor); found != cursors.end()) return found->second;
  Cursor made = 0;
  if (cursor == crNone) {
    // A 1x1 bitmap whose one bit is clear serves as both source and mask, so the cursor draws no
    // pixel.
    static const char empty[1] = { 0 };
    Pixmap blank = XCreateBitmapFromData(display, root, empty, 1, 1);
    XColor black {};
    made = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    // The cursor no longer needs the pixmap once it is created.
    XFreePixmap(display, blank);
  } else {
    // Shapes the switch does not list fall back to the standard arrow.
    unsigned shape = XC_left_ptr;
    switch (cursor) {
      case crCross: shape = XC_crosshair; break;
      case crIBeam: shape = XC_xterm; break;
      case crSizeNESW: shape = XC_bottom_left_corner; break;
      case crSizeNS:
      case crVSplit: shape = XC_sb_v_double_arrow; break;
      case crSizeNWSE: shape = XC_bottom_right_corner; break;
      case crSizeWE:
      case crHSplit: shape = XC_sb_h_double_arrow; break;
      case crSizeAll: shape = XC_fleur; break;
      case crUpArrow: shape = XC_sb_up_arrow; break;
      case crHourGlass:
      case crSQLWait: shape = XC_watch; break;
      case crAppStart: shape = XC_watch; break;
      case crDrag:
      case crMultiDrag: shape = XC_hand1; break;
      case crNoDrop:
      case crNo: shape = XC_X_cursor; break;
      case crHelp: shape = XC_question_arrow; break;
      case crHandPoint: shape = XC_hand2; break;
      default: break;
    }
    made = XCreateFontCursor(display, shape);
  }
  cursors.emplace(cursor, made);
  return made;
}

std::optional<X11TextProperty> TakeTextProperty(Display* display, ::Window window, Atom property, size_t maxBytes) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so maxBytes / 4: 64 MiB asks for 16 Mi units. Passing
  // True deletes the property as it is read.
  if (XGetWindowProperty(display, window, property, 0, long(maxBytes / 4), True, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success) {
    return std::nullopt;
  }
  // A nonzero bytes-after count means the property held more than was read.
  X11TextProperty value { type, format, {}, after != 0 };
  // Only 8-bit data is copied. For other formats, such as a 32-bit INCR announcement, bytes stays
  // empty and callers go by type and format.
  if (data && format == 8) value.bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return value;
}

}  // namespace platform
