// The back end's atoms, interned together, each under the name it stands for.

#include <gtest/gtest.h>

#include <string>

#include "platform/window/x11/X11Display.h"

using platform::X11Atoms;

namespace {

// Pairs a pointer to an X11Atoms member with the name the server should report for it, so one loop
// can check every atom the same way.
struct NamedAtom {
  // Applied to an instance with .* to read that instance's atom.
  Atom X11Atoms::*member;
  std::string name;
};

// Asks the server for the atom's name and copies it into a string. A null result becomes an empty
// string, so the comparison fails instead of dereferencing null. The buffer Xlib returns is
// released with XFree.
std::string NameOf(Display* display, Atom atom) {
  char* name = XGetAtomName(display, atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  return text;
}

TEST(X11AtomsTest, EveryAtomHasTheNameItIsUsedFor) {
  // XOpenDisplay(nullptr) connects to the display named by DISPLAY; without a server the assertion
  // below ends the test.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // Interns the atoms on the same connection the names are read back from, so the ids are
  // comparable.
  const X11Atoms atoms(display);
  // The compositor selection name ends with the default screen number, e.g. "_NET_WM_CM_S0" on
  // screen 0.
  const NamedAtom expected[] = {
    { &X11Atoms::wmProtocols, "WM_PROTOCOLS" },
    { &X11Atoms::wmDeleteWindow, "WM_DELETE_WINDOW" },
    { &X11Atoms::netWmPing, "_NET_WM_PING" },
    { &X11Atoms::netWmName, "_NET_WM_NAME" },
    { &X11Atoms::netWmIcon, "_NET_WM_ICON" },
    { &X11Atoms::netWmPid, "_NET_WM_PID" },
    { &X11Atoms::utf8String, "UTF8_STRING" },
    { &X11Atoms::motifWmHints, "_MOTIF_WM_HINTS" },
    { &X11Atoms::netSupported, "_NET_SUPPORTED" },
    { &X11Atoms::netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK" },
    { &X11Atoms::netWmMoveResize, "_NET_WM_MOVERESIZE" },
    { &X11Atoms::compositorSelection, "_NET_WM_CM_S" + std::to_string(DefaultScreen(display)) },
    { &X11Atoms::xdndAware, "XdndAware" },
    { &X11Atoms::xdndEnter, "XdndEnter" },
    { &X11Atoms::xdndPosition, "XdndPosition" },
    { &X11Atoms::xdndStatus, "XdndStatus" },
    { &X11Atoms::xdndLeave, "XdndLeave" },
    { &X11Atoms::xdndDrop, "XdndDrop" },
    { &X11Atoms::xdndFinished, "XdndFinished" },
    { &X11Atoms::xdndTypeList, "XdndTypeList" },
    { &X11Atoms::xdndSelection, "XdndSelection" },
    { &X11Atoms::xdndActionLink, "XdndActionLink" },
    { &X11Atoms::xdndActionCopy, "XdndActionCopy" },
    { &X11Atoms::incr, "INCR" },
    { &X11Atoms::dropProperty, "DBI_DROPPED_DATA" },
    { &X11Atoms::uriList, "text/uri-list" },
    { &X11Atoms::textPlainUtf8, "text/plain;charset=utf-8" },
    { &X11Atoms::textPlain, "text/plain" },
    { &X11Atoms::netWmWindowType, "_NET_WM_WINDOW_TYPE" },
    { &X11Atoms::netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU" },
    { &X11Atoms::netWmWindowTypeTooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP" },
    { &X11Atoms::netWmState, "_NET_WM_STATE" },
    { &X11Atoms::netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR" },
    { &X11Atoms::netWmStateSkipPager, "_NET_WM_STATE_SKIP_PAGER" },
    { &X11Atoms::netWmStateModal, "_NET_WM_STATE_MODAL" },
    { &X11Atoms::clipboard, "CLIPBOARD" },
    { &X11Atoms::targets, "TARGETS" },
    { &X11Atoms::text, "TEXT" },
    { &X11Atoms::clipboardProperty, "DBI_CLIPBOARD" },
    { &X11Atoms::clipboardStamp, "DBI_CLIPBOARD_TIME" },
  };
  for (const NamedAtom& entry : expected) {
    const Atom atom = atoms.*entry.member;
    // Zero is None, meaning no atom; streaming entry.name labels which entry failed.
    EXPECT_NE(atom, Atom(0)) << entry.name;
    EXPECT_EQ(NameOf(display, atom), entry.name);
  }
  // EXPECT failures do not return, so once the display opened, every run reaches this close.
  XCloseDisplay(display);
}

}  // namespace
