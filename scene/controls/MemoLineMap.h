#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "scene/controls/MemoText.h"

namespace scene {

// How the memo lays text out: the width of a piece of text in its font, the
// viewport width it wraps at, and whether it wraps. Without a measure (no
// canvas yet) lines are found by their breaks alone and have no width. Lazy
// leaves unwrapped lines unmeasured until MeasureLine: a long text is shown
// long before all its lines could be measured. An update that lays out at
// most MeasuredAtOnce lines measures them all the same: a small edit's lines
// are where the caret is, and measured now they keep the widest line known.
// Bound, much cheaper than Measure, gives a width no line is wider than
// (infinity when it cannot tell): only lines whose bound could make them the
// widest are measured to find it. Without it every line could be.
struct TMemoLayout {
  std::function<float(std::u16string_view)> Measure;
  float Width { 0 };
  bool WordWrap { false };
  bool Lazy { false };
  int MeasuredAtOnce { 0 };
  std::function<float(std::u16string_view)> Bound {};
};

// The display lines an update laid out again, [First, First + Count) of the
// new map in place of [First, First + Replaced) of the old; Moved when the
// lines after them have other indexes than before.
struct TMemoLineChange {
  int First { 0 };
  int Count { 0 };
  bool Moved { false };
  int Replaced { 0 };
};

// The display lines of a text: where each starts (a 0-based offset) and how
// wide it is. A text line ends at CR LF, a lone CR or a lone LF; with word
// wrap it is cut before the token that would overflow the width, a token
// being a run of characters other than space, comma and hyphen with the
// separators that follow it. A text ending in a break has an empty last line;
// an empty text has none. Widths are kept so an edit measures only the text
// lines it touches; a lazy layout measures none until they are asked for.
class TMemoLineMap {
 public:
  void Build(const TMemoText& text, const TMemoLayout& layout);
  // What Build leaves without a measure, from the text's line starts.
  void TakeStarts(std::vector<int> starts);
  // After text[offset, offset + removed) of the old text became
  // text[offset, offset + inserted): lays out again the text lines the change
  // touches and shifts the starts after them.
  TMemoLineChange Update(const TMemoText& text, int offset, int removed, int inserted, const TMemoLayout& layout);
  void Clear();
  // The width of a line measured now if it was not yet; kUnmeasured when it
  // cannot be (no measure).
  float MeasureLine(int line, const TMemoText& text, const TMemoLayout& layout);
  // The first line of the greatest width when that is more than `width`, else
  // -1. Only the lines whose bound (TMemoLayout) reaches past `width` and the
  // widest measured line are measured, the greatest bound first, until none
  // left could be wider.
  int WidestBeyond(float width, const TMemoText& text, const TMemoLayout& layout);

  int Count() const { return int(m_starts.size()) - m_gapLength; }
  int Start(int line) const { return m_starts[SlotOf(line)] + (line >= m_gapStart ? m_shift : 0); }
  // kUnmeasured for a line that was not measured yet.
  float Width(int line) const { return m_widths[SlotOf(line)]; }
  static constexpr float kUnmeasured = -1;
  // The line that holds offset: the last whose start is at most offset; 0 for none.
  int LineOf(int offset) const;
  // The first line of the greatest width among those measured; -1 without lines.
  int Widest() const { return m_widest; }
  std::vector<int> Starts() const;
  std::vector<float> Widths() const;
  // How many pieces of text the map has measured so far, for a test to see
  // which work a change costs.
  int Measurements() const { return m_measurements; }

 private:
  // Where a line is kept: the lines after the gap lie past it.
  size_t SlotOf(int line) const { return size_t(line < m_gapStart ? line : line + m_gapLength); }
  // Lays out the text line that starts at from; returns where the next one
  // starts, or -1 when this one runs to the end of the text.
  // `end` is where its break is (the text's size for none).
  int LayOutTextLine(const TMemoText& text, int from, int end, const TMemoLayout& layout, std::vector<int>& starts,
                     std::vector<float>& widths);
  // The first break at or after `oldEnd` of the text before a change that
  // ended there, as the lines say, moved by delta; -1 when they cannot say.
  int BreakAfterChange(const TMemoText& text, int oldEnd, int delta, const TMemoLayout& layout) const;
  void Wrap(std::u16string_view line, int from, const TMemoLayout& layout, std::vector<int>& starts,
            std::vector<float>& widths) const;
  // The units of a line without its break.
  int Units(int line, const TMemoText& text) const;
  float Bound(int line, const TMemoText& text, const TMemoLayout& layout) const;
  // Raises the bound of the unmeasured lines by those among the new lines.
  void BoundUnmeasured(const TMemoText& text, const std::vector<int>& starts, const std::vector<float>& widths,
                       const TMemoLayout& layout);
  void MeasureWidestCandidates(float width, const TMemoText& text, const TMemoLayout& layout);
  // The first line whose start is greater than offset; Count() for none.
  int FirstLineAfter(int offset) const;
  // Moves the gap to before line `line`, carrying only the lines between its
  // old place and the new across it.
  void MoveGapTo(int line);
  // Puts lines into the gap's first slots, widening it when they do not fit.
  void FillGap(const std::vector<int>& starts, const std::vector<float>& widths);
  void KeepWidest(int first, int resume, int laidOut);
  void FindWidest();
  // The slot of the first line of the greatest width in a block; kNoSlot for
  // a block that holds only gap.
  size_t WidestIn(size_t block) const;
  static constexpr size_t kNoSlot = size_t(-1);
  // After the slots [from, to) changed or joined the gap.
  void KeepBlocks(size_t from, size_t to);

  // Slots are grouped in blocks of this many for finding the widest.
  static constexpr size_t kBlockLines = 256;

  // The lines, in two arrays with one gap of unused slots where the last edit
  // was: lines [0, m_gapStart) lie before it, the others after it. The starts
  // after the gap lack m_shift. An edit replaces the lines at the gap and
  // changes the shift, so a key costs the lines between it and the last
  // edit rather than all the lines after it.
  std::vector<int> m_starts;
  std::vector<float> m_widths;
  int m_gapStart { 0 };
  int m_gapLength { 0 };
  int m_shift { 0 };
  int m_widest { -1 };
  // The greatest width in each block of slots; empty until the widest line
  // is looked for again after the slots were moved whole.
  std::vector<float> m_blockWidest;
  // No unmeasured line is wider than this; infinity until their bounds are
  // looked at.
  float m_unmeasuredBound { 0 };
  int m_measurements { 0 };
};

// The length of the line break at offset: 2 for CR LF, 1 for a lone CR or
// LF, 0 for any other character or the end.
int BreakLength(std::u16string_view text, int offset);
int BreakLength(const TMemoText& text, int offset);

}  // namespace scene
