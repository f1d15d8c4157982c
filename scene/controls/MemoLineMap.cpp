#include "scene/controls/MemoLineMap.h"

#include <algorithm>

namespace scene {

namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'-'; }

// The end of the token that starts at p: its run of other characters and the
// separators after it (at the line's start, separators before it too).
size_t TokenEnd(std::u16string_view line, size_t p) {
  size_t i = p;
  if (p == 0)
    while (i < line.size() && IsSeparator(line[i])) ++i;
  while (i < line.size() && !IsSeparator(line[i])) ++i;
  while (i < line.size() && IsSeparator(line[i])) ++i;
  return i;
}

}  // namespace

int BreakLength(std::u16string_view text, int offset) {
  if (offset < 0 || size_t(offset) >= text.size()) return 0;
  const char16_t c = text[size_t(offset)];
  if (c == u'\n') return 1;
  if (c != u'\r') return 0;
  return size_t(offset) + 1 < text.size() && text[size_t(offset) + 1] == u'\n' ? 2 : 1;
}

int BreakLength(const TMemoText& text, int offset) {
  if (offset < 0 || offset >= text.Size()) return 0;
  return BreakLength(text.View(offset, std::min(2, text.Size() - offset)), 0);
}

void TMemoLineMap::Clear() {
  m_starts.clear();
  m_shiftFrom = m_shift = 0;
  m_widths.clear();
  m_widest = -1;
  m_blockWidest.clear();
}

void TMemoLineMap::Build(const TMemoText& text, const TMemoLayout& layout) {
  Clear();
  if (text.Empty()) return;
  for (int from = 0; from >= 0;) from = LayOutTextLine(text, from, layout, m_starts, m_widths);
  FindWidest();
}

void TMemoLineMap::TakeStarts(std::vector<int> starts) {
  Clear();
  if (starts.empty()) return;
  m_starts = std::move(starts);
  m_widths.assign(m_starts.size(), 0);
  FindWidest();
}

int TMemoLineMap::LayOutTextLine(const TMemoText& text, int from, const TMemoLayout& layout, std::vector<int>& starts,
                                 std::vector<float>& widths) const {
  const int end = text.FindBreak(from);
  const std::u16string_view line = text.View(from, end - from);
  const float width = layout.Measure && !line.empty() ? layout.Measure(line) : 0;
  if (layout.WordWrap && layout.Measure && width > layout.Width) {
    Wrap(line, from, layout, starts, widths);
  } else {
    starts.push_back(from);
    widths.push_back(width);
  }
  const int breakLength = BreakLength(text, end);
  return breakLength == 0 ? -1 : end + breakLength;
}

// A token that does not fit starts a new display line, unless it starts one
// already: a word wider than the viewport is never split.
void TMemoLineMap::Wrap(std::u16string_view line, int from, const TMemoLayout& layout, std::vector<int>& starts,
                        std::vector<float>& widths) const {
  size_t lineStart = 0;
  float lineWidth = 0;
  starts.push_back(from);
  for (size_t p = 0; p < line.size();) {
    const size_t end = TokenEnd(line, p);
    float width = layout.Measure(line.substr(lineStart, end - lineStart));
    if (width > layout.Width && p != lineStart) {
      widths.push_back(lineWidth);
      starts.push_back(from + int(p));
      lineStart = p;
      width = layout.Measure(line.substr(p, end - p));
    }
    lineWidth = width;
    p = end;
  }
  widths.push_back(lineWidth);
}

std::vector<int> TMemoLineMap::Starts() const {
  std::vector<int> starts(m_starts.size());
  for (int line = 0; line < Count(); ++line) starts[size_t(line)] = Start(line);
  return starts;
}

int TMemoLineMap::LineOf(int offset) const { return std::max(FirstLineAfter(offset) - 1, 0); }

// The lines before the shift's boundary all start before those after it.
int TMemoLineMap::FirstLineAfter(int offset) const {
  const auto begin = m_starts.begin(), boundary = begin + m_shiftFrom;
  const auto before = std::upper_bound(begin, boundary, offset);
  if (before != boundary) return int(before - begin);
  return int(std::upper_bound(boundary, m_starts.end(), offset - m_shift) - begin);
}

void TMemoLineMap::MoveShiftTo(int from) {
  if (m_shift != 0) {
    for (int line = from; line < m_shiftFrom; ++line) m_starts[size_t(line)] -= m_shift;
    for (int line = m_shiftFrom; line < from; ++line) m_starts[size_t(line)] += m_shift;
  }
  m_shiftFrom = from;
}

TMemoLineChange TMemoLineMap::Update(const TMemoText& text, int offset, int removed, int inserted,
                                     const TMemoLayout& layout) {
  if (m_starts.empty() || text.Empty()) {
    const int replaced = Count();
    Build(text, layout);
    return { 0, Count(), true, replaced };
  }
  const int delta = inserted - removed;
  const int oldEnd = offset + removed;
  // From the text line before the change: an LF typed after a lone CR joins
  // that line's break.
  int first = LineOf(std::max(offset - 1, 0));
  while (first > 0 && BreakLength(text, Start(first) - 1) == 0) --first;
  std::vector<int> starts;
  std::vector<float> widths;
  int resume = Count();
  for (int from = Start(first); from >= 0;) {
    from = LayOutTextLine(text, from, layout, starts, widths);
    // Once past the change, a text line that began an old line lays out as before.
    if (from >= 0 && from - delta > oldEnd) {
      const int found = FirstLineAfter(from - delta - 1);
      if (found < Count() && Start(found) == from - delta) {
        resume = found;
        break;
      }
    }
  }
  // Lines before the boundary keep their own starts: those laid out again.
  MoveShiftTo(resume);
  m_shift += delta;
  const int laidOut = int(starts.size());
  if (laidOut == resume - first) {
    // As many lines as before: the lines after them stay where they are.
    std::copy(starts.begin(), starts.end(), m_starts.begin() + first);
    std::copy(widths.begin(), widths.end(), m_widths.begin() + first);
    KeepBlocks(first, first + laidOut);
  } else {
    m_blockWidest.clear();
    m_starts.erase(m_starts.begin() + first, m_starts.begin() + resume);
    m_widths.erase(m_widths.begin() + first, m_widths.begin() + resume);
    m_starts.insert(m_starts.begin() + first, starts.begin(), starts.end());
    m_widths.insert(m_widths.begin() + first, widths.begin(), widths.end());
    m_shiftFrom = first + laidOut;
  }
  KeepWidest(first, resume, laidOut);
  return { first, laidOut, laidOut != resume - first, resume - first };
}

// After old lines [first, resume) became `laidOut` new ones. Only when the
// widest line was among those replaced are all lines looked at again: lines
// added one after another cost no walk over the text.
void TMemoLineMap::KeepWidest(int first, int resume, int laidOut) {
  if (m_widest < 0 || (m_widest >= first && m_widest < resume)) {
    FindWidest();
    return;
  }
  // The old widest, moved with the lines around it, against the new lines;
  // of equal widths the first line wins.
  int widest = m_widest >= resume ? m_widest + laidOut - (resume - first) : m_widest;
  for (int line = first; line < first + laidOut; ++line) {
    const float width = m_widths[size_t(line)], best = m_widths[size_t(widest)];
    if (width > best || (width == best && line < widest)) widest = line;
  }
  m_widest = widest;
}

size_t TMemoLineMap::WidestIn(size_t block) const {
  const auto from = m_widths.begin() + std::ptrdiff_t(block * kBlockLines);
  const auto to = m_widths.begin() + std::ptrdiff_t(std::min(m_widths.size(), (block + 1) * kBlockLines));
  return size_t(std::max_element(from, to) - m_widths.begin());
}

void TMemoLineMap::KeepBlocks(int first, int end) {
  if (m_blockWidest.empty()) return;
  for (size_t block = size_t(first) / kBlockLines; block * kBlockLines < size_t(end); ++block)
    m_blockWidest[block] = m_widths[WidestIn(block)];
}

// Through the blocks' greatest widths: the first block that holds the
// greatest holds the first line of it.
void TMemoLineMap::FindWidest() {
  if (m_widths.empty()) {
    m_widest = -1;
    return;
  }
  if (m_blockWidest.empty()) {
    m_blockWidest.resize((m_widths.size() + kBlockLines - 1) / kBlockLines);
    for (size_t block = 0; block < m_blockWidest.size(); ++block) m_blockWidest[block] = m_widths[WidestIn(block)];
  }
  const auto block = std::max_element(m_blockWidest.begin(), m_blockWidest.end());
  m_widest = int(WidestIn(size_t(block - m_blockWidest.begin())));
}

}  // namespace scene
