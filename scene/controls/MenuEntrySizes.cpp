/*
 * Bounds the caption and shortcut widths of menu entries in whole pixels and adds them up into a
 * menu level's sizes. TWidthTally keeps widths sorted with a count each, so the widest is always
 * the last. TMenuEntryTally counts entries in and out as they join, change and leave, and keeps
 * their access keys, reading again only those renamed. TMenuEntrySizes reads an item's tally when
 * it has one and measures only entries still unmeasured, else visits every entry. Bounds come from
 * TMemoWidthBound through a font measured on a one-pixel canvas, and from a looser sum of single
 * characters where that bound is infinite.
 */
#include "scene/controls/MenuEntrySizes.h"

#include <algorithm>
#include <cmath>

#include "scene/controls/TvgMenuItem.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

// What shaping may add to the sum of characters measured alone: kerning that
// moves a pair apart, a joining form wider than the form alone.
constexpr float kShapingShare = 1.2f;
constexpr float kShapingSlack = 2.0f;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

void TWidthTally::Count(uint16_t width, int sign) {
  // Finds the first kept width not below width: with {(10,2),(30,1)} and width 20 it points at
  // (30,1), so a new width is inserted before it and the order holds.
  const auto at =
      std::lower_bound(m_counts.begin(), m_counts.end(), width,
                       [](const std::pair<uint16_t, uint32_t>& kept, uint16_t w) { return kept.first < w; });
  if (at == m_counts.end() || at->first != width) {
    // Counting out a width that is not kept changes nothing.
    if (sign > 0) m_counts.insert(at, { width, 1 });
    return;
  }
  at->second += uint32_t(sign);
  // A width no entry has any longer is dropped, so Widest() reports only widths still held.
  if (at->second == 0) m_counts.erase(at);
}

void TMenuEntryTally::Count(const TvgMenuItem& entry, int sign) {
  if (!entry.GetVisible()) return;
  if (entry.IsSeparator()) {
    m_separators += sign;
    return;
  }
  m_items += sign;
  // An unmeasured entry counts as an item but adds no width until it is counted out, measured and
  // counted in again.
  if (entry.m_captionBound == TvgMenuItem::kUnmeasured) {
    m_unmeasured += sign;
    return;
  }
  m_captions.Count(entry.m_captionBound, sign);
  m_shortCuts.Count(entry.m_shortCutBound, sign);
}

void TMenuEntryTally::Joined(const TvgMenuItem& entry) {
  Count(entry, 1);
  m_keys.push_back(entry.GetAccessKey());
}

void TMenuEntryTally::Left(size_t index, const TvgMenuItem& entry) {
  Count(entry, -1);
  // An index past the kept keys removes no key.
  if (index < m_keys.size()) m_keys.erase(m_keys.begin() + std::ptrdiff_t(index));
}

void TMenuEntryTally::Renamed(const TvgMenuItem& entry) {
  // Past a few, the keys are read again whole.
  if (m_renamed.size() <= kRenamedApart) m_renamed.push_back(&entry);
}

TMenuLevelSizes TMenuEntryTally::Sizes() const {
  return { float(m_captions.Widest()), float(m_shortCuts.Widest()), m_items, m_separators };
}

// One pass over the entries' addresses finds those renamed; only their
// captions are read.
const std::vector<char16_t>& TMenuEntryTally::AccessKeys(const std::vector<TWeakRef<TvgMenuItem>>& entries) {
  if (m_renamed.empty()) return m_keys;
  // Renamed() stops adding past kRenamedApart, so 65 entries means some were not kept and every
  // key is read again.
  const bool all = m_renamed.size() > kRenamedApart;
  // Sorted so binary_search can find an entry by address.
  std::sort(m_renamed.begin(), m_renamed.end());
  // Slots added by resize hold 0 until read; the others keep the key from the same index.
  m_keys.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const TvgMenuItem* entry = entries[i].Get();
    if (entry && (all || std::binary_search(m_renamed.begin(), m_renamed.end(), entry)))
      m_keys[i] = entry->GetAccessKey();
  }
  m_renamed.clear();
  return m_keys;
}

TMenuEntrySizes::TMenuEntrySizes() : m_canvas(DefaultCanvasClass->CreateBuffered(1, 1)) {
  m_canvas->GetFont()->Assign(&m_font);
  m_boundFont.Measure = [this](std::u16string_view text) { return Measured(text); };
  m_boundFont.HasCharacter = [this](char32_t c) { return m_canvas->FontHasCharacter(c); };
}

TMenuEntrySizes::~TMenuEntrySizes() = default;

TMenuEntrySizes::TSizes TMenuEntrySizes::Of(TvgMenuItem& item) {
  if (TMenuEntryTally* tally = item.m_tally.get()) {
    if (tally->Unmeasured() > 0) MeasureUnmeasured(item, *tally);
    return tally->Sizes();
  }
  TMenuEntryTally few;
  for (int i = 0; i < item.GetCount(); ++i) {
    TvgMenuItem& entry = *item.GetItem(i);
    ++m_entriesVisited;
    Measure(entry);
    few.Count(entry, 1);
  }
  return few.Sizes();
}

void TMenuEntrySizes::MeasureUnmeasured(TvgMenuItem& item, TMenuEntryTally& tally) {
  for (int i = 0; i < item.GetCount(); ++i) {
    TvgMenuItem& entry = *item.GetItem(i);
    ++m_entriesVisited;
    // Entries already measured stay counted as they are.
    if (entry.m_captionBound != TvgMenuItem::kUnmeasured) continue;
    // The entry must be counted out while it still reads as unmeasured, then counted in with its
    // new bounds, or the tally's widths and unmeasured count drift.
    tally.Count(entry, -1);
    Measure(entry);
    tally.Count(entry, 1);
  }
}

const std::vector<char16_t>& TMenuEntrySizes::AccessKeys(TvgMenuItem& item) {
  if (TMenuEntryTally* tally = item.m_tally.get()) return tally->AccessKeys(item.m_items);
  m_fewKeys.clear();
  for (int i = 0; i < item.GetCount(); ++i) m_fewKeys.push_back(item.GetItem(i)->GetAccessKey());
  return m_fewKeys;
}

void TMenuEntrySizes::Measure(TvgMenuItem& entry) {
  if (entry.m_captionBound != TvgMenuItem::kUnmeasured) return;
  const auto wholePixels = [](float width) {
    // Clamped below kUnmeasured so a measured bound is never taken for none: 12.3 becomes 13.
    return uint16_t(std::min(std::ceil(width), float(TvgMenuItem::kUnmeasured - 1)));
  };
  if (entry.IsSeparator()) {
    entry.m_captionBound = entry.m_shortCutBound = 0;
    return;
  }
  entry.GetDisplayCaption(m_shown);
  entry.m_captionBound = wholePixels(WidthBound(m_shown));
  entry.m_shortCutBound = wholePixels(WidthBound(entry.GetShortCut()));
}

float TMenuEntrySizes::WidthBound(std::u16string_view text) {
  if (text.empty()) return 0;
  const float bound = m_bound.Of(text, m_boundFont);
  // An infinite bound means the memo's bound does not hold for this text.
  return std::isinf(bound) ? LooseBound(text) : bound;
}

float TMenuEntrySizes::LooseBound(std::u16string_view text) {
  float sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    const std::u16string_view unit = text.substr(i, pair ? 2 : 1);
    const char32_t c = pair ? 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00) : text[i];
    // Each code point is measured once; a lone surrogate is keyed by its own unit.
    auto [found, fresh] = m_alone.try_emplace(c, 0.0f);
    if (fresh) found->second = Measured(unit);
    sum += found->second;
    if (pair) ++i;
  }
  // A sum of 50 gives 50 * 1.2 + 2 = 62.
  return sum * kShapingShare + kShapingSlack;
}

float TMenuEntrySizes::Measured(std::u16string_view text) {
  ++m_measurements;
  TvgRect r { 0, 0, 1000, 1000 };
  m_canvas->MeasureText(r, r, text, false, vgTextAlignNear, vgTextAlignNear);
  // The width is the right edge MeasureText leaves in r, which starts at 0.
  return r.Right;
}

}  // namespace scene
