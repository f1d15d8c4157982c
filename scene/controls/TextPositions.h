#pragma once

#include <cstddef>
#include <string_view>

#include "scene/core/TObject.h"

namespace scene {

// Caret positions in UTF-16 text: position p lies between unit p - 1 and unit
// p. A character outside the basic plane takes two units (a surrogate pair),
// and no edit or caret ever stops between them.

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether position lies between the two units of a pair.
bool SplitsPair(std::u16string_view text, int position);
// How many units the character after (before) position takes: 0 at the end
// (start), 2 for a pair, else 1.
int UnitsAfter(std::u16string_view text, int position);
int UnitsBefore(std::u16string_view text, int position);

// Word stops for Ctrl+Right and Ctrl+Left, with the space as the only separator.
int NextWordStart(std::u16string_view text, int position);
int PreviousWordStart(std::u16string_view text, int position);

// What a single-line box may take of pasted text: no control characters and
// no unpaired surrogates; with a filter, only its characters.
UnicodeString CleanPastedText(std::u16string_view text, std::u16string_view filter);

// Joins the two halves of a character outside the basic plane that the
// keyboard sends one after the other.
class TSurrogateJoiner {
 public:
  // The whole character typed so far: empty after a first half, and for a
  // second half without a first.
  std::u16string_view Feed(char16_t unit);
  void Reset() { m_high = 0; }

 private:
  char16_t m_high { 0 };
  char16_t m_units[2] {};
};

// The text with each unpaired surrogate replaced by U+FFFD.
UnicodeString ReplaceLoneSurrogates(std::u16string_view text);

// What a memo takes of pasted text: up to its first NUL, unpaired surrogates
// as U+FFFD, every line break (CR LF, a lone CR or LF) as CR LF.
UnicodeString CleanMemoText(std::u16string_view text);

}  // namespace scene
