#include "scene/controls/MemoText.h"

#include <algorithm>

#include "platform/base/HeapPages.h"
#include "platform/base/Prefetch.h"
#include "scene/controls/TextPositions.h"

namespace scene {

namespace {

// A widened gap holds this share of the text besides what is inserted, so
// widening, which moves the units after the gap, stays rare.
constexpr int kSpareUnitShare = 16;
constexpr int kMinimumSpareUnits = 64;

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Whether a block holds a break: without an early exit the compiler checks
// all its units at once.
constexpr size_t kBreakBlock = 16;
bool BlockHasBreak(const char16_t* block) {
  bool found = false;
  for (size_t i = 0; i < kBreakBlock; ++i) found |= IsBreak(block[i]);
  return found;
}

// The first CR or LF in units at or after from; npos when there is none.
// Whole blocks free of breaks are passed over first: a long text is mostly
// lines of some dozens of units. The text some way ahead is asked for: a
// long text laid out line by line just after it was written has left the
// cache.
constexpr size_t kScanAhead = 2048;
size_t FindBreakIn(std::u16string_view units, size_t from) {
  platform::PrefetchAhead(units.data() + from, 1, kScanAhead, platform::TPrefetchFor::Reading);
  size_t i = from;
  while (i + kBreakBlock <= units.size() && !BlockHasBreak(units.data() + i)) i += kBreakBlock;
  for (; i < units.size(); ++i)
    if (IsBreak(units[i])) return i;
  return std::u16string_view::npos;
}

}  // namespace

UnicodeString TMemoText::Substr(int offset, int count) const {
  UnicodeString piece;
  platform::ReserveForWriting(piece, size_t(count));
  const int end = offset + count;
  if (offset < m_gapStart) piece.append(m_units, size_t(offset), size_t(std::min(end, m_gapStart) - offset));
  if (end > m_gapStart) {
    const int from = std::max(offset, m_gapStart);
    piece.append(m_units, size_t(from + m_gapLength), size_t(end - from));
  }
  return piece;
}

std::u16string_view TMemoText::View(int offset, int count) const {
  const int end = offset + count;
  if (m_gapLength > 0 && offset < m_gapStart && m_gapStart < end)
    MoveGap(m_gapStart - offset < end - m_gapStart ? offset : end);
  const int at = offset < m_gapStart ? offset : offset + m_gapLength;
  return std::u16string_view(m_units).substr(size_t(at), size_t(count));
}

const UnicodeString& TMemoText::Whole() const {
  if (m_gapLength > 0) {
    MoveGap(Size());
    m_units.resize(size_t(m_gapStart));
    m_gapLength = 0;
  }
  return m_units;
}

bool TMemoText::Equals(std::u16string_view text) const {
  return text.size() == size_t(Size()) && text.substr(0, size_t(m_gapStart)) == Before() &&
         text.substr(size_t(m_gapStart)) == After();
}

int TMemoText::FindBreak(int from, int to) const {
  if (from < m_gapStart) {
    const size_t found = FindBreakIn(Before().substr(0, size_t(std::min(to, m_gapStart))), size_t(from));
    if (found != std::u16string_view::npos) return int(found);
    from = m_gapStart;
  }
  if (from >= to) return to;
  const size_t found = FindBreakIn(After().substr(0, size_t(to - m_gapStart)), size_t(from - m_gapStart));
  return found == std::u16string_view::npos ? to : int(found) + m_gapStart;
}

void TMemoText::Assign(UnicodeString text) {
  m_units = std::move(text);
  m_gapStart = m_gapLength = 0;
}

void TMemoText::Replace(int offset, int removed, std::u16string_view inserted) {
  MoveGap(offset);
  m_gapLength += removed;
  const int length = int(inserted.size());
  if (length > m_gapLength) {
    const size_t needed = size_t(length - m_gapLength);
    const size_t widen = needed + size_t(std::max(Size() / kSpareUnitShare, kMinimumSpareUnits));
    // Room the buffer has after its end (given with the text, or left where
    // the gap was closed to read the whole text) is used before a new
    // buffer, which would copy the whole text.
    const size_t room = m_units.capacity() - m_units.size();
    const size_t added = room >= needed ? std::min(room, widen) : widen;
    m_units.insert(size_t(m_gapStart + m_gapLength), added, u'\0');
    m_gapLength += int(added);
  }
  std::copy(inserted.begin(), inserted.end(), m_units.begin() + m_gapStart);
  m_gapStart += length;
  m_gapLength -= length;
}

// The units between the gap's old and new place cross it.
void TMemoText::MoveGap(int offset) const {
  if (offset == m_gapStart) return;
  char16_t* units = m_units.data();
  if (offset < m_gapStart) std::copy_backward(units + offset, units + m_gapStart, units + m_gapStart + m_gapLength);
  else std::copy(units + m_gapStart + m_gapLength, units + offset + m_gapLength, units + m_gapStart);
  m_gapStart = offset;
}

size_t RoomToEdit(size_t units) { return units + std::max(units / kSpareUnitShare, size_t(kMinimumSpareUnits)); }

UnicodeString WithRoomToEdit(std::u16string_view text) {
  UnicodeString copy;
  platform::ReserveForWriting(copy, RoomToEdit(text.size()));
  copy.append(text);
  return copy;
}

bool SplitsPair(const TMemoText& text, int position) {
  return position > 0 && position < text.Size() && SplitsPair(text.View(position - 1, 2), 1);
}

int UnitsAfter(const TMemoText& text, int position) {
  if (position < 0 || position >= text.Size()) return 0;
  return SplitsPair(text, position + 1) ? 2 : 1;
}

}  // namespace scene
