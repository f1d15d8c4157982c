#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// The set of modifier keys and mouse buttons down during an input event.
class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
    for (TShiftStateItem item : items) Include(item);
  }
  constexpr bool Contains(TShiftStateItem item) const { return (m_bits & Bit(item)) != 0; }
  constexpr TShiftState& Include(TShiftStateItem item) {
    m_bits = uint8_t(m_bits | Bit(item));
    return *this;
  }
  constexpr TShiftState& Exclude(TShiftStateItem item) {
    m_bits = uint8_t(m_bits & ~Bit(item));
    return *this;
  }
  constexpr bool Empty() const { return m_bits == 0; }
  friend constexpr bool operator==(TShiftState, TShiftState) = default;

 private:
  static constexpr uint8_t Bit(TShiftStateItem item) { return uint8_t(1u << item); }
  uint8_t m_bits { 0 };
};

// A character typed with Ctrl or Alt held is a command, not text; both held
// together are AltGr on the desktop the toolkit was made for, which types.
constexpr bool TypesText(TShiftState shift) { return shift.Contains(ssCtrl) == shift.Contains(ssAlt); }

constexpr TShiftStateItem ShiftItemOf(TMouseButton button) {
  return button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
}

// Virtual-key codes: the key numbers that keyboard handlers compare against.
namespace vk {
inline constexpr uint16_t Back = 8;
inline constexpr uint16_t Tab = 9;
inline constexpr uint16_t Return = 13;
inline constexpr uint16_t Shift = 16;
inline constexpr uint16_t Control = 17;
inline constexpr uint16_t Menu = 18;
inline constexpr uint16_t Pause = 19;
inline constexpr uint16_t Capital = 20;
inline constexpr uint16_t Escape = 27;
inline constexpr uint16_t Space = 32;
inline constexpr uint16_t Prior = 33;
inline constexpr uint16_t Next = 34;
inline constexpr uint16_t End = 35;
inline constexpr uint16_t Home = 36;
inline constexpr uint16_t Left = 37;
inline constexpr uint16_t Up = 38;
inline constexpr uint16_t Right = 39;
inline constexpr uint16_t Down = 40;
inline constexpr uint16_t Insert = 45;
inline constexpr uint16_t Delete = 46;
inline constexpr uint16_t Digit0 = 48;   // '0' to '9' are 48 to 57
inline constexpr uint16_t LetterA = 65;  // 'A' to 'Z' are 65 to 90
inline constexpr uint16_t LWin = 91;
inline constexpr uint16_t RWin = 92;
inline constexpr uint16_t Apps = 93;
inline constexpr uint16_t Numpad0 = 96;  // numeric pad digits are 96 to 105
inline constexpr uint16_t Multiply = 106;
inline constexpr uint16_t Add = 107;
inline constexpr uint16_t Separator = 108;
inline constexpr uint16_t Subtract = 109;
inline constexpr uint16_t Decimal = 110;
inline constexpr uint16_t Divide = 111;
inline constexpr uint16_t F1 = 112;  // F1 to F24 are 112 to 135
inline constexpr uint16_t NumLock = 144;
inline constexpr uint16_t Scroll = 145;
inline constexpr uint16_t OemSemicolon = 186;
inline constexpr uint16_t OemPlus = 187;
inline constexpr uint16_t OemComma = 188;
inline constexpr uint16_t OemMinus = 189;
inline constexpr uint16_t OemPeriod = 190;
inline constexpr uint16_t OemSlash = 191;
inline constexpr uint16_t OemTilde = 192;
inline constexpr uint16_t OemOpenBracket = 219;
inline constexpr uint16_t OemBackslash = 220;
inline constexpr uint16_t OemCloseBracket = 221;
inline constexpr uint16_t OemQuote = 222;
}  // namespace vk

}  // namespace platform
