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

void TMemoLineMap::Clear() {
  m_starts.clear();
  m_widths.clear();
  m_widest = -1;
}

void TMemoLineMap::Build(std::u16string_view text, const TMemoLayout& layout) {
  Clear();
  if (text.empty()) return;
  for (int from = 0; from >= 0;) from = LayOutTextLine(text, from, layout, m_starts, m_widths);
  FindWidest();
}

int TMemoLineMap::LayOutTextLine(std::u16string_view text, int from, const TMemoLayout& layout,
                                 std::vector<int>& starts, std::vector<float>& widths) const {
  int end = from;
  while (size_t(end) < text.size() && text[size_t(end)] != u'\r' && text[size_t(end)] != u'\n') ++end;
  const std::u16string_view line = text.substr(size_t(from), size_t(end - from));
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

int TMemoLineMap::LineOf(int offset) const {
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
  return after == m_starts.begin() ? 0 : int(after - m_starts.begin()) - 1;
}

void TMemoLineMap::Update(std::u16string_view text, int offset, int removed, int inserted, const TMemoLayout& layout) {
  if (m_starts.empty() || text.empty()) {
    Build(text, layout);
    return;
  }
  const int delta = inserted - removed;
  const int oldEnd = offset + removed;
  // From the text line before the change: an LF typed after a lone CR joins
  // that line's break.
  int first = LineOf(std::max(offset - 1, 0));
  while (first > 0 && BreakLength(text, m_starts[size_t(first)] - 1) == 0) --first;
  std::vector<int> starts;
  std::vector<float> widths;
  int resume = Count();
  for (int from = m_starts[size_t(first)]; from >= 0;) {
    from = LayOutTextLine(text, from, layout, starts, widths);
    // Once past the change, a text line that began an old line lays out as before.
    if (from >= 0 && from - delta > oldEnd) {
      const auto found = std::lower_bound(m_starts.begin(), m_starts.end(), from - delta);
      if (found != m_starts.end() && *found == from - delta) {
        resume = int(found - m_starts.begin());
        break;
      }
    }
  }
  for (size_t i = size_t(resume); i < m_starts.size(); ++i) m_starts[i] += delta;
  m_starts.erase(m_starts.begin() + first, m_starts.begin() + resume);
  m_widths.erase(m_widths.begin() + first, m_widths.begin() + resume);
  m_starts.insert(m_starts.begin() + first, starts.begin(), starts.end());
  m_widths.insert(m_widths.begin() + first, widths.begin(), widths.end());
  KeepWidest(first, resume, int(widths.size()));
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

void TMemoLineMap::FindWidest() {
  m_widest = m_widths.empty() ? -1 : int(std::max_element(m_widths.begin(), m_widths.end()) - m_widths.begin());
}

}  // namespace scene
