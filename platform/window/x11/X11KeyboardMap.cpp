#include "platform/window/x11/X11KeyboardMap.h"

#include <xkbcommon/xkbcommon.h>

#include <X11/XKBlib.h>

namespace platform {

namespace {

// What a key's symbols depend on: their types (the levels the modifiers
// choose), the symbols, and which real modifier each key is.
constexpr unsigned kMapParts = XkbAllClientInfoMask;

}  // namespace

X11KeyboardMap::X11KeyboardMap(Display* display) : m_display(display) {
  // Xlib reads its own copy, and only then starts to hear of changes (which
  // come as MappingNotify), at its first lookup: a lookup now makes the
  // changes come from the start.
  int lowest = 0;
  int highest = 0;
  XDisplayKeycodes(display, &lowest, &highest);
  XKeyEvent probe {};
  probe.type = KeyPress;
  probe.display = display;
  probe.keycode = unsigned(lowest);
  XLookupKeysym(&probe, 0);
  m_map = XkbGetMap(display, kMapParts, XkbUseCoreKbd);
}

X11KeyboardMap::~X11KeyboardMap() {
  if (m_map) XkbFreeKeyboard(m_map, 0, True);
}

void X11KeyboardMap::Reread(const XMappingEvent& event) {
  if (event.request == MappingPointer) return;
  if (!m_map) m_map = XkbGetMap(m_display, kMapParts, XkbUseCoreKbd);
  else XkbGetUpdatedMap(m_display, kMapParts, m_map);
}

KeySym X11KeyboardMap::SymbolOf(unsigned keycode, unsigned state) const {
  unsigned consumed = 0;
  KeySym keysym = NoSymbol;
  if (!m_map || !XkbTranslateKeyCode(m_map, KeyCode(keycode), state, &consumed, &keysym)) return NoSymbol;
  return keysym;
}

UnicodeString TextOfKeysym(KeySym keysym) {
  const uint32_t character = xkb_keysym_to_utf32(xkb_keysym_t(keysym));
  if (character == 0) return {};
  if (character < 0x10000) return UnicodeString(1, char16_t(character));
  const uint32_t offset = character - 0x10000;
  return { char16_t(0xD800 + (offset >> 10)), char16_t(0xDC00 + (offset & 0x3FF)) };
}

}  // namespace platform
