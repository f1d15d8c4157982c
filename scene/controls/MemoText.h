#pragma once

#include <string_view>

#include "scene/core/TObject.h"

namespace scene {

// The memo's text as a gap buffer: the units before the gap, a stretch of
// spare units, then the units after it. An edit moves the gap to its offset
// and fills or widens it, so typing costs the distance from the last edit
// rather than the length of the text after it. Reading never changes the
// text, though it may move the gap: a piece asked for as one view is kept
// out of the gap, and the whole text is the buffer with the gap at its end.
class TMemoText {
 public:
  TMemoText() = default;
  explicit TMemoText(std::u16string_view text) : m_units(text) {}

  int Size() const { return int(m_units.size()) - m_gapLength; }
  bool Empty() const { return Size() == 0; }
  // The unit at offset, 0 <= offset < Size().
  char16_t operator[](int offset) const { return m_units[size_t(offset < m_gapStart ? offset : offset + m_gapLength)]; }
  UnicodeString Substr(int offset, int count) const;
  // [offset, offset + count) in one piece, valid until the text is read or
  // edited again.
  std::u16string_view View(int offset, int count) const;
  // The whole text; it stays valid until the next edit.
  const UnicodeString& Whole() const;
  bool Equals(std::u16string_view text) const;
  // The first CR or LF at or after from; Size() when there is none.
  int FindBreak(int from) const { return FindBreak(from, Size()); }
  // The first CR or LF in [from, to); `to` when there is none.
  int FindBreak(int from, int to) const;

  void Assign(UnicodeString text);
  // text[offset, offset + removed) becomes inserted.
  void Replace(int offset, int removed, std::u16string_view inserted);

 private:
  void MoveGap(int offset) const;
  // The two runs of text, before and after the gap.
  std::u16string_view Before() const { return std::u16string_view(m_units).substr(0, size_t(m_gapStart)); }
  std::u16string_view After() const { return std::u16string_view(m_units).substr(size_t(m_gapStart + m_gapLength)); }

  mutable UnicodeString m_units;
  mutable int m_gapStart { 0 };
  mutable int m_gapLength { 0 };
};

// A copy of a text in a buffer with room after it, as a widened gap has: the
// first edits of a text given so fit in its buffer, where a buffer of the
// text's own length would be copied whole to a new one at the first edit.
UnicodeString WithRoomToEdit(std::u16string_view text);
// The units a buffer for a text of `units` units holds with that room.
size_t RoomToEdit(size_t units);

// SplitsPair and UnitsAfter of the text positions, on the memo's text.
bool SplitsPair(const TMemoText& text, int position);
int UnitsAfter(const TMemoText& text, int position);

}  // namespace scene
