#include "scene/controls/MemoPieceWidths.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>

namespace scene {

namespace {

// The characters before a possible cut that decide whether it is one, and
// one in how many possible cuts is taken: pieces of some 64 words.
constexpr size_t kDecidingUnits = 16;
constexpr size_t kCutShare = 64;
constexpr size_t kKeptUnitsLimit = size_t(8) << 20;

bool SplitsRunApart(UCharDirection direction) {
  switch (direction) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_BLOCK_SEPARATOR:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_FIRST_STRONG_ISOLATE:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE: return true;
    default: return false;
  }
}

// Characters below Hebrew are all written left to right or neutral.
bool MayBeCut(std::u16string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] < 0x0590) {
      ++i;
      continue;
    }
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    if (SplitsRunApart(u_charDirection(c))) return false;
  }
  return true;
}

bool IsPrintableAscii(char16_t c) { return c > u' ' && c < 0x7F; }

// Whether a space cut falls at `at`.
bool IsSpaceCut(std::u16string_view text, size_t at) {
  if (text[at - 1] != u' ' || !IsPrintableAscii(text[at])) return false;
  size_t hash = 2166136261u;
  for (size_t i = at > kDecidingUnits ? at - kDecidingUnits : 0; i < at; ++i) hash = (hash ^ text[i]) * 16777619u;
  return (hash >> 8) % kCutShare == 0;
}

}  // namespace

void TMemoPieceWidths::Clear() {
  m_widths.clear();
  m_keptUnits = 0;
  m_lastText.clear();
  m_lastPieces.clear();
  m_lastEnds.clear();
}

// A tab goes to a stop counted from where its piece starts: a piece that
// holds one must start where the line has a stop, at its start or after a
// tab. So a text is cut after each tab (unless a mark joins what follows to
// it), and a space cut is taken only where no tab follows before the next cut.
std::vector<size_t> TMemoPieceWidths::Cuts(std::u16string_view text) {
  std::vector<size_t> cuts;
  if (text.size() < kLongText || !MayBeCut(text)) return cuts;
  bool tabAhead = text.back() == u'\t';
  for (size_t at = text.size() - 1; at > 0; --at) {
    const bool afterTab = text[at - 1] == u'\t';
    const char16_t next = text[at];
    const bool cut =
        afterTab ? IsPrintableAscii(next) || next == u' ' || next == u'\t' : !tabAhead && IsSpaceCut(text, at);
    if (cut) {
      cuts.push_back(at);
      tabAhead = false;
    }
    if (afterTab) tabAhead = true;
  }
  std::reverse(cuts.begin(), cuts.end());
  return cuts;
}

float TMemoPieceWidths::PieceWidth(std::u16string_view piece, const TMeasure& measure) {
  if (const auto known = m_widths.find(piece); known != m_widths.end()) return known->second;
  // Only the kept widths are forgotten: the pieces being cut stay.
  if (m_keptUnits + piece.size() > kKeptUnitsLimit) {
    m_widths.clear();
    m_keptUnits = 0;
  }
  const float width = measure(piece);
  m_widths.emplace(std::u16string(piece), width);
  m_keptUnits += piece.size();
  return width;
}

bool TMemoPieceWidths::IsLastText(std::u16string_view text, size_t units) const {
  return !m_lastPieces.empty() && units <= m_lastText.size() &&
         std::memcmp(text.data(), m_lastText.data(), units * sizeof(char16_t)) == 0;
}

const std::vector<TMemoPieceWidths::TPiece>& TMemoPieceWidths::Pieces(std::u16string_view text,
                                                                      const TMeasure& measure) {
  if (text.size() == m_lastText.size() && IsLastText(text, text.size())) return m_lastPieces;
  const std::vector<size_t> cuts = Cuts(text);
  m_lastPieces.clear();
  m_lastEnds.clear();
  // Room for some typing: a key in a long line does not allocate it anew.
  if (m_lastText.capacity() < text.size()) m_lastText.reserve(text.size() + text.size() / 8);
  m_lastText.assign(text);
  if (cuts.empty()) return m_lastPieces;
  m_lastPieces.reserve(cuts.size() + 1);
  m_lastEnds.reserve(cuts.size() + 1);
  size_t start = 0;
  double x = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : text.size();
    const std::u16string_view piece = text.substr(start, end - start);
    m_lastPieces.push_back({ start, piece.size(), PieceWidth(piece, measure) });
    x += double(m_lastPieces.back().Width);
    m_lastEnds.push_back(x);
    start = end;
  }
  return m_lastPieces;
}

// A prefix of the last text is its whole pieces before its end and one
// piece of the rest: a tab in the rest is in a whole piece of the text that
// starts where the rest does, at a stop.
float TMemoPieceWidths::Of(std::u16string_view text, const TMeasure& measure) {
  if (text.size() < kLongText) return measure(text);
  if (text.size() < m_lastText.size() && IsLastText(text, text.size())) {
    const auto after =
        std::upper_bound(m_lastPieces.begin(), m_lastPieces.end(), text.size(),
                         [](size_t end, const TPiece& piece) { return end < piece.Start + piece.Length; });
    const size_t whole = size_t(after - m_lastPieces.begin());
    const size_t restStart = whole == 0 ? 0 : m_lastPieces[whole - 1].Start + m_lastPieces[whole - 1].Length;
    const double before = whole == 0 ? 0 : m_lastEnds[whole - 1];
    const std::u16string_view rest = text.substr(restStart);
    return float(before + (rest.empty() ? 0 : double(PieceWidth(rest, measure))));
  }
  if (Pieces(text, measure).empty()) return measure(text);
  return float(m_lastEnds.back());
}

}  // namespace scene
