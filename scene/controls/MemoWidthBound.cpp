#include "scene/controls/MemoWidthBound.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/controls/TextPositions.h"

namespace scene {

namespace {

constexpr float kNoWidthBound = std::numeric_limits<float>::infinity();
constexpr float kUnmeasuredPair = std::numeric_limits<float>::quiet_NaN();
// Room for the sum's rounding: Pango's widths are whole 1/1024 pixels.
constexpr float kRoundingShare = 1.00001f;
constexpr float kRoundingSlack = 0.01f;
// At a default tab stop Pango leaves at least an eighth of the stops'
// distance (the width of a space) before the text after the tab.
constexpr float kTabGapShare = 1.0f / 8;
constexpr char16_t kZeroWidthJoiner = u'\u200D';

// Characters Pango draws at the advance they have alone, in lines of their
// own script, save for kerning and ligatures between neighbours: the
// letters, digits, signs and punctuation of the Latin, Greek and Cyrillic
// scripts, dashes, quotes and currency signs. Not the soft hyphen, the
// combining marks, the spaces of other widths, the format characters, nor
// the double exclamation and exclamation question marks, which may be
// drawn as emoji.
bool SumsAlone(char16_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  if (c >= 0xA0 && c < 0x300) return c != 0xAD;
  if (c >= 0x370 && c < 0x530) return c < 0x483 || c > 0x489;
  if (c >= 0x1E00 && c < 0x2000) return true;
  if (c >= 0x2010 && c < 0x2028) return true;
  if (c >= 0x2030 && c < 0x205F) return c != 0x203C && c != 0x2049;
  return c >= 0x20A0 && c < 0x20C1;
}

// Whether a character joins the grapheme cluster before it: a mark, a
// joiner, a spacing mark, the vowels and finals of a Hangul syllable.
bool JoinsCluster(char32_t c) {
  switch (u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
    case U_GCB_V:
    case U_GCB_T: return true;
    default: return false;
  }
}

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

char32_t CodePointAt(std::u16string_view text, size_t at) {
  const char16_t c = text[at];
  if (IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]))
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
  return c;
}

constexpr float kUnmeasuredForm = std::numeric_limits<float>::quiet_NaN();

// Whether a letter of a joining type joins the one after it, and the one
// before it (logical order).
bool JoinsNext(int type) { return type == U_JT_DUAL_JOINING || type == U_JT_LEFT_JOINING || type == U_JT_JOIN_CAUSING; }
bool JoinsPrevious(int type) {
  return type == U_JT_DUAL_JOINING || type == U_JT_RIGHT_JOINING || type == U_JT_JOIN_CAUSING;
}

}  // namespace

void TMemoWidthBound::Clear() {
  for (auto& page : m_pages) page.reset();
  m_characters.assign(1, u'\0');
  m_kinds.assign(1, TKind::Unbounded);
  m_advances.assign(1, 0);
  m_joining.assign(1, 0);
  m_formAdvances.assign(1, {});
  m_pairExtras.assign(1, {});
  m_clusters.clear();
  m_tabWidth = -1;
}

// Each unit looks up its id and the pair it makes with the one before; the
// measures are taken as characters, clusters, forms and pairs are first met.
float TMemoWidthBound::Of(std::u16string_view line, const TFont& font) {
  float x = 0;
  uint16_t left = kUnknown;
  bool previousJoinsNext = false;
  for (size_t i = 0; i < line.size();) {
    const char16_t c = line[i];
    if (c == u'\t') {
      // Pango shapes a tab apart: it makes no pair and joins nothing.
      x = TabStopAfter(x, font);
      left = kUnknown;
      previousJoinsNext = false;
      ++i;
      continue;
    }
    const TPage* page = m_pages[c >> 8].get();
    uint16_t id = page ? (*page)[c & 0xFF] : kUnknown;
    if (id == kUnknown) id = IdOf(c, font);
    const TKind kind = m_kinds[id];
    if (kind == TKind::Unbounded) return kNoWidthBound;
    const size_t end = ClusterEnd(line, i, font);
    if (kind == TKind::Summed && end == i + 1) {
      x += m_advances[id];
      previousJoinsNext = false;
    } else {
      const int joining = IsHighSurrogate(c) ? JoiningAt(line, i, font) : m_joining[id];
      const bool joinsNext = JoinsNext(joining) && end < line.size() && JoinsPrevious(JoiningAt(line, end, font));
      const auto form = TForm((previousJoinsNext && JoinsPrevious(joining) ? 2 : 0) + (joinsNext ? 1 : 0));
      // A unit alone has its advances by its id; a surrogate alone has none.
      x += end == i + 1 && !IsHighSurrogate(c) ? FormAdvance(id, form, font)
                                               : ClusterAdvance(line.substr(i, end - i), form, font);
      previousJoinsNext = JoinsNext(joining);
    }
    // Kerning pairs the base characters of summed clusters; other clusters
    // are shaped in runs of their own script or face.
    if (kind != TKind::Summed) {
      left = kUnknown;
    } else {
      if (left != kUnknown) {
        const std::vector<float>& row = m_pairExtras[left];
        const float extra = id < row.size() ? row[id] : kUnmeasuredPair;
        x += std::isnan(extra) ? PairExtra(left, id, font) : extra;
      }
      left = id;
    }
    i = end;
  }
  return x * kRoundingShare + kRoundingSlack;
}

uint16_t TMemoWidthBound::IdOf(char16_t c, const TFont& font) {
  // Every id is taken: the unit has none and bounds nothing.
  if (m_advances.size() >= kMaxIds) return kUnknown;
  if (SumsAlone(c) && font.HasCharacter(c)) return NewId(c, TKind::Summed, Measured({ &c, 1 }, font));
  if (IsLowSurrogate(c)) return NewId(c, TKind::Extending, 0);
  // A mark that starts a cluster (after a tab, at the line's start) is drawn alone.
  if (!IsHighSurrogate(c) && JoinsCluster(c)) return NewId(c, TKind::Extending, Measured({ &c, 1 }, font));
  if (IsHighSurrogate(c)) return NewId(c, TKind::Cluster, 0);
  return NewId(c, TKind::Cluster, Measured({ &c, 1 }, font));
}

uint16_t TMemoWidthBound::NewId(char16_t c, TKind kind, float advance) {
  std::unique_ptr<TPage>& page = m_pages[c >> 8];
  if (!page) page = std::make_unique<TPage>(TPage {});
  uint16_t& id = (*page)[c & 0xFF];
  id = uint16_t(m_advances.size());
  m_characters.push_back(c);
  m_kinds.push_back(kind);
  m_advances.push_back(advance);
  m_joining.push_back(IsHighSurrogate(c) || IsLowSurrogate(c) ? 0
                                                              : uint8_t(u_getIntPropertyValue(c, UCHAR_JOINING_TYPE)));
  m_formAdvances.push_back({ advance, kUnmeasuredForm, kUnmeasuredForm, kUnmeasuredForm });
  m_pairExtras.emplace_back();
  return id;
}

int TMemoWidthBound::JoiningAt(std::u16string_view line, size_t at, const TFont& font) {
  const char16_t c = line[at];
  if (IsHighSurrogate(c)) return u_getIntPropertyValue(UChar32(CodePointAt(line, at)), UCHAR_JOINING_TYPE);
  const TPage* page = m_pages[c >> 8].get();
  uint16_t id = page ? (*page)[c & 0xFF] : kUnknown;
  if (id == kUnknown) id = IdOf(c, font);
  return m_joining[id];
}

size_t TMemoWidthBound::ClusterEnd(std::u16string_view line, size_t from, const TFont& font) {
  size_t end = from + 1;
  while (end < line.size() && Extends(line, end, font)) ++end;
  return end;
}

// Joiners are taken to join whatever follows them (an emoji sequence, a
// joined letter): a cluster measured too long is still measured as drawn.
bool TMemoWidthBound::Extends(std::u16string_view line, size_t at, const TFont& font) {
  const char16_t c = line[at];
  // Latin-1 joins nothing before it.
  if (c < 0x300) return line[at - 1] == kZeroWidthJoiner && c >= 0x20;
  if (IsLowSurrogate(c)) return IsHighSurrogate(line[at - 1]);
  if (line[at - 1] == kZeroWidthJoiner) return true;
  if (IsHighSurrogate(c)) {
    const char32_t code = CodePointAt(line, at);
    if (IsRegionalIndicator(code) && at >= 2 && IsRegionalIndicator(CodePointAt(line, at - 2))) return true;
    return code > 0xFFFF && JoinsCluster(code);
  }
  const TPage* page = m_pages[c >> 8].get();
  uint16_t id = page ? (*page)[c & 0xFF] : kUnknown;
  if (id == kUnknown) id = IdOf(c, font);
  return m_kinds[id] == TKind::Extending;
}

float TMemoWidthBound::ClusterAdvance(std::u16string_view cluster, TForm form, const TFont& font) {
  std::u16string key(1, char16_t(form));
  key += cluster;
  const auto found = m_clusters.find(key);
  if (found != m_clusters.end()) return found->second;
  const float advance = MeasuredInForm(cluster, form, font);
  m_clusters.emplace(std::move(key), advance);
  return advance;
}

float TMemoWidthBound::FormAdvance(uint16_t id, TForm form, const TFont& font) {
  float& advance = m_formAdvances[id][form];
  if (std::isnan(advance)) advance = MeasuredInForm({ &m_characters[id], 1 }, form, font);
  return advance;
}

// A joiner draws nothing itself but gives the cluster the form it has
// joined on that side.
float TMemoWidthBound::MeasuredInForm(std::u16string_view cluster, TForm form, const TFont& font) {
  if (form == 0) return Measured(cluster, font);
  std::u16string joined(cluster);
  if (form & 1) joined += kZeroWidthJoiner;
  if (form & 2) joined.insert(joined.begin(), kZeroWidthJoiner);
  return Measured(joined, font);
}

// Kerning may move a pair apart; a ligature or kerning that brings it
// closer only leaves the bound wider than the line.
float TMemoWidthBound::PairExtra(uint16_t left, uint16_t right, const TFont& font) {
  const char16_t pair[] = { m_characters[left], m_characters[right] };
  const float extra = std::max(0.0f, Measured({ pair, 2 }, font) - m_advances[left] - m_advances[right]);
  std::vector<float>& row = m_pairExtras[left];
  if (row.size() <= right) row.resize(size_t(right) + 1, kUnmeasuredPair);
  return row[right] = extra;
}

// A tab reaches the first stop at least a gap after the text before it; the
// stops lie a tab's width apart (the width of a tab alone). A bound of that
// text gives a bound of the stop.
float TMemoWidthBound::TabStopAfter(float x, const TFont& font) {
  if (m_tabWidth < 0) m_tabWidth = std::max(0.0f, Measured(u"\t", font));
  if (m_tabWidth == 0) return kNoWidthBound;
  return (std::floor((x + m_tabWidth * kTabGapShare) / m_tabWidth) + 1) * m_tabWidth;
}

float TMemoWidthBound::Measured(std::u16string_view text, const TFont& font) {
  ++m_measurements;
  return font.Measure(text);
}

}  // namespace scene
