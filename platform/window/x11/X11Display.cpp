#include "platform/window/x11/X11Display.h"

#include <cstdio>
#include <string>

#include <X11/cursorfont.h>

namespace platform {

namespace {

X11ErrorTrap* s_trap = nullptr;
int s_errorCount = 0;

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

X11Atoms::X11Atoms(Display* display)
    : wmProtocols(Intern(display, "WM_PROTOCOLS")),
      wmDeleteWindow(Intern(display, "WM_DELETE_WINDOW")),
      netWmPing(Intern(display, "_NET_WM_PING")),
      netWmName(Intern(display, "_NET_WM_NAME")),
      netWmIcon(Intern(display, "_NET_WM_ICON")),
      netWmPid(Intern(display, "_NET_WM_PID")),
      utf8String(Intern(display, "UTF8_STRING")),
      motifWmHints(Intern(display, "_MOTIF_WM_HINTS")),
      netSupported(Intern(display, "_NET_SUPPORTED")),
      netSupportingWmCheck(Intern(display, "_NET_SUPPORTING_WM_CHECK")),
      netWmMoveResize(Intern(display, "_NET_WM_MOVERESIZE")),
      compositorSelection(Intern(display, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(display))).c_str())),
      xdndAware(Intern(display, "XdndAware")),
      xdndEnter(Intern(display, "XdndEnter")),
      xdndPosition(Intern(display, "XdndPosition")),
      xdndStatus(Intern(display, "XdndStatus")),
      xdndLeave(Intern(display, "XdndLeave")),
      xdndDrop(Intern(display, "XdndDrop")),
      xdndFinished(Intern(display, "XdndFinished")),
      xdndTypeList(Intern(display, "XdndTypeList")),
      xdndSelection(Intern(display, "XdndSelection")),
      xdndActionLink(Intern(display, "XdndActionLink")),
      xdndActionCopy(Intern(display, "XdndActionCopy")),
      incr(Intern(display, "INCR")),
      dropProperty(Intern(display, "DBI_DROPPED_DATA")),
      uriList(Intern(display, "text/uri-list")),
      textPlainUtf8(Intern(display, "text/plain;charset=utf-8")),
      textPlain(Intern(display, "text/plain")),
      netWmWindowType(Intern(display, "_NET_WM_WINDOW_TYPE")),
      netWmWindowTypePopupMenu(Intern(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU")),
      netWmWindowTypeTooltip(Intern(display, "_NET_WM_WINDOW_TYPE_TOOLTIP")),
      netWmState(Intern(display, "_NET_WM_STATE")),
      netWmStateSkipTaskbar(Intern(display, "_NET_WM_STATE_SKIP_TASKBAR")),
      netWmStateSkipPager(Intern(display, "_NET_WM_STATE_SKIP_PAGER")),
      netWmStateModal(Intern(display, "_NET_WM_STATE_MODAL")) {}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_previous(s_trap) {
  XSync(display, False);
  s_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(m_display, False);
  s_trap = m_previous;
}

bool X11ErrorTrap::Failed() {
  XSync(m_display, False);
  return m_errors != 0;
}

int ReportXError(Display* display, XErrorEvent* error) {
  ++s_errorCount;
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

bool X11Shared::CompositorRunning() const { return XGetSelectionOwner(display, atoms->compositorSelection) != 0; }

Cursor X11Shared::CursorFor(TCursor cursor) {
  if (cursor == crDefault) return 0;
  if (auto found = cursors.find(cursor); found != cursors.end()) return found->second;
  Cursor made = 0;
  if (cursor == crNone) {
    static const char empty[1] = { 0 };
    Pixmap blank = XCreateBitmapFromData(display, root, empty, 1, 1);
    XColor black {};
    made = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
  } else {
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
  if (XGetWindowProperty(display, window, property, 0, long(maxBytes / 4), True, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success) {
    return std::nullopt;
  }
  X11TextProperty value { type, format, {}, after != 0 };
  if (data && format == 8) value.bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return value;
}

}  // namespace platform
