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

TMenuEntrySizes::TMenuEntrySizes() : m_canvas(DefaultCanvasClass->CreateBuffered(1, 1)) {
  m_canvas->GetFont()->Assign(&m_font);
  m_boundFont.Measure = [this](std::u16string_view text) { return Measured(text); };
  m_boundFont.HasCharacter = [this](char32_t c) { return m_canvas->FontHasCharacter(c); };
}

TMenuEntrySizes::~TMenuEntrySizes() = default;

const TMenuEntrySizes::TSizes& TMenuEntrySizes::Of(TvgMenuItem& item) { return Kept(item).Sizes; }

const std::vector<char16_t>& TMenuEntrySizes::AccessKeys(TvgMenuItem& item) { return Kept(item).AccessKeys; }

TMenuEntrySizes::TKept& TMenuEntrySizes::Kept(TvgMenuItem& item) {
  TKept& kept = m_kept[&item];
  if (kept.Item.Get() == &item && kept.Revision == item.GetEntriesRevision()) return kept;
  TSizes sizes;
  kept.AccessKeys.resize(size_t(item.GetCount()));
  for (int i = 0; i < item.GetCount(); ++i) {
    const TvgMenuItem* entry = item.GetItem(i);
    kept.AccessKeys[size_t(i)] = entry->GetAccessKey();
    if (!entry->GetVisible()) continue;
    if (entry->IsSeparator()) {
      ++sizes.Separators;
      continue;
    }
    ++sizes.Items;
    entry->GetDisplayCaption(m_shown);
    sizes.CaptionWidth = std::max(sizes.CaptionWidth, WidthBound(m_shown));
    sizes.ShortCutWidth = std::max(sizes.ShortCutWidth, WidthBound(entry->GetShortCut()));
  }
  kept.Item = &item;
  kept.Revision = item.GetEntriesRevision();
  kept.Sizes = sizes;
  kept.AccessKeys.shrink_to_fit();
  // Entries of items gone are dropped now and then, not looked at each time.
  if (m_kept.size() > 64) std::erase_if(m_kept, [](const auto& entry) { return !entry.second.Item; });
  return kept;
}

float TMenuEntrySizes::WidthBound(std::u16string_view text) {
  if (text.empty()) return 0;
  const float bound = m_bound.Of(text, m_boundFont);
  return std::isinf(bound) ? LooseBound(text) : bound;
}

float TMenuEntrySizes::LooseBound(std::u16string_view text) {
  float sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    const std::u16string_view unit = text.substr(i, pair ? 2 : 1);
    const char32_t c = pair ? 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00) : text[i];
    auto [found, fresh] = m_alone.try_emplace(c, 0.0f);
    if (fresh) found->second = Measured(unit);
    sum += found->second;
    if (pair) ++i;
  }
  return sum * kShapingShare + kShapingSlack;
}

float TMenuEntrySizes::Measured(std::u16string_view text) {
  ++m_measurements;
  TvgRect r { 0, 0, 1000, 1000 };
  m_canvas->MeasureText(r, r, text, false, vgTextAlignNear, vgTextAlignNear);
  return r.Right;
}

}  // namespace scene
