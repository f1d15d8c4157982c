#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/window/DropData.h"
#include "platform/window/InputTypes.h"
#include "platform/window/WindowTypes.h"

namespace platform {

// What a window tells its owner. Every call comes from the event loop, one at a
// time; positions are client pixels unless named screen positions.
class WindowListener {
 public:
  virtual ~WindowListener() = default;

  // Parts of the window whose pixels must be put again (after Invalidate, or
  // when the window was uncovered or shown).
  virtual void WindowPaint(std::span<const IntRect> rects) {}

  // A press carries ssDouble when it completes a double click.
  virtual void WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y) {}
  virtual void WindowMouseMove(TShiftState shift, int x, int y) {}
  virtual void WindowMouseUp(TMouseButton button, TShiftState shift, int x, int y) {}
  // One notch is 120; positive turns away from the user.
  virtual void WindowMouseWheel(TShiftState shift, int delta, IntPoint screen) {}
  // The pointer left the window. Never sent while a button is held or the mouse
  // is captured: the window keeps the pointer until the release.
  virtual void WindowMouseLeave() {}
  // The held button or the capture was taken away (another program grabbed the
  // pointer, the window lost the focus or was hidden): no release will follow.
  virtual void WindowCaptureLost() {}
  // The window holds the popup grab and the user pressed a button outside
  // every popup window (on another window, or outside this program).
  virtual void WindowOutsidePress() {}

  virtual void WindowKeyDown(uint16_t key, TShiftState shift) {}
  virtual void WindowKeyUp(uint16_t key, TShiftState shift) {}
  // Characters typed, after the key-down that made them; control characters
  // (Ctrl+A is 1, Enter 13, Backspace 8, Esc 27) come as they are.
  virtual void WindowChar(char16_t character, TShiftState shift) {}
  // Text finished in the input method.
  virtual void WindowImeCommit(std::u16string_view text) {}

  virtual void WindowFocusChanged(bool focused) {}
  virtual void WindowShowChanged(bool shown) {}
  // Size or position changed by someone else than SetBounds (the user, a window manager).
  virtual void WindowResized(int width, int height) {}
  virtual void WindowMoved(int left, int top) {}
  // The user asked to close the window; it stays until its owner destroys it.
  virtual void WindowCloseQuery() {}
  // A message posted with WindowSystem::Post.
  virtual void WindowPosted(uint32_t message, intptr_t param) {}

  // Another program drags data over the window. Return whether a target takes it;
  // the source is told a link when one does and nothing otherwise.
  virtual bool WindowDragOver(const DropData& data, int x, int y) { return false; }
  virtual void WindowDragLeave() {}
  virtual bool WindowDrop(const DropData& data, int x, int y) { return false; }
};

}  // namespace platform
