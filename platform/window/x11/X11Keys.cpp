/*
 * Turns an X keysym into the program's virtual-key code: contiguous keysym ranges (letters,
 * digits, keypad digits, function keys) are computed by offset, and every other known keysym is
 * found in a fixed table. Keysyms that match neither give 0.
 */
#include "platform/window/x11/X11Keys.h"

#include <array>
#include <utility>

#include "platform/window/InputTypes.h"

#include <X11/keysym.h>

namespace platform {

namespace {

// Several keysyms share one code here (left and right Shift, Control, Alt; each keypad movement
// key and its main-block twin), so a key's code alone does not say which physical key it was.
constexpr std::array<std::pair<unsigned long, uint16_t>, 62> kKeys { {
    { XK_BackSpace, vk::Back },
    { XK_Tab, vk::Tab },
    { XK_ISO_Left_Tab, vk::Tab },
    { XK_Return, vk::Return },
    { XK_KP_Enter, vk::Return },
    { XK_Shift_L, vk::Shift },
    { XK_Shift_R, vk::Shift },
    { XK_Control_L, vk::Control },
    { XK_Control_R, vk::Control },
    { XK_Alt_L, vk::Menu },
    { XK_Alt_R, vk::Menu },
    { XK_Meta_L, vk::Menu },
    { XK_Meta_R, vk::Menu },
    { XK_ISO_Level3_Shift, vk::Menu },
    { XK_Pause, vk::Pause },
    { XK_Caps_Lock, vk::Capital },
    { XK_Escape, vk::Escape },
    { XK_space, vk::Space },
    { XK_KP_Space, vk::Space },
    { XK_Prior, vk::Prior },
    { XK_KP_Prior, vk::Prior },
    { XK_Next, vk::Next },
    { XK_KP_Next, vk::Next },
    { XK_End, vk::End },
    { XK_KP_End, vk::End },
    { XK_Home, vk::Home },
    { XK_KP_Home, vk::Home },
    { XK_Left, vk::Left },
    { XK_KP_Left, vk::Left },
    { XK_Up, vk::Up },
    { XK_KP_Up, vk::Up },
    { XK_Right, vk::Right },
    { XK_KP_Right, vk::Right },
    { XK_Down, vk::Down },
    { XK_KP_Down, vk::Down },
    { XK_Insert, vk::Insert },
    { XK_KP_Insert, vk::Insert },
    { XK_Delete, vk::Delete },
    { XK_KP_Delete, vk::Delete },
    { XK_Super_L, vk::LWin },
    { XK_Super_R, vk::RWin },
    { XK_Menu, vk::Apps },
    { XK_KP_Multiply, vk::Multiply },
    { XK_KP_Add, vk::Add },
    { XK_KP_Separator, vk::Separator },
    { XK_KP_Subtract, vk::Subtract },
    { XK_KP_Decimal, vk::Decimal },
    { XK_KP_Divide, vk::Divide },
    { XK_Num_Lock, vk::NumLock },
    { XK_Scroll_Lock, vk::Scroll },
    { XK_semicolon, vk::OemSemicolon },
    { XK_equal, vk::OemPlus },
    { XK_comma, vk::OemComma },
    { XK_minus, vk::OemMinus },
    { XK_period, vk::OemPeriod },
    { XK_slash, vk::OemSlash },
    { XK_grave, vk::OemTilde },
    { XK_bracketleft, vk::OemOpenBracket },
    { XK_backslash, vk::OemBackslash },
    { XK_bracketright, vk::OemCloseBracket },
    { XK_apostrophe, vk::OemQuote },
    { XK_KP_Begin, 12 },
} };

}  // namespace

uint16_t VirtualKeyFromKeysym(unsigned long keysym) {
  // Lower and upper case give the same code; for example XK_c is two past XK_a, so it yields
  // vk::LetterA + 2, as XK_C does.
  if (keysym >= XK_a && keysym <= XK_z) return uint16_t(vk::LetterA + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return uint16_t(vk::LetterA + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return uint16_t(vk::Digit0 + (keysym - XK_0));
  // Keypad digits get their own Numpad codes, distinct from the main row's digits.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return uint16_t(vk::Numpad0 + (keysym - XK_KP_0));
  if (keysym >= XK_F1 && keysym <= XK_F24) return uint16_t(vk::F1 + (keysym - XK_F1));
  // The table is only reached after the ranges and is searched in order, so the first entry for a
  // keysym wins.
  for (const auto& [sym, key] : kKeys) {
    if (sym == keysym) return key;
  }
  return 0;
}

}  // namespace platform
