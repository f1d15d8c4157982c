#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/window/Cursors.h"
#include "platform/window/InputTypes.h"
#include "platform/window/WindowTypes.h"

namespace platform {

class WindowListener;
class WindowSystem;

struct WindowOptions {
  IntRect bounds { IntRect::OfSize(0, 0, 100, 100) };  // screen position, client size
  UnicodeString title;
  bool borderless { false };
  bool transparent { false };  // per-pixel alpha, where the desktop can show it
  int minWidth { 1 };
  int minHeight { 1 };
  // The user cannot change the size: the window manager is told that the
  // minimum size is the maximum too.
  bool fixedSize { false };
  // A popup (menu, drop-down, tooltip): no frame, no task-bar entry, stacked
  // above its owner, hidden when the owner is hidden or destroyed.
  bool popup { false };
  // The window a popup or a dialog belongs to (WM_TRANSIENT_FOR on X11).
  WindowId owner { 0 };
  // Whether showing the window gives it the keyboard focus (a tooltip never takes it).
  bool takesFocus { true };
  // A child window inside this parent: its bounds are in the parent's client
  // pixels, it shows only within the parent, moves with it and stays above it.
  WindowId parent { 0 };
};

// A top-level window of a window system. Input, paint requests and posted
// messages reach its listener from the event loop. The rules for the pointer
// (capture, leave, double click) live here, so every back end behaves alike.
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window(Window&&) = delete;
  Window& operator=(Window&&) = delete;
  // Events still queued for the window are dropped.
  virtual ~Window();

  WindowId Id() const { return m_id; }
  WindowSystem& System() const { return m_system; }
  WindowListener& Listener() const { return m_listener; }

  // Left and top in screen pixels (a child's in its parent's client pixels),
  // width and height of the client area.
  IntRect Bounds() const { return m_bounds; }
  int Width() const { return m_bounds.Width(); }
  int Height() const { return m_bounds.Height(); }
  // The size is clamped to the minimum size. Sends no WindowResized.
  void SetBounds(IntRect bounds);
  void SetMinSize(int width, int height);
  int MinWidth() const { return m_minWidth; }
  int MinHeight() const { return m_minHeight; }
  bool IsFixedSize() const { return m_fixedSize; }

  void Show();
  void Hide();
  // Iconifies the window; it stays shown as far as IsVisible tells.
  void Minimize() { NativeMinimize(); }
  bool IsVisible() const { return m_visible; }
  void SetTitle(std::u16string_view title) { NativeSetTitle(title); }
  // A modal dialog of its owner: the window manager keeps it above the owner
  // and may block the owner (_NET_WM_STATE_MODAL on X11).
  void SetModal(bool modal);
  bool IsModal() const { return m_modal; }
  // The icon the task bar and the window switcher show; an empty one removes it.
  void SetIcon(const WindowIcon& icon);
  const WindowIcon& Icon() const { return m_icon; }
  void SetCursor(TCursor cursor);
  TCursor Cursor() const { return m_cursor; }

  // While captured, every mouse event goes to this window. False when the
  // pointer could not be taken. Releasing while a button is held keeps the
  // pointer until that release, so the release is never lost.
  bool SetCapture(bool capture);
  bool HasCapture() const { return m_captured; }
  // A button is held on the window or it has the capture: the pointer is its own.
  bool HoldsPointer() const { return m_heldButtons != 0 || m_captured; }
  void SetFocus();
  bool IsFocused() const { return m_focused; }

  bool IsPopup() const { return m_popup; }
  // The window this popup or dialog belongs to; 0 for none.
  WindowId Owner() const { return m_owner; }
  // The window this one lies inside (its bounds are relative to it); 0 for a top-level window.
  WindowId Parent() const { return m_parent; }
  bool TakesFocus() const { return m_takesFocus; }
  // While a popup holds this grab, a press outside every popup window reaches
  // no window: the popup hears WindowOutsidePress instead. Presses on popup
  // windows and the pointer's moves go where they would go anyway.
  void SetPopupGrab(bool grab);
  bool HasPopupGrab() const { return m_popupGrab; }

  // Rectangles (client pixels) to be painted on a later turn of the loop.
  void Invalidate(IntRect rect);
  void InvalidateAll() { Invalidate(IntRect::OfSize(0, 0, Width(), Height())); }
  bool HasUpdateRegion() const { return !m_updateRegion.empty(); }
  // Whether the whole client area is due already: no Invalidate can add to it.
  bool WhollyInvalid() const;
  // The rectangles due now, as Invalidate left them.
  std::span<const IntRect> UpdateRegion() const { return m_updateRegion; }
  // Empties the update region for a paint that covers it now.
  std::vector<IntRect> TakeUpdateRegion();

  // Copies the given rectangles of `pixels` (which covers the client area from
  // its top-left corner) to the screen.
  virtual void PutImage(const PixelView& pixels, std::span<const IntRect> rects) = 0;
  // Whether the alpha of put pixels shows; opaque windows show every pixel opaque.
  bool HasAlpha() const { return m_hasAlpha; }

  virtual IntPoint ClientToScreen(IntPoint point) const;
  virtual IntPoint ScreenToClient(IntPoint point) const;
  // Hands the moving (or the sizing from the bottom-right corner) of the window
  // to the window manager while `button` is held. False when none can; the
  // caller then moves the window itself.
  virtual bool BeginSystemMove(TMouseButton button) { return false; }
  virtual bool BeginSystemResize(TMouseButton button) { return false; }
  // Where the input method shows the text being composed: the caret (client pixels).
  virtual void SetImeSpot(IntPoint caret, int lineHeight) {}

 protected:
  Window(WindowSystem& system, WindowListener& listener, const WindowOptions& options);

  virtual void NativeSetBounds(IntRect bounds) = 0;
  virtual void NativeShow(bool show) = 0;
  virtual void NativeSetTitle(std::u16string_view title) = 0;
  virtual void NativeSetIcon(const WindowIcon& icon) {}
  virtual void NativeSetCursor(TCursor cursor) = 0;
  virtual bool NativeGrabPointer(bool grab) = 0;
  // A grab that still delivers the pointer to this program's own windows.
  virtual void NativePopupGrab(bool grab) {}
  virtual void NativeSetFocus() = 0;
  // Whether the keys come to this window now; a back end whose focus events
  // arrive late asks the window system itself.
  virtual bool NativeHasFocus() const { return m_focused; }
  virtual void NativeSetMinSize(int width, int height) {}
  virtual void NativeMinimize() {}
  virtual void NativeSetModal(bool modal) {}

  // What a back end reads from its window system. Modifiers are ssShift, ssAlt
  // and ssCtrl; the mouse buttons in a shift state come from the window's own count.
  void ReportPress(TMouseButton button, IntPoint client, TShiftState modifiers);
  void ReportRelease(TMouseButton button, IntPoint client, TShiftState modifiers);
  void ReportMotion(IntPoint client, TShiftState modifiers);
  void ReportWheel(int delta, IntPoint screen, TShiftState modifiers);
  void ReportEnter() { m_pointerInside = true; }
  void ReportLeave();
  // Another program took the pointer away.
  void ReportPointerTaken();
  // Whether a window of this program holds the popup grab: a leave that its
  // grab causes leaves the pointer where it was, over a window of ours.
  bool ProgramHoldsPopupGrab() const;
  void ReportFocus(bool focused);
  void ReportShown(bool shown);
  void ReportConfigured(IntRect bounds);
  void ReportKeyDown(uint16_t key, TShiftState modifiers, std::u16string_view text);
  void ReportKeyUp(uint16_t key, TShiftState modifiers);
  void ReportImeCommit(std::u16string_view text);
  void ReportCloseQuery();
  // The window manager takes over a held button: no release and no loss follow.
  void HandPointerToSystem();
  // Runs `handler` on a later turn of the loop, unless the window is gone by then.
  void Queue(std::function<void(Window&)> handler);

  bool m_hasAlpha { false };

 private:
  friend class WindowSystem;
  static TShiftState ModifierKeys(TShiftState modifiers);
  TShiftState WithButtons(TShiftState modifiers) const;
  void LosePointer();
  void ReturnFocusToOwner();
  void SendLeaveIfOwed();
  bool IsDoubleClick(TMouseButton button, IntPoint client, int64_t now) const;

  WindowSystem& m_system;
  WindowListener& m_listener;
  const WindowId m_id;
  const bool m_popup;
  const WindowId m_owner;
  const WindowId m_parent;
  const bool m_takesFocus;
  const bool m_fixedSize;
  IntRect m_bounds;
  int m_minWidth { 1 };
  int m_minHeight { 1 };
  bool m_visible { false };
  bool m_focused { false };
  bool m_popupGrab { false };
  bool m_modal { false };
  TCursor m_cursor { crDefault };
  WindowIcon m_icon;
  std::vector<IntRect> m_updateRegion;

  uint8_t m_heldButtons { 0 };
  bool m_captured { false };
  bool m_ungrabOnRelease { false };
  bool m_pointerInside { false };
  bool m_hoverReported { false };  // the listener has had input since the last leave
  IntPoint m_lastMotion;
  TShiftState m_lastMotionShift;
  struct PressMemory {
    TMouseButton button { mbLeft };
    IntPoint position;
    int64_t timeMs { 0 };
    bool wasDouble { false };
  };
  std::optional<PressMemory> m_lastPress;
};

}  // namespace platform
