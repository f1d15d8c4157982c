#include "scene/controls/MemoLineMap.h"

#include <algorithm>
#include <limits>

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

// A widened gap holds this share of the lines besides those put in it.
constexpr int kSpareLineShare = 16;
constexpr int kMinimumSpareLines = 64;

// What a block that holds only gap counts as: less than any line.
constexpr float kNoWidth = -std::numeric_limits<float>::infinity();
// The bound of lines that could be of any width.
constexpr float kNoBound = std::numeric_limits<float>::infinity();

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
  m_widths.clear();
  m_gapStart = m_gapLength = m_shift = 0;
  m_widest = -1;
  m_blockWidest.clear();
  m_unmeasuredBound = 0;
}

void TMemoLineMap::Build(const TMemoText& text, const TMemoLayout& layout) {
  Clear();
  if (text.Empty()) return;
  for (int from = 0; from >= 0;) from = LayOutTextLine(text, from, text.FindBreak(from), layout, m_starts, m_widths);
  // A long text's bounds are looked at once the widest line is asked for.
  if (layout.Lazy && layout.Measure && !layout.WordWrap) m_unmeasuredBound = kNoBound;
  FindWidest();
}

void TMemoLineMap::TakeStarts(std::vector<int> starts) {
  Clear();
  if (starts.empty()) return;
  m_starts = std::move(starts);
  m_widths.assign(m_starts.size(), 0);
  FindWidest();
}

int TMemoLineMap::LayOutTextLine(const TMemoText& text, int from, int end, const TMemoLayout& layout,
                                 std::vector<int>& starts, std::vector<float>& widths) {
  const bool lazy = layout.Lazy && !layout.WordWrap && layout.Measure && end > from;
  const std::u16string_view line = lazy ? std::u16string_view() : text.View(from, end - from);
  float width = layout.Measure && !line.empty() ? (++m_measurements, layout.Measure(line)) : 0;
  if (lazy) width = kUnmeasured;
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
  std::vector<int> starts(static_cast<size_t>(Count()));
  for (int line = 0; line < Count(); ++line) starts[size_t(line)] = Start(line);
  return starts;
}

std::vector<float> TMemoLineMap::Widths() const {
  std::vector<float> widths(static_cast<size_t>(Count()));
  for (int line = 0; line < Count(); ++line) widths[size_t(line)] = Width(line);
  return widths;
}

int TMemoLineMap::Units(int line, const TMemoText& text) const {
  const int start = Start(line);
  if (line + 1 == Count()) return text.Size() - start;
  int end = Start(line + 1);
  if (end > start && text[end - 1] == u'\n') --end;
  if (end > start && text[end - 1] == u'\r') --end;
  return end - start;
}

float TMemoLineMap::MeasureLine(int line, const TMemoText& text, const TMemoLayout& layout) {
  const float known = Width(line);
  if (known != kUnmeasured || !layout.Measure) return known;
  ++m_measurements;
  const float width = layout.Measure(text.View(Start(line), Units(line, text)));
  const size_t slot = SlotOf(line);
  m_widths[slot] = width;
  KeepBlocks(slot, slot + 1);
  const float best = Width(m_widest);
  if (width > best || (width == best && line < m_widest)) m_widest = line;
  return width;
}

float TMemoLineMap::Bound(int line, const TMemoText& text, const TMemoLayout& layout) const {
  const int units = Units(line, text);
  if (units == 0) return 0;
  return layout.Bound ? layout.Bound(text.View(Start(line), units)) : kNoBound;
}

void TMemoLineMap::BoundUnmeasured(const TMemoText& text, const std::vector<int>& starts,
                                   const std::vector<float>& widths, const TMemoLayout& layout) {
  for (size_t i = 0; i < starts.size() && m_unmeasuredBound != kNoBound; ++i) {
    if (widths[i] != kUnmeasured) continue;
    const std::u16string_view line = text.View(starts[i], text.FindBreak(starts[i]) - starts[i]);
    m_unmeasuredBound = std::max(m_unmeasuredBound, layout.Bound ? layout.Bound(line) : kNoBound);
  }
}

// A bound equal to the widest measured width may still tie with it from an
// earlier line, so such lines are measured too.
int TMemoLineMap::WidestBeyond(float width, const TMemoText& text, const TMemoLayout& layout) {
  if (Count() == 0) return -1;
  if (layout.Measure && m_unmeasuredBound > width && m_unmeasuredBound >= Width(m_widest))
    MeasureWidestCandidates(width, text, layout);
  return Width(m_widest) > width ? m_widest : -1;
}

// The candidates form a heap by bound: mostly a few of them are measured
// before the widest so far is wider than any left. A few lines are measured
// without bounds, which would cost more measures of characters and pairs.
void TMemoLineMap::MeasureWidestCandidates(float width, const TMemoText& text, const TMemoLayout& layout) {
  const auto mayBeWidest = [&](float bound) { return bound > width && bound >= Width(m_widest); };
  const bool bounded = Count() > layout.MeasuredAtOnce;
  std::vector<std::pair<float, int>> candidates;  // bound and line
  float skipped = 0;
  for (int line = 0; line < Count(); ++line) {
    if (Width(line) != kUnmeasured) continue;
    const float bound = bounded ? Bound(line, text, layout) : kNoBound;
    if (mayBeWidest(bound)) candidates.emplace_back(bound, line);
    else skipped = std::max(skipped, bound);
  }
  const auto lowerBound = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::make_heap(candidates.begin(), candidates.end(), lowerBound);
  while (!candidates.empty() && mayBeWidest(candidates.front().first)) {
    std::pop_heap(candidates.begin(), candidates.end(), lowerBound);
    MeasureLine(candidates.back().second, text, layout);
    candidates.pop_back();
  }
  m_unmeasuredBound = candidates.empty() ? skipped : std::max(skipped, candidates.front().first);
}

int TMemoLineMap::LineOf(int offset) const { return std::max(FirstLineAfter(offset) - 1, 0); }

// The lines before the gap all start before those after it.
int TMemoLineMap::FirstLineAfter(int offset) const {
  const auto begin = m_starts.begin(), gap = begin + m_gapStart;
  const auto before = std::upper_bound(begin, gap, offset);
  if (before != gap) return int(before - begin);
  return int(std::upper_bound(gap + m_gapLength, m_starts.end(), offset - m_shift) - begin) - m_gapLength;
}

// The lines that cross the gap take or lose the shift on the way.
void TMemoLineMap::MoveGapTo(int line) {
  const int oldStart = m_gapStart;
  if (line < oldStart) {
    for (int slot = oldStart - 1; slot >= line; --slot) {
      m_starts[size_t(slot + m_gapLength)] = m_starts[size_t(slot)] - m_shift;
      m_widths[size_t(slot + m_gapLength)] = m_widths[size_t(slot)];
    }
  } else {
    for (int slot = oldStart; slot < line; ++slot) {
      m_starts[size_t(slot)] = m_starts[size_t(slot + m_gapLength)] + m_shift;
      m_widths[size_t(slot)] = m_widths[size_t(slot + m_gapLength)];
    }
  }
  m_gapStart = line;
  // The slots that got lines or lost them, and the gap between them.
  KeepBlocks(size_t(std::min(line, oldStart)), size_t(std::max(line, oldStart) + m_gapLength));
}

void TMemoLineMap::FillGap(const std::vector<int>& starts, const std::vector<float>& widths) {
  const int count = int(starts.size());
  if (count > m_gapLength) {
    // Spare slots besides, so that widening, which moves all lines after
    // the gap, stays rare.
    const int widen = count - m_gapLength + std::max(Count() / kSpareLineShare, kMinimumSpareLines);
    const auto gapEnd = std::ptrdiff_t(m_gapStart + m_gapLength);
    m_starts.insert(m_starts.begin() + gapEnd, size_t(widen), 0);
    m_widths.insert(m_widths.begin() + gapEnd, size_t(widen), 0.0f);
    m_gapLength += widen;
    m_blockWidest.clear();
  }
  std::copy(starts.begin(), starts.end(), m_starts.begin() + m_gapStart);
  std::copy(widths.begin(), widths.end(), m_widths.begin() + m_gapStart);
  m_gapStart += count;
  m_gapLength -= count;
}

TMemoLineChange TMemoLineMap::Update(const TMemoText& text, int offset, int removed, int inserted,
                                     const TMemoLayout& layout) {
  if (Count() == 0 || text.Empty()) {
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
  std::vector<int> starts, ends;
  std::vector<float> widths;
  int resume = Count();
  // A long line is searched for its end only where it changed.
  const int changeEnd = offset + inserted;
  const int breakAfter = BreakAfterChange(text, oldEnd, delta, layout);
  for (int from = Start(first); from >= 0;) {
    int end = from <= changeEnd && breakAfter >= 0 ? text.FindBreak(from, changeEnd) : text.FindBreak(from);
    if (from <= changeEnd && breakAfter >= 0 && end == changeEnd) end = breakAfter;
    from = LayOutTextLine(text, from, end, layout, starts, widths);
    ends.resize(starts.size(), end);
    // Once past the change, a text line that began an old line lays out as before.
    if (from >= 0 && from - delta > oldEnd) {
      const int found = FirstLineAfter(from - delta - 1);
      if (found < Count() && Start(found) == from - delta) {
        resume = found;
        break;
      }
    }
  }
  if (int(starts.size()) <= layout.MeasuredAtOnce && layout.Measure) {
    for (size_t i = 0; i < starts.size(); ++i)
      if (widths[i] == kUnmeasured) {
        ++m_measurements;
        widths[i] = layout.Measure(text.View(starts[i], ends[i] - starts[i]));
      }
  } else {
    BoundUnmeasured(text, starts, widths, layout);
  }
  // The replaced lines join the gap, and the laid-out ones fill it from its
  // start; the lines after it move by the shift.
  MoveGapTo(resume);
  m_gapStart = first;
  m_gapLength += resume - first;
  FillGap(starts, widths);
  m_shift += delta;
  const int laidOut = int(starts.size());
  KeepBlocks(size_t(first), size_t(std::max(resume, first + laidOut)));
  KeepWidest(first, resume, laidOut);
  return { first, laidOut, laidOut != resume - first, resume - first };
}

// Lines that wrap are not each a text line: only those that do not say
// where a text line ends.
int TMemoLineMap::BreakAfterChange(const TMemoText& text, int oldEnd, int delta, const TMemoLayout& layout) const {
  if (layout.WordWrap) return -1;
  const int line = LineOf(oldEnd);
  if (line + 1 >= Count()) return text.Size();
  // The break's units lie after the change, at their new places; an LF at
  // the change's end ends it whatever came before.
  const int next = Start(line + 1);
  const bool crLf = next - 2 >= oldEnd && text[next - 2 + delta] == u'\r' && text[next - 1 + delta] == u'\n';
  return (crLf ? next - 2 : next - 1) + delta;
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
    const float width = Width(line), best = Width(widest);
    if (width > best || (width == best && line < widest)) widest = line;
  }
  m_widest = widest;
}

// A block's slots before the gap and after it, each the first of the
// greatest width in its run.
size_t TMemoLineMap::WidestIn(size_t block) const {
  const size_t from = block * kBlockLines, to = std::min(m_widths.size(), from + kBlockLines);
  const size_t gapStart = std::clamp(size_t(m_gapStart), from, to);
  const size_t gapEnd = std::clamp(size_t(m_gapStart + m_gapLength), from, to);
  const auto begin = m_widths.begin();
  const size_t before =
      size_t(std::max_element(begin + std::ptrdiff_t(from), begin + std::ptrdiff_t(gapStart)) - begin);
  const size_t after = size_t(std::max_element(begin + std::ptrdiff_t(gapEnd), begin + std::ptrdiff_t(to)) - begin);
  if (before == gapStart) return after == to ? kNoSlot : after;
  return after == to || m_widths[before] >= m_widths[after] ? before : after;
}

void TMemoLineMap::KeepBlocks(size_t from, size_t to) {
  if (m_blockWidest.empty()) return;
  for (size_t block = from / kBlockLines; block * kBlockLines < to; ++block) {
    const size_t widest = WidestIn(block);
    m_blockWidest[block] = widest == kNoSlot ? kNoWidth : m_widths[widest];
  }
}

// Through the blocks' greatest widths: the first block that holds the
// greatest holds the first line of it.
void TMemoLineMap::FindWidest() {
  if (Count() == 0) {
    m_widest = -1;
    return;
  }
  if (m_blockWidest.empty()) {
    m_blockWidest.resize((m_widths.size() + kBlockLines - 1) / kBlockLines);
    KeepBlocks(0, m_widths.size());
  }
  const auto block = std::max_element(m_blockWidest.begin(), m_blockWidest.end());
  const int slot = int(WidestIn(size_t(block - m_blockWidest.begin())));
  m_widest = slot < m_gapStart ? slot : slot - m_gapLength;
}

}  // namespace scene
