/*
 * Declares the X11 back end's Window, one X window per instance, which
 * X11WindowSystem::CreateWindow builds and feeds events through Handle after looking the event's
 * window up in the shared window table. Each instance holds a reference to the system-wide
 * X11Shared state (display, atoms, input method, keyboard map) beside its own X resources: a
 * graphics context, an input context, an optional shared-memory image for frames and a drop
 * target. StartInput runs once the system has opened its input method, which may happen after the
 * window exists.
 */
#pragma once

// Internal to the X11 back end (includes Xlib).

#include <memory>
#include <optional>

#include "platform/window/Window.h"
#include "platform/window/x11/X11Display.h"

#include <X11/extensions/XShm.h>

namespace platform {

class X11DropTarget;
class X11WindowSystem;

class X11Window final : public Window {
 public:
  X11Window(X11WindowSystem& system, X11Shared& shared, WindowListener& listener, const WindowOptions& options);
  ~X11Window() override;

  ::Window Handle() const { return m_handle; }
  void PutImage(const PixelView& pixels, std::span<const IntRect> rects) override;
  IntPoint ClientToScreen(IntPoint point) const override;
  IntPoint ScreenToClient(IntPoint point) const override;
  // The numbers are EWMH _NET_WM_MOVERESIZE directions: 8 moves the window, 4 sizes it from the
  // bottom-right corner.
  bool BeginSystemMove(TMouseButton button) override { return HandMoveResizeToManager(button, 8); }
  bool BeginSystemResize(TMouseButton button) override { return HandMoveResizeToManager(button, 4); }
  void SetImeSpot(IntPoint caret, int lineHeight) override;
  // Makes the window's input context, once the display's input method is open.
  void StartInput();

  // An event read from the server for this window.
  void Handle(XEvent& event);

 private:
  // X11DropTarget reaches the private members, and m_drop owns one per window.
  friend class X11DropTarget;
  void NativeSetBounds(IntRect bounds) override;
  void NativeShow(bool show) override;
  void NativeSetTitle(std::u16string_view title) override;
  void NativeSetIcon(const WindowIcon& icon) override;
  void NativeSetCursor(TCursor cursor) override;
  bool NativeGrabPointer(bool grab) override;
  void NativePopupGrab(bool grab) override;
  void NativeSetFocus() override;
  bool NativeHasFocus() const override;
  void NativeSetMinSize(int width, int height) override;
  void NativeMinimize() override;
  void NativeSetModal(bool modal) override;

  void CreateNativeWindow(const WindowOptions& options);
  void WriteModalState();
  void SetWindowManagerHints(const WindowOptions& options);
  void SetPopupHints(const WindowOptions& options);
  void WriteSizeHints();
  void CreateInputContext();
  UnicodeString LookUpText(XKeyEvent& event, KeySym& keysym, bool& hasKeysym);
  void HandleKeyPress(XKeyEvent& event);
  void HandleConfigure(const XConfigureEvent& event);
  void HandleClientMessage(const XClientMessageEvent& event);
  // The system records in wmMovesWindows whether the window manager lists _NET_WM_MOVERESIZE among
  // its supported atoms.
  bool HandMoveResizeToManager(TMouseButton button, long direction);
  bool ServerHoldsButton(TMouseButton button) const;
  bool PutThroughSharedMemory(const PixelView& pixels, std::span<const IntRect> rects);
  void PutPlain(const PixelView& pixels, std::span<const IntRect> rects);
  bool EnsureSharedImage(int width, int height);
  void FreeSharedImage();

  // Owned by the X11WindowSystem that made this window and passed to each of its windows, so no
  // window may outlive its system.
  X11Shared& m_shared;
  Display* m_display;
  ::Window m_handle { 0 };
  Visual* m_visual { nullptr };
  int m_depth { 0 };
  Colormap m_ownColormap { 0 };
  GC m_gc { nullptr };
  XIC m_inputContext { nullptr };
  bool m_spotInput { false };  // the input method draws composition text at a spot we give
  XPoint m_imeSpot { 0, 0 };
  bool m_mapped { false };
  bool m_focusWhenMapped { false };
  bool m_popupGrabWhenMapped { false };
  bool m_putBefore { false };
  // Segment and image of the shared-memory put path, sized by EnsureSharedImage and released by
  // FreeSharedImage.
  XShmSegmentInfo m_shm {};
  XImage* m_shmImage { nullptr };
  std::unique_ptr<X11DropTarget> m_drop;
};

}  // namespace platform
