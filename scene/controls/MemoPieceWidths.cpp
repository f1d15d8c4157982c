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
// The texts kept with their pieces, and the units they may hold together.
constexpr size_t kKeptTexts = 4;
constexpr size_t kKeptTextUnits = size_t(16) << 20;
// Texts are compared in blocks of this many units before unit by unit.
constexpr size_t kCompareBlock = 256;

bool IsRightToLeft(UCharDirection direction) {
  return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER;
}

bool IsExplicit(UCharDirection direction) {
  switch (direction) {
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

bool IsPrintableAscii(char16_t c) { return c > u' ' && c < 0x7F; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Whether a piece may start with a character. In text that holds some
// written right to left only a letter written left to right starts one: what
// follows it, and the neutral characters before it, are then ordered in the
// piece as in the whole text.
bool StartsPiece(char16_t c, bool rightToLeft) { return rightToLeft ? IsAsciiLetter(c) : IsPrintableAscii(c); }
bool StartsPieceAfterTab(char16_t c, bool rightToLeft) {
  return rightToLeft ? IsAsciiLetter(c) : IsPrintableAscii(c) || c == u' ' || c == u'\t';
}

// Whether a space cut falls at `at`.
bool IsSpaceCut(std::u16string_view text, size_t at, bool rightToLeft) {
  if (text[at - 1] != u' ' || !StartsPiece(text[at], rightToLeft)) return false;
  size_t hash = 2166136261u;
  for (size_t i = at > kDecidingUnits ? at - kDecidingUnits : 0; i < at; ++i) hash = (hash ^ text[i]) * 16777619u;
  return (hash >> 8) % kCutShare == 0;
}

// A tab goes to a stop counted from where its piece starts: a piece that
// holds one must start where the line has a stop, at its start or after a
// tab. So a text is cut after each tab (unless what follows may not start a
// piece), and a space cut is taken only where no tab follows before the next
// cut. The places are looked at from the text's end down, each once.
class TCutScan {
 public:
  // `tabAhead`: whether a tab lies between the first place looked at and
  // the next cut.
  TCutScan(std::u16string_view text, bool rightToLeft, bool tabAhead)
      : m_text(text), m_rightToLeft(rightToLeft), m_tabAhead(tabAhead) {}

  // Whether a cut falls at `at`, 0 < at < the text's size, the places after
  // it looked at.
  bool CutsAt(size_t at) {
    const bool afterTab = m_text[at - 1] == u'\t';
    const bool cut = afterTab ? StartsPieceAfterTab(m_text[at], m_rightToLeft)
                              : !m_tabAhead && IsSpaceCut(m_text, at, m_rightToLeft);
    if (cut) m_tabAhead = false;
    if (afterTab) m_tabAhead = true;
    return cut;
  }

 private:
  std::u16string_view m_text;
  bool m_rightToLeft;
  bool m_tabAhead;
};

size_t CommonPrefix(std::u16string_view a, std::u16string_view b) {
  const size_t limit = std::min(a.size(), b.size());
  size_t i = 0;
  while (i + kCompareBlock <= limit && std::memcmp(&a[i], &b[i], kCompareBlock * sizeof(char16_t)) == 0)
    i += kCompareBlock;
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

// The units both end with, at most `limit`.
size_t CommonSuffix(std::u16string_view a, std::u16string_view b, size_t limit) {
  size_t n = 0;
  while (n + kCompareBlock <= limit && std::memcmp(&a[a.size() - n - kCompareBlock], &b[b.size() - n - kCompareBlock],
                                                   kCompareBlock * sizeof(char16_t)) == 0)
    n += kCompareBlock;
  while (n < limit && a[a.size() - n - 1] == b[b.size() - n - 1]) ++n;
  return n;
}

}  // namespace

void TMemoPieceWidths::TDirections::Add(std::u16string_view text, int sign) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] >= 0x20 && text[i] < 0x7F) {
      ++i;
      continue;
    }
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    const UCharDirection direction = u_charDirection(c);
    if (IsRightToLeft(direction)) RightToLeft += size_t(sign);
    else if (IsExplicit(direction)) Explicit += size_t(sign);
  }
}

// Pango orders a text by its first strong character: one written right to
// left would order its pieces each by their own.
TMemoPieceWidths::TCutting TMemoPieceWidths::CuttingOf(std::u16string_view text, const TDirections& directions) {
  if (text.size() < kLongText || directions.Explicit > 0) return TCutting::None;
  if (directions.RightToLeft == 0) return TCutting::LeftToRight;
  for (size_t i = 0; i < text.size();) {
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    const UCharDirection direction = u_charDirection(c);
    if (direction == U_LEFT_TO_RIGHT) break;
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) return TCutting::None;
  }
  return TCutting::RightToLeft;
}

void TMemoPieceWidths::Clear() {
  m_widths.clear();
  m_keptUnits = 0;
  m_kept.clear();
}

std::vector<size_t> TMemoPieceWidths::Cuts(std::u16string_view text) {
  std::vector<size_t> cuts;
  TDirections directions;
  directions.Add(text, 1);
  const TCutting cutting = CuttingOf(text, directions);
  if (cutting == TCutting::None) return cuts;
  TCutScan scan(text, cutting == TCutting::RightToLeft, text.back() == u'\t');
  for (size_t at = text.size() - 1; at > 0; --at)
    if (scan.CutsAt(at)) cuts.push_back(at);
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

void TMemoPieceWidths::AddPieces(std::u16string_view text, size_t from, const std::vector<size_t>& cuts, size_t to,
                                 const TMeasure& measure, std::vector<TPiece>& pieces) {
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : to;
    const std::u16string_view piece = text.substr(from, end - from);
    pieces.push_back({ from, piece.size(), PieceWidth(piece, measure) });
    from = end;
  }
}

namespace {

void SumEnds(const std::vector<TMemoPieceWidths::TPiece>& pieces, std::vector<double>& ends, size_t from) {
  ends.resize(pieces.size());
  double x = from == 0 ? 0 : ends[from - 1];
  for (size_t i = from; i < pieces.size(); ++i) ends[i] = x += double(pieces[i].Width);
}

}  // namespace

void TMemoPieceWidths::CutWhole(TKept& kept, std::u16string_view text, const TMeasure& measure) {
  kept.Pieces.clear();
  kept.Text.assign(text);
  kept.Directions = {};
  kept.Directions.Add(text, 1);
  kept.Cutting = CuttingOf(text, kept.Directions);
  const std::vector<size_t> cuts = Cuts(text);
  if (!cuts.empty()) AddPieces(text, 0, cuts, text.size(), measure, kept.Pieces);
  SumEnds(kept.Pieces, kept.Ends, 0);
}

// The cuts at and past `tail` (the first old cut far enough after the
// change that the characters deciding it are the old ones) are the old
// ones moved; from there the text is looked at down until a cut before the
// change that was a cut before, after which all is as it was.
void TMemoPieceWidths::CutAgain(TKept& kept, std::u16string_view text, size_t first, size_t removed, size_t inserted,
                                const TMeasure& measure) {
  std::vector<TPiece>& pieces = kept.Pieces;
  const auto startsBefore = [](const TPiece& piece, size_t at) { return piece.Start < at; };
  const auto tail = std::lower_bound(pieces.begin(), pieces.end(), first + removed + kDecidingUnits, startsBefore);
  const size_t tailStart = tail == pieces.end() ? text.size() : tail->Start + inserted - removed;
  TCutScan scan(text, kept.Cutting == TCutting::RightToLeft, text[tailStart - 1] == u'\t');
  std::vector<size_t> cuts;
  size_t head = 0;
  for (size_t at = tailStart - 1; at > 0; --at) {
    if (!scan.CutsAt(at)) continue;
    if (at <= first) {
      const auto old = std::lower_bound(pieces.begin(), pieces.end(), at, startsBefore);
      if (old != pieces.end() && old->Start == at) {
        head = size_t(old - pieces.begin());
        break;
      }
    }
    cuts.push_back(at);
  }
  std::reverse(cuts.begin(), cuts.end());
  std::vector<TPiece> changed;
  AddPieces(text, pieces[head].Start, cuts, tailStart, measure, changed);
  for (auto moved = tail; moved != pieces.end(); ++moved) moved->Start = moved->Start + inserted - removed;
  const auto headPiece = pieces.begin() + std::ptrdiff_t(head);
  const std::ptrdiff_t replaced = tail - headPiece;
  // The changed pieces take the places of those they replace.
  if (std::ptrdiff_t(changed.size()) > replaced) pieces.insert(tail, changed.size() - size_t(replaced), TPiece {});
  else pieces.erase(headPiece + std::ptrdiff_t(changed.size()), tail);
  std::copy(changed.begin(), changed.end(), pieces.begin() + std::ptrdiff_t(head));
  SumEnds(pieces, kept.Ends, head);
}

// Drops the least lately used texts past a bound of their units.
void TMemoPieceWidths::KeepFewUnits() {
  size_t units = 0, count = 0;
  while (count < m_kept.size() && (count == 0 || units + m_kept[count].Text.size() <= kKeptTextUnits))
    units += m_kept[count++].Text.size();
  m_kept.resize(count);
}

// The kept text with the most in common at its start and end is cut again
// where the two differ. A text that takes only a part of a long kept one
// (one half of a line cut in two) is cut from a copy, so that the other
// half finds the whole still kept.
TMemoPieceWidths::TKept& TMemoPieceWidths::Follow(std::u16string_view text, const TMeasure& measure) {
  size_t best = m_kept.size(), bestFirst = 0, bestSame = 0;
  for (size_t i = 0; i < m_kept.size(); ++i) {
    const std::u16string_view kept = m_kept[i].Text;
    const size_t first = CommonPrefix(kept, text);
    if (first == text.size() && first == kept.size()) {
      std::rotate(m_kept.begin(), m_kept.begin() + std::ptrdiff_t(i), m_kept.begin() + std::ptrdiff_t(i) + 1);
      return m_kept.front();
    }
    const size_t same = CommonSuffix(kept, text, std::min(kept.size(), text.size()) - first);
    if (best == m_kept.size() || first + same > bestFirst + bestSame) best = i, bestFirst = first, bestSame = same;
  }
  const bool like = best < m_kept.size() && bestFirst + bestSame > 0;
  const bool takesAPart = like && m_kept[best].Text.size() - bestFirst - bestSame >= kLongText;
  size_t slot = best;
  if (!like || takesAPart) {
    // A new place, or the least lately used one.
    if (m_kept.size() < kKeptTexts) m_kept.emplace_back();
    slot = m_kept.size() - 1;
    if (takesAPart && slot != best) m_kept[slot] = m_kept[best];
  }
  std::rotate(m_kept.begin(), m_kept.begin() + std::ptrdiff_t(slot), m_kept.begin() + std::ptrdiff_t(slot) + 1);
  KeepFewUnits();
  TKept& kept = m_kept.front();
  if (!like) {
    CutWhole(kept, text, measure);
    return kept;
  }
  const size_t removed = kept.Text.size() - bestFirst - bestSame, inserted = text.size() - bestFirst - bestSame;
  kept.Directions.Add(std::u16string_view(kept.Text).substr(bestFirst, removed), -1);
  kept.Directions.Add(text.substr(bestFirst, inserted), 1);
  const TCutting cutting = CuttingOf(text, kept.Directions);
  if (cutting == TCutting::None) {
    kept.Pieces.clear();
    kept.Ends.clear();
  } else if (cutting == kept.Cutting && !kept.Pieces.empty()) {
    CutAgain(kept, text, bestFirst, removed, inserted, measure);
  } else {
    kept.Cutting = cutting;
    CutWhole(kept, text, measure);
    return kept;
  }
  kept.Cutting = cutting;
  // Room for some typing: a key in a long line does not allocate it anew.
  if (kept.Text.capacity() < text.size()) kept.Text.reserve(text.size() + text.size() / 8);
  kept.Text.replace(bestFirst, removed, text.substr(bestFirst, inserted));
  return kept;
}

const std::vector<TMemoPieceWidths::TPiece>& TMemoPieceWidths::Pieces(std::u16string_view text,
                                                                      const TMeasure& measure) {
  static const std::vector<TPiece> kNone;
  if (text.size() < kLongText) return kNone;
  return Follow(text, measure).Pieces;
}

// A prefix of a kept text is its whole pieces before its end and one piece
// of the rest: a tab in the rest is in a whole piece of the text that starts
// where the rest does, at a stop.
float TMemoPieceWidths::Of(std::u16string_view text, const TMeasure& measure) {
  if (text.size() < kLongText) return measure(text);
  for (const TKept& kept : m_kept) {
    if (kept.Pieces.empty() || text.size() >= kept.Text.size() ||
        std::memcmp(text.data(), kept.Text.data(), text.size() * sizeof(char16_t)) != 0)
      continue;
    const auto after =
        std::upper_bound(kept.Pieces.begin(), kept.Pieces.end(), text.size(),
                         [](size_t end, const TPiece& piece) { return end < piece.Start + piece.Length; });
    const size_t whole = size_t(after - kept.Pieces.begin());
    const size_t restStart = whole == 0 ? 0 : kept.Pieces[whole - 1].Start + kept.Pieces[whole - 1].Length;
    const double before = whole == 0 ? 0 : kept.Ends[whole - 1];
    const std::u16string_view rest = text.substr(restStart);
    return float(before + (rest.empty() ? 0 : double(PieceWidth(rest, measure))));
  }
  const TKept& kept = Follow(text, measure);
  return kept.Pieces.empty() ? measure(text) : float(kept.Ends.back());
}

}  // namespace scene
