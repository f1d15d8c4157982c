#include "scene/controls/MemoWidthBound.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace

void TMemoWidthBound::Clear() {
  for (auto& page : m_pages) page.reset();
  m_characters.assign(1, u'\0');
  m_advances.assign(1, 0);
  m_pairExtras.assign(1, {});
  m_tabWidth = -1;
}

// Each unit looks up its id and the pair it makes with the one before; the
// measures are taken as characters and pairs are first met.
float TMemoWidthBound::Of(std::u16string_view line, const TFont& font) {
  float x = 0;
  uint16_t left = kUnknown;
  for (const char16_t c : line) {
    if (c == u'\t') {
      // Pango shapes a tab apart: it makes no pair.
      x = TabStopAfter(x, font);
      left = kUnknown;
      continue;
    }
    const TPage* page = m_pages[c >> 8].get();
    uint16_t id = page ? (*page)[c & 0xFF] : kUnknown;
    if (id == kUnknown) id = IdOf(c, font);
    if (id == kUnbounded) return kNoWidthBound;
    x += m_advances[id];
    if (left != kUnknown) {
      const std::vector<float>& row = m_pairExtras[left];
      const float extra = id < row.size() ? row[id] : kUnmeasuredPair;
      x += std::isnan(extra) ? PairExtra(left, id, font) : extra;
    }
    left = id;
  }
  return x * kRoundingShare + kRoundingSlack;
}

uint16_t TMemoWidthBound::IdOf(char16_t c, const TFont& font) {
  std::unique_ptr<TPage>& page = m_pages[c >> 8];
  if (!page) page = std::make_unique<TPage>(TPage {});
  uint16_t& id = (*page)[c & 0xFF];
  if (!SumsAlone(c) || !font.HasCharacter(c) || m_advances.size() >= kUnbounded) return id = kUnbounded;
  id = uint16_t(m_advances.size());
  m_characters.push_back(c);
  m_advances.push_back(Measured({ &c, 1 }, font));
  m_pairExtras.emplace_back();
  return id;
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
