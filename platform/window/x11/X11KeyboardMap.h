#pragma once

#include "platform/base/UnicodeText.h"

#include <X11/Xlib.h>

struct _XkbDesc;

namespace platform {

// The keyboard map as the events give it: read at start and again at each
// change of the map, when the program comes to its notice among the events.
// A key is read with the map in force when it was pressed, however late the
// program handles it. Xlib's own copy is read anew as soon as a lookup finds
// a change that came in meanwhile, so a key handled after the next change (a
// tool that types by giving a spare key each letter in turn) would take the
// later letter, or none.
class X11KeyboardMap {
 public:
  explicit X11KeyboardMap(Display* display);
  ~X11KeyboardMap();
  X11KeyboardMap(const X11KeyboardMap&) = delete;
  X11KeyboardMap& operator=(const X11KeyboardMap&) = delete;

  // At a MappingNotify, in the order of the events.
  void Reread(const XMappingEvent& event);
  // The symbol of the key under the modifiers and group of `state`.
  KeySym SymbolOf(unsigned keycode, unsigned state) const;

 private:
  Display* m_display;
  _XkbDesc* m_map { nullptr };
};

// The text a key symbol types: its character, empty for one that types none.
UnicodeString TextOfKeysym(KeySym keysym);

}  // namespace platform
